// F4: the old daily results files of 株価/ ("G" + yymmdd + ".DAT" or ".Csv"),
// read day by day after the day the header record of the first results file
// holds, up to today.
#include <cmath>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "results/GyosekiCalc.h"
#include "results/GyosekiDisp.h"
#include "results/ImportText.h"
#include "results/ResultsImports.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace resimport;

const char* const OldResultsDoneFolderName = "Ｇ旧業績";

namespace {

constexpr int64_t kHeaderRec = 1;  // before the first stock's block

// The header record's fields (the other bytes are kept as read).
struct HeaderBytes {
  unsigned char b[sizeof(GyosekiRecordType)] = {};
  uint16_t U16(size_t at) const {
    uint16_t v;
    std::memcpy(&v, b + at, 2);
    return v;
  }
};

platform::Status HeaderLoad(HeaderBytes& h) {
  const std::string path = GyosekiFilePath(1);
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  if (!look.Value().IsFile()) return {};
  platform::RecordFile f(sizeof h.b);
  if (auto s = f.OpenRead(path); !s) return s;
  // A file too short for it leaves the record as it was; a read error is a
  // failure (the dates it holds would be written back as 0).
  const auto read = f.ReadOrEnd(kHeaderRec, h.b);
  if (!read) return read.status();
  return {};
}

bool Placeholder(const std::string& name) {
  for (const char* p : {"--unregistered--", "未記入", "unregistered", "unregister", "MeigaraEnd"})
    if (name == p) return true;
  return false;
}

// Fields at commas; a field that opens with a double quote runs to the
// next double quote (the quotes are dropped).
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= line.size()) {
    std::string f;
    if (i < line.size() && line[i] == '"') {
      const size_t q = line.find('"', i + 1);
      f = line.substr(i + 1, q == std::string::npos ? std::string::npos : q - i - 1);
      i = q == std::string::npos ? line.size() : q + 1;
      const size_t c = line.find(',', i);
      i = c == std::string::npos ? line.size() + 1 : c + 1;
    } else {
      const size_t c = line.find(',', i);
      f = line.substr(i, c == std::string::npos ? std::string::npos : c - i);
      i = c == std::string::npos ? line.size() + 1 : c + 1;
    }
    out.push_back(f);
  }
  return out;
}

// Lenient integer: commas and blanks ignored, 0 for no number (the code,
// whose line is passed over when it names no stock).
int32_t Loose(const std::string& s) { return CommaTextToInt(DelSubStr(Trim(s), " ")); }

// A figure of the file: commas and blanks ignored, an empty field 0; any
// other text that is no whole number ("11OO", full-width digits, letters)
// fails the reader, which names it.
int32_t Figure(NumberReader& num, const std::string& s) {
  const std::string t = DelSubStr(Trim(s), " ");
  if (DelComma(t).empty()) return 0;
  return num.Int(t);
}

// One results row beside its year's label: period, kind (a forecast's kind
// is its input date, shown as a date), sales, ordinary and net profit, EPS
// and dividend.
void RowDraw(const std::function<void(int, int, const std::string&)>& draw, int y, const GyosekiRecordType& r) {
  const int32_t kind = r.Kubun;
  const bool plainKind = kind == 0 || kind == 2 || kind == 4 || kind == 6;
  draw(350, y, DateToYmd(r.Kessanki));
  draw(420, y, plainKind ? std::to_string(kind) : DateToYmd(kind));
  draw(480, y, std::to_string(r.Uriage));
  draw(530, y, std::to_string(r.Keijo));
  draw(580, y, std::to_string(r.Rieki));
  draw(630, y, FormatFixed(r.Eps, 5, 1));
  draw(680, y, FormatFixed(r.Haitou, 5, 1));
}

}  // namespace

platform::Status GyosekiHeaderRead(GyosekiHeaderDates& dates) {
  HeaderBytes h;
  if (auto s = HeaderLoad(h); !s) return s;
  dates.Gyoseki = h.U16(0);
  dates.Zoushi = h.U16(2);
  int32_t kinri;
  std::memcpy(&kinri, h.b + 4, 4);
  dates.Kinri = kinri;
  float shinyo;
  std::memcpy(&shinyo, h.b + 20, 4);
  dates.Shinyo = std::isfinite(shinyo) ? Trunc32(shinyo) : 0;
  return {};
}

platform::Status GyosekiOldLineRead(const std::string& line, bool csv, const std::string& file, const KihoUi* ui,
                                    int32_t lineNo) {
  auto draw = [&](int x, int y, const std::string& t) {
    if (ui && ui->Draw) ui->Draw(x, y, t);
  };
  const std::vector<std::string> f = Fields(line);
  auto at = [&](size_t n) -> std::string { return n >= 1 && n <= f.size() ? f[n - 1] : std::string(); };
  const size_t o = csv ? 1 : 0;  // the CSV layout starts with the input date
  const int32_t code = Loose(at(1 + o));
  const std::string name = at(2 + o);
  CurMeigaraCode = code;
  CurMeigaraName = name;
  draw(320, 40, std::to_string(code));
  draw(370, 40, name + Spaces(11));
  // the three years' labels, before the rows drawn beside them
  draw(300, 60, "前々期=");
  draw(300, 80, "前　期=");
  draw(300, 100, "当　期=");
  const int32_t idx = MeigaraIndexSearch(code);
  if (idx == MeigaraNotFound || MeigaraList[idx].Code != code) return {};
  MeigaraRecordType& e = MeigaraList[idx];
  const MeigaraRecordType before = e;
  NumberReader num;
  if (auto s = MeigaraDataLoad(code); !s) return s;
  MeigaraDataRecordType& d = MeigaraData;
  if (Placeholder(d.Name.Get())) d.Name.Set(platform::CutToSjisBytes(name, 46));
  if (Placeholder(e.Name.Get())) e.Name.Set(platform::CutToSjisBytes(name, 46));
  CurMeigaraIndex = idx;
  CurMeigaraSlot = e.Slot;
  uint8_t flags = 0;
  if (auto s = GyosekiRead(e.Code, e.Slot, flags); !s) {
    e = before;
    return s;
  }
  if (d.Code != e.Code) d.Code = e.Code;

  int32_t shares = 0, capital = 0, unit = 0, bps = 0, inputDate = 0;
  double floating = 0;
  size_t rowsAt = 0;
  if (!csv) {
    shares = num.Int(at(3));
    capital = num.Int(at(4));
    floating = num.Float(at(6));
    inputDate = StrToDay(Trim(at(8)));
    unit = Figure(num, at(12));
    bps = Figure(num, at(14));
    rowsAt = 37;
  } else {
    inputDate = StrToDay(Trim(at(1)));
    shares = Figure(num, at(5));
    capital = num.Int(at(6));
    (void)num.Float(at(8));
    floating = num.Float(at(9));
    if (!num.Failed()) draw(400, 140, "不明=" + std::to_string(Loose(at(11))));
    unit = Figure(num, at(12));
    rowsAt = 38;
    // The BPS is the whole rest of the line after field 61.
    std::string rest;
    for (size_t k = 62; k <= f.size(); ++k) rest += (k > 62 ? "," : "") + f[k - 1];
    bps = num.Int(rest);
  }
  if (num.Failed()) {
    e = before;
    return NumberMessage(file, code, name, num.Text());
  }
  // A date that names no day ends the run like a number that is none: the
  // row is not stored without its period, nor the forecast without its date.
  std::string badDate = csv ? Trim(at(1)) : Trim(at(8));
  if (!DateTextImpossible(badDate)) badDate.clear();
  for (int row = 0; row < 3 && badDate.empty(); ++row) {
    const std::string period = Trim(at(rowsAt + 8 * row));
    if (DateTextImpossible(period)) badDate = period;
  }
  if (!badDate.empty()) {
    e = before;
    return platform::Status::Error(
        platform::PathLeaf(file) + (lineNo > 0 ? " " + std::to_string(lineNo) + "行目" : "") + "：" +
        std::to_string(code) + " " + name + "：" + BadDateMessage(badDate) + "読込を終了しました。");
  }
  // The three years' figures, each read whole before any is stored: a row
  // with a figure that is no number ends the run naming its line and year.
  int32_t figures[3][6] = {};
  for (int row = 0; row < 3; ++row) {
    const size_t b = rowsAt + 8 * row;
    NumberReader rowNum;
    for (int k = 0; k < 6; ++k) figures[row][k] = Figure(rowNum, at(b + 1 + k));
    if (rowNum.Failed()) {
      e = before;
      return platform::Status::Error(platform::PathLeaf(file) +
                                     (lineNo > 0 ? " " + std::to_string(lineNo) + "行目" : "") + "：" +
                                     std::to_string(code) + " " + name + "：決算期「" + Trim(at(b)) +
                                     "」の行に数値でない「" + rowNum.Text() + "」があるため読込を終了しました。");
    }
  }
  for (int row = 0; row < 3; ++row) {
    GyosekiRecordType& r = GyosekiBuf[1 + row];
    const size_t b = rowsAt + 8 * row;
    const std::string period = Trim(at(b));
    r.Kessanki = static_cast<uint16_t>(period == "0" ? 0 : std::max<int32_t>(0, std::min<int32_t>(65535, StrToDay(period))));
    const int32_t kind = figures[row][0];
    r.Kubun = static_cast<uint16_t>(kind == 6 ? inputDate : kind);
    r.Uriage = figures[row][1];
    r.Keijo = figures[row][2];
    r.Rieki = figures[row][3];
    r.Eps = static_cast<float>(figures[row][4] * 0.01);
    r.Haitou = static_cast<float>(figures[row][5] * 0.01);
    RowDraw(draw, 40 + 20 * (row + 1), r);
  }
  if (unit == 0 || unit == 8224) unit = 1000;
  e.Tani = static_cast<uint16_t>(unit < 0 || unit > 65535 ? 1000 : unit);
  if (shares != 0) d.HakkoKabusu = shares;
  if (capital != 0) d.Shihonkin = Trunc32(capital * 0.1);
  // The row takes the stock data's capital (thousands of yen become millions).
  if (!csv) GyosekiBuf[3].Shihonkin = Trunc32(capital * 0.1);
  if (floating != 0 && floating != 8224) d.FudoKabuHi = static_cast<float>(floating * 0.01);
  if (bps > 0) {
    d.Bps = Trunc32(bps * 0.01);
    GyosekiBuf[3].Bps = d.Bps;
  } else {
    GyosekiBuf[3].Bps = 0;
  }
  if (inputDate > 0 && inputDate <= 65535 && inputDate > d.GyosekiNyuryokubi)
    d.GyosekiNyuryokubi = static_cast<uint16_t>(inputDate);
  draw(400, 120, "株数=" + std::to_string(d.HakkoKabusu));
  draw(500, 120, "資本=" + std::to_string(d.Shihonkin));
  draw(580, 120, "浮動株比=" + FormatFixed(d.FudoKabuHi, 5, 1));
  draw(680, 120, "一株資産=" + std::to_string(d.Bps));
  draw(580, 140, "入力日=" + DateToYmd(d.GyosekiNyuryokubi));

  GyosekiTidy(0);
  int32_t latest = 0;
  for (int32_t i = 100; i >= 1 && latest == 0; --i)
    if (GyosekiBuf[i].Kubun == 4) latest = i;
  if (latest > 1 && GyosekiBuf[latest].Bps == 0) GyosekiBuf[latest].Bps = GyosekiBuf[latest - 1].Bps;
  GyosekiSort(1, 100);
  GyosekiTidy(0);
  GyosekiSort(1, 100);
  // Without a latest settled row there is nothing to compare with.
  if (latest != 0) GyosekiZouekirituCalc(100, latest);
  if (auto s = StockCommit(e.Code, e.Slot, idx, true); !s) {
    e = before;
    return s;
  }
  return {};
}

namespace {

// One day's file: every line, then the header date, then the file moves.
platform::Status DayFileRead(const std::string& path, bool csv, int32_t day, int& lines, bool& stopped, const KihoUi& ui) {
  std::vector<std::string> text;
  if (auto s = platform::ReadTextLines(path, text); !s) return s;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string& line = text[i];
    if (RunFlag == 0) {
      stopped = true;
      return {};
    }
    ++lines;
    if (ui.Draw) ui.Draw(300, 40, std::to_string(lines) + Spaces(4));
    if (Trim(line).empty()) continue;
    if (auto s = GyosekiOldLineRead(line, csv, path, &ui, static_cast<int32_t>(i + 1)); !s) return s;
    resimport::PumpWindow(ui.Pump);
  }
  HeaderBytes h;
  if (auto s = HeaderLoad(h); !s) return s;
  const HeaderBytes before = h;
  const uint16_t d16 = static_cast<uint16_t>(day);
  std::memcpy(h.b, &d16, 2);
  auto writeHeader = [](const HeaderBytes& bytes, const std::function<void()>& after) -> platform::Status {
    platform::Transaction tx;
    platform::RecordFile f(sizeof bytes.b);
    if (auto s = f.OpenOrCreate(GyosekiFilePath(1)); !s) return s;
    if (auto s = f.Write(kHeaderRec, bytes.b); !s) return s;
    f.Close();
    if (after) tx.AfterCommit(after);
    return tx.Commit();
  };
  const std::string to = DataFolder + OldResultsDoneFolderName + "/" + platform::PathLeaf(path);
  // The day file leaves 株価/ only by a move that succeeds, after the header
  // holds its day; a move that fails puts the header's day back.
  auto moved = std::make_shared<platform::Status>();
  if (auto s = writeHeader(h, [path, to, moved] { *moved = MoveReplacing(path, to); }); !s) return s;
  if (!*moved) {
    platform::Status failure = *moved;
    failure.Keep(writeHeader(before, {}));
    return failure;
  }
  if (ui.Draw) ui.Draw(50, 40, "今回転記：" + DateToYmd(day));
  return {};
}

}  // namespace

platform::Result<ImportOutcome> GyosekiImportDatesDisp(const KihoUi& ui) {
  ImportOutcome out;
  RunFlag = 1;
  auto draw = [&](int x, int y, const std::string& t) {
    if (ui.Draw) ui.Draw(x, y, t);
  };
  if (auto s = MeigaraListLoad(); !s) return s;
  // The day files there are, by their lower-case names (one look at the
  // folder, before anything is done): a folder that cannot be listed is no
  // folder without day files.
  std::map<std::string, std::string> files;
  const std::string dayFolder = DataFolder + "株価";
  const platform::Result<platform::FileLook> folder = platform::LookAt(dayFolder);
  if (!folder)
    return platform::Status::Error("業績の日次ファイルのフォルダーを調べられないため、読み込みませんでした。",
                                   folder.status().Text());
  if (folder.Value().IsFolder()) {
    const platform::Result<std::vector<std::string>> names = platform::ListFiles(dayFolder, "G*.*");
    if (!names)
      return platform::Status::Error("業績の日次ファイルのフォルダーを調べられないため、読み込みませんでした。",
                                     names.status().Text());
    for (const std::string& n : names.Value()) {
      std::string low = n;
      for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      files.emplace(low, n);
    }
  }
  // The dates of the last imports, read before anything is written.
  GyosekiHeaderDates dates;
  if (auto s = GyosekiHeaderRead(dates); !s) return s;
  MeigaraSortByCode(1, MeigaraCount);
  // Every stock through the results window's row models: the derived values
  // its full view stores come up to date, saved in batches: a stock whose
  // records cannot be read stops the run with its batch not written.
  platform::Transaction refreshed;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    if (RunFlag == 0) {
      out.Stopped = true;
      if (auto s = refreshed.Commit(); !s) return s;
      return out;
    }
    const MeigaraRecordType& e = MeigaraList[i];
    if (e.Code == 0 || e.Code == 9999) continue;
    CurMeigaraIndex = i;
    CurMeigaraCode = e.Code;
    CurMeigaraSlot = e.Slot;
    if (auto s = MeigaraDataLoad(e.Code); !s) return s;
    draw(50, 0, std::to_string(i) + "  " + std::to_string(e.Code) + "  " + e.Name.Get() + Spaces(20));
    uint8_t flags = 0;
    if (auto s = GyosekiRead(e.Code, e.Slot, flags); !s) return s;
    GyosekiTidy(100);
    GyosekiViewModel v;
    RenketuGridDisp(v);
    if (auto s = KihoGridShosaiDisp(v, ui.Width); !s) return s;
    if (auto s = refreshed.CommitIfDue(); !s) return s;
    if (i % 50 == 0) resimport::PumpWindow(ui.Pump);
  }
  if (auto s = refreshed.Commit(); !s) return s;
  const int32_t base = EncodeDay(1996, 1, 1);
  int32_t d = dates.Gyoseki ? dates.Gyoseki : base;
  draw(50, 20, "Ｇ：前回業績読込月日：" + DateToYmd(d));
  const int32_t today = platform::Today();
  int days = 0, lines = 0;
  CurMeigaraIndex = 0;
  auto present = [&](const std::string& low) -> std::string {
    const auto it = files.find(low);
    return it == files.end() ? std::string() : it->second;
  };
  while (true) {
    ++days;
    ++d;
    if (RunFlag == 0) {
      out.Stopped = true;
      return out;
    }
    if (d > today) break;
    const std::string yymmdd = ZeroPad2(YearOf(d) % 100) + ZeroPad2(MonthOf(d)) + ZeroPad2(DayOf(d));
    bool csv = false;
    std::string name = present("g" + yymmdd + ".dat");
    if (name.empty()) {
      name = present("g" + yymmdd + ".csv");
      csv = true;
      if (name.empty()) continue;
    }
    const std::string path = DataFolder + "株価/" + name;
    draw(300, 20, "I : " + std::to_string(days) + " : " + platform::PathLeaf(path) + Spaces(10));
    bool stopped = false;
    if (auto s = DayFileRead(path, csv, d, lines, stopped, ui); !s) return s;
    if (stopped) {
      out.Stopped = true;
      return out;
    }
    ++out.Read;
    resimport::PumpWindow(ui.Pump);
  }
  draw(50, 60, "終　了");
  draw(50, 200, "Ｋ：前回増資読込月日：" + DateToYmd(dates.Zoushi ? dates.Zoushi : EncodeDay(2000, 5, 1)));
  draw(50, 300, "Ｘ：前回信用読込月日：" + DateToYmd(dates.Shinyo ? dates.Shinyo : base));
  draw(50, 400, "Ｉ：前回金利読込月日：" + DateToYmd(dates.Kinri ? dates.Kinri : base));
  return out;
}
