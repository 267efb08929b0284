// The spread print window's list and registration jobs: the output name of
// the pair list (folder 鞘CSV, list name, date text, extension), the pair
// list written as a file or printed, and the current pair registered in a
// new or existing pair-list file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/SayaPrintState.h"
#include "chart/ChartKeyCmds.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Printer.h"
#include "print/ChrtPrnt.h"
#include "print/SayaPrint.h"
#include "store/ListIO.h"
#include "store/SayaListCheck.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Position of the extension's dot in the file part; npos when none.
size_t ExtDot(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}
std::string WithoutExt(const std::string& name) {
  const size_t d = ExtDot(name);
  return d == std::string::npos ? name : name.substr(0, d);
}
std::string ExtOf(const SpreadListChoice& c) { return c.fileType == 1 ? ".TXT" : ".CSV"; }

void ReplaceFirst(std::string& s, const std::string& what, const std::string& by) {
  if (what.empty()) return;
  const size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), by);
}

// YYYYMMDD of the first provisional entry of the list; empty when none.
std::string FirstKariDateText() {
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (SayaListTable[i].KariShikakeDate > 0) return DateToYyyymmdd(SayaListTable[i].KariShikakeDate);
  return "";
}
std::string DateTextFor(const SpreadListChoice& c) {
  return c.dateKind == 1 ? DateToYyyymmdd(platform::Today()) : FirstKariDateText();
}

std::string Num0(double v) {
  std::string s = FormatNum2(v, 0);
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}
std::string Ymd(int32_t d) { return d == 0 ? "" : DateToYmdPad(d); }

const MeigaraRecordType* Stock(int32_t code) {
  const int32_t i = MeigaraIndexFind(code);
  return i >= 1 && i <= MeigaraCount ? &MeigaraList[i] : nullptr;
}

// Entry capital in thousands of yen of a leg: price x 100 x trading unit x units, rounded.
std::string Capital(int32_t price, const MeigaraRecordType* s, int32_t units) {
  if (price == 0) return "";
  const double v = double(price) * (s ? s->Tani : 0) * (units == 0 ? 1 : units) * 0.01 * 0.001;
  return Num0(std::nearbyint(v)) + "千円";
}

std::string ListCsvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

// Writes `bytes` to `name` made anew, else to name-1, name-2, ... (stem and
// extension kept), never over a file there; the path written comes back in
// `name`. A failure names the path it could not write.
platform::Status WriteFree(std::string& name, const std::string& bytes) {
  const std::string stem = WithoutExt(name), ext = name.substr(stem.size());
  for (int n = 0; n < 10000; ++n) {
    const std::string candidate = n == 0 ? name : stem + "-" + std::to_string(n) + ext;
    platform::Result<bool> made = platform::WriteFileNew(candidate, bytes);
    if (!made) return made.status();
    if (made.Value()) {
      name = candidate;
      return {};
    }
  }
  return platform::Status::Error("銘柄ファイル" + name + "を作成できませんでした。");
}

// Columns the printed list shows (indexes of SpreadListRow) and their x in u2.
constexpr struct {
  int column, x;
} kPrintColumns[] = {{0, 10},   {1, 40},   {2, 105},  {3, 165},  {4, 295},  {5, 320},  {6, 450},
                     {7, 475},  {8, 545},  {9, 605},  {10, 685}, {11, 745}, {13, 825}, {15, 885}};

}  // namespace

std::string SpreadCsvFolder() { return DataFolder + "鞘CSV/"; }

std::string BuildSpreadCsvName(const SpreadListChoice& c) {
  const std::string folder = SpreadCsvFolder();
  (void)platform::ForceDirectories(folder);
  if (SpreadOutputName.empty()) {
    SpreadOutputName = folder + BareFileName(SayaListPath);
    const std::string d = DateTextFor(c);
    if (!d.empty()) {
      SpreadOutputDateText = d;
      SpreadOutputName += d;
    }
  }
  if (c.mode == SpreadListChoice::Mode::Csv) {
    std::string bare = BareFileName(SpreadOutputName);
    if (!SpreadOutputListPrev.empty() && SpreadOutputListPrev != SayaListName)
      ReplaceFirst(bare, SpreadOutputListPrev, SayaListName);
    SpreadOutputListPrev = SayaListName;
    const std::string base = folder + bare;
    std::string name = base;
    // The name offered: the first one free. A name that cannot be looked at
    // counts as taken (the file is made only where no file is, CreateFree).
    auto taken = [&](const std::string& path) {
      const platform::Result<platform::FileLook> look = platform::LookAt(path);
      return !look || look.Value().IsFile();
    };
    for (int n = 1; taken(name + ExtOf(c)) && n < 10000; ++n) name = base + "-" + std::to_string(n);
    SpreadOutputName = name + ExtOf(c);
  } else if (c.mode == SpreadListChoice::Mode::Print) {
    SpreadOutputName = BareFileName(SpreadOutputName);
  }
  return SpreadOutputName;
}

std::string SpreadHyojiDateChange(const SpreadListChoice& c) {
  const std::string d = DateTextFor(c);
  if (!SpreadOutputDateText.empty() && SpreadOutputName.find(SpreadOutputDateText) != std::string::npos) {
    ReplaceFirst(SpreadOutputName, SpreadOutputDateText, d);
  } else if (!d.empty()) {
    const size_t dot = ExtDot(SpreadOutputName);
    if (dot == std::string::npos) SpreadOutputName += d;
    else SpreadOutputName.insert(dot, d);
  }
  if (!d.empty()) SpreadOutputDateText = d;
  return BuildSpreadCsvName(c);
}

std::string SpreadFileTypeChange(const SpreadListChoice& c) {
  SpreadOutputName = WithoutExt(SpreadOutputName) + ExtOf(c);
  return BuildSpreadCsvName(c);
}

void SpreadEditNameChange(const std::string& text, const SpreadListChoice& c) {
  SpreadOutputName = WithoutExt(text) + (c.mode == SpreadListChoice::Mode::Print ? "" : ExtOf(c));
}

int32_t SpreadListRowCount(int32_t range, bool forPrint) {
  const int32_t count = std::max(SayaListCount, 0);
  if (range == 1) return std::min(count, 90);
  if (range == 2) return count;
  int32_t n = 0;
  if (forPrint) {
    for (int32_t i = 1; i <= count; ++i)
      if (SayaListTable[i].KariShikakeDate > 0) n = i;
  } else {
    while (n < count && SayaListTable[n + 1].KariShikakeDate > 0) ++n;
  }
  return n;
}

std::vector<std::string> SpreadListHeader() {
  return {"番号", "鞘番号", "Code", "銘柄Ａ", "Unit", "銘柄Ｂ", "Unit", "仕掛日", "仕掛Ａ", "仕掛資金Ａ",
          "仕掛Ｂ", "仕掛資金Ｂ", "SIM実行日", "単利年率", "複利年率", "決裁日", "決裁Ａ", "決裁Ｂ", "期間"};
}

std::vector<std::string> SpreadListRow(int32_t i) {
  const SayaPairRecordType& p = SayaListTable[i];
  const int32_t codeA = p.PairCode / 10000, codeB = p.PairCode % 10000;
  const MeigaraRecordType* a = Stock(codeA);
  const MeigaraRecordType* b = Stock(codeB);
  std::string tama;
  if (p.TamaNo != 0) {
    const int32_t d = p.TamaNo >= 10000000 ? PairStampDate(p.TamaNo) : 0;
    tama = d != 0 ? DateToYmdPad(d) : std::to_string(p.TamaNo / 1000) + "-" + ZeroPad3(p.TamaNo % 1000);
  }
  if (p.Flags & 64) tama += "■";
  char code[16];
  std::snprintf(code, sizeof code, "%08d", p.PairCode);
  auto price = [](int32_t v) { return v == 0 ? std::string() : Num0(v * 0.01); };
  auto rate = [](float v) { return v == 0 ? std::string() : Num0(v); };
  return {std::to_string(i),
          tama,
          code,
          a ? a->Name.Get() : "",
          std::to_string(p.UnitA),
          b ? b->Name.Get() : "",
          std::to_string(p.UnitB),
          Ymd(p.ShikakeDate),
          price(p.ShikakeKabukaA),
          Capital(p.ShikakeKabukaA, a, p.UnitA),
          price(p.ShikakeKabukaB),
          Capital(p.ShikakeKabukaB, b, p.UnitB),
          Ymd(p.SimDate),
          rate(p.TanriBairitsu),
          rate(p.FukuriBairitsu),
          Ymd(p.KessaiDate),
          price(p.KessaiKabukaA),
          price(p.KessaiKabukaB),
          p.KessaiDate != 0 && p.ShikakeDate != 0 ? std::to_string(p.KessaiDate - p.ShikakeDate) + "日" : ""};
}

platform::Status SpreadListOutput(platform::Asker& asker, const SpreadListChoice& c) {
  if (c.mode == SpreadListChoice::Mode::Csv) {
    if (!asker.YesNo("銘柄ファイル" + SpreadOutputName + "を作成します。", "ＣＳＶ出力")) return {};
    const int32_t n = SpreadListRowCount(c.range, false);
    if (n == 0) {
      asker.Inform("出力する銘柄がありません。ファイルは作成しませんでした。", "ＣＳＶ出力");
      return {};
    }
    RunFlag = 1;
    std::string text;
    auto line = [&](const std::vector<std::string>& fields) {
      for (size_t k = 0; k < fields.size(); ++k) text += (k ? "," : "") + ListCsvField(fields[k]);
      text += "\r\n";
    };
    line(SpreadListHeader());
    for (int32_t i = 1; i <= n; ++i) line(SpreadListRow(i));
    const std::string bytes = platform::Utf8ToSjis(text);
    std::string name = SpreadOutputName;
    if (platform::Status st = platform::ForceDirectories(platform::FolderOfPath(name)); !st) return st;
    if (platform::Status st = WriteFree(name, bytes); !st)
      return platform::Status::Error("銘柄ファイル" + name + "を書き出せませんでした。", st.Text());
    SpreadOutputName = name;
    asker.Inform("ＣＳＶ出力終了（" + std::to_string(n) + "銘柄）", "ＣＳＶ出力");
    return {};
  }
  if (c.mode != SpreadListChoice::Mode::Print) return {};
  const int32_t n = IsSayaKind(ChartKind) ? SpreadListRowCount(c.range, true) : 0;
  if (n == 0) {
    asker.Inform("印刷する銘柄がありません。", "印刷");
    return {};
  }
  RunFlag = 1;
  platform::PrintDocument doc("鞘リスト印刷", platform::Printer().Setup().orientation, true);
  if (!doc.Begun()) return platform::DocumentNotBegun(asker, "印刷を始められませんでした。");
  platform::Canvas& page = doc.Page();
  const double u = doc.Width() / 2878.0, u2 = 2.95 * u;
  auto X = [&](int x) { return int(std::trunc(x * u2)); };
  page.SetFontSize(7);
  page.SetFontColor(platform::clBlack);
  page.SetBrushStyle(platform::BrushStyle::Clear);
  // The row pitch comes from the page: the title, a blank line, the header and
  // 90 rows fill one page (a first-page print holds them all), in either
  // orientation; the font shrinks when its 7 points would not fit the pitch.
  const int lineH = std::max(1, doc.Height() / 93);
  if (std::abs(page.FontHeight()) > lineH * 4 / 5) page.SetFontHeight(-std::max(1, lineH * 4 / 5));
  auto title = [&] {
    page.TextOut(X(10), 0, SayaListName);
    page.TextOut(X(100), 0, SpreadOutputName);
    page.TextOut(X(850), 0, DateToIso(platform::Today()));
  };
  auto columns = [&](const std::vector<std::string>& row, int y) {
    for (const auto& col : kPrintColumns) page.TextOut(X(col.x), y, row[size_t(col.column)]);
  };
  title();
  int y = lineH * 2;
  columns(SpreadListHeader(), y);
  for (int32_t i = 1; i <= n; ++i) {
    if (RunFlag == 0) {
      RunFlag = 1;
      if (!doc.Finish()) return platform::Status::Error("印刷データを書き出せませんでした。", platform::Printer().LastError());
      return {};
    }
    y += lineH;
    if (y + lineH > doc.Height()) {
      doc.NewPage();
      title();
      y = lineH * 2;
      columns(SpreadListHeader(), y);
      y += lineH;
    }
    columns(SpreadListRow(i), y);
  }
  if (!doc.Finish()) return platform::Status::Error("印刷データを書き出せませんでした。", platform::Printer().LastError());
  asker.Inform("印刷終了（" + std::to_string(n) + "銘柄）", "印刷");
  return {};
}

std::string SpreadRegistPath(const std::string& kind, int32_t date) {
  return SayaFolder + kind + DateToIso(date) + ".TRY";
}

platform::Status SpreadRegistDo(platform::Asker& asker, const std::string& path, bool& done) {
  done = false;
  if (BareFileName(path).empty()) return platform::Status::Error("鞘リストＦＩＬＥ名を入れてください。");
  if (CurSayaIndex == 0 || SayaListCount == 0) return platform::Status::Error("登録する鞘ペアがありません。");
  if (SayaListPathSame(path, SayaListPath)) return platform::Status::Error("登録先が開いている鞘リストと同じです。");
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  const bool exists = look.Value().IsFile();
  // A typed name may point at any file: one that is not a pair list is left
  // as it is (the list loader would rename it and write a list in its place);
  // an empty file is an empty list.
  if (exists && look.Value().size > 0 && !SayaListFileIsList(path))
    return platform::Status::Error(path + "は鞘リストではありません。登録しませんでした。");
  const std::string q = "銘柄ファイル" + path + (exists ? "が既に存在します。上書追記しますか？" : "を作成します。");
  if (!asker.YesNo(q, "鞘リスト登録")) return {};
  if (!SayaPrintLinkLoad() || !SayaPrintOps().ListAdd) return platform::Status::Error("鞘チャートが開かれていません。");
  const std::string folder = platform::FolderOfPath(path);
  if (!folder.empty())
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  if (platform::Status st = SayaPrintOps().ListAdd(path); !st) return st;
  RunFlag = 0;
  done = true;
  return {};
}
