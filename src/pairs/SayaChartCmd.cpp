/*
 * Opens, steps through, switches, edits and closes the pair chart, and copies its pairs into other
 * list files. The commands work on shared globals: the list table with its count and path, the
 * current row, and the view range. Stepping and bar-kind switches set these first and then go
 * through SayaChartReload, which builds the current pair's series and draws it. The window is
 * reached through the callbacks of SayaChartLink, tested before use because they may be unset.
 * Other screens arrive through the navigator keys registered at the end, menus through a table of
 * named commands.
 */
#include "pairs/SayaChartCmd.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartKey.h"
#include "chart/ChartLin.h"
#include "frame/MemoCore.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaNearai.h"
#include "pairs/SayaKensyutu.h"
#include "pairs/SayaSeries.h"
#include "pairs/SayaShikake.h"
#include "platform/Clock.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "print/ChrtPrnt.h"
#include "prices/SayaKabukaPrint.h"
#include "store/FormPosIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/SayaListCheck.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

// Drops the directory and the last extension. The dot is looked for after the directory is cut, so
// a dot in a folder name does no harm: "lists.old/abc" gives "abc", and "lists/a.b.dat" gives
// "a.b".
std::string BareName(const std::string& path) {
  size_t s = path.find_last_of("/\\");
  std::string name = s == std::string::npos ? path : path.substr(s + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The refresh follows the drawing at once, so the text shows even when the caller goes on working,
// as the skip loop of HeldPairSkip does.
void Status(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  SayaCanvasUse use;
  ChartStatusText(x, y, text, colour);
  if (SayaChartLink.Refresh) SayaChartLink.Refresh();
}

// Both sizes stay 0 when no callback is set; callers must test for that before they place the
// window by them.
void ScreenSize(int32_t& w, int32_t& h) {
  w = h = 0;
  if (SayaChartLink.ScreenSize) SayaChartLink.ScreenSize(w, h);
}

// Width is 1.3 times the screen height, centred: a screen of 1900 by 1000 gives width 1300 and
// left (1900 - 1300) * 0.5 = 300. Top and height are kept from the present bounds; without a known
// height it takes the screen height less 10.
void CenteredBounds() {
  int32_t w = 0, h = 0;
  ScreenSize(w, h);
  if (w <= 0 || h <= 0 || !SayaChartLink.SetBounds) return;
  const int32_t width = ChartTrunc(h * 1.3);
  int32_t l = 0, t = 0, ow = 0, oh = 0;
  if (SayaChartLink.GetBounds) SayaChartLink.GetBounds(l, t, ow, oh);
  SayaChartLink.SetBounds(ChartTrunc((w - width) * 0.5), t, width, oh > 0 ? oh : h - 10);
}

// Code 0 is an empty row and SayaDeletedCode a deleted one; a live pair lies strictly between. The
// index is not checked here, so n must already be a row of the table.
bool PairUsable(int32_t n) {
  const int32_t code = SayaListTable[n].PairCode;
  return code > 0 && code < SayaDeletedCode;
}

// Year has no slot of its own and falls on the day's. AshiSwitch therefore does not save the view
// when it leaves the year bars, or it would overwrite the day view.
int32_t AshiSlot(AshiType a) { return a == AshiType::Week ? 1 : a == AshiType::Month ? 2 : 0; }

// The held-pair skip of the former-holding list: false when every pair overlaps.
bool HeldPairSkip() {
  // Works on this one list and only with bit 0x10 set. A move counts as forward when the index
  // grew or wrapped from the last row to row 1; any other move leaves the current pair as it is
  // and lets the chart open.
  if ((SayaTeisu.ListFlags & 0x10) == 0 || SayaListName != "鞘元保有") return true;
  const bool forward = SavedSayaIndex < CurSayaIndex || (CurSayaIndex == 1 && SavedSayaIndex == SayaListCount);
  if (!forward) return true;
  auto held = [](int32_t code) {
    const int32_t i = MeigaraIndexFind(code);
    return i >= 1 && i <= MeigaraCount && (MeigaraList[i].SayaFlag & 2);
  };
  // A pair code holds both legs: 13012501 splits into 1301 and 2501, and one held leg is enough to
  // skip the pair. SavedSayaIndex marks where the search began, so coming back to it means that no
  // pair is left; a saved index of 0 is taken as row 1 to give the search an end. The guard bounds
  // the loop should that row not be met.
  for (int32_t guard = 0; guard <= SayaListCount + 1; ++guard) {
    const int32_t code = SayaListTable[CurSayaIndex].PairCode;
    SayaCodeA = code / 10000;
    if (held(SayaCodeA)) {
      Status(50, 30, "鞘保有銘柄との重複銘柄はスキップします。    ", platform::clRed);
    } else {
      SayaCodeB = code % 10000;
      if (!held(SayaCodeB)) return true;
      Status(50, 30, "鞘保有銘柄との重複銘柄はスキップします。     ", platform::clRed);
    }
    if (++CurSayaIndex > SayaListCount) CurSayaIndex = 1;
    if (SavedSayaIndex == 0) SavedSayaIndex = 1;
    if (CurSayaIndex == SavedSayaIndex) {
      Status(50, 30, "この" + SayaListName + "リストの銘柄は、全て鞘保有銘柄と重複しています。", platform::clRed);
      return false;
    }
  }
  return false;
}

// The correlation pass: false when no pair passes (the message is shown).
// `shown` is the pair the chart showed before the step: when no pair passes
// it is current again, and drawn again when the pass built another pair's
// series, so that the chart's keys act on the pair on the screen.
bool SoukanPass(int32_t step, int32_t shown) {
  if ((SayaTeisu.DispFlags & 0x40) == 0) return true;
  bool built = false;
  while (true) {
    SayaPairRecordType& p = SayaListTable[CurSayaIndex];
    // 0 or a value outside -1 to 1 counts as not yet calculated. The series must be built first,
    // as the calculation reads the bars up to ViewLastBar. The result is kept in the list row, so
    // a later pass over the same pair costs no build.
    if (p.Soukan == 0 || p.Soukan > 1 || p.Soukan < -1) {
      platform::ReportStatus(platform::CommandAsker(), SayaDataMake(CurSayaIndex));
      built = true;
      p.Soukan = SayaSoukanCalc(ViewLastBar - 64, ViewLastBar);
    }
    // The limit itself does not pass: the value must be above 0.7, and a strong negative
    // correlation such as -0.9 is skipped too.
    if (p.Soukan > 0.7f) {
      SavedSayaIndex = 0;
      return true;
    }
    // The count starts from the 0 that SayaChartReload sets. With three pairs a forward step gives
    // up at its fourth failing test (count 3), a backward step at its fifth (count 4), so the
    // whole list has been tried by then.
    const bool giveUp = step > 0 ? SayaSoukanSkipCount == SayaListCount : SayaSoukanSkipCount > SayaListCount;
    if (giveUp) {
      platform::CommandAsker().Inform("相関係数７０以上の鞘銘柄は有りません。\r\rShift＋「S」で解除");
      CurSayaIndex = shown;
      if (built) SayaChartReload();
      return false;
    }
    CurSayaIndex += step;
    if (CurSayaIndex > SayaListCount) CurSayaIndex = 1;
    if (CurSayaIndex < 1) CurSayaIndex = SayaListCount;
    ++SayaSoukanSkipCount;
  }
}

// A stash that cannot go back is told and stays held; the step goes on.
void StashRestore(bool fixed) { platform::ReportStatus(platform::CommandAsker(), ShikakeTaihiRestore(fixed)); }

// The marks left by the previous pair are reset before the reload, because the reload already
// draws the new pair. Callers have set CurSayaIndex by then.
void PairChanged() {
  PlanPanelState = 0;
  SayaPairChangeMark = -1;
  SayaSimRecordPairChanged();
  SayaLegChartReturn = 0;
  SayaChartReload();
  if (SayaChartLink.Show) SayaChartLink.Show();
}

// Reads a pair-list file's pairs (deleted ones left out) by the loader's rule:
// the count of record 0 (at least 1, at most SayaListMax). A live pair whose
// code is no pair code marks a list of the old record layout, which the loader
// converts when the list is opened: it is refused here, nothing is read. A
// read error (not the end of the file) is a failure: the list is never taken
// for the pairs before it.
platform::Result<std::vector<SayaPairRecordType>> PairsOf(const std::string& path) {
  // A file that is absent or has no record 0 is an empty list and no error, so a new target can be
  // filled from nothing.
  std::vector<SayaPairRecordType> out;
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return out;
  platform::RecordFile f(sizeof(SayaPairRecordType));
  if (platform::Status st = f.OpenRead(path); !st) return st;
  SayaPairRecordType header{};
  const auto head = f.ReadOrEnd(0, &header);
  if (!head) return head.status();
  if (!head.Value()) return out;
  // The count is only an upper bound: a header of 0 still has record 1 tried, and the loop below
  // stops early at the end of the file.
  const int32_t n = std::clamp(header.Number, 1, SayaListMax);
  SayaPairRecordType rec{};
  for (int32_t i = 1; i <= n; ++i) {
    const auto read = f.ReadOrEnd(i, &rec);
    if (!read) return read.status();
    if (!read.Value()) break;
    // Empty and deleted rows go before the range test, otherwise one deleted pair would make the
    // list look like one of the old layout.
    if (rec.PairCode == 0 || rec.PairCode == SayaDeletedCode) continue;
    if (rec.PairCode < SayaPairCodeMin || rec.PairCode > SayaPairCodeMax)
      return platform::Status::Error(BareName(path) + "は古い形式のリストです。一度開いて変換してから登録してください。");
    out.push_back(rec);
  }
  return out;
}

// The same two stocks match in either order, provided TamaNo is equal too: 25011301 reversed is
// 1301 * 10000 + 2501 = 13012501. With different TamaNo the same legs count as two pairs.
bool SamePair(const SayaPairRecordType& a, const SayaPairRecordType& b) {
  const int32_t reverse = (b.PairCode % 10000) * 10000 + b.PairCode / 10000;
  return a.TamaNo == b.TamaNo && (a.PairCode == b.PairCode || a.PairCode == reverse);
}

// The legs' stock records as they were before MarkHeldLegs, to put back in
// memory when the save they belong to fails.
using LegsBefore = std::vector<std::pair<int32_t, MeigaraRecordType>>;

// Marks both legs of a pair found in the stock list as held pair legs (and as
// held stocks with hoyu) and saves their records, each as its own stock's:
// into the open transaction. A step of a run over a pair list (the pairs
// registered into 鞘保有): each leg is a stock the run walks.
platform::Status MarkHeldLegs(const SayaPairRecordType& p, bool hoyu, LegsBefore& before) {
  for (int32_t code : {p.PairCode / 10000, p.PairCode % 10000}) {
    const int32_t i = MeigaraIndexFind(code);
    if (i < 1 || i > MeigaraCount) continue;
    // The copy is taken before the first change, so a record whose save fails is already among
    // those UndoLegs puts back. A leg missing from the stock list is passed over without an error.
    before.emplace_back(i, MeigaraList[i]);
    MeigaraList[i].SayaFlag |= 2;
    if (hoyu) MeigaraList[i].Hoyu |= 1;
    if (platform::Status st = MeigaraRecSave(store::RunStockSubject(code)); !st) return st;
  }
  return {};
}

// Goes backwards because one stock can be a leg of several pairs. Its second copy already carries
// the mark of the first pair; writing the copies in reverse leaves the earliest, unmarked one in
// place at the end.
void UndoLegs(const LegsBefore& before) {
  for (auto it = before.rbegin(); it != before.rend(); ++it) MeigaraList[it->first] = it->second;
}

}  // namespace

// ---- opening --------------------------------------------------------------------------------------

void SayaListOpen(uint8_t report) {
  // Switches the chart to the list in SayaListPath. If that file is not there or yields no pairs,
  // the list before it is loaded again and the chart is not opened; report 1 tells the user so.
  // The list name changes only after a load that gave pairs, so a failed open leaves it alone.
  TeisuRec.SimDispFlags |= 1;
  TeisuRec.SayaChartFlags |= 1;
  const std::string bare = BareName(SayaListPath);
  auto fallBack = [&] {
    if (report == 1) platform::CommandAsker().Inform(bare + "には銘柄が有ません==＞終了");
    // Going back needs a previous path that differs from the failed one; otherwise the same load
    // would just be repeated, and the count is set to 0 instead.
    if (!SayaListPathPrev.empty() && SayaListPathPrev != SayaListPath) {
      SayaListPath = SayaListPathPrev;
      SayaListClear(0, SayaListCount);
      platform::ReportStatus(platform::CommandAsker(), SayaListLoad());
    } else {
      SayaListCount = 0;
    }
  };
  // a list that is not there opens nothing; one that cannot be looked at is
  // told by its load, which reads nothing then
  const platform::Result<platform::FileLook> there = platform::LookAt(SayaListPath);
  if (there && !there.Value().IsFile()) return fallBack();
  SayaListClear(0, SayaListCount);
  if (!platform::ReportStatus(platform::CommandAsker(), SayaListLoad())) SayaListCount = 0;
  if (SayaListCount <= 0) return fallBack();
  SayaListName = bare;
  SayaTouhiMode = 1;
  // the chart shows this list from now on: its list commands write it
  SayaChartListFill();
  // This list is put in the order of TamaNo, copied into the sort key, and saved in that order;
  // its current row is left as it was. Other lists start at row 1, and the display flag set at the
  // top is cleared again for them.
  if (bare == "鞘元保有") {
    for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = SayaListTable[i].TamaNo;
    SayaListKeySort(1, SayaListCount, 0);
    platform::ReportStatus(platform::CommandAsker(), SayaChartListSave());
  } else {
    CurSayaIndex = 1;
    TeisuRec.SimDispFlags = 0;
  }
  SayaChartListOpen();
}

void SayaChartListOpen() {
  // A stock chart kind left in ChartKind would not suit this chart, so it becomes Saya; a kind
  // that already belongs to the pair charts is kept.
  if (!IsSayaKind(ChartKind)) ChartKind = ChartKindType::Saya;
  SayaChartListFill();
  PlanPanelState = 0;
  SayaPairChangeMark = -1;
  SayaChartReady = 0;
  if (SayaChartLink.Exists && !SayaChartLink.Exists() && SayaChartLink.Create) SayaChartLink.Create();
  if (SayaChartLink.Show) SayaChartLink.Show();
  // the load window of the list, from the reference series of the live files
  HiashiGeneration = -1;
  platform::ReportStatus(platform::CommandAsker(), SayaKabukaKikanCalc(LatestDataDate, YearOf(LatestDataDate)));
  // When every pair overlaps, the window stays shown with the message on it and SayaChartReady
  // remains 0: nothing is built.
  if (!HeldPairSkip()) return;
  if (ChartCanvas) ChartCanvas->SetFontColor(TeisuRec.MojiColor);
  SayaSplitPresentClear();
  SayaCrossReady = 0;
  SayaCrossShown = 0;
  if (CurSayaIndex == 0) CurSayaIndex = 1;
  if (CurSayaIndex > SayaListCount) CurSayaIndex = SayaListCount;
  if (VisibleBarCount == 0) VisibleBarCount = 150;
  SayaPanelLineHeight = 15;
  // With no view yet, the last bar is CurBarIndex plus the bar count, capped at 1000. For
  // CurBarIndex 900 and 150 bars that is 1050, cut to 1000, and the first bar becomes 1000 - 150 +
  // 1 = 851. A last bar of 100 would give -49, so the view is moved to 1 to 150.
  if (ViewLastBar == 0) ViewLastBar = CurBarIndex + VisibleBarCount;
  ViewLastBar = std::min(ViewLastBar, 1000);
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
  if (ViewFirstBar < 0) {
    ViewFirstBar = 1;
    ViewLastBar = VisibleBarCount;
  }
  SayaNeedBars = SayaNeedBarsCalc(VisibleBarCount, SayaTeisu);
  // The split setting is put back after the reload, so opening a list leaves it as the user had
  // it.
  const uint8_t split = SplitAdjustOff;
  // Set to 0 before the test for an empty row, so that the print source, which refuses at 0, does
  // not offer bars of the list before.
  SayaValidBarCount = 0;
  if (SayaListTable[CurSayaIndex].PairCode == 0) return;
  CenteredBounds();
  if (SayaChartLink.SetMenuCaption) SayaChartLink.SetMenuCaption("Sizechng", "右辺");
  SayaChartReload();
  SplitAdjustOff = split;
}

// Builds and draws the current pair; the other commands rely on it after they change the index,
// the bar kind or the view. On row 0 or a deleted pair it returns early and the old picture stays.
// A failed build is told, and the drawing still runs.
void SayaChartReload() {
  SayaSoukanSkipCount = 0;
  if (CurSayaIndex == 0 || !PairUsable(CurSayaIndex)) return;
  // The caption names the list the pair is drawn from: another window (the
  // launcher, a screening, a detection) may have loaded another list since
  // the chart opened its own.
  if (!SayaListPath.empty()) SayaListName = BareName(SayaListPath);
  SayaSimRecordReloadPath();
  SayaBarDateLinkInstall();
  if (platform::Status st = SayaDataMake(CurSayaIndex); !st) {
    platform::CommandAsker().Inform(st.Text());
  } else if (ViewLastBar < SayaNeedBars && CurAshi == AshiType::Day) {
    // Daily bars only: when the last bar shown lies below the number of bars needed, say 150
    // against 200, the series is extended for the rest.
    platform::ReportStatus(platform::CommandAsker(), SayaDataKakoExtend(CurSayaIndex, ViewLastBar, SayaNeedBars));
  }
  SayaShiftY = 0;
  SayaChartDraw();
  SayaCrossReady = 1;
  SayaChartReady = 1;
  // the entry form beside the chart shows the pair drawn, and writes to it
  if (SayaShikakeLinked == 1) nav::Call(nav::SayaShikakeDisp);
  if (SayaGrillRefreshDue) {
    // The mark is cleared before the call, so a refresh that leads back into a reload would not
    // start a second one. SayaABHanten sets it; the refresh waits until here because the series
    // must be built first.
    SayaGrillRefreshDue = 0;
    nav::Call(nav::SayaKabukaGrillRefresh);
  }
}

// ---- closing --------------------------------------------------------------------------------------

void SayaChartClose() {
  // Closes one layer per call: a leg chart goes back to the pair chart, then an open entry form or
  // simulation record closes, and only a call that finds none of these closes the window itself.
  RunFlag = 0;
  if (SayaChartOrigin == 1) {
    if (IsSayaKind(ChartKind)) {
      ChartKind = ChartKindType::Saya;
      ChartDrawDone = 0;
      nav::Call(nav::DremaltFormRelease);
      SayaChartOrigin = 0;
      SayaLegChartReturn = 1;
      // Ready stays 0 while the menu and the bounds change and returns to 1 after them. The window
      // itself is kept here, only resized to the top of the screen.
      SayaChartReady = 0;
      if (SayaChartLink.SetMenuCaption) SayaChartLink.SetMenuCaption("Sizechng", "右辺");
      if (SayaChartLink.SetMenuVisible) SayaChartLink.SetMenuVisible("Sizechng", true);
      int32_t w = 0, h = 0;
      ScreenSize(w, h);
      if (SayaChartLink.SetBounds && w > 0 && h > 0) {
        const int32_t width = ChartTrunc(h * 1.3);
        SayaChartLink.SetBounds(ChartTrunc((w - width) * 0.5), 0, width, h - 10);
      }
      SayaChartReady = 1;
    }
    return;
  }
  // the topmost child first, one per call
  if (nav::Ask(nav::SayaShikakeFormExists).value_or(false)) {
    nav::Call(nav::SayaShikakeFormRelease);
    return;
  }
  // When the call returns false, the closing goes on below instead of stopping here.
  if (SimRecordLinked == 1 && nav::Call(nav::SimRecordFormClose)) return;
  platform::ReportStatus(platform::CommandAsker(), SayaTeisuSave());
  const bool open = SayaChartLink.Exists && SayaChartLink.Exists();
  if (open) {
    // The position has to be saved before the release, as the bounds are read from the window.
    SayaChartPosSave();
    SayaChartReady = 0;
    if (SayaChartLink.Release) SayaChartLink.Release();
  }
  // The way out depends on who opened the chart: the account screen gets control back with a valid
  // account number (0 becomes 1), any other opener leads to the title screen.
  if (TamaCallerName == OpenerTag::TamaCho) {
    if (CurAccountNo == 0) CurAccountNo = 1;
    SayaTamaMode = 1;
    nav::Call(nav::TamaChoOpen, 0);
  } else {
    nav::Call(nav::TitleDisp);
  }
}

void SayaChartKeyUp(int key) {
  // During a mouse drag Esc is ignored altogether, and the two marks below stay set for the next
  // one.
  if (key != 27 || MouseDragMode) return;
  // a child window (SayaEscSkip) or the stock chart's Esc of a leg chart
  // (SayaEscHandled) took this one: both marks go, so the next Esc counts
  if (SayaEscSkip || SayaEscHandled) {
    SayaEscSkip = 0;
    SayaEscHandled = 0;
    return;
  }
  SayaChartClose();
}

void SayaChartPosSave() {
  if (!SayaChartLink.GetBounds) return;
  int32_t l = 0, t = 0, w = 0, h = 0;
  SayaChartLink.GetBounds(l, t, w, h);
  // The save takes height and width before left and top, the reverse of the order in which
  // GetBounds fills them.
  platform::ReportStatus(platform::CommandAsker(), FormPositionSave("鞘チャート", h, w, l, t));
}

// ---- the view --------------------------------------------------------------------------------------

// A view whose first bar would lie before row 1 is moved right to start there.
void SayaViewWithinRows() {
  if (ViewLastBar - VisibleBarCount + 1 >= 1) return;
  // With 150 bars wanted and 1000 loaded, a last bar of 100 becomes 150 and the first bar 1. A
  // live quote adds one row. With only 120 rows loaded and no live quote the last bar stops at 120
  // and ViewFirstBar is -29, so code that indexes rows by it must clamp it first, as the print
  // source does.
  ViewLastBar = std::min(VisibleBarCount, LoadedBarCount + (CurrentQuoteMode == 1 ? 1 : 0));
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
}

// ---- stepping -------------------------------------------------------------------------------------

void SayaNextDisp() {
  // The index shown is remembered before the move so that SoukanPass can return to it. When that
  // pass fails, the step ends without PairChanged, and the pair on the screen keeps its panel
  // state.
  if (SayaListCount <= 0) return;
  StashRestore(false);
  const int32_t shown = CurSayaIndex;
  ++CurSayaIndex;
  if (CurSayaIndex > SayaListCount || CurSayaIndex < 1) CurSayaIndex = 1;
  SayaSplitPresentClear();
  if (!SoukanPass(1, shown)) return;
  PairChanged();
}

void SayaPrevDisp() {
  if (SayaListCount <= 0) return;
  StashRestore(true);
  const int32_t shown = CurSayaIndex;
  auto skipDeleted = [] {
    // Walks back to a live pair, bounded by the list count so that a list of deleted pairs ends
    // the step. It runs before and after the decrement: with row 3 deleted, a step back from row 4
    // reaches 3 and then settles on 2.
    for (int32_t stepped = 0; !PairUsable(CurSayaIndex); ++stepped) {
      if (stepped > SayaListCount) return false;
      if (--CurSayaIndex < 1) CurSayaIndex = SayaListCount;
    }
    return true;
  };
  if (!skipDeleted()) return;
  if (--CurSayaIndex < 1) CurSayaIndex = SayaListCount;
  if (!skipDeleted()) return;
  SayaSplitPresentClear();
  if (!SoukanPass(-1, shown)) return;
  PairChanged();
}

// ---- bar kinds ------------------------------------------------------------------------------------

namespace {
// Saves the view of the bar kind being left, loads the stored view of the next one and reloads.
// The order matters: the old kind's values must be stored and passed on before CurAshi and the
// view globals change.
void AshiSwitch(AshiType next, bool leftDayToMonth) {
  const AshiType cur = CurAshi;
  SayaTeisu.TouhiBairitsu = 100;
  if (cur != AshiType::Year) {
    int32_t* v = SayaAshiView[AshiSlot(cur)];
    v[0] = ViewLastBar, v[1] = VisibleBarCount, v[2] = CurBarIndex;
  }
  const int32_t dayLast = ViewLastBar;
  nav::Call(nav::ChartPrevAshiSet, cur);
  CurAshi = next;
  const int32_t* v = SayaAshiView[AshiSlot(next)];
  // From day to month the day view's last bar is the upper limit, otherwise 1000.
  const int32_t limit = leftDayToMonth ? dayLast : 1000;
  VisibleBarCount = (v[1] < 50 || v[1] > limit) ? 150 : v[1];
  // A stored view is used only if its last bar is at least 50 above its count and within the
  // limit. An empty slot (0, 0) gives last bar 1000 and 150 bars, so the first is 851; from day to
  // month with a day view ending at 600 it gives 451 to 600. A stored 400 and 200 is taken as it
  // is: 201 to 400.
  ViewLastBar = (v[0] - v[1] < 50 || v[0] > limit) ? (leftDayToMonth ? std::min(dayLast, 1000) : 1000) : v[0];
  if (leftDayToMonth && (v[1] < 50 || v[1] > dayLast)) VisibleBarCount = 150;
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
  CurBarIndex = v[2];
  if (SayaChartLink.SetMenuCaption) {
    // The captions name the kind that the next press leads to, so they must agree with the cycles
    // in SayaAshiLeftSet and SayaAshiRightSet.
    const char* left = next == AshiType::Day ? "月足" : next == AshiType::Week ? "日足" : "週足";
    const char* right = next == AshiType::Day ? "週足" : next == AshiType::Week ? "月足" : "日足";
    SayaChartLink.SetMenuCaption("MenuSayaLeftYa", left);
    SayaChartLink.SetMenuCaption("MenuSayaRightYa", right);
  }
  SayaChartReload();
}
}  // namespace

// Cycles day, month, week and back to day; SayaAshiRightSet runs the other way round. From the
// year bars both lead to day.
void SayaAshiLeftSet() {
  switch (CurAshi) {
    case AshiType::Day: return AshiSwitch(AshiType::Month, true);
    case AshiType::Month: return AshiSwitch(AshiType::Week, false);
    case AshiType::Week: return AshiSwitch(AshiType::Day, false);
    case AshiType::Year: return AshiSwitch(AshiType::Day, false);
  }
}

void SayaAshiRightSet() {
  switch (CurAshi) {
    case AshiType::Day: return AshiSwitch(AshiType::Week, false);
    case AshiType::Week: return AshiSwitch(AshiType::Month, false);
    case AshiType::Month: return AshiSwitch(AshiType::Day, false);
    case AshiType::Year: return AshiSwitch(AshiType::Day, false);
  }
}

// ---- pair commands ----------------------------------------------------------------------------------

void SayaABHanten(int32_t n) {
  // Rows just outside the list are allowed, since row -1 holds a pair that is not in the list. The
  // three bits flip together: Flags 0 becomes 7, 5 becomes 2, and a second call restores the
  // value. Nothing is redrawn here; the caller reloads.
  if (n < -2 || n > SayaListCount + 2) return;
  SayaListTable[n].Flags ^= static_cast<uint8_t>(1 | 2 | 4);
  SayaGrillRefreshDue = 1;  // a price grid on the pair follows the next build
}

void SayaBunkatsuToggle() {
  SplitAdjustOff = SplitAdjustOff == 0 ? 1 : 0;
  if (SplitAdjustOff == 1 && SayaChartLink.SetCaption) SayaChartLink.SetCaption(SayaChartCaption);
  SayaChartReload();
}

// The menu's way into SayaListAddTo: the same-list case is caught first and written on the chart,
// while the other refusals are shown as a report.
void SayaListAdd(const std::string& target) {
  if (CurSayaIndex == 0) return;
  if (SayaListPathSame(target, SayaListPath)) {
    if (CurSayaIndex == -1) SayaListTable[-1].Number = 0;
    return Status(50, 30, "登録先が同じリストです。            ", TeisuRec.MojiColor);
  }
  platform::ReportStatus(platform::CommandAsker(), SayaListAddTo(target));
}

// Adds the drawn pair to another list by loading that list into the shared table in place of the
// open one. From the change of SayaListPath onwards, each way out must pass through
// backToOpenList, or the chart would go on with the target's rows and path.
platform::Status SayaListAddTo(const std::string& target) {
  if (CurSayaIndex == 0) return platform::Status::Error("登録する鞘ペアがありません。");
  // the pair registered is the one the chart draws
  if (platform::Status st = SayaChartPairCheck(); !st) return st;
  const int32_t row = SayaChartSubject.Subject().Row();
  if (row == -1) SayaListTable[-1].Number = 0;
  if (SayaListPathSame(target, SayaListPath)) return platform::Status::Error("登録先が同じリストです。");
  nav::Call(nav::SayaShikakeFormRelease);
  // Row -1 carries the pair across the change of lists: the clears start at row 0 and leave it
  // untouched.
  SayaListTable[-1] = SayaListTable[row];
  const std::string back = SayaListPath;
  SavedSayaIndex = CurSayaIndex;
  // the pair registered is saved in its own list as it goes to the target
  if (platform::Status st = SayaChartPairSave(); !st) return st;
  auto backToOpenList = [&] {
    SayaListPath = back;
    SayaListClear(0, SayaListCount);
    platform::ReportStatus(platform::CommandAsker(), SayaListLoad());
    SayaListName = BareName(back);
    // The table was loaded afresh, so a pair that came from row -1 cannot stay current; row 1
    // takes its place.
    CurSayaIndex = std::max(SavedSayaIndex, 1);
  };
  SayaListPath = target;
  SayaListClear(0, SayaListCount);
  const SayaNewListFile fresh(target);
  if (!fresh.look_) {
    backToOpenList();
    return fresh.look_;
  }
  if (fresh.made_) {
    SayaListCount = 0;
  } else if (platform::Status st = SayaListLoad(); !st) {
    // a target that cannot be read is not written over
    backToOpenList();
    return st;
  }
  ++SayaListCount;
  SayaListTable[SayaListCount] = SayaListTable[-1];
  // The row after the last pair closes the list: it has the deleted code and carries the count.
  SayaListTable[SayaListCount + 1] = SayaPairRecordType{};
  SayaListTable[SayaListCount + 1].Number = SayaListCount;
  SayaListTable[SayaListCount + 1].PairCode = SayaDeletedCode;
  // Copied before the sort, after which the new pair may be on any row; its legs are marked from
  // this copy.
  const SayaPairRecordType added = SayaListTable[SayaListCount];
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    SayaPairRecordType& p = SayaListTable[i];
    // Bits 2 and 4 flip where the first leg has the higher code, and bit 1 is cleared for all
    // rows. Flags 7 on 25011301 becomes 1 and then 0, while on 13012501 it becomes 6.
    if (p.PairCode / 10000 > p.PairCode % 10000) p.Flags ^= static_cast<uint8_t>(2 | 4);
    p.Flags &= static_cast<uint8_t>(~1);
  }
  SayaListCodeSort();
  // The count is cut at the first deleted row, which relies on the sort having put the deleted
  // pairs last.
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (SayaListTable[i].PairCode == SayaDeletedCode) {
      SayaListCount = i - 1;
      break;
    }
  // the target list and the legs' stock records in one save
  LegsBefore legs;
  platform::Status written = fresh.Make();
  if (written) {
    // The transaction lives in this block and is committed only if the list and the leg records
    // were all written. After a failure, the memory copies of the legs are put back separately,
    // since the transaction does not cover them.
    platform::Transaction tx;
    written = SayaListSaveToEnd(store::WholeListSubject(target));
    if (written && BareName(target) == "鞘保有") written = MarkHeldLegs(added, true, legs);
    if (written) written = tx.Commit();
  }
  if (!written) {
    UndoLegs(legs);
    fresh.Drop();
  }
  backToOpenList();
  if (!written) return written;
  Status(50, 30, BareName(target) + "に記録しました。　　　　", platform::clRed);
  return {};
}

// Merges the whole open list into the target. Unlike SayaListAddTo it reads the target into a
// vector of its own, so the open list stays in the table throughout and needs no loading back.
platform::Status SayaListAllTouroku(const std::string& target) {
  if (CurSayaIndex == -1) SayaListTable[-1].Number = 0;
  if (target == SayaListPath) {
    Status(50, 30, "登録先が同じリストです。            ", TeisuRec.MojiColor);
    return {};
  }
  nav::Call(nav::SayaShikakeFormRelease);
  if (platform::Status st = SayaChartListSave(); !st) return st;
  auto held = PairsOf(target);
  if (!held) return held.status();
  std::vector<SayaPairRecordType> pairs = held.Value();
  int32_t added = 0;
  for (int32_t c = 1; c <= SayaListCount; ++c) {
    const SayaPairRecordType& p = SayaListTable[c];
    if (p.PairCode <= 0 || p.PairCode >= SayaDeletedCode) continue;
    // The comparison includes pairs added a moment ago, so a pair that occurs twice in the open
    // list, even with its legs reversed, is written once.
    if (std::any_of(pairs.begin(), pairs.end(), [&](const SayaPairRecordType& h) { return SamePair(h, p); }))
      continue;
    pairs.push_back(p);
    ++added;
  }
  // Tested before anything of the target is written, so a merge that is too large leaves the file
  // as it was.
  if (pairs.size() > static_cast<size_t>(SayaListMax))
    return platform::Status::Error(BareName(target) + "は" + std::to_string(SayaListMax) + "銘柄までです。登録すると全 " +
                                   std::to_string(pairs.size()) + " 銘柄になるため、登録しませんでした。");
  // the target whole and the legs' stock records in one save
  const SayaNewListFile fresh(target);
  LegsBefore legs;
  platform::Status written = fresh.Make();
  if (written) {
    platform::Transaction tx;
    platform::RecordFile f(sizeof(SayaPairRecordType));
    written = f.OpenOrCreate(target);
    SayaPairRecordType end{};
    end.PairCode = SayaDeletedCode;
    end.Number = static_cast<int32_t>(pairs.size());
    end.TamaNo = platform::Today();  // the header's second field: the save date
    end.Flags = 128;
    // The same record serves as header and as end mark: three pairs make five records, the header
    // at 0, pairs at 1 to 3 and the end at 4.
    if (written) written = f.Write(0, &end);
    for (size_t i = 0; written && i < pairs.size(); ++i) written = f.Write(static_cast<int64_t>(i) + 1, &pairs[i]);
    if (written) written = f.Write(static_cast<int64_t>(pairs.size()) + 1, &end);
    f.Close();
    // Legs are marked for the open list's pairs, including those the target already had. Hoyu is
    // left alone here, while SayaListAddTo sets it.
    if (written && BareName(target) == "鞘保有")
      for (int32_t c = 1; written && c <= SayaListCount; ++c) written = MarkHeldLegs(SayaListTable[c], false, legs);
    if (written) written = tx.Commit();
  }
  if (!written) {
    UndoLegs(legs);
    fresh.Drop();
    return written;
  }
  SayaListName = BareName(SayaListPath);
  if (CurSayaIndex <= 0) CurSayaIndex = 1;
  SayaChartReload();
  Status(50, 30, BareName(target) + "に全 " + std::to_string(added) + " 銘柄記録しました。　　　　", platform::clRed);
  return {};
}

// The chart's sorts reorder the list under the pair it draws: that pair
// stays current at its new row.
void SayaCodeSortClick() {
  // The pair has to be taken before the sort, while the current row still points at it.
  const SayaPairKeep kept = SayaPairKeep::Take();
  SayaListCodeSort();
  kept.Follow();
}
void SortSayaDateClick() {
  const SayaPairKeep kept = SayaPairKeep::Take();
  SayaListDateSort(1, SayaListCount);
  kept.Follow();
}

void SayaMemoOpen() {
  // The memo of the pair on the screen (the legs of the series drawn), not
  // of whatever pair another window left current since.
  const SayaLegsType& drawn = SayaSeries.Legs;
  if (drawn.CodeA < 1001 || drawn.CodeA > 9998 || drawn.CodeB < 1001 || drawn.CodeB > 9998) return;
  const int32_t code = drawn.CodeA * 10000 + drawn.CodeB;
  // The memo number may have the legs in another order than the chart, so it is split again and
  // the names are looked up by code. If legs 2501 and 1301 were filed under 13012501, the title
  // would name 1301 first.
  const int32_t number = SayaMemoNumber(code);
  const int32_t first = number / 10000, second = number % 10000;
  // The names of the drawn series come first, then the stock list; a code found in neither gives
  // an empty name.
  auto nameOf = [](int32_t c) {
    if (c == drawn.CodeA && !drawn.MeigaraNameA.empty()) return drawn.MeigaraNameA;
    if (c == drawn.CodeB && !drawn.MeigaraNameB.empty()) return drawn.MeigaraNameB;
    const int32_t i = MeigaraIndexFind(c);
    return i >= 1 && i <= MeigaraCount ? MeigaraList[i].Name.Get() : std::string();
  };
  MemoTargetFile.clear();
  nav::Call(nav::MemoFormOpen, SayaMemoFilePath(code),
            std::to_string(number) + ":" + nameOf(first) + "vs" + nameOf(second));
}

// ---- the command table ------------------------------------------------------------------------------

namespace {
// Built on the first call, so SayaChartCommandsAdd can be used at any time without depending on
// the start-up order of other code.
std::vector<SayaChartCommand>& SayaCommandTable() {
  static std::vector<SayaChartCommand> table = {
      {"SayaNextDisp", SayaNextDisp},
      {"SayaPrevDisp", SayaPrevDisp},
      {"SayaAshiLeftSet", SayaAshiLeftSet},
      {"SayaAshiRightSet", SayaAshiRightSet},
      {"SayaBunkatsuToggle", SayaBunkatsuToggle},
      {"SayaABHanten",
       [] {
         if (!platform::ReportStatus(platform::CommandAsker(), SayaChartPairCheck())) return;
         // The row comes from the pair drawn, not from CurSayaIndex, which another window may have
         // moved; the check before it must pass first.
         SayaABHanten(SayaChartSubject.Subject().Row());
         SayaChartReload();
       }},
      {"SayaCodeSortClick", [] { SayaCodeSortClick(); }},
      {"SortSayaDateClick", [] { SortSayaDateClick(); }},
      {"SayaMemoOpen", SayaMemoOpen},
      {"SayaChartClose", SayaChartClose},
      {"AChartClick",
       [] {
         if (WatariMode == 1) MarkerVisible = 1;
         if (ChartKind == ChartKindType::SayaChartA) SayaChartBDisp();
         else SayaChartADisp();
       }},
      {"BchartClick",
       [] {
         // Does the same as AChartClick: both commands toggle, and the leg shown next follows from
         // ChartKind, not from the button pressed.
         if (WatariMode == 1) MarkerVisible = 1;
         if (ChartKind == ChartKindType::SayaChartA) SayaChartBDisp();
         else SayaChartADisp();
       }},
      {"ChartABDisp", [] { SayaChartABDisp(); }},
      {"SayaChartReload", SayaChartReload},
      // the pair entry form and the detection conditions
      {"SayaShikakeOpen", [] { nav::Call(nav::SayaShikakeOpen); }},
      {"SayaTeisuDisp", [] { nav::Call(nav::SayaTeisuDisp); }},
      {"SayaKensyutuJokenOpen", [] { nav::Call(nav::SayaKensyutuJokenOpen); }},
  };
  return table;
}
}  // namespace

const std::vector<SayaChartCommand>& SayaChartCommands() { return SayaCommandTable(); }

// A command with a known name replaces the entry in its place, a new one goes to the end.
// Appending can move the table, so references to its entries must not be kept across this call.
void SayaChartCommandsAdd(const std::vector<SayaChartCommand>& more) {
  std::vector<SayaChartCommand>& table = SayaCommandTable();
  for (const SayaChartCommand& c : more) {
    auto same = std::find_if(table.begin(), table.end(),
                             [&](const SayaChartCommand& t) { return std::string_view(t.name) == c.name; });
    if (same != table.end()) *same = c;
    else table.push_back(c);
  }
}

// Names must match exactly, upper and lower case included. An unknown name returns false before
// ChartCommandBegin, so nothing has changed then.
bool SayaChartCommandDo(const std::string& name) {
  for (const SayaChartCommand& c : SayaChartCommands())
    if (name == c.name) {
      ChartCommandBegin();
      c.run();
      return true;
    }
  return false;
}

void RegisterSayaChartNavigatorKeys() {
  nav::Register(nav::SayaListOpen, SayaListOpen);
  nav::Register(nav::SayaChartListOpen, SayaChartListOpen);
  nav::Register(nav::SayaChartClose, SayaChartClose);
  nav::Register(nav::SayaChartReload, SayaChartReload);
  nav::Register(nav::SayaChartDraw, SayaChartDraw);
  nav::Register(nav::SayaChartToLeftEdge, [] {
    if (!SayaChartLink.GetBounds || !SayaChartLink.SetBounds) return;
    int32_t l = 0, t = 0, w = 0, h = 0;
    SayaChartLink.GetBounds(l, t, w, h);
    // Moves the window sideways only, keeping top and size; at the left edge already, or without a
    // size, it does nothing.
    if (w > 0 && h > 0 && l != 0) SayaChartLink.SetBounds(0, t, w, h);
  });
  nav::Register(nav::SayaChartPosSave, SayaChartPosSave);
  nav::Register(nav::SayaNextDisp, SayaNextDisp);
  nav::Register(nav::SayaPrevDisp, SayaPrevDisp);
  nav::Register(nav::SayaABHanten, SayaABHanten);
  // Gives the reason as text; an empty string means that the drawn pair is accepted.
  nav::Register(nav::SayaDrawnPairRefusal, [] {
    const platform::Status st = SayaDrawnPairCheck();
    return st ? std::string() : st.Text();
  });
  nav::Register(nav::SayaMemoOpen, SayaMemoOpen);
  nav::Register(nav::SayaChartADisp, [] { SayaChartADisp(); });
  nav::Register(nav::SayaChartBDisp, [] { SayaChartBDisp(); });
  nav::Register(nav::SayaChartABDisp, [] { SayaChartABDisp(); });
  nav::Register(nav::SayaChartAChart, [] { SayaChartCommandDo("AChartClick"); });
  // Back from a leg chart the series is resumed and drawn without a rebuild, and Ready is set only
  // once the picture stands.
  nav::Register(nav::SayaChartEscReturn, [] {
    SayaChartResume();
    SayaLegChartReturn = 1;
    SayaChartDraw();
    SayaChartReady = 1;
  });
  nav::Register(nav::SayaPrintSource, [](SayaPrintSourceType& s) {
    // Refuses until a series with bars has been built for a live pair. The view range is clamped
    // to existing rows, as ViewFirstBar can lie below 1.
    if (SayaValidBarCount == 0 || !PairUsable(CurSayaIndex)) return false;
    s.SayaIndex = CurSayaIndex;
    s.PairCode = SayaListTable[CurSayaIndex].PairCode;
    s.NameA = SayaMeigaraNameA;
    s.NameB = SayaMeigaraNameB;
    s.FirstBar = std::max(ViewFirstBar, 1);
    s.LastBar = std::min(ViewLastBar, SayaRowNewest);
    // Copies nothing: the function reads SayaBarTable when it is called, so the printer must fetch
    // its bars before another pair is built. A row outside the table gives an empty bar.
    s.Bar = [](int32_t k) {
      SayaPrintBarType b;
      if (k < SayaRowFirst || k > SayaRowLast) return b;
      const SayaBarRecordType& r = SayaBarTable[k];
      b.Date = r.Date;
      b.OpenA = r.OpenA, b.CloseA = r.CloseA, b.CloseValueA = double(r.CloseValueA);
      b.OpenB = r.OpenB, b.CloseB = r.CloseB, b.CloseValueB = double(r.CloseValueB);
      b.SayaOpen = double(r.SayaOpen), b.SayaClose = double(r.SayaClose);
      double sum = 0;
      int n = 0;
      // Averages the 26 rows from k - 25 to k. Rows without a date do not count, and with fewer
      // than 26 dated rows the average is 0, meaning none; the earliest row that can have one is
      // SayaRowFirst + 25.
      for (int32_t i = k; i > k - 26 && i >= SayaRowFirst; --i)
        if (SayaBarTable[i].Date != 0) sum += double(SayaBarTable[i].SayaClose), ++n;
      b.Average26 = n == 26 ? sum / 26 : 0;
      return b;
    };
    return true;
  });
}
