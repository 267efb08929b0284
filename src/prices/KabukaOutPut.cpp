/*
 * Puts stock prices into a text file or on the printer, either as the bars of the current stock
 * over a span of dates or as one bar for the stocks of the list. KabukaOutPutRun stores the dates,
 * lets BarRange turn them into bar numbers, and hands these to one of four routines. The list
 * routines load stock after stock into the global BarArray, so they hold a CurrentStockKeep that
 * puts the former stock back when they leave. RunFlag is set to 1 before such a loop and ends it
 * when it becomes 0.
 */
#include "prices/KabukaOutPut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/AppState.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

std::string KabukaOutPutLabel() {
  if (CurAshi == AshiType::Day) return "日足";
  if (CurAshi == AshiType::Week) return "週足";
  if (CurAshi == AshiType::Month) return "月足";
  return "年足";
}

// Works byte by byte: control characters and the listed path characters become underscores, while
// bytes from 0x80 up pass unchanged. Double dots then shrink to one underscore, so "A/B..C"
// becomes "A_B_C". It must be given a bare name, since it would also replace the slashes of a
// folder.
std::string OutPutNamePart(const std::string& text) {
  std::string s;
  for (unsigned char ch : text) {
    const bool bad = ch < 0x20 || ch == 0x7F || std::strchr("/\\:*?\"<>|", ch) != nullptr;
    s += bad ? '_' : static_cast<char>(ch);
  }
  for (size_t p; (p = s.find("..")) != std::string::npos;) s.replace(p, 2, "_");
  return s;
}

// Sets OutPutFolder as well as making the directory, so the file routines call it before they
// build a path.
platform::Status KabukaOutPutFolderMake() {
  OutPutFolder = DataFolder + "ＣＳＶ/";
  if (platform::Status st = platform::ForceDirectories(OutPutFolder); !st)
    return platform::Status::Error("フォルダー" + OutPutFolder + "を作成できません。", st.Text());
  return {};
}

std::string KabukaOutPutCode() {
  return CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount ? std::to_string(MeigaraList[CurMeigaraIndex].Code)
                                                                 : "";
}

std::string KabukaOutPutName() {
  return CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount ? MeigaraList[CurMeigaraIndex].Name.Get() : "";
}

namespace {

// The extension is added after the cleaning. FileNameConfirm relies on its four characters being
// at the end.
std::string SeriesName(int32_t from, int32_t to) {
  return OutPutNamePart(KabukaOutPutCode() + KabukaOutPutName() + KabukaOutPutLabel() + DateToYymmdd(from) + "_" +
                        DateToYymmdd(to)) +
         ".txt";
}
std::string ListName(int32_t date) {
  return OutPutNamePart(ListTitle + KabukaOutPutLabel() + DateToYymmdd(date)) + ".txt";
}

// First bar on or after the start date and last bar on or before the end
// date among the dated bars; the oldest / newest dated bar when none is.
void BarRange(int32_t& f, int32_t& l) {
  // Both stay 0 when there is no dated bar, which the callers take as nothing to output. If both
  // dates fall in the gap between bars 3 and 4, f becomes 4 and l becomes 3, an empty range.
  f = l = 0;
  int32_t oldest = 0, newest = 0;
  for (int32_t i = 1; i <= LoadedBarCount && i <= BarArrayLast; ++i) {
    if (BarArray[i].Date == 0) continue;
    // Remembered before the date test, so that a start date later than the newest bar falls back
    // to the oldest one.
    if (oldest == 0) oldest = i;
    if (BarArray[i].Date >= OutPutStartDate) {
      f = i;
      break;
    }
  }
  if (f == 0) f = oldest;
  for (int32_t i = std::min(LoadedBarCount, BarArrayLast); i >= 1; --i) {
    if (BarArray[i].Date == 0) continue;
    if (newest == 0) newest = i;
    if (BarArray[i].Date <= OutPutEndDate) {
      l = i;
      break;
    }
  }
  if (l == 0) l = newest;
}

std::string FileFields(const KabukaBarRecordType& b, const std::string& sep) {
  // Prices are written as plain digits, because a thousands comma would split a field when sep is
  // a comma. The split factor is held in thousandths: 2000 is written as 2.000.
  return std::to_string(b.Open) + sep + std::to_string(b.High) + sep + std::to_string(b.Low) + sep +
         std::to_string(b.Close) + sep + Trim(FormatFixed(b.Volume, 7, 0)) + sep +
         Trim(FormatFixed(b.SplitFactor * 0.001, 5, 3));
}

std::string PrintPrice(int32_t v) { return PadLeft(AddComma(std::to_string(v)), 10); }

// Asks the two questions of a file run; "" when the user says no.
std::string FileNameConfirm(platform::Asker& ask, std::string path) {
  // A no to the first question cancels the run, while a no to the second swaps .txt for .csv. The
  // separator inside the file does not depend on this answer.
  if (!ask.YesNo("株価ファイル" + path + "を作成します。")) return "";
  if (!ask.YesNo("ＴＸＴファイルを作成します。（Ｎｏの時はＣＳＶファイルを作成）"))
    path = path.substr(0, path.size() - 4) + ".csv";
  return path;
}

platform::Status FileWrite(const std::string& path, const std::vector<std::string>& lines) {
  const platform::Status written = platform::WriteTextLines(path, lines);
  if (!written) return platform::Status::Error("株価ファイル" + path + "を作成できませんでした。\n" + written.Text());
  return {};
}

// The current stock and its bars, put back after a run over the list.
struct CurrentStockKeep {
  platform::Asker& ask;
  // The member initialisers take the copy, so the object must exist before the first
  // ListStockLoad. CurMeigaraIndex is not kept because the list loop leaves it alone.
  BarArrayType bars = BarArray;
  int32_t loaded = LoadedBarCount, valid = ValidBarCount, code = CurMeigaraCode, slot = CurMeigaraSlot;
  ~CurrentStockKeep() {
    // The bars come back from the copy, whereas the stock data was overwritten by the loop and is
    // read again by its code.
    BarArray = bars;
    LoadedBarCount = loaded;
    ValidBarCount = valid;
    CurMeigaraCode = code;
    CurMeigaraSlot = slot;
    // A restore cannot hand its failure back: it is told here.
    if (code == 0) return;
    if (platform::Status st = MeigaraDataLoad(code); !st) ask.Warn(st.Text());
  }
};

// Loads stock n of the list; false when the user stopped the run.
platform::Result<bool> ListStockLoad(int32_t n) {
  // Pending window messages run first, so that a stop request among them can clear RunFlag before
  // the test. The caller must have set RunFlag to 1.
  platform::ProcessMessages();
  if (RunFlag == 0) return false;
  CurMeigaraCode = MeigaraList[n].Code;
  CurMeigaraSlot = MeigaraList[n].Slot;
  if (platform::Status st = MeigaraDataLoad(CurMeigaraCode); !st) return st;
  LoadedBarCount = KabukaRingCapacity();
  if (platform::Status st = KabukaLoad(CurMeigaraCode, CurMeigaraSlot, LoadedBarCount, LoadedBarCount); !st) return st;
  return true;
}

platform::Status SeriesFile(platform::Asker& ask, int32_t f, int32_t l, const std::string& sep) {
  if (platform::Status st = KabukaOutPutFolderMake(); !st) return st;
  // The name carries the dates of the bars found, not the dates asked for, or 0 where there is no
  // bar.
  OutPutFileName = OutPutFolder + SeriesName(f != 0 ? BarArray[f].Date : 0, l != 0 ? BarArray[l].Date : 0);
  const std::string path = FileNameConfirm(ask, OutPutFileName);
  if (path.empty()) return {};
  OutPutFileName = path;
  std::vector<std::string> lines{KabukaOutPutCode() + "," + KabukaOutPutName() + "," + KabukaOutPutLabel()};
  // The test of f keeps bar 0 out when nothing was found. The file is then still written, with its
  // heading line alone, and the message follows.
  for (int32_t j = f; f != 0 && j <= l; ++j) {
    const KabukaBarRecordType& b = BarArray[j];
    lines.push_back(DateToYmd(b.Date) + sep + FileFields(b, sep));
  }
  if (platform::Status st = FileWrite(path, lines); !st) return st;
  if (f == 0) ask.Inform("出力する株価がありません。");
  return {};
}

platform::Status ListFile(platform::Asker& ask, int32_t l, const std::string& sep) {
  if (platform::Status st = KabukaOutPutFolderMake(); !st) return st;
  OutPutFileName = OutPutFolder + ListName(OutPutEndDate);
  const std::string path = FileNameConfirm(ask, OutPutFileName);
  if (path.empty()) return {};
  OutPutFileName = path;
  // Read before the loop, which replaces the contents of BarArray with other stocks.
  const int32_t date = l != 0 ? BarArray[l].Date : 0;
  std::vector<std::string> lines{ListTitle + KabukaOutPutLabel() + DateToYmd(date)};
  if (l != 0) {
    // Its scope ends with this block, so the former stock is back before the file is written.
    // Lines are only gathered in the loop: a stop or a failed load leaves without writing a file.
    CurrentStockKeep keep{ask};
    RunFlag = 1;
    for (int32_t n = 1; n <= MeigaraCount; ++n) {
      platform::Result<bool> loaded = ListStockLoad(n);
      if (!loaded) return loaded.status();
      if (!loaded.Value()) {
        ask.Inform("株価出力を中止しました。");
        return {};
      }
      lines.push_back(std::to_string(MeigaraList[n].Code) + sep + MeigaraList[n].Name.Get() + sep +
                      FileFields(BarArray[l], sep));
    }
  }
  if (platform::Status st = FileWrite(path, lines); !st) return st;
  if (l == 0) ask.Inform("出力する株価がありません。");
  return {};
}

platform::Status SeriesPrint(platform::Asker& ask, int32_t f, int32_t l, bool newestFirst) {
  PriceTablePrint p("株価", platform::Orientation::Portrait, true, OutPutLineCount + 8);
  if (!p.Begun()) return platform::DocumentNotBegun(ask);
  const int32_t h = p.LineHeight();
  int32_t y = 3 * h;
  auto header = [&] {
    p.Text(200, y, KabukaOutPutLabel());
    p.Text(350, y, KabukaOutPutCode());
    p.Text(500, y, KabukaOutPutName());
    y += 2 * h;
    const std::pair<int32_t, const char*> heads[] = {{400, "期日"},     {850, "始値"},  {1150, "高値"},
                                                     {1450, "安値"},    {1750, "終値"}, {2050, "出来高"},
                                                     {2350, "株式分割"}};
    for (const auto& [x, t] : heads) p.Text(x, y, t);
    y += h;
  };
  header();
  const int32_t rows = l - f + 1;
  for (int32_t n = 1; n <= rows; ++n) {
    // With f = 3 and l = 5, newest first prints bars 5, 4, 3 and the other order 3, 4, 5.
    const int32_t j = newestFirst ? l - n + 1 : f + n - 1;
    const KabukaBarRecordType& b = BarArray[j];
    y += h;
    p.Text(200, y, PadLeft(std::to_string(j), 5));
    p.Text(400, y, DateToYmd(b.Date));
    p.Text(750, y, PrintPrice(b.Open));
    p.Text(1050, y, PrintPrice(b.High));
    p.Text(1350, y, PrintPrice(b.Low));
    p.Text(1650, y, PrintPrice(b.Close));
    p.Text(2050, y, FormatFixed(b.Volume, 7, 0, true));
    p.Text(2350, y, PadLeft(Trim(FormatFixed(b.SplitFactor * 0.001, 5, 3)), 8));
    // The second condition avoids a last page with nothing but a heading: 100 rows at 50 a page
    // break after row 50 and not after row 100. OutPutLineCount must be at least 1 for the
    // remainder, which KabukaOutPutRun checks beforehand.
    if (n % OutPutLineCount == 0 && n < rows) {
      y = 3 * h;
      p.NewPage();
      header();
    }
  }
  return p.Finish();
}

platform::Status ListPrint(platform::Asker& ask, int32_t l) {
  // Needs l to be a real bar number; KabukaOutPutRun turns 0 away. The date is taken while
  // BarArray still holds the current stock.
  const int32_t date = BarArray[l].Date;
  PriceTablePrint p("株価", platform::Orientation::Portrait, false, OutPutLineCount + 8);
  if (!p.Begun()) return platform::DocumentNotBegun(ask);
  const int32_t h = p.LineHeight();
  int32_t y = 3 * h;
  auto header = [&] {
    p.Text(50, y, KabukaOutPutLabel());
    p.Text(180, y, DateToYmd(date));
    p.Text(400, y, ListTitle);
    y += 2 * h;
    const std::pair<int32_t, const char*> heads[] = {{200, "Ｃｏｄｅ"}, {330, "銘柄"},     {850, "始値"},
                                                     {1150, "高値"},    {1450, "安値"},    {1750, "終値"},
                                                     {2050, "出来高"},  {2350, "株式分割"}};
    for (const auto& [x, t] : heads) p.Text(x, y, t);
    y += h;
  };
  header();
  // Built before the first load, so that a stop, a failed load and a normal end alike restore the
  // current stock.
  CurrentStockKeep keep{ask};
  RunFlag = 1;
  for (int32_t n = 1; n <= MeigaraCount; ++n) {
    platform::Result<bool> loaded = ListStockLoad(n);
    if (!loaded) return loaded.status();
    if (!loaded.Value()) {
      ask.Inform("株価印刷を中止しました。");
      return {};
    }
    const KabukaBarRecordType& b = BarArray[l];
    y += h;
    p.Text(50, y, PadLeft(std::to_string(n), 5));
    p.Text(200, y, std::to_string(MeigaraList[n].Code));
    p.Text(330, y, MeigaraList[n].Name.Get());
    p.Text(750, y, PrintPrice(b.Open));
    p.Text(1050, y, PrintPrice(b.High));
    p.Text(1350, y, PrintPrice(b.Low));
    p.Text(1650, y, PrintPrice(b.Close));
    p.Text(2050, y, FormatFixed(b.Volume, 7, 0, true));
    p.Text(2350, y, PadLeft(AddComma(Trim(FormatFixed(b.SplitFactor * 0.001, 5, 3))), 8));
    if (n % OutPutLineCount == 0 && n < MeigaraCount) {
      y = 2 * h;
      p.NewPage();
      header();
    }
  }
  return p.Finish();
}

}  // namespace

// Joins the name to OutPutFolder as it stands and makes no directory. For a series it uses the
// dates chosen, so the name can differ from that of SeriesFile, which takes the dates of the bars
// found.
std::string KabukaOutPutShownName(const KabukaOutPutChoice& c) {
  return OutPutFolder + (c.Kind == 0 ? SeriesName(c.StartDate, c.EndDate) : ListName(c.EndDate));
}

platform::Status KabukaOutPutRun(platform::Asker& ask, const KabukaOutPutChoice& c) {
  // BarRange and ListFile read the dates from these globals, so they are set first.
  OutPutStartDate = c.StartDate;
  OutPutEndDate = c.EndDate;
  int32_t f = 0, l = 0;
  BarRange(f, l);
  const std::string sep = c.Tab ? "\t" : ",";
  if (OutPutToPrinter == 1) {
    // Nothing to print, or no rows on a page: no job at all.
    if (OutPutLineCount < 1) {
      ask.Inform("印刷行数は１以上にして下さい。");
      return {};
    }
    if (l == 0) {
      ask.Inform("出力する株価がありません。");
      return {};
    }
    if (c.Kind != 0) return ListPrint(ask, l);
    return SeriesPrint(ask, f, l, c.NewestFirst);
  }
  if (c.Kind != 0) return ListFile(ask, l, sep);
  return SeriesFile(ask, f, l, sep);
}

// ---- printed tables ----------------------------------------------------------------

PriceTablePrint::PriceTablePrint(const std::string& title, platform::Orientation orientation, bool keepOrientation,
                                 int32_t linesPerPage)
    : doc_(title, orientation, keepOrientation) {
  // Without a begun document the units and font are not set up, so callers test Begun() before
  // they print.
  if (!doc_.Begun()) return;
  // Horizontal positions count 2878 units across the page: on a page 5756 pixels wide a unit is 2
  // pixels, and position 400 lands at 800.
  u_ = doc_.Width() / 2878.0;
  h_ = linesPerPage > 0 ? doc_.Height() / linesPerPage : 0;
  platform::Canvas& c = doc_.Page();
  c.SetFontName("ＭＳ ゴシック");
  // Nine points at most, less when the lines are closer than that.
  const int32_t nine = static_cast<int32_t>(std::lround(9.0 * c.PixelsPerInch() / 72));
  c.SetFontHeight(-std::max(1, std::min(nine, h_ * 9 / 10)));
  c.SetFontColor(platform::clBlack);
  c.SetBrushStyle(platform::BrushStyle::Clear);
}

// Scales n alone: y is already in pixels, as a multiple of LineHeight().
void PriceTablePrint::Text(int32_t n, int32_t y, const std::string& text) {
  doc_.Page().TextOut(static_cast<int32_t>(std::trunc(n * u_)), y, text);
}

platform::Status PriceTablePrint::Finish() {
  if (doc_.Finish()) return {};
  return platform::Status::Error(platform::Printer().LastError());
}
