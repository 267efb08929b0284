// The results book's layout, opening, loading, saving, row deletion and views.
#include "trade/SimRecord.h"

#include <algorithm>

#include "app/AppState.h"
#include "app/SayaPrintState.h"
#include "chart/ChartDraw.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

struct ColDef {
  const char* head;
  int width;
};
constexpr ColDef StockCols[simcol::Count] = {
    {" 行", 25},     {"  仕掛日", 58}, {" 株価", 40},    {" 株数", 40},     {"   資金", 58},   {"  区分", 45},
    {" 決裁日", 58}, {" 株価", 43},    {"  損益", 55},   {" 期間", 40},     {"損益率", 43},    {" 年率", 53},
    {"累計年率", 53}, {" 損益累計", 58}, {"達成資金", 55}, {"達成率", 53},    {"DrawDwn", 55}};
constexpr ColDef SayaCols[sayacol::Count] = {
    {" 行", 25},       {"  仕掛日", 60},  {"Ａ株価", 45},    {"Ａ株数", 45},     {"  Ａ資金", 65},
    {"Ｂ株価", 45},    {"Ｂ株数", 45},    {"  Ｂ資金", 65},  {"仕掛鞘", 45},     {" 区分", 40},
    {"  Ａ損益", 70},  {"  Ｂ損益", 70},  {"  損益計", 75},  {" 決裁日", 60},    {"Ａ株価", 45},
    {"Ｂ株価", 45},    {"決裁鞘", 50},    {"  鞘差", 55},    {"   期間", 60},    {"損益率", 45},
    {"累計同率", 55},  {"  年率", 65},    {" 損益累計", 65}, {"買資金総計", 70}, {"DrawDwn", 70}};
// The summary grid's screen widths of columns 0..19; the others keep the default.
constexpr int SummaryWidths[20] = {20, 33, 60, 38, 33, 60, 38, 65, 65, 23, 30, 65, 23, 50, 30, 65, 30, 60, 30, 55};
constexpr int SummaryCols = 24, DefaultColWidth = 64;

// A results file with a date that names no day is left as it is, not read without the date.
std::string BadDateText(const std::string& path, const SimBadDate& bad) {
  return path + " " + std::to_string(bad.Line) + "行目：" + BadDateMessage(bad.Text) + "読み込まずにそのまま残します。";
}

bool HasText(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string NameOfCode(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].Name.Get();
  return "";
}

void ClearRows(TextGrid& g) {
  for (int r = 1; r < g.RowCount(); ++r) g.ClearRow(r);
}

void ZeroRun() {
  auto& st = SimRecordState;
  st.SimFirstShikin = st.SimRuisekiShikin = 0;
}

bool IsToday(const std::string& date) {
  const std::string t = Trim(date);
  return !t.empty() && StrToDay(t) == platform::Today();
}

bool FirstRowEmpty() {
  const TextGrid& g = SimRecordState.Grid;
  return Trim(g.Cell(1, 1)).empty() && Trim(g.Cell(2, 1)).empty();
}

std::string CellText(const std::string& c) { return Trim(DelComma(c)); }

}  // namespace

// ---- layout and opening ----------------------------------------------------------------------

void SimRecordLayout(SimBookMode mode) {
  auto& st = SimRecordState;
  st.Typed = false;
  st.Mode = mode;
  st.SummaryShown = false;
  const bool saya = mode == SimBookMode::Saya;
  const ColDef* cols = saya ? SayaCols : StockCols;
  const int count = saya ? sayacol::Count : simcol::Count;
  st.Grid = TextGrid(count, 5);
  st.Grid.FixedRows = 1;
  st.Grid.FixedCols = 1;
  for (int c = 0; c < count; ++c) {
    st.Grid.Set(c, 0, cols[c].head);
    st.Grid.SetColWidth(c, cols[c].width);
  }
  st.SummaryGrid = TextGrid(SummaryCols, 1);
  for (int c = 0; c < SummaryCols; ++c) st.SummaryGrid.SetColWidth(c, c < 20 ? SummaryWidths[c] : DefaultColWidth);
  st.WindowHeight = SimGridRowHeight * 5 + (saya ? 140 : 150);
  st.GridTopRow = 1;
}

int SimGridWidth() {
  const TextGrid& g = SimRecordState.Grid;
  int w = 0;
  for (int c = 0; c < g.ColCount(); ++c) w += std::max(0, g.ColWidth(c));
  return w + (SimRecordState.Mode == SimBookMode::Saya ? 64 : 45);
}

namespace {
void KabukaSimRecordFill() {
  auto& st = SimRecordState;
  SimRecordLayout(SimBookMode::Kabuka);
  st.SimRecordFormReady = 0;
  st.Caption = "値洗いシミュレーション";
  const bool entry = CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount;
  st.SayaSimNo = std::to_string(CurMeigaraIndex) + "/" + std::to_string(MeigaraCount);
  st.CodeA = entry ? std::to_string(MeigaraList[CurMeigaraIndex].Code) : "";
  st.NameA = entry ? MeigaraList[CurMeigaraIndex].Name.Get() : "";
  if (entry) st.Subject.FillStock(MeigaraList[CurMeigaraIndex].Code, MeigaraList[CurMeigaraIndex].Slot);
  else st.Subject.Clear();
  st.CodeB = st.NameB = st.SharesB = "";
  if (Trim(SimSeisekiState.SimBookCapitalText).empty()) SimSeisekiState.SimBookCapitalText = "  300000";
  if (SimBaseLetter() == "B") SimRecordFlags |= 1;
  st.SimRecordFormReady = 1;
  SimRecordLinked = 1;
  const SimLoadOutcome o = KabukaSimSeisekiReload();
  if (!o.message.empty()) st.Notices.push_back(o.message);
}
}  // namespace

platform::Status KabukaSimRecordOpenCore() { return SimBookFill(KabukaSimRecordFill); }

std::string SimShortDate(int32_t d) {
  if (d <= 0) return "";
  return std::to_string(YearOf(d)) + "/" + ZeroPad2(MonthOf(d)) + "/" + ZeroPad2(DayOf(d));
}

namespace {
void SayaLegSimRecordFill() {
  auto& st = SimRecordState;
  auto& bk = SimSeisekiState;
  const bool legB = ChartKind == ChartKindType::SayaChartB;
  const int32_t pairCode = (CurSayaIndex >= 1 && CurSayaIndex <= SayaListCount) ? SayaListTable[CurSayaIndex].PairCode : 0;
  const int32_t code = legB ? pairCode % 10000 : pairCode / 10000;
  const std::string path = code > 0 ? SimSeisekiPathOf(false, code) : "";
  // The book is this leg's alone: its code, name and file. Rows of another
  // book (the stock shown before, the other leg) never stay to be saved into
  // this leg's file; the leg's own rows stay as they were.
  if (st.Mode != SimBookMode::Kabuka) SimRecordLayout(SimBookMode::Kabuka);
  else if (!st.SummaryShown && st.Grid.RowCount() > 1 && (Trim(st.Grid.Cell(1, 1)).empty() || st.FilePath != path))
    ClearRows(st.Grid);
  st.SimRecordFormReady = 0;
  st.Caption = "株価売買シミュレーション　個別銘柄集計表 自" + SimShortDate(SayaTeisu.SimStartDate) + " ～ 至" +
               SimShortDate(SayaTeisu.SimEndDate);
  if (code > 0) CurMeigaraCode = code;
  if (code > 0) st.Subject.FillStock(code);
  else st.Subject.Clear();
  st.CodeA = code > 0 ? std::to_string(code) : "";
  st.NameA = code > 0 ? NameOfCode(code) : "";
  st.CodeB = st.NameB = st.SharesB = "";
  st.FilePath = path;
  st.Folder = DataFolder;
  st.FileName = st.FilePath;
  st.BaseButton = SimBaseButtonText();
  SimHoldWritten();
  const int32_t shares = legB ? SayaUnitB * SayaTaniKabusuB : SayaUnitA * SayaTaniKabusuA;
  bk.SimBookSharesText = (shares > 0 ? AddComma(std::to_string(shares)) : "") + "株";
  bk.SimBookCapitalText.clear();
  bk.SimBookDateText.clear();
  SimRecordCount = 0;
  st.SimRecordFormReady = 1;
  SimRecordLinked = 1;
}
}  // namespace

platform::Status SayaLegSimRecordOpenCore() { return SimBookFill(SayaLegSimRecordFill); }

void SimRecordFormCloseCore() {
  auto& st = SimRecordState;
  st.Typed = false;
  SayaTeisu.RecordOptions = 0;
  st.SimRecordFormReady = 0;
  st.Grid.SetRowCount(0);
  st.SummaryGrid.SetRowCount(0);
  st.Mode = SimBookMode::None;
  st.SummaryShown = false;
  st.Subject.Clear();
  SimRecordCount = 0;
  SimRecordLinked = 0;
  TeisuRec.SimDispFlags &= uint8_t(~(2 | 8 | 64));
}

// ---- loading ---------------------------------------------------------------------------------

namespace {

// What the load made of the book's file, recorded with what the book was
// filled for: its saves write only a file it read whole or found absent,
// and only while it is still that file, or still absent.
void HoldFile(store::FileHold hold, const std::string& why = {}) {
  SimRecordState.Subject.FileRead(SimRecordState.FilePath, hold, why);
}
void HoldSeen(const store::FileSeen& seen) { SimRecordState.Subject.FileRead(SimRecordState.FilePath, seen); }
// A file the load left as it was, the user told why: the book keeps what
// is typed, never writes it there.
SimLoadOutcome LeaveFile(SimLoadOutcome out) {
  HoldFile(store::FileHold::Left, out.message);
  return out;
}
// A file read: whole, or with trades past the last row the book takes, which
// a save would drop: left as it was then.
void HoldRead(SimLoadOutcome& out, bool truncated, const store::FileSeen& seen) {
  if (!truncated) return HoldSeen(seen);
  out.message = SimRecordState.FilePath + " の" + std::to_string(SimFileRowMax) +
                "行目より後の売買は読み込んでいません。このファイルには保存しません。";
  HoldFile(store::FileHold::Left, out.message);
}

SimLoadOutcome LoadStock() {
  auto& st = SimRecordState;
  auto& bk = SimSeisekiState;
  SimLoadOutcome out;
  SimStockFileType f;
  const std::string& path = st.FilePath;
  switch (SimStockFileRead(path, st.CodeA, f)) {
    case SimLoadResult::Missing:
    case SimLoadResult::Empty:
      HoldSeen(f.Seen);
      return out;
    case SimLoadResult::Unreadable:
      // the book stays as it is; the file is named with the cause
      out.loaded = true;
      out.message = f.Failure.Text();
      return LeaveFile(out);
    case SimLoadResult::NotResults:
      out.message = path + " は成績ファイルではありません。読み込まずにそのまま残します。";
      return LeaveFile(out);
    case SimLoadResult::OtherStock:
      out.message = path + " は別の銘柄の成績ファイルです。読み込まずにそのまま残します。";
      return LeaveFile(out);
    case SimLoadResult::NoHeading:
      out.message = path + " に見出し行がありません。読み込まずにそのまま残します。";
      return LeaveFile(out);
    case SimLoadResult::BadDate:
      out.message = BadDateText(path, f.BadDate);
      return LeaveFile(out);
    case SimLoadResult::Ok: break;
  }
  if (f.Fixed) SimRecordFlags |= 1;
  else SimRecordFlags &= ~uint8_t(1);
  ClearRows(st.Grid);
  SimRecordCount = 0;
  ZeroRun();
  st.Grid.SetRowCount(5);
  st.NameA = f.Name;
  bk.SimBookSharesText = PadLeft(DelSubStr(f.Shares, "株"), 5);
  bk.SimBookCapitalText = f.Capital.empty() ? "" : PadLeft(AddComma(f.Capital), 8);
  bk.SimBookDateText = f.Date;
  if (HasText(f.Sekisan, "累積算出")) TeisuRec.SimDispFlags |= 8;
  else if (f.Sekisan == "累積無し") TeisuRec.SimDispFlags &= uint8_t(~8);
  if (f.SonGiri == "損切指定") st.SonGiri = true;
  else if (f.SonGiri == "損切無し") st.SonGiri = false;
  st.SimpleMultiple = f.Simple;
  st.CompoundMultiple = f.Compound;
  int32_t r = 0;
  for (const SimRecordRowType& row : f.Rows) SimRecordRows[++r] = row;
  SimRecordCount = r;
  out.loaded = r > 0;
  HoldRead(out, f.Truncated, f.Seen);
  const platform::Status s = KabukaSimCalc();
  if (!s) st.Notices.push_back(s.Message());
  if (HasText(path, "ＳＩＭ成績Ｂ")) {
    const platform::Result<bool> copied = SimBaseDailyCopy(path, platform::Today());
    if (!copied) st.Notices.push_back(copied.status().Text());
  }
  return out;
}

SimLoadOutcome LoadSaya() {
  auto& st = SimRecordState;
  auto& bk = SimSeisekiState;
  SimLoadOutcome out;
  SimSayaFileType f;
  const std::string& path = st.FilePath;
  switch (SimSayaFileRead(path, f)) {
    case SimLoadResult::Missing:
      HoldSeen(f.Seen);
      bk.SimBookCapitalText.clear();
      bk.SimBookDateText.clear();
      st.YearRatio.clear();
      return out;
    case SimLoadResult::Unreadable:
      // the book stays as it is; the file is named with the cause
      out.loaded = true;
      out.message = f.Failure.Text();
      return LeaveFile(out);
    case SimLoadResult::BadDate:
      out.message = BadDateText(path, f.BadDate);
      return LeaveFile(out);
    case SimLoadResult::Empty:
      HoldSeen(f.Seen);
      return out;
    case SimLoadResult::Ok: break;
    default:
      out.message = path + " は成績ファイルではありません。読み込まずにそのまま残します。";
      return LeaveFile(out);
  }
  out.loaded = true;
  TextGrid& g = st.Grid;
  ClearRows(g);
  g.SetRowCount(5);
  st.CodeA = f.CodeA;
  st.NameA = f.NameA;
  bk.SimBookSharesText = PadLeft(f.SharesA, 5);
  st.CodeB = f.CodeB;
  st.NameB = f.NameB;
  st.SharesB = f.SharesB;
  bk.SimBookCapitalText = f.Capital.empty() ? "" : PadLeft(AddComma(f.Capital), 8);
  bk.SimBookDateText = f.CalcDate;
  st.YearRatio = f.YearRatio;
  st.SimpleMultiple = f.Simple;
  st.CompoundMultiple = f.Compound;
  using namespace sayacol;
  auto comma = [](const std::string& s, int n) { return PadLeft(AddComma(s), n); };
  int32_t r = 0;
  for (const std::vector<std::string>& cells : f.Rows) {
    ++r;
    if (g.RowCount() < r + 5) g.SetRowCount(r + 5);
    auto c = [&](int col) { return cells[size_t(col)]; };
    g.Set(Gyo, r, PadLeft(c(Gyo), 2));
    g.Set(ShikakeDate, r, c(ShikakeDate));
    g.Set(KabukaA, r, comma(c(KabukaA), 6));
    g.Set(KabusuA, r, comma(c(KabusuA), 5));
    g.Set(ShikinA, r, comma(c(ShikinA), 8));
    g.Set(KabukaB, r, AddComma(c(KabukaB)));
    g.Set(KabusuB, r, PadLeft(c(KabusuB), 5));
    g.Set(ShikinB, r, comma(c(ShikinB), 8));
    g.Set(ShikakeSaya, r, comma(c(ShikakeSaya), 5));
    g.Set(Kubun, r, c(Kubun));
    g.Set(SonekiA, r, f.OldLayout ? "" : comma(c(SonekiA), 8));
    g.Set(SonekiB, r, f.OldLayout ? "" : comma(c(SonekiB), 8));
    g.Set(SonekiKei, r, comma(c(SonekiKei), 8));
    g.Set(KessaiDate, r, c(KessaiDate));
    g.Set(KessaiKabukaA, r, PadLeft(c(KessaiKabukaA), 6));
    g.Set(KessaiKabukaB, r, PadLeft(c(KessaiKabukaB), 6));
    g.Set(KessaiSaya, r, PadLeft(c(KessaiSaya), 5));
    g.Set(SayaSa, r, PadLeft(c(SayaSa), 5));
    g.Set(Kikan, r, PadLeft(c(Kikan), 3));
    for (int col : {SonekiRitsu, RuikeiRitsu, Nenritsu}) g.Set(col, r, PadLeft(c(col), 4));
    g.Set(SonekiRuikei, r, comma(c(SonekiRuikei), 8));
    g.Set(KaiShikin, r, comma(c(KaiShikin), 8));
    g.Set(DrawDown, r, PadLeft(c(DrawDown), 3));
  }
  SimRecordCount = r;
  HoldRead(out, f.Truncated, f.Seen);
  SayaSimCalc();
  return out;
}

}  // namespace

SimLoadOutcome SimSeisekiLoad() {
  SimRecordState.Typed = false;
  switch (SimRecordState.Mode) {
    case SimBookMode::Kabuka: return LoadStock();
    case SimBookMode::Saya: return LoadSaya();
    case SimBookMode::None: break;
  }
  return {};
}

SimLoadOutcome KabukaSimSeisekiReload() {
  auto& st = SimRecordState;
  if (st.Mode != SimBookMode::Kabuka) return {};
  // the file of the stock the book was opened for, wherever the list position is now
  const store::WriteSubject& stock = st.Subject.Subject();
  const int32_t code = stock.Kind() == store::SubjectKind::Stock ? stock.Code() : 0;
  st.FilePath = SimSeisekiPathOf(false, code);
  st.Folder = DataFolder;
  st.FileName = st.FilePath;
  st.BaseButton = SimBaseButtonText();
  SimLoadOutcome out = SimSeisekiLoad();
  if (!out.loaded) {
    ClearRows(st.Grid);
    st.Grid.SetRowCount(5);
    SimRecordCount = 0;
    auto& bk = SimSeisekiState;
    bk.SimBookSharesText.clear();
    bk.SimBookCapitalText.clear();
    bk.SimBookDateText.clear();
    st.SimpleMultiple.clear();
    st.CompoundMultiple.clear();
  }
  return out;
}

// ---- saving ----------------------------------------------------------------------------------

namespace {
// The lines of the book as it stands, its computation date `dateText`.
std::vector<std::string> LinesDated(const std::string& dateText) {
  const auto& st = SimRecordState;
  const auto& bk = SimSeisekiState;
  std::vector<std::string> lines;
  const bool saya = st.Mode == SimBookMode::Saya;
  std::vector<std::string> first;
  if (saya) {
    first = {DateToYmdPad(platform::Today()), st.CodeA, st.NameA, bk.SimBookSharesText, st.CodeB, st.NameB,
             st.SharesB, bk.SimBookCapitalText, dateText, "", st.SimpleMultiple, st.CompoundMultiple};
  } else {
    first = {(SimRecordFlags & 1) ? "ＳＩＭ固定" : "ＳＩＭ",
             st.CodeA,
             st.NameA,
             DelSubStr(bk.SimBookSharesText, "株"),
             bk.SimBookCapitalText,
             dateText,
             (TeisuRec.SimDispFlags & 8) ? "累積算出" : "累積無し",
             st.SonGiri ? "損切指定" : "損切無し",
             st.SimpleMultiple,
             st.CompoundMultiple};
  }
  std::string line;
  for (size_t i = 0; i < first.size(); ++i) line += (i ? "," : "") + CellText(first[i]);
  lines.push_back(line);
  const TextGrid& g = st.Grid;
  for (int r = 0; r < g.RowCount(); ++r) {
    if (!saya && r >= 1 && r <= SimRecordCount &&
        (SimRecordRows[r].ShikakeDate == 0 || SimRecordRows[r].ShikakeKabuka == 0))
      continue;
    std::string l;
    for (int c = 0; c < g.ColCount(); ++c) l += CellText(g.Cell(c, r)) + ",";
    lines.push_back(l);
    if (HasText(l, "損失")) break;
  }
  return lines;
}
}  // namespace

std::vector<std::string> SimSeisekiLines() {
  auto& bk = SimSeisekiState;
  if (Trim(bk.SimBookDateText).empty()) bk.SimBookDateText = DateToYmd(platform::Today());
  return LinesDated(bk.SimBookDateText);
}

namespace {
bool SavesPairList() {
  return SimRecordState.Mode == SimBookMode::Saya && !SayaListPath.empty() && SayaListCount > 0;
}
}  // namespace

platform::Status SimSeisekiSaveCheck() {
  auto& st = SimRecordState;
  if (st.FilePath.empty()) return platform::Status::Error("成績ファイルの場所が決まっていません。");
  // the book's file is written only in the data folder it was taken in
  if (!st.Folder.empty())
    if (platform::Status s = store::HeldFolderCheck(st.Folder); !s) return s;
  // nor over a file its load left unread
  if (platform::Status s = store::FileHeldCheck(st.Subject.Subject(), st.FilePath); !s) return s;
  return SavesPairList() ? SimBookPairListCheck() : platform::Status();
}

platform::Status SimSeisekiSave() {
  auto& st = SimRecordState;
  if (platform::Status s = SimSeisekiSaveCheck(); !s) return s;
  const std::vector<std::string> lines = SimSeisekiLines();
  const platform::Result<std::string> bytes = platform::SjisLines(lines);
  if (!bytes) return platform::Status::Error(bytes.status().Message(), st.FilePath);
  // The corrections count as saved once the writes are on disk (a save
  // inside a larger one that is undone leaves them typed), and only when the
  // book still is what was written: corrections typed after the save (its
  // write held by a longer save that commits later) stay typed.
  // (A book put away after its save shows nothing more.)
  // The file is then the book's own: it holds it as what it wrote, and so
  // does a book filled for that file again without reading it.
  const auto saved = [file = st.FilePath, lines, written = bytes.Value()] {
    auto& now = SimRecordState;
    if (now.FilePath != file) return;
    now.Written = {file, store::SeenWritten(file, written)};
    // the book of that file still (its pair followed to the row it holds now)
    if (now.Mode != SimBookMode::None && now.Subject.Filled()) now.Subject.FileRead(file, now.Written.Seen);
    if (now.Mode == SimBookMode::None || LinesDated(SimSeisekiState.SimBookDateText) == lines) now.Typed = false;
  };
  if (!SavesPairList()) {
    platform::Status s = SimSeisekiWrite(st.Subject.Subject(), st.FilePath, lines);
    if (s) platform::WhenWritten(saved);
    return s;
  }
  // The book and the pair's rates in its list: both or neither.
  platform::Transaction tx;
  platform::Status s = SimSeisekiWrite(st.Subject.Subject(), st.FilePath, lines);
  if (!s) return s;
  s = SimBookPairListSave();
  if (!s) return s;
  tx.AfterCommit(saved);
  return tx.Commit();
}

namespace {
// The corrections typed are written by themselves (the book refilled, closed
// or its folder changed) only into a file the book read whole, wrote itself,
// or found absent: a book laid out without reading its file (a pair primed
// for a run, a leg's book, another record kind followed) writes its typing
// over no file it has not read. F2 with trades saves the book as it stands.
platform::Status TypedFileCheck() {
  auto& st = SimRecordState;
  const store::WriteSubject& book = st.Subject.Subject();
  const bool held =
      book.HeldFile() == st.FilePath && (book.Hold() == store::FileHold::Whole || book.Hold() == store::FileHold::Absent);
  if (held) return {};
  const platform::Result<platform::FileLook> there = platform::LookAt(st.FilePath);
  if (!there) return there.status();  // a file that cannot be looked at is not written over either
  if (there.Value().IsFile())
    return platform::Status::Error(st.FilePath +
                                   " はこの集計表に読み込んでいないファイルのため、入力した訂正は書き込みませんでした（ファイルはそのままです）。");
  // nothing there now: the book's save makes the file where nothing stands,
  // and never over one that comes meanwhile
  if (there.Value().Absent()) st.Subject.FileRead(st.FilePath, store::FileSeen{});
  return {};
}
}  // namespace

platform::Status SimTypedSave() {
  if (!SimRecordState.Typed) return {};
  if (platform::Status s = SimTypedSaveCheck(); !s) return s;
  return SimSeisekiSave();
}

platform::Status SimTypedSaveCheck() {
  if (!SimRecordState.Typed) return {};
  if (platform::Status s = SimSeisekiSaveCheck(); !s) return s;
  return TypedFileCheck();
}

platform::Status SimBookFill(const std::function<void()>& fill) {
  auto& st = SimRecordState;
  if (st.Typed) {
    constexpr const char* kKept = "値洗いシミュレーションの訂正を保存できないため、集計表はそのままにしました。";
    if (platform::Status s = SimTypedSave(); !s) return platform::Status::Error(s.Message() + "\n" + kKept, s.Detail());
    // the write is held by a larger save not done yet: what is typed stays on the screen
    if (st.Typed) return platform::Status::Error(std::string("値洗いシミュレーションの訂正の書き込みがまだ終わっていません。\n") + kKept);
  }
  fill();
  return {};
}

void SimHoldWritten() {
  auto& st = SimRecordState;
  if (!st.FilePath.empty() && st.Written.File == st.FilePath && st.Subject.Filled())
    st.Subject.FileRead(st.FilePath, st.Written.Seen);
}

bool SimBookFileChanged() {
  const auto& st = SimRecordState;
  return st.Mode != SimBookMode::None && store::FileChangedSinceFill(st.Subject.Subject(), st.FilePath);
}

SimLoadOutcome SimBookReread() {
  auto& st = SimRecordState;
  if (st.Mode == SimBookMode::Kabuka) return KabukaSimSeisekiReload();
  if (st.Mode != SimBookMode::Saya) return {};
  SimLoadOutcome out = SimSeisekiLoad();
  if (!out.loaded) {
    // no book there now: the pair's book as it starts, without the typing
    ClearRows(st.Grid);
    st.Grid.SetRowCount(5);
    SimRecordCount = 0;
  }
  return out;
}

namespace {
// After a save the book is put away: grids and run state zeroed (the mode bits stay).
void CloseAfterSave() {
  auto& st = SimRecordState;
  st.Grid.SetRowCount(0);
  st.SummaryGrid.SetRowCount(0);
  ZeroRun();
  st.SimFirstShikin = 0;
  SimShikin = 0;
  st.SimRuisekiShikin = 0;
  st.SayaShikakeDate = st.SayaKessaiDate = 0;
  SayaTeisu.RecordOptions = 0;
  SimRecordCount = 0;
  st.Mode = SimBookMode::None;
  st.Subject.Clear();
  SimRecordLinked = 0;
}
}  // namespace

SimSaveQuitOutcome SimRecordSaveQuit(int windowLeft) {
  auto& st = SimRecordState;
  SimSaveQuitOutcome out;
  if (st.Mode == SimBookMode::Kabuka) {
    if (FirstRowEmpty()) {
      // the book read again from its file, what was typed written there first
      SimLoadOutcome l;
      if (platform::Status s = SimBookFill([&l] { l = SimSeisekiLoad(); }); !s) {
        out.message = s.Text();
        return out;
      }
      out.message = l.message;
      if (!l.loaded) {
        SimRecordFormCloseCore();
        out.close = true;
      } else if (windowLeft > 400) {
        out.newLeft = 400;
      }
      return out;
    }
    bool keepOpen = false;
    if (windowLeft > 400) {
      out.newLeft = 400;
      if (!IsToday(SimSeisekiState.SimBookDateText)) return out;
      keepOpen = true;
    }
    if (st.SimRecordRecalcRequest == 1) {
      const platform::Status c = KabukaSimCalc();
      if (!c) st.Notices.push_back(c.Message());
      st.SimRecordRecalcRequest = 0;
    }
    const platform::Status s = SimSeisekiSave();
    if (!s) {
      out.message = s.Text();
      return out;
    }
    out.saved = true;
    if (!keepOpen) {
      CloseAfterSave();
      out.close = true;
    }
    return out;
  }
  if (st.Mode == SimBookMode::Saya) {
    if (st.SummaryShown) {
      CloseAfterSave();
      out.close = true;
      return out;
    }
    if (FirstRowEmpty()) {
      // the book read again from its file, what was typed written there first
      SimLoadOutcome l;
      if (platform::Status s = SimBookFill([&l] { l = SimSeisekiLoad(); }); !s) {
        out.message = s.Text();
        return out;
      }
      out.message = l.message;
      if (!l.loaded) {
        SimRecordFormCloseCore();
        out.close = true;
      }
      return out;
    }
    if (windowLeft > 400) {
      out.newLeft = 400;
      return out;
    }
    TeisuRec.SimDispFlags &= uint8_t(~8);
    const platform::Status s = SimSeisekiSave();
    if (!s) {
      out.message = s.Text();
      return out;
    }
    out.saved = true;
  }
  CloseAfterSave();
  out.close = true;
  return out;
}

// ---- rows ------------------------------------------------------------------------------------

int32_t SimRecordDeletableRow(int32_t row) {
  const TextGrid& g = SimRecordState.Grid;
  if (row < 1 || row > g.RowCount() - 4) return 0;
  const std::string no = Trim(g.Cell(0, row));
  int32_t n = 0;
  if (no.empty() || !TryStrToInt(no, n) || n < 1 || n > SimRecordCount) return 0;
  return n;
}

std::string SimRecordDeleteAsk(int32_t n, bool byKey) {
  const TextGrid& g = SimRecordState.Grid;
  auto c = [&](int col) { return Trim(g.Cell(col, n)); };
  const std::string head = "第 " + std::to_string(n) + " 行、仕掛日：" + c(1);
  const std::string tail = " の売買記録を削除しますか？";
  if (SimRecordState.Mode != SimBookMode::Saya) return head + "、損益：" + c(8) + tail;
  if (byKey) return head + " Ａ株価：" + c(2) + " Ｂ株価：" + c(5) + "\n 損益：" + c(10) + tail;
  return head + " Ａ：" + c(2) + " Ｂ：損益：" + c(4) + " 損益：" + c(14) + tail;
}

std::string SimRecordDeleteAsk2(int32_t n) {
  return "本当に第 " + std::to_string(n) + " 行の売買記録を削除しますか？\n削除したデーターは復活できません。";
}

void SimRecordLineDelete(int32_t n, bool byKey) {
  auto& st = SimRecordState;
  TextGrid& g = st.Grid;
  const int32_t count = SimRecordCount;
  if (n < 1 || n > count) return;
  st.Typed = true;
  if (st.Mode == SimBookMode::Kabuka) {
    for (int32_t r = n; r < count; ++r) SimRecordRows[r] = SimRecordRows[r + 1];
    SimRecordRows[count] = SimRecordRowType{};
  }
  const int last = byKey ? count : count + 1;
  for (int r = n; r <= last && r + 1 < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) g.Set(c, r, g.Cell(c, r + 1));
  if (!byKey) {
    for (int r = count + 1; r < g.RowCount(); ++r) g.ClearRow(r);
    g.SetRowCount(std::max(1, g.RowCount() - 1));
  }
  SimRecordCount = count - 1;
  if (SimRecordCount > 0) SimRecordCalc();
  else ClearRows(g);
}

// ---- views -----------------------------------------------------------------------------------

void SayaSimSummaryDisp() {
  auto& st = SimRecordState;
  st.Caption = "鞘取りシミュレーション　ＬＩＳＴ内集計サマリー（" + SayaTeisu.Preset1Name.Get() + "）";
  if (!st.SummaryShown) st.SayaSimNoKept = st.SayaSimNo;
  st.SayaSimNo.clear();
  st.ListLabel = "銘柄リスト： " + SayaListPath;
  st.SummaryShown = true;
}

void SayaSimKobetuDisp() {
  auto& st = SimRecordState;
  st.Caption = "鞘取りシミュレーション　個別銘柄集計表（" + SayaTeisu.Preset1Name.Get() + "）";
  if (st.SummaryShown) st.SayaSimNo = st.SayaSimNoKept;
  st.SummaryShown = false;
}

std::string SayaPrintWidthToggle() {
  // one value: the book's print and the spread chart's print both read it
  SayaPrintNarrow = SayaPrintNarrow ? 0 : 1;
  return SayaPrintNarrow ? "印刷幅：狭" : "印刷幅：広";
}
