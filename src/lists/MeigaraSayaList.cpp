/*
 * Builds the grid rows of the open pair list and carries out the list-wide operations on it:
 * sorting, removing duplicates, deleting, registering and clearing position numbers. SayaListBuild
 * records which list the view shows, then fills the rows in layers: results file, pair columns,
 * and the block that depends on layout and pair state. The operations share SayaListTable, whose
 * pairs occupy slots 1 to SayaListCount followed by an end marker, and refuse to run when the view
 * shows another list. Those that save undo their change in memory when the save fails.
 */
#include "lists/MeigaraSayaList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKeyCmds.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/SayaListCheck.h"
#include "store/Saya_IO.h"
#include "store/SimSeiseki.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Status;

TextGrid& G() { return MeigaraGrid; }

// Stays null until SayaListParabolicSet is called; SayaListBuild tests it and otherwise shows the
// parabolic columns blank.
SayaParabolicValues (*ParabolicValues)() = nullptr;

// 0, negative codes and the deleted mark are no pairs. Since live codes are all below
// SayaDeletedCode, sorting by code puts removed slots behind them.
bool Live(int32_t code) { return code > 0 && code < SayaDeletedCode; }

// The legs as the row shows them: leg A is the second code when the swap bit is set.
struct ShownLegs {
  int32_t codeA, codeB, unitA, unitB, entryA, entryB, exitA, exitB;
};
ShownLegs LegsOf(const SayaPairRecordType& p) {
  // Code 13017203 with bit 0 set gives leg A 7203 and leg B 1301, and units and prices change
  // sides with them. The record itself keeps its stored order.
  const int32_t first = p.PairCode / 10000, second = p.PairCode % 10000;
  if (p.Flags & 1)
    return {second, first, p.UnitB, p.UnitA, p.ShikakeKabukaB, p.ShikakeKabukaA, p.KessaiKabukaB, p.KessaiKabukaA};
  return {first, second, p.UnitA, p.UnitB, p.ShikakeKabukaA, p.ShikakeKabukaB, p.KessaiKabukaA, p.KessaiKabukaB};
}

const MeigaraRecordType* StockOf(int32_t code) {
  const int32_t i = MeigaraIndexFind(code);
  return i >= 1 && i <= MeigaraCount ? &MeigaraList[i] : nullptr;
}

std::string LegName(int32_t code) {
  const MeigaraRecordType* r = StockOf(code);
  if (!r) return "";
  // 1 and 4 both show "〇" and 2 shows "●"; with more than one of these bits set no mark is shown.
  const int hoyu = r->Hoyu & 7;
  const std::string mark = hoyu == 1 || hoyu == 4 ? "〇" : hoyu == 2 ? "●" : "";
  return mark + r->Name.Get();
}

std::string YenText(int32_t hundredths, int width) { return FormatNum2(hundredths * 0.01, width); }

// Entry capital in thousands of yen: price (x100) x unit shares x units x 0.01 x 0.001.
std::string CapitalText(int32_t price, int32_t code, int32_t units) {
  const MeigaraRecordType* r = StockOf(code);
  // A stock not in the list counts with 0 shares and gives 0. Price 50000 (500 yen) with 1000
  // shares a unit and 2 units gives 1000, shown in thousands of yen. The product is formed in
  // double because it can pass the int32 range.
  const double tani = r ? r->Tani : 0;
  const double k = std::nearbyint(double(price) * tani * units * 0.01 * 0.001);
  return FormatNum2(k, 5) + "千円";
}

std::string DateText(int32_t d) { return d == 0 ? std::string() : DateToYmdPad(d); }

std::string OneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2.1f", v);
  return PadLeft(buf, 6);
}

// A full-date stamp (YYYYMMDD) is shown as its date, a position number as it is.
std::string TamaNoText(int32_t t) {
  // A number this large that PairStampDate cannot turn into a date falls through and is shown as
  // it is.
  if (t >= 10000000) {
    const int32_t d = PairStampDate(t);
    if (d > 0) return DateToYmdPad(d);
  }
  return std::to_string(t);
}

// The title in the header row is what tells whether columns 19 to 21 belong to the zig-zag annual
// return; the text must match exactly, leading space included.
bool YamaTaniHeader() { return G().Cell(19, 0) == " 山谷年率"; }

// Columns 1-6, 9-13, and the exit columns 19-22.
void PairColumns(int32_t row, const SayaPairRecordType& p) {
  TextGrid& g = G();
  const bool fixed = (p.Flags & 0x40) != 0;
  if (p.TamaNo == 0) g.Set(1, row, fixed ? "        ■" : "           ");
  else g.Set(1, row, TamaNoText(p.TamaNo) + (fixed ? "■" : ""));
  g.Set(2, row, std::to_string(p.PairCode));
  // Names, units and prices follow the swap bit while column 2 above shows the stored code, so the
  // two can be in opposite order.
  const ShownLegs l = LegsOf(p);
  g.Set(3, row, LegName(l.codeA));
  g.Set(4, row, IntToStrRight(l.unitA, 3));
  g.Set(5, row, LegName(l.codeB));
  g.Set(6, row, IntToStrRight(l.unitB, 3));
  g.Set(9, row, DateText(p.ShikakeDate));
  g.Set(10, row, YenText(l.entryA, 5));
  g.Set(11, row, CapitalText(l.entryA, l.codeA, l.unitA));
  g.Set(12, row, YenText(l.entryB, 5));
  g.Set(13, row, CapitalText(l.entryB, l.codeB, l.unitB));
  // These cells are not blanked for a pair without an exit date, so callers clear columns 19 and
  // 22 beforehand.
  if (p.KessaiDate != 0) {
    g.Set(19, row, DateText(p.KessaiDate));
    g.Set(22, row, PadLeft(std::to_string(p.KessaiDate - p.ShikakeDate) + "日", 4));
  }
  g.Set(20, row, YenText(l.exitA, 5));
  g.Set(21, row, YenText(l.exitB, 5));
}

// Columns 16-18 and the pair's result fields from its results file's first line.
void ResultColumns(int32_t row, SayaPairRecordType& p, int32_t n) {
  std::vector<std::string> lines;
  const SimFileRead read = SimSeisekiLines(SayaSimSeisekiPath(n), lines);
  // No results file means no result: the record's fields are reset too, so that stale figures do
  // not go into the next save.
  if (read == SimFileRead::Missing) {
    for (int c = 16; c <= 18; ++c) G().Set(c, row, "");
    p.SimDate = 0;
    p.TanriBairitsu = p.FukuriBairitsu = 0;
    return;
  }
  if (read != SimFileRead::Ok || lines.empty() || lines.front().empty()) return;
  std::vector<std::string> f = SimCsvFields(lines.front());
  f.resize(std::max<size_t>(f.size(), 12));
  auto rate = [](const std::string& text) {
    double v = 0;
    const std::string t = Trim(DelSubStr(text, "倍"));
    return TryStrToFloat(t, v) ? float(v) : 0.0f;
  };
  p.SimDate = StrToDay(Trim(f[8]));
  G().Set(16, row, DateText(p.SimDate));
  G().Set(17, row, PadLeft(f[10], 4));
  G().Set(18, row, PadLeft(f[11], 4));
  p.TanriBairitsu = rate(f[10]);
  p.FukuriBairitsu = rate(f[11]);
}

// The parabolic layout's columns 16-18 of row n from the pair's results file:
// field 9 as written, field 10, and the rest of the line after field 10.
void SimResultColumns(int32_t row, int32_t n) {
  std::vector<std::string> lines;
  const SimFileRead read = SimSeisekiLines(SayaSimSeisekiPath(n), lines);
  // Here a missing and an unreadable file look the same. SayaHeaderClick gives rows with "レバタラ" in
  // column 16 the key 0.
  if (read != SimFileRead::Ok || lines.empty() || lines.front().empty()) {
    G().Set(16, row, "レバタラ");
    G().Set(17, row, "未実行");
    G().Set(18, row, "");
    return;
  }
  const std::string& line = lines.front();
  std::vector<std::string> f = SimCsvFields(line);
  f.resize(std::max<size_t>(f.size(), 10));
  // the rest: what follows the tenth comma, as the line has it
  size_t at = 0;
  // Steps past ten commas; with fewer, at becomes npos and column 18 stays blank. The remainder is
  // taken from the raw line because it may hold further commas, which the field split would break
  // up.
  for (int commas = 0; commas < 10 && at != std::string::npos; ++commas) {
    at = line.find(',', at);
    if (at != std::string::npos) ++at;
  }
  G().Set(16, row, f[8]);
  G().Set(17, row, f[9]);
  G().Set(18, row, at == std::string::npos ? std::string() : line.substr(at));
}

// The parabolic at the last bar shown (columns 22-25); empty without a value.
using ParaValues = std::pair<double, double>;
void ParabolicColumns(int32_t row, const ParaValues* v) {
  TextGrid& g = G();
  if (!v || std::isnan(v->first) || std::isnan(v->second)) {
    for (int c = 22; c <= 25; ++c) g.Set(c, row, "");
    return;
  }
  // Values are in hundredths: 12000 and 11400 show 120.0, 114.0, the difference 6.0 and 5.0
  // percent of the first. A first value of 0 leaves the percentage blank to avoid dividing by it.
  const double sar = v->first, close = v->second;
  g.Set(22, row, OneDecimal(sar * 0.01));
  g.Set(23, row, OneDecimal(close * 0.01));
  g.Set(24, row, OneDecimal((sar - close) * 0.01));
  g.Set(25, row, sar != 0 ? OneDecimal((sar - close) / sar * 100.0) : std::string());
}

std::string BoliText(int32_t key) {
  // Key 21500 gives "2σ15": the whole part is key / 10000, the digits after it are key x 0.01
  // rounded, taken modulo 100.
  return PadLeft(std::to_string(key / 10000) + "σ" + std::to_string(int64_t(std::nearbyint(key * 0.01)) % 100), 6);
}

std::string ParaRatioText(int32_t key) { return key > 9999 ? std::string("乖離") : OneDecimal(key * 0.01); }

int32_t NewestSpreadDate() {
  for (int32_t r = SayaRowNewest; r >= 1; --r)
    if (SayaBarTable[r].Date != 0) return SayaBarTable[r].Date;
  return LatestDataDate;
}

// The layout's block of columns 19-26 by the pair's state.
void ModeColumns(int32_t row, const SayaPairRecordType& p, const ParaValues* para) {
  // Separates closed, entered and not yet entered pairs by their two dates, then goes by layout.
  // It has to run after PairColumns, because it overwrites or blanks some of the exit cells
  // written there, and it reads SortKey as left by whatever last filled it.
  TextGrid& g = G();
  const uint8_t mode = MeigaraListMode;
  const bool yama = YamaTaniHeader();
  auto clear = [&](int from, int to) {
    for (int c = from; c <= to; ++c) g.Set(c, row, "");
  };
  if (p.ShikakeDate != 0 && p.KessaiDate != 0) {
    if (mode == ListModeSayaPara) {
      ParabolicColumns(row, para);
      g.Set(26, row, "決裁済");
    } else if (mode == ListModeSayaKessai) {
      g.Set(16, row, DateText(p.KessaiDate));
      clear(17, 18);
      if (!yama) clear(19, 20);
      clear(21, 25);
      g.Set(26, row, "決裁済");
    }
    return;
  }
  if (p.ShikakeDate != 0) {
    switch (mode) {
      case ListModeSayaKessai:
        if (!yama) {
          g.Set(19, row, "最新立会日");
          // Counted from the entry, so a pair entered on the newest spread date has 0 days and
          // gets a dash in column 25.
          const int32_t days = NewestSpreadDate() - p.ShikakeDate;
          g.Set(22, row, PadLeft(std::to_string(days) + "日", 4));
          if (days == 0) g.Set(25, row, "   -");
        }
        break;
      case ListModeSayaPara:
        ParabolicColumns(row, para);
        g.Set(26, row, ParaRatioText(p.SortKey));
        break;
      case ListModeSayaBoli: g.Set(26, row, BoliText(p.SortKey)); break;
      case ListModeSayaStoch: g.Set(26, row, OneDecimal(p.SortKey * 0.01)); break;
      case ListModeSaya: {
        g.Set(19, row, "　値洗");
        const ShownLegs l = LegsOf(p);
        for (int k = 0; k < 2; ++k) {
          const MeigaraRecordType* r = StockOf(k == 0 ? l.codeA : l.codeB);
          g.Set(20 + k, row, r ? FormatNum2(r->Jika, 8) : std::string());
        }
        const int32_t quoteDate = BarArray[1001].Date != 0 ? BarArray[1001].Date : LatestDataDate;
        // Counts both ends, unlike the days in the exit layout: entry and quote on the same day
        // show 1.
        g.Set(22, row, std::to_string(quoteDate - p.ShikakeDate + 1));
        clear(23, 25);
        break;
      }
      default: break;
    }
    return;
  }
  if (mode == ListModeSayaPara) {
    ParabolicColumns(row, para);
    g.Set(26, row, ParaRatioText(p.SortKey));
    return;
  }
  // Zig-zag figures in 19 to 21 are left standing; otherwise a pair not yet entered has nothing to
  // show in the exit columns.
  if (!yama) clear(19, 21);
  clear(22, 25);
  g.Set(26, row, "未仕掛");
}

// The list the view shows, written whole (refused when another is in hand).
Status ListSaved() { return SayaListSave(SayaListViewSubject.Subject()); }

// The open list's slots 0..count+1, its count and current pair as they were
// before a change, put back when the change's save fails (a later save, such
// as the one at the window's close, must not write what was refused).
class PairsBefore {
 public:
  // The index in recs_ equals the slot number. Build it before the first change to codes, flags or
  // count; it also covers the end marker at count + 1.
  PairsBefore() : count_(SayaListCount), index_(CurSayaIndex) {
    for (int32_t i = 0; i <= std::min(SayaListCount + 1, SayaListTable.High); ++i) recs_.push_back(SayaListTable[i]);
  }
  // Passes the save's status through, so a caller can wrap its last save in it. The table is
  // touched just on failure.
  Status Kept(Status st) const {
    if (st) return st;
    for (size_t i = 0; i < recs_.size(); ++i) SayaListTable[int32_t(i)] = recs_[i];
    SayaListCount = count_;
    CurSayaIndex = index_;
    return st;
  }

 private:
  std::vector<SayaPairRecordType> recs_;
  int32_t count_, index_;
};

// The end marker after the last pair.
void EndMark() {
  // Depends on SayaListCount, so the count must be adjusted before the call.
  SayaPairRecordType& end = SayaListTable[SayaListCount + 1];
  end = SayaPairRecordType{};
  end.UnitA = end.UnitB = 1;
  end.Number = SayaListCount;
  end.PairCode = SayaDeletedCode;
}

}  // namespace

std::string SayaSimSeisekiPath(int32_t n) {
  const std::string letter = SimBaseLetter();
  static const char* const folders[] = {"ＳＩＭ成績Ｇ/", "ＳＩＭ成績Ｗ/", "ＳＩＭ成績Ｂ/", "ＳＩＭ成績Ｄ/"};
  static const char* const letters[] = {"G", "W", "B", "D"};
  std::string folder = DataFolder + "ＳＩＭ成績/";
  for (int k = 0; k < 4; ++k)
    if (letter == letters[k]) folder = DataFolder + folders[k];
  // An index outside the list gives code 0 in the file name. For 13017203 and letter G the name is
  // 13017203G.CSV; a letter not in the table keeps the common folder set above.
  const int32_t code = n >= 1 && n <= SayaListCount ? SayaListTable[n].PairCode : 0;
  return folder + std::to_string(code) + letter + ".CSV";
}

platform::Status SayaListViewCheck() {
  // An empty view path means no pair view has been built, and nothing is refused then.
  if (SayaListViewPath.empty() || SayaListPathSame(SayaListViewPath, SayaListPath)) return {};
  return Status::Error("表示中の鞘リスト「" + SayaListViewPath + "」はチャートで開いているリストではありません。\r" +
                       "リストを開いてから操作してください。");
}

void SayaListViewFill() {
  SayaListViewSubject.FillList(SayaListPath);
  // Entry n - 1 belongs to row n; LegMark later reads these to name the pair a row showed. The max
  // guards against a negative count turning into a huge size.
  SayaState.SayaListViewRows.assign(size_t(std::max(SayaListCount, 0)), store::SubjectHolder());
  for (int32_t n = 1; n <= SayaListCount; ++n)
    SayaState.SayaListViewRows[size_t(n - 1)].FillPair(SayaListPath, n, SayaListTable[n].PairCode);
}

platform::Result<MeigaraListShape> SayaListBuild() {
  if (SayaListCount < 1) return Status::Error("鞘銘柄がありません。");
  // Set before anything is drawn, since SayaListViewCheck compares the open list against the path
  // recorded here.
  SayaListViewPath = SayaListPath;
  SayaListViewFill();
  MeigaraListShape s = SayaGridSetup(MeigaraListMode, SayaListCount);
  TextGrid& g = G();
  const int32_t rows = g.RowCount();
  const int32_t h = (rows < 26 ? rows + 1 : 26) * MeigaraRowHeight + 13;
  s.GridHeight = h;
  s.ClientHeight = h + 20;
  // the detection layouts keep their own bounds; the pair list those of "鞘リスト"
  const std::string modeKey = MeigaraListPosKey(MeigaraListMode);
  s.PosKey = MeigaraListMode >= ListModeSaya && !modeKey.empty() ? modeKey : std::string(SayaListPosKey);
  s.Bounds = ListBoundsUse::PlaceOnly;
  s.Caption = "鞘銘柄リスト" + SayaListPath;
  s.Menus.SayaItems = true;
  s.Menus.YamaTani = true;  // the zig-zag annual return fills columns 19-21 of the pair rows
  // Row 0 keeps its titles, which YamaTaniHeader reads while the rows are filled. The blanking
  // matters because later steps leave some cells unwritten.
  for (int32_t r = 1; r < rows; ++r)
    for (int c = 0; c < 27; ++c) g.Set(c, r, "");
  TeisuRec.SimDispFlags |= 2;
  // the parabolic layout: every pair's series and parabolic, from the spread chart
  std::vector<ParaValues> para;
  if (MeigaraListMode == ListModeSayaPara && ParabolicValues) para = ParabolicValues();
  for (int32_t p = 1; p <= SayaListCount; ++p) {
    SayaPairRecordType& pair = SayaListTable[p];
    if (pair.PairCode == SayaDeletedCode) continue;
    ResultColumns(p, pair, p);
    // Must follow ResultColumns: it overwrites columns 16 to 18 with the parabolic layout's own
    // texts, while the record fields set there remain.
    if (MeigaraListMode == ListModeSayaPara) SayaListSimResultGet(p);
    g.Set(0, p, IntToStrRight(p, 3));
    PairColumns(p, pair);
    // The values are indexed by pair number, so entry 0 is not used; a vector too short gives null
    // and blank cells.
    ModeColumns(p, pair, size_t(p) < para.size() ? &para[size_t(p)] : nullptr);
    platform::ProcessMessages();
  }
  const uint8_t mode = MeigaraListMode;
  if (mode == ListModeSayaBoli || mode == ListModeSayaPara) {
    s.TopRow = rows - 1 - 20 > 1 ? rows - 1 - 20 : 1;
    s.SelRow = 1;
  } else {
    s.TopRow = 1;
    s.SelRow = CurSayaIndex >= 1 && CurSayaIndex <= SayaListCount ? CurSayaIndex : 1;
  }
  SayaListViewRow = s.SelRow;
  SayaChartReady = 0;
  // Saved because ResultColumns may have changed the result fields of the records.
  if (Status st = ListSaved(); !st) return st;
  return s;
}

namespace {
void (*ViewRefresh)() = nullptr;
}  // namespace

void SayaListViewRefreshSet(void (*refresh)()) { ViewRefresh = refresh; }

namespace {
bool (*DetectRun)(const std::string&) = nullptr;
}  // namespace

void SayaListDetectSet(bool (*run)(const std::string& item)) { DetectRun = run; }

void SayaListParabolicSet(SayaParabolicValues (*values)()) { ParabolicValues = values; }

bool SayaListDetect(const std::string& item) { return DetectRun && DetectRun(item); }

void SayaListSimResultGet(int32_t n) {
  if (n < 1 || n > SayaListCount || n >= G().RowCount()) return;
  SimResultColumns(n, n);
}

void SayaListLineDisp(int32_t n) {
  // Only a grid the pair view built holds pair rows.
  if (SayaListViewPath.empty() || !SayaListViewCheck()) return;
  if (n < 1 || n > SayaListCount || n >= G().RowCount()) return;
  // PairColumns writes these two only for a closed pair, so an exit date that was removed would
  // otherwise remain visible.
  for (int c : {19, 22}) G().Set(c, n, "");
  PairColumns(n, SayaListTable[n]);
  if (ViewRefresh) ViewRefresh();
}

// ---- sorts ----------------------------------------------------------------------------------

platform::Status SayaListSort(SayaListSortKind kind) {
  if (Status st = SayaListViewCheck(); !st) return st;
  const int32_t n = SayaListCount;
  if (n < 1) return {};
  // Taken ahead of tidyCodes, so a failed save also brings back the codes it replaced.
  const PairsBefore before;
  // The order changes, not the pair: the one the spread chart draws stays
  // current at its new row.
  const SayaPairKeep kept = SayaPairKeep::Take();
  auto tidyCodes = [n] {
    for (int32_t i = 1; i <= n; ++i) {
      int32_t& c = SayaListTable[i].PairCode;
      if (c <= 0 || c == 9999 || c > 99999998) c = SayaDeletedCode;
    }
  };
  auto first = [] { return SayaListTable[1]; };
  auto last = [n] { return SayaListTable[n]; };
  switch (kind) {
    case SayaListSortKind::LegA:
    case SayaListSortKind::LegB:
    case SayaListSortKind::PairCode: {
      tidyCodes();
      for (int32_t i = 1; i <= n; ++i) {
        SayaPairRecordType& p = SayaListTable[i];
        const bool swap = (p.Flags & 1) != 0;
        const int32_t a = swap ? p.PairCode % 10000 : p.PairCode / 10000;
        const int32_t b = swap ? p.PairCode / 10000 : p.PairCode % 10000;
        p.SortKey = kind == SayaListSortKind::LegA ? a : kind == SayaListSortKind::LegB ? b : p.PairCode;
      }
      // The direction comes from the stored codes at both ends rather than from the keys, so the
      // swap bit has no say in it.
      const bool up = kind == SayaListSortKind::LegB ? first().PairCode % 10000 >= last().PairCode % 10000
                                                     : first().PairCode >= last().PairCode;
      MeigaraSortOrder = up ? 1 : 0;
      SayaListKeySort(1, n, MeigaraSortOrder);
      kept.Follow();
      return before.Kept(ListSaved());
    }
    case SayaListSortKind::TamaNo: {
      for (int32_t i = 1; i <= n; ++i) {
        SayaPairRecordType& p = SayaListTable[i];
        // Pairs without a number take 99999 for the sort, so they group together, and get 0 back
        // afterwards; a negative number ends as 0 as well. This order is not saved here.
        if (p.TamaNo <= 0) p.TamaNo = 99999;
        p.SortKey = p.TamaNo;
      }
      MeigaraSortOrder = first().SortKey > last().SortKey ? 1 : 0;
      SayaListKeySort(1, n, MeigaraSortOrder);
      for (int32_t i = 1; i <= n; ++i)
        if (SayaListTable[i].TamaNo == 99999) SayaListTable[i].TamaNo = 0;
      kept.Follow();
      return {};
    }
    case SayaListSortKind::Seiseki: {
      RunFlag = 1;
      // Three decimals are kept: 1.2346 becomes 1235.
      for (int32_t i = 1; i <= n; ++i)
        SayaListTable[i].SortKey = int32_t(std::trunc(SayaListTable[i].TanriBairitsu * 1000.0 + 0.5));
      MeigaraSortOrder = first().TanriBairitsu >= last().TanriBairitsu ? 1 : 0;
      SayaListKeySort(1, n, MeigaraSortOrder);
      kept.Follow();
      return before.Kept(ListSaved());
    }
  }
  return {};
}

// ---- duplicates, deleting ---------------------------------------------------------------------

platform::Status SayaListDupeDelete() {
  if (Status st = SayaListViewCheck(); !st) return st;
  if (SayaListCount < 1) return {};
  const PairsBefore before;
  const SayaPairKeep kept = SayaPairKeep::Take();
  const int32_t count = SayaListCount;
  for (int32_t i = 1; i <= count; ++i) {
    SayaPairRecordType& p = SayaListTable[i];
    if (Live(p.PairCode) && p.PairCode / 10000 > p.PairCode % 10000) p.Flags ^= uint8_t(1 | 2 | 4);
  }
  // Ordered by code keeping the list order among equal codes, so that "the
  // later one" of a tie is the later one in the list.
  auto codeOrder = [count] {
    std::vector<SayaPairRecordType> v;
    for (int32_t i = 1; i <= count; ++i) v.push_back(SayaListTable[i]);
    std::stable_sort(v.begin(), v.end(),
                     [](const SayaPairRecordType& a, const SayaPairRecordType& b) { return a.PairCode < b.PairCode; });
    for (int32_t i = 1; i <= count; ++i) SayaListTable[i] = v[size_t(i - 1)];
  };
  codeOrder();
  // Each pair is weighed against the one kept so far of its code, so that
  // three or more copies also come down to one.
  for (int32_t i = 2, kept = 1; i <= count; ++i) {
    // Inside this loop kept is a slot index and hides the SayaPairKeep of the same name.
    SayaPairRecordType& prev = SayaListTable[kept];
    SayaPairRecordType& cur = SayaListTable[i];
    if (!Live(cur.PairCode) || cur.PairCode != prev.PairCode) {
      kept = i;
      continue;
    }
    // The larger UnitA stays, and of equal counts the later one. Copies with 1, 3 and 2 units: the
    // first goes against 3, then 2 goes against 3, leaving the copy with 3.
    if (cur.UnitA < prev.UnitA) {
      cur.PairCode = SayaDeletedCode;
    } else {
      prev.PairCode = SayaDeletedCode;
      kept = i;
    }
  }
  // Sorting again moves the slots just marked as deleted behind the live pairs.
  codeOrder();
  SayaListTable[count + 1].PairCode = SayaDeletedCode;
  kept.Follow();
  return before.Kept(SayaListSaveToEnd(SayaListViewSubject.Subject()));
}

platform::Result<bool> SayaListAllDelete(platform::Asker& ask) {
  if (Status st = SayaListViewCheck(); !st) return st;
  if (!ask.YesNo("全鞘銘柄を削除します。")) return false;
  const int32_t old = SayaListCount;
  // The empty count is saved before any record is cleared, so a refused save needs just the count
  // put back.
  SayaListCount = 0;
  if (Status st = ListSaved(); !st) {
    SayaListCount = old;
    return st;
  }
  // Covers the old end marker as well: with 5 pairs slots 1 to 6 are cleared. EndMark then marks
  // slot 1.
  SayaListClear(1, std::max(old, 1) + 1);
  EndMark();
  CurSayaIndex = 0;
  return true;
}

platform::Status SayaListRowDelete(platform::Asker& ask) {
  if (Status st = SayaListViewCheck(); !st) return st;
  if (MeigaraEditEnabled != 1) {
    ask.Inform("「Ｆ２登録修正不可」を解除してください。");
    return {};
  }
  // Held at 0 while rows are being removed and set to 1 at every later exit.
  ChartDrawDone = 0;
  const SayaPairKeep kept = SayaPairKeep::Take();
  while (true) {
    const int32_t n = SayaListViewRow;
    if (n < 1 || n > SayaListCount) {
      ask.Inform(std::to_string(n) + ",  削除する行をクリックして指定して下さい。");
      break;
    }
    const SayaPairRecordType p = SayaListTable[n];
    auto name = [](int32_t code) {
      const MeigaraRecordType* r = StockOf(code);
      return r ? r->Name.Get() : std::string();
    };
    const std::string text = std::to_string(n) + "行] 銘柄" + std::to_string(p.PairCode) + ": " +
                             name(p.PairCode / 10000) + "vs" + name(p.PairCode % 10000) + "を\r\r鞘リスト「" +
                             SayaListPath + "行」から削除します。\r\r実行しますか？\r\r" +
                             "次行も継続実行する時は「ＯＫ」を押して下さい";
    // はい deletes this row, ＯＫ this row and then asks for the next, 中止 nothing
    using platform::DialogResult;
    const DialogResult answer = ask.Choose(text, "", {DialogResult::Yes, DialogResult::Ok, DialogResult::Abort});
    if (answer != DialogResult::Yes && answer != DialogResult::Ok) break;
    // The pair's slot goes and the pairs after it close up: the order the
    // list had stays as it was.
    const SayaPairRecordType saved = SayaListTable[n];
    SayaListClear(n, n);
    for (int32_t i = n; i < SayaListCount; ++i) SayaListTable[i] = SayaListTable[i + 1];
    --SayaListCount;
    EndMark();
    if (Status st = ListSaved(); !st) {
      // Reopens the gap from the end: of 5 pairs with slot 2 deleted, the count is now 4, and
      // slots 5, 4 and 3 are refilled from the slot before each until slot 2 gets its record back.
      for (int32_t i = SayaListCount + 1; i > n; --i) SayaListTable[i] = SayaListTable[i - 1];
      SayaListTable[n] = saved;
      ++SayaListCount;
      EndMark();
      ChartDrawDone = 1;
      kept.Follow();
      return st;
    }
    // After the removal the following pair sits at n, so n above the count means the last pair was
    // deleted and there is no next.
    if (answer != DialogResult::Ok || n > SayaListCount) break;
    if (!ask.YesNo("次の" + std::to_string(n + 1) + "行の 銘柄も削除しますか？　")) break;
    // The next row is now at n.
  }
  // Deleting the last row would leave the view's row past the end; an emptied list gives 0.
  if (SayaListViewRow > SayaListCount) SayaListViewRow = SayaListCount;
  kept.Follow();
  ChartDrawDone = 1;
  return {};
}

// ---- registering ------------------------------------------------------------------------------

platform::Result<bool> SayaPairTouroku(platform::Asker& ask) {
  if (Status st = SayaListViewCheck(); !st) return st;
  if (MeigaraEditEnabled != 1 || SayaListCount >= SayaListMax) return false;
  const int32_t remembered = CurSayaIndex;
  const int32_t slot = SayaListCount + 1;
  // Cancels the registration: the slot becomes the end marker again and the former pair is
  // current. SayaListCount must hold the old count when this runs, as EndMark relies on it.
  auto giveUp = [&] {
    SayaListClear(slot, slot);
    EndMark();
    CurSayaIndex = remembered;
    return false;
  };
  SayaListClear(slot, slot);
  SayaListTable[slot].Number = slot;
  CurSayaIndex = slot;
  // A stock code of the list: refused when missing, delisted or excluded.
  auto legRefused = [&](int32_t code) {
    if (code < 1001 || code > 9998) return false;
    const MeigaraRecordType* r = StockOf(code);
    const std::string head = "銘柄ＣＯＤＥ (" + std::to_string(code) + ") ";
    if (!r) ask.Inform("銘柄ＣＯＤＥ (" + std::to_string(code) + ") は上場されていません。");
    else if (r->Jyotai & 0x08) ask.Inform(head + r->Name.Get() + " は上場されていません。");
    else if (r->Jyotai & 0x10) ask.Inform(head + r->Name.Get() + " は除外銘柄です。");
    else return false;
    return true;
  };
  int32_t code = 0;
  while (true) {
    const std::optional<std::string> answer =
        ask.InputQuery("登録鞘ＰａｉｒＣｏｄｅ：", "銘柄Ａ「Ｃｏｄｅ」＋銘柄Ｂ「Ｃｏｄｅ」を８桁で入力", "");
    if (!answer) return giveUp();
    const std::string t = Trim(*answer);
    if (!IsNumeric(t) || !TryStrToInt(t, code)) continue;
    // A code the list cannot hold would make the loader take the whole file
    // for an old-layout list: asked again.
    if (code < SayaPairCodeMin || code > SayaPairCodeMax) continue;
    // 13017203 reversed is 72031301, so the same pair with its legs exchanged is found too.
    const int32_t reversed = (code % 10000) * 10000 + code / 10000;
    bool exists = false;
    for (int32_t i = 1; i <= SayaListCount && !exists; ++i)
      exists = SayaListTable[i].PairCode == code || SayaListTable[i].PairCode == reversed;
    if (exists && !ask.YesNo(std::to_string(code) + "はリストに存在します。\rこの鞘ＰＡＩＲを追加登録しますか?"))
      return giveUp();
    if (legRefused(code / 10000) || legRefused(code % 10000)) continue;
    break;
  }
  SayaPairRecordType& p = SayaListTable[slot];
  p.PairCode = code;
  if (const MeigaraRecordType* r = StockOf(code / 10000)) SayaTaniKabusuA = r->Tani;
  if (const MeigaraRecordType* r = StockOf(code % 10000)) SayaTaniKabusuB = r->Tani;
  if (!ask.YesNo(std::to_string(code) + "\r\rこの鞘ＰＡＩＲを登録しますか?")) return giveUp();
  p.SortKey = code;
  ++SayaListCount;
  EndMark();
  if (Status st = ListSaved(); !st) {
    --SayaListCount;
    (void)giveUp();
    return st;
  }
  ChartDrawDone = 0;
  return true;
}

platform::Status SayaNoClear(platform::Asker& ask) {
  if (Status st = SayaListViewCheck(); !st) return st;
  if (SayaListPath == SayaFolder + "鞘元保有.TRY") {
    ask.Inform("鞘元保有リストは鞘番号の一括解除は出来ません。");
    return {};
  }
  if (SayaListCount < 1) return {};
  const int32_t row = SayaListViewRow;
  const int32_t cur = row >= 1 && row <= SayaListCount ? row : 1;
  // The selected row sets the scope: 10250 leaves 250 and clears all numbers, 10050 leaves 50 and
  // clears just those above 1231. Without a valid row the first pair is taken.
  const int32_t m = SayaListTable[cur].TamaNo % 1000;
  const bool all = m >= 101 && m <= 1231;
  const PairsBefore before;
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    SayaPairRecordType& p = SayaListTable[i];
    if (!Live(p.PairCode)) continue;
    if (all || p.TamaNo > 1231) p.TamaNo = 0;
    else p.SortKey = 0;
  }
  return before.Kept(ListSaved());
}
