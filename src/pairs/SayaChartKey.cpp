/*
 * Turns key presses on the spread chart into changes of the view, the display settings and the
 * current pair. SayaChartKeyDown hands menu shortcuts to a hook and looks the other keys up in a
 * table that is built once from the row functions below; the row found runs through
 * SayaChartDispatch, and a failed Status or a std::exception ends as one warning. The handlers
 * share global state such as ViewLastBar, VisibleBarCount, KeyPrefixMode and SayaTeisu, so most of
 * them set the state first and redraw or reload last. Many rows reach their work by command name,
 * so the command families have to be registered before such keys are used.
 */
#include "pairs/SayaChartKey.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <type_traits>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartLin.h"
#include "chart/ChartQuote.h"
#include "chart/ChartSystemLines.h"
#include "lists/MeigaraList.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaCodeEntry.h"
#include "pairs/SayaDispSwitch.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaDrawnGate.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaRanking.h"
#include "pairs/SayaSeries.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using platform::Status;
using S = KeyShift;

namespace {

const std::string kBlank7(7, ' ');
const std::string kBlank50(50, ' ');

int32_t W() { return SayaWindowWidth(); }

// A command of the table by name (every name the keys use is in the table).
void Cmd(const char* name) { SayaChartCommandDo(name); }

// No answer from the navigator counts as no form, so a key with two meanings then does the chart's
// part.
bool Form() { return nav::Ask(nav::SayaShikakeFormExists).value_or(false); }

// The hook may be unset, and then nothing happens. The Backspace and Space rows call this after a
// command for the entry form.
void Front() {
  if (SayaChartLink.Show) SayaChartLink.Show();
}

// Has to hold before SayaListTable is read at CurSayaIndex: index 0 means no pair, and the table's
// bounds are checked ahead of the access. An entry whose code is 0, or lies at or above
// SayaDeletedCode, does not count as a pair either.
bool PairInHand() {
  if (CurSayaIndex == 0 || CurSayaIndex < SayaListTable.Low || CurSayaIndex > SayaListTable.High) return false;
  const int32_t code = SayaListTable[CurSayaIndex].PairCode;
  return code > 0 && code < SayaDeletedCode;
}

// The entry form's tab n and its refresh.
void FormTab(int32_t n) {
  ShikakeFace.Tab = n;
  nav::Call(nav::SayaShikakeTabDisp);
  nav::Call(nav::SayaShikakeDisp);
}

// Both ends are shown, hence the + 1: a last bar of 1000 with 300 visible gives a first bar of
// 701. Near the start of the data the result can fall below 1, which is why several callers go on
// to ViewWithinRows.
void FirstFromLast() { ViewFirstBar = ViewLastBar - VisibleBarCount + 1; }

void ViewWithinRows() { SayaViewWithinRows(); }

// In quote mode the live row follows the loaded ones, so the view may end one row later: 1001 for
// 1000 loaded bars.
int32_t CapLast() { return CurrentQuoteMode == 1 ? LoadedBarCount + 1 : LoadedBarCount; }

// A failed save only warns. The changed settings stay in memory, and the caller carries on with
// its redraw.
void SaveTeisu() {
  if (Status st = SayaTeisuSave(); !st) SayaAsk().Warn(st.Text());
}

// Saves the chart's pair after its record was changed from `before`; on a
// failed save the record is put back, so memory keeps what the file holds.
bool SaveListOrRestore(const SayaPairRecordType& before) {
  if (SayaTell(SayaChartPairSave())) return true;
  SayaChartPair() = before;
  return false;
}

// Steps a pair of bits through none -> a -> b -> both -> none (order given).
uint8_t BitPairStep(uint8_t v, uint8_t mask, const std::array<uint8_t, 4>& order) {
  // Only the bits in the mask move. With mask 0x60 and the order 0, 0x20, 0x60, 0x40, a value of
  // 0x25 has 0x20 set, the next entry is 0x60, and the result is 0x65.
  const uint8_t now = v & mask;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == now) return uint8_t((v & ~mask) | order[(i + 1) % order.size()]);
  // Reached only when the order lacks the present combination; both bits are then cleared, which
  // puts the value back on a known step.
  return uint8_t(v & ~mask);
}

// ---- rows that are no command of their own -----------------------------------------------------

void HalfYearAdvance() {
  // ViewLastBar may lie outside the series table, so the row is clamped before its date is read.
  const int32_t row = std::clamp(ViewLastBar, SayaRowFirst, SayaRowLast);
  WorkDate = ChartTrunc(AddMonths(6, SayaBarTable[row].Date));
  int32_t to = SayaDateToBar(WorkDate);
  // A date without a row sends the view to the last loaded bar. The min on the next line also
  // holds a found row to the loaded bars, so this key does not end on the live row.
  if (to == SayaNoRow) to = LoadedBarCount;
  ViewLastBar = std::min(to, LoadedBarCount);
  FirstFromLast();
  ViewWithinRows();
  // Leg charts go through their own display routine before the common draw; a leg kind that is
  // neither A nor B is taken as the one showing both.
  if (IsSayaLegKind(ChartKind)) {
    if (ChartKind == ChartKindType::SayaChartA) SayaChartADisp();
    else if (ChartKind == ChartKindType::SayaChartB) SayaChartBDisp();
    else SayaChartABDisp();
    ChartStatusText(50, 30, "半年進行" + kBlank7);
  }
  SayaChartDraw();
}

void CursorStep(bool left) {
  if (ChartCanvas) ChartCanvas->SetPenColor(TeisuRec.MojiColor);
  // In blind mode the arrows move the edge of the revealed bars instead of the cursor. The chart
  // is drawn first, and the pointer is then moved to the x of the new edge if the hook is set.
  if (SayaBlindMode == 1) {
    SayaBlindBar += left ? -1 : 1;
    SayaBlindBar = std::clamp(SayaBlindBar, 1, SayaRowLast);
    SayaChartDraw();
    if (SayaKeyLink.CursorMove) SayaKeyLink.CursorMove(SayaBarToX(SayaBlindBar), 300);
    return;
  }
  // the cursor of the chart and the read-out that follows it
  Cmd(left ? "SayaCursorLeft" : "SayaCursorRight");
}

// Reverses the pair, asking first when it has an entry date and flag 0x40 marks its data as fixed.
// Answering no leaves everything as it was. ReverseRefused is the stricter variant, which turns
// such a pair down.
void ReverseAsked() {
  if (!PairInHand()) return;
  if (!SayaTell(SayaChartPairCheck())) return;
  const SayaPairRecordType& p = SayaChartPair();
  if (p.ShikakeDate != 0 && (p.Flags & 0x40) &&
      !SayaAsk().YesNo("鞘データーが固定されています。\r\r実行しますか？"))
    return;
  // p refers to the live record that SayaABHanten changes, so the copy has to be taken before that
  // call; SaveListOrRestore puts it back if the save fails. The reload runs in both cases and
  // shows whichever record is now in memory.
  const SayaPairRecordType before = p;
  SayaABHanten(SayaChartSubject.Subject().Row());
  SaveListOrRestore(before);
  SayaChartReload();
}

void ReverseRefused() {
  if (!PairInHand()) return;
  if (!SayaTell(SayaChartPairCheck())) return;
  const SayaPairRecordType& p = SayaChartPair();
  // A fixed pair with an entry date is refused outright, with a hint on where to release it.
  // Nothing has been changed at this point.
  if ((p.Flags & 0x40) && p.ShikakeDate != 0) {
    SayaAsk().Inform("鞘データーが固定されています。\r\r「＠」Ｋｅｙで「株仕掛」画面を開き固定を解除してください。");
    return;
  }
  const SayaPairRecordType before = p;
  SayaABHanten(SayaChartSubject.Subject().Row());
  // After a failed save the old record is back, so only the chart is reloaded. The list window's
  // row is refreshed only once the reversed pair is in the file.
  if (!SaveListOrRestore(before)) {
    SayaChartReload();
    return;
  }
  SayaChartReload();
  SayaChartCommandDo("SayaListLineDisp");  // the list window's row of the pair, when it is open
}

void ScaleText() {
  if (SayaTouhiMode == 1)
    SayaKeyStatus(100, 15, " 等比チャート:等比倍率" + std::to_string(SayaTeisu.TouhiBairitsu) + kBlank50);
  else
    SayaKeyStatus(100, 15, " 等差チャート" + kBlank50);
}

// Outside ratio mode the multiplier stays as it is, and the key only shows which scale is in use.
void Multiplier(bool up) {
  if (SayaTouhiMode != 1) {
    ScaleText();
    return;
  }
  SayaTeisu.TouhiBairitsu += up ? 20 : -20;
  // The floor keeps the steps from reaching zero or below: 20 minus 20 gives 0, which becomes 10.
  // The next step up then gives 30.
  if (SayaTeisu.TouhiBairitsu < 10) SayaTeisu.TouhiBairitsu = 10;
  SayaChartDraw();
  ScaleText();
}

// Leaves the redraw to the key row built by touhi, which skips it when an error comes back, so a
// rejected entry changes neither the value nor the picture.
Status MultiplierAsked() {
  const std::string now = std::to_string(SayaTeisu.TouhiBairitsu);
  const std::string answer = SayaAsk().Input("鞘等比倍率設定", now, now);
  // The limits are those of int32_t, so the narrowing cast below loses nothing.
  const platform::Result<int64_t> typed = ReadNumber(answer, "鞘等比倍率", INT32_MIN, INT32_MAX);
  if (!typed) return Status::Error("'" + answer + "' は整数ではありません。");
  SayaTeisu.TouhiBairitsu = static_cast<int32_t>(typed.Value());
  return {};
}

Status YamaTaniRateAsked() {
  const std::string now = std::to_string(SayaYamaTaniRate);
  const std::string answer = SayaAsk().Input("鞘山谷表示倍率設定", now, now);
  // A blank answer is no error: the rate stays and nothing is redrawn. This function draws for
  // itself after a change, since its key row adds no redraw.
  if (Trim(answer).empty()) return {};
  const platform::Result<int64_t> typed = ReadNumber(answer, "鞘山谷表示倍率", INT32_MIN, INT32_MAX);
  if (!typed) return Status::Error("'" + answer + "' は整数ではありません。");
  SayaYamaTaniRate = static_cast<int32_t>(typed.Value());
  SayaChartDraw();
  return {};
}

// The first press only stores the prefix and shows it; a second F opens the file selection. While
// the prefix stands, H opens the holding list instead of stepping the chart flags. At a window
// width of 1000 the text starts at x 320.
void PrefixF() {
  const int32_t x = ChartTrunc(W() * 0.8 * 0.4);
  if (KeyPrefixMode == "F") {
    SayaKeyStatus(x, 15, "「鞘ＦＩＬｆＥの指定呼出」" + kBlank50, platform::clRed);
    // Cleared before the command runs, so the next F starts a new sequence.
    KeyPrefixMode.clear();
    Cmd("SayaListFileSelect");
    return;
  }
  KeyPrefixMode = "F";
  SayaKeyStatus(x, 15, "「Ｆ」" + kBlank50, platform::clRed);
}

// Works like PrefixF with a doubled L, and a pending F is overwritten by the first press. The
// second press blanks the status text and changes list mode 0 or 1 to 4 before the list is shown;
// other modes are kept.
void PrefixL() {
  if (KeyPrefixMode == "L") {
    KeyPrefixMode.clear();
    SayaKeyStatus(ChartTrunc(W() * 0.8 * 0.315), 15, std::string(10, ' '), platform::clRed);
    if (MeigaraListMode == 0 || MeigaraListMode == 1) MeigaraListMode = 4;
    Cmd("SayaListDisp");
    return;
  }
  KeyPrefixMode = "L";
  SayaKeyStatus(ChartTrunc(W() * 0.8 * 0.4), 15, "「Ｌ」" + kBlank50, platform::clRed);
}

void ApplicationsKey() {
  // In quote mode the key only leaves that mode and takes the view off row 1001, the live row.
  // Otherwise it switches the bar count: anything but 300 becomes 300, so 120 goes to 300 and the
  // next press gives 60.
  if (CurrentQuoteMode == 1) {
    CurrentQuoteMode = 0;
    if (ViewLastBar == 1001) ViewLastBar = 1000;
  } else {
    VisibleBarCount = VisibleBarCount == 300 ? 60 : 300;
  }
  FirstFromLast();
  ViewWithinRows();
  SayaChartReload();
}

// Works once per link: SimRecordLinked drops to 0, so later list keys skip it until it is set to 1
// elsewhere. The keys that move down show the window before closing it, while those that move up
// only close it.
void ResultsWindowFirst(bool show) {
  if (SimRecordLinked != 1) return;
  if (show) nav::Call(nav::SimRecordFormShow);
  nav::Call(nav::SimRecordFormClose);
  SimRecordLinked = 0;
}

// Esc pressed: a running batch stops; the close itself runs on the key's release.
void EscDown() {
  RunFlag = 0;
  // The list view stays open while the entry form exists or when SayaChartOrigin is 1.
  if (SayaChartOrigin != 1 && !Form()) nav::Call(nav::SayaListViewClose);
}

}  // namespace

// ---- bar counts ------------------------------------------------------------------------------------

void SayaBarCountStep(bool up) {
  if (up) {
    // Goes to the next multiple of 50, so 30 becomes 50 and 60 becomes 100. The cap at ViewLastBar
    // keeps the first bar from falling before row 1: with the last bar at 80, 60 grows only to 80.
    VisibleBarCount = std::min((VisibleBarCount / 50 + 1) * 50, ViewLastBar);
  } else {
    // Integer division drops the remainder before one step is taken off, so 120 goes to 50, not
    // 100. From 50 or 60 the result is 0, which the next line turns into 30, the smallest count.
    VisibleBarCount = (VisibleBarCount / 50 - 1) * 50;
    if (VisibleBarCount < 50) VisibleBarCount = 30;
  }
  // With WatariMode on, the view is placed around the marker: 100 bars and a marker at 400 give a
  // last bar of 450 and a first bar of 351. The loaded bars limit how far right it goes.
  if (WatariMode != 0) ViewLastBar = std::min(ChartTrunc(VisibleBarCount * 0.5) + MarkerBarIndex, LoadedBarCount);
  FirstFromLast();
  ViewWithinRows();
  SayaChartReload();
}

// Gives the nearest class strictly above or below n, so a count that already is a class moves on:
// daily 126 goes up to 242, and 300 goes down to 242. The ends hold, and a count under the lowest
// class becomes that class even when stepping down, so 60 gives 126.
int32_t SayaBarCountClassNext(int32_t n, bool week, bool up) {
  // The classes have to stay in ascending order, because the comparisons below take the first one
  // that fits.
  const std::array<int32_t, 4> c = week ? std::array<int32_t, 4>{53, 105, 157, 261} : std::array<int32_t, 4>{126, 242, 487, 733};
  if (up) {
    if (n < c[0]) return c[0];
    if (n < c[1]) return c[1];
    if (n < c[2]) return c[2];
    return c[3];
  }
  if (n > c[3]) return c[3];
  if (n > c[2]) return c[2];
  if (n > c[1]) return c[1];
  return c[0];
}

// The new count is also kept in TeisuRec, separately for daily and weekly bars. With other bar
// kinds the count stays, but the view is still recalculated and the chart reloaded.
void SayaBarCountClassStep(bool up) {
  if (CurAshi == AshiType::Day) {
    VisibleBarCount = TeisuRec.DayAsiCount = SayaBarCountClassNext(VisibleBarCount, false, up);
  } else if (CurAshi == AshiType::Week) {
    VisibleBarCount = TeisuRec.WeekAsiCount = SayaBarCountClassNext(VisibleBarCount, true, up);
  }
  FirstFromLast();
  ViewWithinRows();
  SayaChartReload();
}

// ---- the position number from a date ---------------------------------------------------------------

namespace {
// The date a stamp holds, checked before it is read (0: none).
int32_t StampDate(int32_t v) {
  int32_t y = 0, m = 0, d = 0, out = 0;
  // Two forms pass as dates. Eight digits are read as year, month and day. Below a million only
  // the last three digits count, as a one-digit month and a two-digit day, so 315 and 12315 both
  // mean March 15, checked against the current year.
  if (v >= 19000101 && v <= 99991231) y = v / 10000, m = v / 100 % 100, d = v % 100;
  else if (v > 0 && v < 1000000 && v % 1000 > 101) y = YearOf(platform::Today()), m = v % 1000 / 100, d = v % 100;
  else return 0;
  // Rejects days that do not exist, such as 230 for February 30, before PairStampDate is asked to
  // read the number.
  if (!TryEncodeDay(y, m, d, out)) return 0;
  return PairStampDate(v);
}
}  // namespace

void SayaTamaNoStamp(uint8_t shift, platform::Asker& ask) {
  if (!PairInHand()) return;
  if (platform::Status st = SayaChartPairCheck(); !st) return ask.Warn(st.Text());
  const SayaPairRecordType before = SayaChartPair();
  // A reference into the live record: the cases below change the pair directly, which is why the
  // copy was taken one line earlier.
  int32_t& v = SayaChartPair().TamaNo;
  const int32_t d = StampDate(v);
  const KeyShift k = KeyShiftOf(shift);
  // 0 and -1 are left out because they are valid states without a date. Another number that holds
  // no date is protected from all keys except Shift+Ctrl, which overwrites whatever is there with
  // -1.
  const bool noDate = d == 0 && (v > 0 || v < -1);
  if (noDate && k != S::ShiftCtrl) {
    // a number that holds no date is left as it is
    ask.Inform(std::to_string(v) + " は日付の鞘番号ではありません。変更しませんでした。");
    return;
  }
  const int32_t today = platform::Today();
  switch (k) {
    // Shift goes back one trading day from the stamped date, or from today when the number is 0. A
    // value of -1 stays. Ctrl goes forward, but only from an existing date.
    case S::Shift:
      if (d != 0) v = PairStampOf(AddTradingDays(d, -1));
      else if (v == 0) v = PairStampOf(AddTradingDays(today, -1));
      break;
    case S::Ctrl:
      if (d != 0) v = PairStampOf(AddTradingDays(d, 1));
      break;
    case S::ShiftCtrl: v = -1; break;
    case S::Alt:
      if (d != 0) v = 0;
      break;
    default: v = PairStampOf(today); break;  // a date, 0 or -1
  }
  // The save runs even when the chosen case changed nothing. If it fails, the old record returns,
  // so the redraw below shows what the file holds.
  if (Status st = SayaChartPairSave(); !st) {
    SayaChartPair() = before;
    ask.Warn(st.Text());
  }
  SayaChartDraw();
}

// ---- the list ring ----------------------------------------------------------------------------------

std::string SayaListRingNext(const std::string& path, bool down) {
  // The order of the names is the order in which the keys walk the lists. Going up adds n - 1
  // instead of subtracting 1, which keeps the index from turning negative: from 0 it is (0 + 8) %
  // 9 = 8, the last list.
  static const char* ring[] = {"鞘保有", "鞘仕掛", "鞘買候補", "鞘注目", "鞘任意", "鞘元保有", "鞘同業種", "鞘相関", "鞘基本"};
  constexpr int n = 9;
  for (int i = 0; i < n; ++i)
    if (path == SayaFolder + ring[i] + ".TRY") return SayaFolder + ring[(i + (down ? 1 : n - 1)) % n] + ".TRY";
  // A path outside the ring enters it at the first list, in either direction.
  return SayaFolder + "鞘保有.TRY";
}

void SayaListRingStep(bool down, platform::Asker& ask) {
  // With no list to open, the path and the table stay on the list in hand, so
  // a later save writes that list where it came from. A ring file that exists
  // but opens empty clears the table on its way: the table is kept aside first.
  const std::string back = SayaListPath;
  std::unique_ptr<std::remove_reference_t<decltype(SayaListTable)>> kept;
  const int32_t keptCount = SayaListCount, keptIndex = CurSayaIndex;
  const std::string keptName = SayaListName;
  std::string at = back;
  // Nine tries equal the size of the ring, so every list gets one chance. When the start is itself
  // in the ring, the last try comes back to it.
  for (int tries = 0; tries < 9; ++tries) {
    at = SayaListRingNext(at, down);
    // a list that cannot be looked at is passed over like one that is not there: nothing is opened or written
    const platform::Result<platform::FileLook> there = platform::LookAt(at);
    if (!there || !there.Value().IsFile()) continue;
    // Copied once, ahead of the first open, so later failed opens cannot replace the original with
    // an emptied table. If no file was found, kept stays null and the table needs no restoring.
    if (!kept) kept = std::make_unique<std::remove_reference_t<decltype(SayaListTable)>>(SayaListTable);
    SayaListPath = at;
    // Zeroed before the open so that a count above 0 afterwards can only come from the list just
    // opened.
    SayaListCount = 0;
    SayaListOpen(1);
    if (SayaListCount > 0) return;
  }
  SayaListPath = back;
  if (kept) {
    SayaListTable = *kept;
    SayaListCount = keptCount;
    CurSayaIndex = keptIndex;
    SayaListName = keptName;
  }
  ask.Inform("鞘銘柄は未だ作成されていません。");
}

// ---- live quote and blind mode -------------------------------------------------------------------------

void SayaJikaToggle() {
  if (CurrentQuoteMode == 0 && CurAshi == AshiType::Day) {
    const int32_t row = std::clamp(ViewLastBar, SayaRowFirst, SayaRowLast);
    int32_t date = SayaBarTable[row].Date;
    // When the series row has no date, the date is taken from the bar at the same position,
    // provided the position is within 1 to 1001.
    if (date == 0 && ViewLastBar >= 1 && ViewLastBar <= 1001) date = BarArray[ViewLastBar].Date;
    // Daily quote mode starts only if the trading day after the last shown bar has arrived;
    // otherwise there is no room for a live bar and the mode stays off. Turning it on moves the
    // view to the live row, 1001.
    if (NextTradingDay(date) <= platform::Today()) {
      CurrentQuoteMode = 1;
      ViewLastBar = 1001;
      FirstFromLast();
    }
  } else if (CurrentQuoteMode == 0 && CurAshi == AshiType::Week) {
    // Weekly bars change only the mode; there is no date check and the view stays where it is.
    CurrentQuoteMode = 1;
  } else if (CurrentQuoteMode == 1) {
    CurrentQuoteMode = 0;
    // The live row goes away with the mode, so a view ending on it moves back to row 1000.
    if (ViewLastBar == 1001) {
      ViewLastBar = 1000;
      FirstFromLast();
    }
  }
  SayaChartDraw();
  // The text follows the mode as it now stands, also when the date check left it off.
  SayaKeyStatus(50, 30, CurrentQuoteMode == 1 ? "鞘時価設定　　　　" : "時価解除　　　　");
}

void SayaBlindToggle(platform::Asker& ask) {
  if (SayaBlindMode != 1) {
    const bool yes = ask.YesNo(
        "「鞘取りシミュレーション目隠し機能」\r仕掛け線位置から右のチャートを非表示とし、「→」ＫＥＹで１日づつ表示します。\r"
        "表示は「→」ＫＥＹで開始します。\r「Ｙｅｓ」：実行、「Ｎｏ」：中止");
    if (!yes) {
      // Declining puts the blind state back to its resting values: no hidden bars and
      // SayaCrossReady at 1. The same values are set when the mode is ended.
      SayaBlindMode = 0;
      SayaCrossReady = 1;
      SayaBlindBar = LoadedBarCount;
      return;
    }
    SayaBlindMode = 1;
    SayaCrossReady = 0;
    // Null when there is no pair or its check fails; the start then comes from the marker alone.
    const SayaPairRecordType* p = PairInHand() && SayaChartPairCheck() ? &SayaChartPair() : nullptr;
    // The start row is chosen in this order: the provisional entry date, the actual entry date,
    // then the marker.
    int32_t from = MarkerBarIndex;
    if (p && p->KariShikakeDate != 0) from = SayaDateToBar(p->KariShikakeDate);
    else if (p && p->ShikakeDate != 0) from = SayaDateToBar(p->ShikakeDate);
    // a date the series cannot place hides nothing it cannot show
    if (!SayaRowReadable(from)) from = MarkerBarIndex;
    // Blind stepping begins one bar right of the start row, so an entry at row 400 gives 401. The
    // clamp covers a start at either end of the table.
    SayaBlindBar = std::clamp(from + 1, 1, SayaRowLast);
    SayaChartDraw();
    if (SayaKeyLink.CursorMove) SayaKeyLink.CursorMove(SayaBarToX(SayaBlindBar), 500);
    return;
  }
  ask.Inform("「鞘取りシュミレーション目隠し機能」を終了します。");
  SayaBlindMode = 0;
  SayaBlindBar = LoadedBarCount;
  SayaCrossReady = 1;
  SayaChartDraw();
  SayaBlindBar = LoadedBarCount;
}

// ---- the table ----------------------------------------------------------------------------------------

namespace {

// A row's function from one that takes nothing (or reports a Status).
template <class F>
ChartKeyFn Do(F f) {
  // The callable is copied into the row, so it outlives the function that built the table. A
  // function returning a Status passes its error on to SayaChartKeyDown; one that returns nothing
  // counts as successful.
  return [f](int, uint8_t) -> Status {
    if constexpr (std::is_same_v<std::invoke_result_t<F>, Status>) return f();
    else {
      f();
      return {};
    }
  };
}
// The name is looked up at each key press, not when the table is built, so a command replaced
// later takes effect without rebuilding the rows.
ChartKeyFn Name(const char* name) {
  return [name](int, uint8_t) -> Status {
    Cmd(name);
    return {};
  };
}
// Marks a combination that is listed but does nothing: SayaChartKeyDown tests for an empty
// function before it runs a row.
const ChartKeyFn kNothing;

// Appends rows to the table in the order given.
struct RowAdder {
  std::vector<ChartKeyRow>& r;
  void operator()(int key, S s, const std::string& name, ChartKeyFn fn) const {
    r.push_back({key, s, name, std::move(fn)});
  }
};

// The rows that only redraw, save and redraw, or reload.
ChartKeyFn Redraw() { return Do([] { SayaChartDraw(); }); }
// The redraw follows even if the save fails, because SaveTeisu only warns.
ChartKeyFn SaveRedraw() {
  return Do([] {
    SaveTeisu();
    SayaChartDraw();
  });
}
ChartKeyFn Reload() { return Do([] { SayaChartReload(); }); }

// Backspace, Esc, the conversion keys, Space, PageUp, PageDown and End.
void EditAndPageRows(std::vector<ChartKeyRow>& r) {
  const RowAdder add{r};
  const ChartKeyFn draw = Redraw();
  // Backspace: the entry form's releases, else the price generations
  add(8, S::None, "SayaKakoAshiSet", Do([] {
        if (Form()) {
          Cmd("SayaShikakeAllDel");
          Front();
        } else {
          SayaKakoAshiSet();
        }
      }));
  // Does nothing while the entry form is open, where plain Backspace releases positions instead.
  add(8, S::Shift, "SayaKakoAshiRevSet", Do([] {
        if (!Form()) SayaKakoAshiRevSet();
      }));
  add(19, S::None, "RunFlagClear", Do([] { RunFlag = 0; }));
  add(27, S::None, "SayaChartEsc", Do(EscDown));
  // Codes 28 and 29 are the conversion and non-conversion keys of a Japanese keyboard.
  add(28, S::Shift, "SayaBunkatsuToggle", Do(SayaBunkatsuToggle));
  add(28, S::Ctrl, "SayaBunkatsuToggle", Do(SayaBunkatsuToggle));
  add(28, S::None, "SayaHoukouToggle", Do([] { SayaHoukouToggle(SayaAsk()); }));
  add(29, S::None, "SayaBunkatsuToggle", Do(SayaBunkatsuToggle));
  // Space: the provisional trade (or the entry form's positions) released
  add(32, S::Shift, "SayaKariDel", Do([] {
        if (Form()) {
          Cmd("SayaShikakeAllDel");
          Front();
        } else {
          Cmd("SayaKariDel");
        }
        SayaChartDraw();
      }));
  add(32, S::None, "SayaKariLastDel", Do([] {
        if (Form()) {
          Cmd("SayaShikakeLastDel");
          Front();
        } else {
          Cmd("SayaKariLastDel");
        }
        SayaChartDraw();
      }));
  for (S s : {S::Ctrl, S::ShiftCtrl, S::Alt}) add(32, s, "SayaChartDraw", draw);
  // PageUp, PageDown
  add(33, S::Shift, "HalfYearAdvance", Do(HalfYearAdvance));
  // Paging back fixes the first bar and derives the last, so the page stays full at the start of
  // the data: from a first bar of 51 with 100 visible, the view becomes 1 to 100. Paging forward
  // works the other way round, from the last bar.
  add(33, S::Ctrl, "PageBack", Do([] {
        ViewFirstBar = std::max(ViewFirstBar - VisibleBarCount, 1);
        ViewLastBar = ViewFirstBar + VisibleBarCount - 1;
        SayaChartDraw();
      }));
  add(33, S::None, "ReverageLines", Do([] {
        TeisuRec.SayaChartFlags ^= 1;
        SayaChartDraw();
      }));
  for (S s : {S::ShiftCtrl, S::Alt}) add(33, s, "SayaChartDraw", draw);
  // Half and full pages may end on the live row through CapLast, while the one-bar step of plain
  // PageDown stops at the loaded bars.
  add(34, S::Shift, "HalfPageForward", Do([] {
        ViewLastBar = std::min(ViewLastBar + ChartTrunc(VisibleBarCount * 0.5), CapLast());
        FirstFromLast();
        SayaChartDraw();
      }));
  add(34, S::Ctrl, "PageForward", Do([] {
        ViewLastBar = std::min(ViewLastBar + VisibleBarCount, CapLast());
        FirstFromLast();
        SayaChartDraw();
      }));
  add(34, S::None, "BarForward", Do([] {
        ViewLastBar = std::min(ViewLastBar + 1, LoadedBarCount);
        FirstFromLast();
        SayaChartDraw();
      }));
  for (S s : {S::ShiftCtrl, S::Alt}) add(34, s, "SayaChartDraw", draw);
  add(35, S::None, "SayaKabukaGrillDisp", Name("SayaKabukaGrillDisp"));
}

// The arrows and the digits of the code entry.
void ArrowAndDigitRows(std::vector<ChartKeyRow>& r) {
  const RowAdder add{r};
  // arrows
  add(37, S::Shift, "OneBarBack", Do([] {
        ViewFirstBar = std::max(ViewFirstBar - 1, 1);
        ViewLastBar = ViewFirstBar + VisibleBarCount - 1;
        SayaChartDraw();
        SayaKeyStatus(50, 30, "１足遡行" + kBlank7);
      }));
  add(37, S::Ctrl, "SayaAshiLeftSet", Do(SayaAshiLeftSet));
  add(37, S::None, "SayaCursorLeft", Do([] { CursorStep(true); }));
  add(38, S::Shift, "SayaListRingUp", Do([] {
        ResultsWindowFirst(false);
        SayaListRingStep(false, SayaAsk());
      }));
  add(38, S::None, "SayaPrevDisp", Do([] {
        ResultsWindowFirst(false);
        SayaPrevDisp();
      }));
  add(39, S::Shift, "OneBarForward", Do([] {
        ViewLastBar = std::min(ViewLastBar + 1, LoadedBarCount);
        FirstFromLast();
        SayaChartDraw();
        SayaKeyStatus(50, 30, "１足進行" + kBlank7);
      }));
  add(39, S::Ctrl, "SayaAshiRightSet", Do(SayaAshiRightSet));
  // On the chart of leg A the key does not move the cursor: it switches to daily bars and shows
  // leg B.
  add(39, S::None, "SayaCursorRight", Do([] {
        if (ChartKind == ChartKindType::SayaChartA) {
          CurAshi = AshiType::Day;
          SayaChartBDisp();
        } else {
          CursorStep(false);
        }
      }));
  add(40, S::Shift, "SayaListRingDown", Do([] {
        ResultsWindowFirst(true);
        SayaListRingStep(true, SayaAsk());
      }));
  add(40, S::None, "SayaNextDisp", Do([] {
        ResultsWindowFirst(true);
        SayaNextDisp();
      }));
  // digits: the code entry
  for (int k = 48; k <= 57; ++k) {
    // The handler passes the key code on unchanged, so one function serves all ten digits. Codes
    // 96 to 105 further down are the numeric keypad.
    add(k, S::None, "SayaCodeKeyIn", [](int key, uint8_t) -> Status {
      SayaCodeKeyIn(key, SayaAsk());
      return {};
    });
    add(k, S::Shift, "", kNothing);
  }
  for (int k = 96; k <= 105; ++k)
    add(k, S::None, "SayaCodeKeyIn", [](int key, uint8_t) -> Status {
      SayaCodeKeyIn(key, SayaAsk());
      return {};
    });
}

// Letters A to M.
void LetterRowsAToM(std::vector<ChartKeyRow>& r) {
  const RowAdder add{r};
  const ChartKeyFn saveDraw = SaveRedraw();
  // letters
  add('A', S::Shift, "SayaChartADisp", Do([] { SayaChartADisp(); }));
  add('A', S::Ctrl, "SayaChartBDisp", Do([] { SayaChartBDisp(); }));
  add('A', S::None, "SayaABHanten", Do(ReverseAsked));
  add('B', S::Shift, "SayaBollingerBoldToggle", Do([] {
        SayaBollingerBoldToggle();
        SaveTeisu();
        SayaChartDraw();
      }));
  add('B', S::Ctrl, "SayaBollingerKikanToggle", Do([] {
        SayaBollingerKikanToggle();
        SaveTeisu();
        SayaChartDraw();
      }));
  add('B', S::None, "SayaBollingerToggle", Do([] {
        SayaBollingerToggle();
        SaveTeisu();
        SayaChartDraw();
      }));
  for (S s : {S::ShiftCtrl, S::Alt}) add('B', s, "SayaTeisuSave", saveDraw);
  add('C', S::Shift, "SayaQvzBoldToggle", Do(SayaQvzBoldToggle));
  add('C', S::None, "SayaHeikinToggle", Do(SayaHeikinToggle));
  add('D', S::Shift, "SayaShiftDown", Do([] {
        SayaShiftY -= 30;
        SayaChartDraw();
      }));
  add('D', S::None, "SayaTouhiDown", Do([] { Multiplier(false); }));
  add('E', S::Shift, "SayaShikakeIkkatsuDel", Do([] {
        SayaShikakeIkkatsuDel(SayaAsk());
        SayaChartDraw();
      }));
  // Reverses like plain A, but refuses a fixed pair where A asks.
  add('E', S::None, "SayaABHantenRefused", Do(ReverseRefused));
  add('F', S::None, "KeyPrefixF", Do(PrefixF));
  add('G', S::None, "SayaHoukouToggle", Do([] { SayaHoukouToggle(SayaAsk()); }));
  add('H', S::None, "SayaChartFlagsStep", Do([] {
        if (KeyPrefixMode == "F") {
          Cmd("MenuMenuSyoyuListClick");  // the holding list; the prefix stays
          return;
        }
        uint8_t& f = TeisuRec.SayaChartFlags;
        // The two low bits step 0, 1, 3 and back to 0, leaving the higher bits alone. A value of 2
        // matches no branch and stays.
        if ((f & 3) == 0) f |= 1;
        else if ((f & 3) == 1) f |= 2;
        else if ((f & 3) == 3) f &= uint8_t(~3);
        SayaChartDraw();
      }));
  // With the entry form open the key selects its first tab. Otherwise the pair code is split:
  // 12345678 gives 1234 for Shift and 5678 for Ctrl. PairInHand comes first because it makes the
  // table index valid.
  add('I', S::Shift, "QuotePageOpenA", Do([] {
        if (Form()) return FormTab(0);
        if (!PairInHand()) return;
        CurMeigaraCode = SayaListTable[CurSayaIndex].PairCode / 10000;
        QuotePageOpen();
      }));
  add('I', S::Ctrl, "QuotePageOpenB", Do([] {
        if (Form()) return FormTab(0);
        if (!PairInHand()) return;
        CurMeigaraCode = SayaListTable[CurSayaIndex].PairCode % 10000;
        QuotePageOpen();
      }));
  add('I', S::None, "SayaJikaToggle", Do([] {
        if (Form()) return FormTab(0);
        SayaJikaToggle();
      }));
  add('K', S::None, "SayaKBRFormOpen", Do([] {
        if (Form()) return FormTab(2);
        Cmd("SayaKBRFormOpen");
      }));
  add('L', S::None, "KeyPrefixL", Do(PrefixL));
  add('M', S::Shift, "SayaMacdBold", Do([] {
        SayaTeisu.MacdFlags ^= 8;
        SayaChartDraw();
      }));
  add('M', S::None, "SayaMacdToggle", Do(SayaMacdToggle));
}

// Letters N to Z and the Applications key.
void LetterRowsNToZ(std::vector<ChartKeyRow>& r) {
  const RowAdder add{r};
  const ChartKeyFn saveDraw = SaveRedraw();
  // SayaListOpen takes no file name, so the path has to be set before the call.
  add('N', S::Shift, "SayaIndexListOpen", Do([] {
        SayaListPath = SayaFolder + "日経TPX.TRY";
        SayaListOpen(1);
      }));
  add('N', S::None, "SayaShikakeOpen", Name("SayaShikakeOpen"));
  add('O', S::Shift, "SayaLineBoldToggle", Do(SayaLineBoldToggle));
  add('O', S::Ctrl, "SayaChartStyleToggle", Do(SayaChartStyleToggle));
  add('O', S::None, "SayaChartLayoutToggle", Do(SayaChartLayoutToggle));
  add('P', S::None, "SayaHoyuListOpen", Do([] {
        SayaChartCommandDo("SayaKBRFormClose");
        SayaListPath = SayaFolder + "鞘保有.TRY";
        SayaListOpen(1);
      }));
  add('Q', S::Shift, "SayaTenpaiToggle", Do([] { SayaTenpaiToggle(SayaAsk()); }));
  add('Q', S::None, "SayaKensyutuJokenOpen", Name("SayaKensyutuJokenOpen"));
  add('R', S::Shift, "SayaRciBold", Do([] {
        SayaTeisu.RciFlags = BitPairStep(SayaTeisu.RciFlags, 0x60, {0, 0x20, 0x40, 0x60});
        SaveTeisu();
        SayaChartDraw();
      }));
  add('R', S::None, "SayaRciToggle", Do([] {
        uint8_t& f = SayaTeisu.RciFlags;
        const uint8_t v = f & 7, keep = f & uint8_t(~7);
        // The three low bits step 0, 3, 5, 7 and back to 0; an unlisted value goes to 7. The other
        // bits, among them the 0x60 pair that Shift+R steps, are carried over in keep.
        f = uint8_t(keep | (v == 0 ? 3 : v == 3 ? 5 : v == 5 ? 7 : v == 7 ? 0 : 7));
        SaveTeisu();
        SayaChartDraw();
      }));
  for (S s : {S::Ctrl, S::ShiftCtrl, S::Alt}) add('R', s, "SayaTeisuSave", saveDraw);
  add('S', S::Shift, "SayaStcasBold", Do([] {
        if (Form()) return FormTab(1);
        SayaTeisu.StcasFlags = BitPairStep(SayaTeisu.StcasFlags, 0x60, {0, 0x20, 0x60, 0x40});
        SayaChartDraw();
      }));
  // Only switches the filter flag and reports the new state; the chart is not redrawn and the
  // settings are not saved here.
  add('S', S::Ctrl, "SayaSoukanPass", Do([] {
        if (Form()) return FormTab(1);
        SayaTeisu.DispFlags ^= 0x40;
        SayaAsk().Inform((SayaTeisu.DispFlags & 0x40) ? "相関係数７０以上の鞘銘柄を表示します。"
                                                       : "相関係数鞘銘柄表示を解除します。");
      }));
  add('S', S::None, "SayaStcasToggle", Do([] {
        if (Form()) return FormTab(1);
        uint8_t& f = SayaTeisu.StcasFlags;
        const uint8_t v = f & 0x0B, keep = f & uint8_t(~0x0B);
        // Bits 0, 1 and 3 step 9, 0x0B, 3, 8 and back to 9. Any other value, 0 included, enters at
        // 0x0B. Bit 2 and the upper bits are kept.
        f = uint8_t(keep | (v == 9 ? 0x0B : v == 0x0B ? 3 : v == 3 ? 8 : v == 8 ? 9 : 0x0B));
        SaveTeisu();
        SayaChartDraw();
      }));
  add('T', S::None, "SayaTeisuDisp", Name("SayaTeisuDisp"));
  for (S s : {S::Shift, S::Ctrl})
    add('U', s, "SayaShiftUp", Do([] {
          SayaShiftY += 30;
          SayaChartDraw();
        }));
  add('U', S::None, "SayaTouhiUp", Do([] { Multiplier(true); }));
  // Gives the V rows a common ending: redraw, then the scale text. A failed change returns before
  // both, so a rejected entry leaves the chart as drawn. Unlike the D and U keys, these rows
  // change the multiplier in either scale mode.
  auto touhi = [&](S s, const char* name, std::function<Status()> change) {
    add('V', s, name, [change](int, uint8_t) -> Status {
      if (Status st = change(); !st) return st;
      SayaChartDraw();
      ScaleText();
      return {};
    });
  };
  touhi(S::Shift, "SayaTouhiPlus", [] { return SayaTeisu.TouhiBairitsu += 20, Status{}; });
  touhi(S::Ctrl, "SayaTouhiMinus", [] {
    SayaTeisu.TouhiBairitsu = std::max(SayaTeisu.TouhiBairitsu - 20, 10);
    return Status{};
  });
  touhi(S::ShiftCtrl, "SayaTouhiInput", MultiplierAsked);
  touhi(S::Alt, "SayaTouhiReset", [] { return SayaTeisu.TouhiBairitsu = 100, Status{}; });
  touhi(S::None, "SayaTouhiToggle", [] { return SayaTouhiMode = SayaTouhiMode == 1 ? 0 : 1, Status{}; });
  add('W', S::None, "SayaWatariToggle", Do(SayaWatariToggle));
  add('X', S::Shift, "SayaAshiLeftSet", Do(SayaAshiLeftSet));
  add('X', S::None, "SayaAshiRightSet", Do(SayaAshiRightSet));
  // The two Y rows step separate bit pairs of the same byte. From 0x50, Shift+Y moves the 0xC0
  // part to 0x80 and gives 0x90, while plain Y moves the 0x30 part to 0x20 and gives 0x60.
  add('Y', S::Shift, "SayaYamaTaniLong", Do([] {
        YamaTaniMode = BitPairStep(YamaTaniMode, 0xC0, {0, 0x40, 0x80, 0xC0});
        SayaChartDraw();
      }));
  add('Y', S::Ctrl, "SayaYamaTaniRate", Do(YamaTaniRateAsked));
  add('Y', S::None, "SayaYamaTaniShort", Do([] {
        YamaTaniMode = BitPairStep(YamaTaniMode, 0x30, {0, 0x10, 0x20, 0x30});
        SayaChartDraw();
      }));
  add('Z', S::Shift, "SayaAllBoldToggle", Do(SayaAllBoldToggle));
  add('Z', S::Alt, "", kNothing);
  add('Z', S::None, "SayaTekikakuSet", Do([] {
        nav::Call(nav::SayaTekikakuSet);  // the eligibility screen
      }));
  add(platform::VK_APPS, S::None, "SayaBarCountToggle", Do(ApplicationsKey));
}

// The JIS punctuation keys.
void JisKeyRows(std::vector<ChartKeyRow>& r) {
  const RowAdder add{r};
  const ChartKeyFn reload = Reload();
  // JIS keys
  add(platform::VK_OEM_1, S::Shift, "SayaListAdd", Do([] { SayaListAdd(SayaFolder + "積り売買.TRY"); }));
  add(platform::VK_OEM_1, S::None, "SayaListAdd", Do([] { SayaListAdd(SayaFolder + "試験売買.TRY"); }));
  add(platform::VK_OEM_PLUS, S::None, "SayaKariDel", Do([] {
        Cmd("SayaKariDel");
        SayaChartDraw();
      }));
  add(platform::VK_OEM_COMMA, S::Ctrl, "SayaBarCountClassUp", Do([] { SayaBarCountClassStep(true); }));
  add(platform::VK_OEM_COMMA, S::None, "SayaBarCountUp", Do([] { SayaBarCountStep(true); }));
  add(platform::VK_OEM_PERIOD, S::Ctrl, "SayaBarCountClassDown", Do([] { SayaBarCountClassStep(false); }));
  add(platform::VK_OEM_PERIOD, S::None, "SayaBarCountDown", Do([] { SayaBarCountStep(false); }));
  for (int k : {platform::VK_OEM_COMMA, platform::VK_OEM_PERIOD})
    for (S s : {S::Shift, S::ShiftCtrl, S::Alt}) add(k, s, "SayaChartReload", reload);
  // One handler is bound to all five shift states, because SayaTamaNoStamp picks its action from
  // the shift value itself.
  for (S s : {S::None, S::Shift, S::Ctrl, S::ShiftCtrl, S::Alt})
    add(platform::VK_OEM_MINUS, s, "SayaTamaNoStamp", [](int, uint8_t shift) -> Status {
      SayaTamaNoStamp(shift, SayaAsk());
      return {};
    });
  add(platform::VK_OEM_2, S::None, "SayaMemoOpen", Do(SayaMemoOpen));
  add(platform::VK_OEM_3, S::Shift, "SayaParabolicToggle", Do(SayaParabolicToggle));
  add(platform::VK_OEM_3, S::None, "SayaShikakeOpen", Name("SayaShikakeOpen"));
  // Shift flips the sign of leg B's provisional price and no modifier that of leg A; the other
  // states only reload. A failed pair check returns before anything is changed.
  for (S s : {S::None, S::Shift, S::Ctrl, S::ShiftCtrl, S::Alt})
    add(platform::VK_OEM_4, s, "SayaKariSign", [s](int, uint8_t) -> Status {
      if (PairInHand()) {
        if (Status st = SayaChartPairCheck(); !st) return st;
        SayaPairRecordType& p = SayaChartPair();
        if (s == S::Shift) p.KariShikakeKabukaB = -p.KariShikakeKabukaB;
        else if (s == S::None) p.KariShikakeKabukaA = -p.KariShikakeKabukaA;
        SayaPairTyped(SayaChartSubject.Subject());  // in memory until the pair is saved
      }
      SayaChartReload();
      if (Form()) nav::Call(nav::SayaShikakeDisp);
      return {};
    });
  add(platform::VK_OEM_5, S::None, "SayaBlindToggle", Do([] { SayaBlindToggle(SayaAsk()); }));
  add(platform::VK_OEM_6, S::None, "SayaStcasJoretsuSort", Do(SayaStcasJoretsuSort));
  add(platform::VK_OEM_7, S::Shift, "SayaChartFlagsBold", Do([] {
        TeisuRec.SayaChartFlags ^= 2;
        SayaChartDraw();
      }));
  add(platform::VK_OEM_7, S::Ctrl, "SayaChartFlagsCount", Do([] {
        uint8_t& f = TeisuRec.SayaChartFlags;
        // The upper four bits are a counter that wraps while the lower four stay: 0x23 becomes
        // 0x33, and 0xF3 becomes 0x03.
        f = uint8_t((f & 0x0F) | ((f + 0x10) & 0xF0));
        SayaChartDraw();
      }));
  add(platform::VK_OEM_7, S::None, "SayaTargetLines", Do([] {
        TeisuRec.SayaChartFlags ^= 8;
        SayaChartDraw();
        SayaKeyStatus(10, 30, (TeisuRec.SayaChartFlags & 8) ? "年換算100/300目標線" : "年換算目標線解除     ");
      }));
  add(platform::VK_OEM_102, S::None, "SayaJikaRelease", Do(SayaJikaRelease));
  // VK_PROCESSKEY arrives when an input method has taken the key, so these two rows repeat the
  // commands of key 28 with Ctrl and without.
  add(platform::VK_PROCESSKEY, S::Ctrl, "SayaBunkatsuToggle", Do(SayaBunkatsuToggle));
  add(platform::VK_PROCESSKEY, S::None, "SayaHoukouToggle", Do([] { SayaHoukouToggle(SayaAsk()); }));
}

std::vector<ChartKeyRow> Rows() {
  std::vector<ChartKeyRow> r;
  EditAndPageRows(r);
  ArrowAndDigitRows(r);
  LetterRowsAToM(r);
  LetterRowsNToZ(r);
  JisKeyRows(r);
  return r;
}

}  // namespace

const ChartKeyTable& SayaChartKeys() {
  // Built on the first call and then kept, so rows added to the functions above after that point
  // in a run would have no effect.
  static const ChartKeyTable table(Rows());
  return table;
}

// Decides which keys belong to the menu. SayaChartKeyDown asks this first, so a combination that
// returns true never reaches the key table, even if a row exists for it. F1 to F24 count with any
// modifier, Insert and Delete only without one.
bool SayaMenuKey(int key, uint8_t shift) {
  if (key >= platform::VK_F1 && key <= platform::VK_F1 + 23) return true;
  const KeyShift k = KeyShiftOf(shift);
  if (key == platform::VK_INSERT || key == platform::VK_DELETE) return k == S::None;
  if (k != S::Ctrl) return false;
  return key == 'M' || key == 'N' || key == 'T' || key == 'F' || key == 'H' || key == 'K' || key == 'Z';
}

void SayaChartKeyDown(int key, uint8_t shift, platform::Asker& ask) {
  // A modifier pressed alone is not a command, so it leaves before ChartCommandBegin and has no
  // effect on the state.
  if (key == platform::VK_SHIFT || key == platform::VK_CONTROL || key == platform::VK_MENU || key == 0) return;
  // Holds this call's asker in the shared key state for as long as the command runs. The
  // destructor puts the previous one back on every way out, including early returns and
  // exceptions, so a key handled inside another command gives the outer asker back.
  struct InHand {
    explicit InHand(platform::Asker& a) : before(SayaKeyState.AskInHand) { SayaKeyState.AskInHand = &a; }
    ~InHand() { SayaKeyState.AskInHand = before; }
    platform::Asker* before;
  } inHand(ask);
  ChartCommandBegin();
  Status status;
  try {
    if (SayaMenuKey(key, shift)) {
      // the menu's shortcut (its item passes the chart's check); a key no
      // item carries does nothing
      if (SayaKeyLink.MenuShortcut) SayaKeyLink.MenuShortcut(key, shift);
      return;
    }
    const ChartKeyRow* row = SayaChartKeys().Find(key, shift);
    if (!row || !row->run) return;
    // The row's name goes along with its function, so the dispatcher knows which command it is
    // running. The result is kept and reported after the try block, in the same place as a caught
    // exception.
    status = SayaChartDispatch(row->name, [&] { return row->run(key, shift); });
  } catch (const std::exception& e) {
    status = Status::Error(e.what());
  }
  if (!status) ask.Warn(status.Text());
}

void SayaChartKeyDown(int key, uint8_t shift) { SayaChartKeyDown(key, shift, SayaAsk()); }

// The other families go first. A name already in the table is replaced, so on a shared name the
// entry given below wins. SayaTamaNoStamp is registered with shift 0, so the command takes the
// action of the key without modifiers.
void RegisterSayaKeyCommands() {
  RegisterSayaDispSwitchCommands();
  RegisterSayaCodeEntryCommands();
  RegisterSayaRankingCommands();
  SayaChartCommandsAdd({
      {"SayaJikaToggle", SayaJikaToggle},
      {"SayaBlindToggle", [] { SayaBlindToggle(SayaAsk()); }},
      {"SayaBarCountUp", [] { SayaBarCountStep(true); }},
      {"SayaBarCountDown", [] { SayaBarCountStep(false); }},
      {"SayaBarCountClassUp", [] { SayaBarCountClassStep(true); }},
      {"SayaBarCountClassDown", [] { SayaBarCountClassStep(false); }},
      {"SayaListRingUp", [] { SayaListRingStep(false, SayaAsk()); }},
      {"SayaListRingDown", [] { SayaListRingStep(true, SayaAsk()); }},
      {"SayaTamaNoStamp", [] { SayaTamaNoStamp(0, SayaAsk()); }},
      {"SayaABHantenAsked", ReverseAsked},
      {"SayaABHantenRefused", ReverseRefused},
      {"KeyPrefixF", PrefixF},
      {"KeyPrefixL", PrefixL},
  });
}
