// The chart's key table: each key with each modifier class in each context
// of the chart runs its command, seen by what it changes in the chart's
// state or by the call it makes to a part the chart reaches by name.
#include <functional>

#include "FileHelpers.h"
#include "KeyFixture.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartPane.h"
#include "chart/ChartSystemLines.h"
#include "chart/ChartPointer.h"
#include "chart/ChartQuote.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/Saya_IO.h"
#include "store/WebHosts.h"

namespace chart_test {
namespace {

using platform::ssAlt;
using platform::ssCtrl;
using platform::ssLeft;
using platform::ssShift;
// A modifier class of its own, not a mix of the two: on the fixed log scale Shift+B asks for the
// multiplier, Ctrl+B lowers it and Shift+Ctrl+B raises it.
constexpr uint8_t ssShiftCtrl = ssShift | ssCtrl;
using Dialogs = velmora_test::ScriptedDialogs;

// What a key may change, compared whole for the keys that change nothing.
struct Snapshot {
  // The whole settings record is copied, so an effect can also compare a single field with its
  // value before the key, as the rows on LineBoldFlags do.
  TeisuRecordType teisu;
  int32_t first, last, count, index;
  AshiType ashi;
  // Two names are easily confused: split holds SplitAdjustOff, while screen holds
  // ScreenSplitFlags.
  uint8_t overlay, yamatani, macd, currency, plan, watari, split, quote, preset, screen, memo, deleteRequest;
  SikakeMarkRecordType mark;
  std::string prefix, title;

  static Snapshot Take() {
    // The values are matched to the members by position. Two neighbours of the same type, such as
    // the first and last bar, could change places here without a compile error, so keep this order
    // equal to the declarations above.
    return Snapshot{TeisuRec,    ViewFirstBar,   ViewLastBar,  VisibleBarCount, CurMeigaraIndex,  CurAshi,
                    OverlayFlags, YamaTaniMode,  MacdPaneMode, CurrencyMode,    PlanPanelFlags,   WatariMode,
                    SplitAdjustOff, CurrentQuoteMode, DisplayPreset, ScreenSplitFlags, MemoAutoDisplay,
                    FreeLineDeleteRequest, SikakeMark, KeyPrefixMode, ListTitle};
  }
  // Each member is compared by hand. A new one has to be added to the struct, to Take and here, or
  // a change in it goes unseen. The bars, LogMultiplier and ShiftHeld are not part of the
  // snapshot, so a key that touches only those needs an effect of its own in the table.
  bool operator==(const Snapshot& o) const {
    // The two records are compared as raw bytes, which works only while they hold plain data; a
    // member such as std::string inside them would make equal records differ.
    return std::memcmp(&teisu, &o.teisu, sizeof teisu) == 0 && first == o.first && last == o.last &&
           count == o.count && index == o.index && ashi == o.ashi && overlay == o.overlay &&
           yamatani == o.yamatani && macd == o.macd && currency == o.currency && plan == o.plan &&
           watari == o.watari && split == o.split && quote == o.quote && preset == o.preset &&
           screen == o.screen && memo == o.memo && deleteRequest == o.deleteRequest &&
           std::memcmp(&mark, &o.mark, sizeof mark) == 0 && prefix == o.prefix && title == o.title;
  }
};

// One row of a key table, filled by position: the name shown on failure, the context, the key, its
// modifiers and the effect.
struct KeyCase {
  const char* what;
  // Runs after SetUp and before the snapshot, so what it changes is not counted as the key's
  // doing. It gets the row's dialogs to queue answers in, as d.Input("40") does for Shift+B. With
  // nullptr the key meets the chart just as SetUp left it.
  std::function<void(Dialogs&)> context;  // the chart's context before the key
  // A virtual-key code. Letters and digits equal their upper-case characters, so '7' is 55,
  // whereas 7 on the number pad is 103; the punctuation keys are given by number, such as 188 for
  // the comma.
  int key;
  uint8_t shift;
  // Called once, after the key. Some rows return a bit test such as SimDispFlags & 32, where any
  // non-zero value counts as true; they show that the bit is set and say nothing of the other
  // bits.
  std::function<bool()> effect;  // empty: the key changes nothing and calls nothing
};

// Runs tables of KeyCase rows, each on a chart set up anew. The members below are shared between
// Run and the rows' lambdas: Run refreshes them for each row, and the lambdas reach them through
// the captured this.
class KeyTableTest : public KeyTest {
 protected:
  // For each row: set up, register the spies, apply the context, take the snapshot, press the key,
  // then judge. The checks do not stop the loop, so one failing row leaves the rows after it to
  // run, and the trace tells which row failed.
  void Run(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(c.what);
      // The test framework has already called this once before the test body; calling it again
      // gives each row a fresh list, stock and drawing. TearDown does not run between rows, so
      // what SetUp leaves alone carries over. The sum in waited is such a value: the Ctrl row
      // expects exactly 500, so no row before it in its table may wait.
      SetUp();
      spies.calls.clear();
      spies.All();
      closed = false;
      // Closing the chart only sets a flag here, which lets the Esc rows tell a closed chart from
      // a mode that was left.
      ChartWindowLink.Close = [this] { closed = true; };
      // Made anew for each row and alive until its effect has been checked, so answers queued by
      // one context cannot be used up by a later row.
      Dialogs dialogs;
      dialogs.AllowUnexpected(true);
      shell.opened.clear();
      if (c.context) c.context(dialogs);
      // Has to stand between the context and the key. Taken earlier, it would blame the key for
      // the context's changes; taken later, it would already hold the key's own.
      before = Snapshot::Take();
      Press(c.key, c.shift);
      // A row with an effect is judged by that condition alone, and other changes the key makes
      // pass unnoticed. A row without one is held to the stricter test: the same snapshot and not
      // a single recorded call.
      if (c.effect) {
        EXPECT_TRUE(c.effect()) << "calls: " << Calls();
      } else {
        EXPECT_TRUE(before == Snapshot::Take());
        EXPECT_TRUE(spies.calls.empty()) << "calls: " << Calls();
      }
    }
  }
  // Joins the recorded calls for the failure message, each followed by "; ", and gives an empty
  // text when there were none.
  std::string Calls() const {
    std::string s;
    for (const auto& c : spies.calls) s += c + "; ";
    return s;
  }
  bool Called(const std::string& name) const { return spies.Called(name); }

  // Kept as a member because the effects are written before any key is pressed; through this they
  // read the snapshot of the row being run.
  Snapshot before{};
  bool closed = false;
  // Records the pages the chart opens in the browser; it lives as long as the test, and Run
  // empties its list for each row.
  velmora_test::RecordingShell shell;
};

// ---- contexts ----------------------------------------------------------------------------------
void WhatIf(Dialogs&) { TeisuRec.SimDispFlags |= 1; }
// Bit 1 shows the free lines and bit 4 draws them, so both are set, as they are after the user has
// started drawing. In this mode several letter keys pick the colour of the line.
void Drawing(Dialogs&) { TeisuRec.ChartToolFlags |= 1 | 4; }
void PrefixL(Dialogs&) { KeyPrefixMode = "L"; }
void PrefixF(Dialogs&) { KeyPrefixMode = "F"; }
// Turns the chart into that of a pair, with a pair list of one entry that is also the current one.
// Leg and Spread start from this and then change one value.
void Pair(Dialogs&) {
  ChartKind = ChartKindType::Saya;
  // The folder has to exist before anything can be written to the list path set next.
  EXPECT_TRUE(platform::ForceDirectories(SayaFolder));
  SayaListPath = SayaFolder + "鞘基本.TRY";
  SayaListCount = 1;
  CurSayaIndex = 1;
  SayaListTable[1] = SayaPairRecordType{};
  // The two stock codes side by side: 7203 * 10000 + 7204, which are the second and third stock of
  // the fixture's list.
  SayaListTable[1].PairCode = 72037204;
  // Starts at zero so that the stamp the "-" key writes can be told from what was there.
  SayaListTable[1].TamaNo = 0;
  SayaPairSubjectFill(ChartSubject.Pair, 1);  // the chart filled for the pair, as its load does
}
// The order matters: Pair sets ChartKind to Saya, and the assignment after it turns that into leg
// A.
void Leg(Dialogs& d) {
  Pair(d);
  ChartKind = ChartKindType::SayaChartA;
}
// ChartKind stays Saya, as Pair left it; SayaChartOrigin is what sets this context apart. With it
// Up and Down step through the pairs instead of the stocks, and Esc puts it back to 0 without
// closing the chart.
void Spread(Dialogs& d) {
  Pair(d);
  SayaChartOrigin = 1;
}
// What-if mode with a marker in place. The rows take a ShikakeDay of 0 as "no marker", so it must
// start non-zero, and a Direction of 1 lets a flip show as -1.
void Marker(Dialogs& d) {
  WhatIf(d);
  // Takes its date from a loaded bar, so the stock's bars must be in memory before this context
  // runs.
  SikakeMark.ShikakeDay = BarArray[900].Date;
  SikakeMark.ShikakePrice = 100000;
  SikakeMark.Direction = 1;
}

// The view counts both its ends, so 242 bars ending at bar 1000 begin at 759, and the rows expect
// a distance of 241. Paging on moves the last bar and derives the first from it; paging back moves
// the first and derives the last. The distance is taken in calendar months: the date six or twelve
// months away is turned back into a bar index, so the number of bars moved depends on the dates.
// Ctrl+PageDown from bar 100 would pass the start, so the view stops at 1 to 242.
TEST_F(KeyTableTest, NavigationAndViewKeys) {
  // Single steps stop at both ends: from 759 to 1000 Shift+Left gives 758 to 999, but a view
  // starting at bar 1 stays, as does Shift+Right at bar 1000. The live quote occupies bar 1001,
  // one past the loaded bars, so switching it off must clear that bar and bring the view back to
  // 1000. BackSpace is seen by an empty bar 1000, because there are no price files to read.
  // PageDown moves between bricks (2 | 32 | 64) and candles (1), and on the way back the upper and
  // lower lines' bit 16 goes too.
  Run({
      {"BackSpace: the bars read again from the live files", nullptr, 8, 0, [] { return BarArray[1000].Date == 0; }},
      {"Shift down", nullptr, 16, ssShift, [] { return ShiftHeld == 1; }},
      {"Ctrl down waits half a second", nullptr, 17, ssCtrl, [this] { return CtrlHeld == 1 && waited == 500; }},
      {"Esc closes the chart", nullptr, 27, 0, [this] { return closed && RunFlag == 0; }},
      {"Esc in what-if mode clears the marker only", Marker, 27, ssShift,
       [this] { return !closed && SikakeMark.ShikakeDay == 0; }},
      {"Esc on a leg chart gives the screen to the spread chart", Spread, 27, 0,
       [this] {
         return !closed && ChartKind == ChartKindType::Saya && SayaChartOrigin == 0 && SayaChartResumed == 1 &&
                SayaEscHandled == 1 && CurrentQuoteMode == 1 && Called("SayaChartEscReturn");
       }},
      {"PageUp in what-if mode parks the plans", [](Dialogs& d) { WhatIf(d); PlanPanelFlags = 7; }, 33, 0,
       [] { return PlanPanelFlags == 0 && PlanPanelFlagsSaved == 7; }},
      {"Shift+PageUp: half a year on",
       [](Dialogs&) { ViewLastBar = 700; ViewFirstBar = 459; }, 33, ssShift,
       [] { return ViewLastBar == DateToBarIndex(AddMonths(6, BarArray[700].Date)) && ViewFirstBar == ViewLastBar - 241; }},
      {"Ctrl+PageUp: a year on", [](Dialogs&) { ViewLastBar = 600; ViewFirstBar = 359; }, 33, ssCtrl,
       [] { return ViewLastBar == DateToBarIndex(AddMonths(12, BarArray[600].Date)); }},
      {"Ctrl+PageUp at the newest bar stays there", nullptr, 33, ssCtrl, [] { return ViewLastBar == 1000; }},
      {"Alt+PageUp", nullptr, 33, ssAlt, nullptr},
      {"PageDown: the brick chart on daily bars", [](Dialogs&) { TeisuRec.RosokuFlags = 1; }, 34, 0,
       [] { return TeisuRec.RosokuFlags == (2 | 32 | 64) && RenkouTimeMode == 1; }},
      {"PageDown: bricks on average bars keep the average bars", [](Dialogs&) { TeisuRec.RosokuFlags = 2 | 8; }, 34, 0,
       [] { return TeisuRec.RosokuFlags == (2 | 32 | 64) && RenkouTimeMode == 1; }},
      {"PageDown: bricks off gives candles",
       [](Dialogs&) { TeisuRec.RosokuFlags = 2 | 16 | 32 | 64; RenkouTimeMode = 1; }, 34, 0,
       [] { return TeisuRec.RosokuFlags == 1 && RenkouTimeMode == 0; }},
      {"Shift+PageDown: half a year back", [](Dialogs&) { ViewFirstBar = 500; ViewLastBar = 741; }, 34, ssShift,
       [] { return ViewFirstBar == DateToBarIndex(AddMonths(-6, BarArray[500].Date)) && ViewLastBar == ViewFirstBar + 241; }},
      {"Ctrl+PageDown before the first bar starts at bar 1", [](Dialogs&) { ViewFirstBar = 100; ViewLastBar = 341; },
       34, ssCtrl, [] { return ViewFirstBar == 1 && ViewLastBar == 242; }},
      {"PageDown on monthly bars", [](Dialogs&) { CurAshi = AshiType::Month; }, 34, 0, nullptr},
      {"End: the price grid", nullptr, 35, 0, [this] { return Called("KabukaGrillDisp"); }},
      {"Ctrl+Alt+End is plain", nullptr, 35, ssCtrl | ssAlt, [this] { return Called("KabukaGrillDisp"); }},
      {"Shift+End", nullptr, 35, ssShift, nullptr},
      {"Home: the results window", nullptr, 36, 0, [this] { return Called("GyosekiHyojiOpen"); }},
      {"Left: daily to monthly bars", nullptr, 37, 0, [] { return CurAshi == AshiType::Month; }},
      {"Shift+Left: one bar back", [](Dialogs&) { ViewFirstBar = 759; ViewLastBar = 1000; }, 37, ssShift,
       [] { return ViewFirstBar == 758 && ViewLastBar == 999; }},
      {"Shift+Left at bar 1 stays", [](Dialogs&) { ViewFirstBar = 1; ViewLastBar = 242; }, 37, ssShift,
       [] { return ViewFirstBar == 1 && ViewLastBar == 242; }},
      {"Ctrl+Left", nullptr, 37, ssCtrl, nullptr},
      {"Left in pair context: the spread chart", Pair, 37, 0, [this] { return Called("SayaChartListOpen"); }},
      {"Left after going back to the spread chart", [](Dialogs&) { SayaChartResumed = 1; }, 37, 0, nullptr},
      {"Up: the stock before", nullptr, 38, 0, [] { return CurMeigaraIndex == 1; }},
      {"Up from the spread chart: the pair before", Spread, 38, 0, [this] { return Called("SayaPrevDisp"); }},
      {"Shift+Up", nullptr, 38, ssShift, nullptr},
      {"Right: daily to weekly bars", nullptr, 39, 0, [] { return CurAshi == AshiType::Week; }},
      {"Shift+Right: one bar on", [](Dialogs&) { ViewFirstBar = 659; ViewLastBar = 900; }, 39, ssShift,
       [] { return ViewLastBar == 901 && ViewFirstBar == 660; }},
      {"Shift+Right at the last loaded bar stays", nullptr, 39, ssShift, [] { return ViewLastBar == 1000; }},
      {"Ctrl+Right: daily to yearly bars", nullptr, 39, ssCtrl, [] { return CurAshi == AshiType::Year; }},
      {"Down: the next stock", nullptr, 40, 0, [] { return CurMeigaraIndex == 3; }},
      {"Down from the spread chart: the next pair", Spread, 40, 0, [this] { return Called("SayaNextDisp"); }},
      {"I: the live quote off", [](Dialogs&) { CurrentQuoteMode = 1; ViewLastBar = 1001; BarArray[1001].Close = 5; },
       73, 0, [] { return CurrentQuoteMode == 0 && ViewLastBar == 1000 && BarArray[1001].Close == 0; }},
      {"Shift+I: the quote page in the browser",
       [](Dialogs&) { WebHostsParse({"QuotePortal = http://127.0.0.1:9"}); }, 73, ssShift,
       [this] { return shell.opened.size() == 1 && shell.opened[0] == "http://127.0.0.1:9/quote/" +
                                                         ChartQuoteSymbol(CurMeigaraCode); }},
      {"Ctrl+I", nullptr, 73, ssCtrl, nullptr},
      {"Ctrl+M from the first stock: the first standby stock",
       [](Dialogs&) { CurMeigaraIndex = 1; MeigaraList[3].Flags59 = 1; }, 77, ssCtrl,
       [] { return CurMeigaraIndex == 3; }},
      {"Ctrl+M elsewhere: the first stock", nullptr, 77, ssCtrl, [] { return CurMeigaraIndex == 1; }},
  });
}

TEST_F(KeyTableTest, ListAndWindowKeys) {
  // The context decides before the modifier does. A alone marks the stock and Shift+A lists the
  // rising ones, but while drawing Shift+A picks blue, in prefix F the key goes to the prefix, and
  // on a pair A, Shift+A and Ctrl+A swap the legs, show leg A and show leg B. Ctrl+A means
  // something only on a pair; on a stock it counts as plain A. A CtrlHeld left at 1 makes a plain
  // T open the settings, and is used up by it. The stamp for 15 November 2024 is 20241115, year,
  // month and day in one number.
  Run({
      {"Insert: the stock's memo", nullptr, 45, 0, [this] { return Called("MemoFormOpen " + DataFolder + "メモ/7203.mem"); }},
      {"Shift+Insert: the memo pops up by itself", nullptr, 45, ssShift, [] { return MemoAutoDisplay == 1; }},
      {"Delete: the memo", nullptr, 46, 0, [this] { return Called("MemoFormOpen " + DataFolder + "メモ/7203.mem"); }},
      {"Delete while drawing: the next double click deletes", Drawing, 46, 0, [] { return FreeLineDeleteRequest == 1; }},
      {"Delete in day-count mode: the first point goes",
       [](Dialogs&) { TeisuRec.ChartToolFlags |= 16; RangeFirstPointSet = 1; }, 46, 0,
       [] { return RangeFirstPointSet == 0; }},
      {"Shift+Delete", nullptr, 46, ssShift, nullptr},
      {"Delete on a leg chart: the pair deleted", Leg, 46, ssShift, [this] { return Called("SayaPairDel"); }},
      {"Delete in prefix L: the prefix cancelled", PrefixL, 46, 0, [this] { return Called("KeyPrefixKey 46 0"); }},
      {"7: the number keys", nullptr, '7', 0, [this] { return Called("NumberKeyCommand 55 0 7203"); }},
      {"Shift+pad 7: the number keys", nullptr, 103, ssShift, [this] { return Called("NumberKeyCommand 103 1 7203"); }},
      {"3 in prefix L: a benefit month", PrefixL, '3', 0, [this] { return Called("KeyPrefixKey 51 0"); }},
      {"A: the stock's rising mark", nullptr, 'A', 0, [] { return MeigaraList[2].Trend == 1; }},
      {"Ctrl+A on a stock is plain", nullptr, 'A', ssCtrl, [] { return MeigaraList[2].Trend == 1; }},
      {"Shift+A: the rising stocks", nullptr, 'A', ssShift,
       [this] { return Called("UpMeigaraListMake") && callsite::ListMakerState.TrendListMode == 1; }},
      {"Shift+A while drawing: blue lines", Drawing, 'A', ssShift, [] { return TeisuRec.NiniLineColor == 0xFF0000; }},
      {"A in prefix F: group A built", PrefixF, 'A', 0, [this] { return Called("KeyPrefixKey 65 0"); }},
      {"A on a pair: the legs change places", Pair, 'A', 0, [this] { return Called("SayaABHanten 1"); }},
      {"Shift+A on a pair: leg A", Pair, 'A', ssShift, [this] { return Called("SayaChartADisp"); }},
      {"Ctrl+A on a pair: leg B", Pair, 'A', ssCtrl, [this] { return Called("SayaChartBDisp"); }},
      {"F: prefix F armed", nullptr, 'F', 0, [this] { return Called("KeyPrefixKey 70 0"); }},
      {"F in prefix F", PrefixF, 'F', 0, nullptr},
      {"K: the key windows", nullptr, 'K', 0, [this] { return Called("KeyRefWindowToggle"); }},
      {"Shift+K: the stocks held in the past", nullptr, 'K', ssShift, [this] { return Called("KakoSyoyuListMake"); }},
      {"Alt+K: the same without showing", nullptr, 'K', ssAlt, [this] { return Called("KakoSyoyuListMake"); }},
      {"Shift+K while drawing: navy lines", Drawing, 'K', ssShift, [] { return TeisuRec.NiniLineColor == 0x000080; }},
      {"L: prefix L armed", nullptr, 'L', 0, [this] { return Called("KeyPrefixKey 76 0"); }},
      {"L from the spread chart: the pair list", Spread, 'L', 0, [this] { return Called("SayaListDisp"); }},
      {"Shift+L in prefix F", PrefixF, 'L', ssShift, nullptr},
      {"Shift+L while drawing: lime lines", Drawing, 'L', ssShift, [] { return TeisuRec.NiniLineColor == 0x00FF00; }},
      {"N on a pair: the pair's entry set-up", Pair, 'N', 0, [this] { return Called("SayaShikakeOpen"); }},
      {"Shift+N: the three-point lists", nullptr, 'N', ssShift, [this] { return Called("KaiSantenChargeListMake"); }},
      {"O: the planned entries", nullptr, 'O', 0, [this] { return Called("SikakeFormDisp 売買データー記録"); }},
      {"Shift+O: the order stocks", nullptr, 'O', ssShift, [this] { return Called("OrderMeigaraListMake"); }},
      {"P on a pair: the order window", Pair, 'P', ssCtrl,
       [this] { return Called("OrderDisp") && PrevListTitle == ListTitle; }},
      {"S: the holding cycle", nullptr, 'S', 0, [this] { return Called("HoldingCycle"); }},
      {"Shift+S: the active stocks and their kin", [](Dialogs&) { ListTitle = "有効銘柄"; }, 'S',
       ssShift, [] { return ListTitle == "活動銘柄"; }},
      {"Ctrl+S", nullptr, 'S', ssCtrl, nullptr},
      {"Ctrl+T: the settings window", nullptr, 'T', ssCtrl,
       [this] { return Called("TeisuSetForm") && TeisuOpener == OpenerTag::Chart; }},
      {"T after a Ctrl press: the settings window", [](Dialogs&) { CtrlHeld = 1; }, 'T', 0,
       [this] { return Called("TeisuSetForm") && CtrlHeld == 0 && !(TeisuRec.SimDispFlags & 1); }},
      {"Shift+Z: the results lists", nullptr, 'Z', ssShift, [this] { return Called("ZouekiListMake"); }},
      {"-: the temporary list asked for", [](Dialogs& d) { d.No(); }, 189, 0,
       [this] { return ListTitle == "仮置銘柄" && !Called("KariokiListMake"); }},
      {"- answered Yes: the temporary list", [](Dialogs& d) { d.Yes(); }, 189, 0,
       [this] { return Called("KariokiListMake"); }},
      {"- on a pair: today's stamp",
       [](Dialogs& d) { Pair(d); platform::SetFixedClock(EncodeDay(2024, 11, 15)); }, 189, 0,
       [] { return SayaListTable[1].TamaNo == 20241115; }},
      {"@: the planned entries", nullptr, 192, 0, [this] { return Called("SikakeFormDisp 売買データー記録"); }},
      {"Ctrl+@", nullptr, 192, ssCtrl, nullptr},
      {"Alt, Scroll Lock and F1 do nothing", nullptr, 18, ssAlt, nullptr},
      {"F1", nullptr, 112, 0, nullptr},
      {"Scroll Lock", nullptr, 145, 0, nullptr},
  });
  // The row that stamps a pair fixes the clock, which belongs to the program and not to the
  // fixture, so a new SetUp does not undo it. The rows after that one still run on the fixed date;
  // it is dropped here so that later tests do not inherit it.
  platform::SetClock(nullptr);
}

// Two ways of checking are used. Where a key flips a bit, the value is XORed with the one in
// before: a result of 2 means that bit 2 changed and no other bit of the field did, whatever it
// held at the start. Where the next state depends on the present one, the context sets the start,
// as for B, which goes from scale 1 to 2, or Q, which goes from 3 to 1. A new row for a cycle
// needs such a start, or it would depend on what SetUp happens to leave.
TEST_F(KeyTableTest, DisplayKeys) {
  // The log multiplier moves on a grid of five: 30 goes to 25 or 35, and 27.5 goes up to 30.
  // Ctrl+B stops at 10, while a leg chart may stand at 5. The bar count starts at 242: the comma
  // gives 300, with Shift 250 and with Ctrl 487, and the full stop with Ctrl gives 126. Presets
  // are single bits: with mask 0b110 and preset 2 current, G takes 4, the third place, hence the
  // label 画面３. Keys that do nothing with some modifier have rows too, so a new binding there must
  // replace its row.
  Run({
      {"Convert: the split adjustment", nullptr, 28, 0, [] { return SplitAdjustOff == 0; }},
      {"Convert in what-if mode: the marker's direction", Marker, 28, 0, [] { return SikakeMark.Direction == -1; }},
      {"Shift+Convert in what-if mode: the split adjustment", Marker, 28, ssShift,
       [] { return SplitAdjustOff == 0 && SikakeMark.Direction == 1; }},
      {"Convert on a pair: the pair's aim", Pair, 28, ssAlt, [this] { return Called("SayaHoukouToggle"); }},
      {"Alt+Convert", nullptr, 28, ssAlt, nullptr},
      {"NonConvert", nullptr, 29, ssCtrl, [] { return SplitAdjustOff == 0; }},
      {"the input method's key", nullptr, 229, 0, [] { return SplitAdjustOff == 0; }},
      {"Space in what-if mode: the plans shown in turn", WhatIf, 32, 0, [] { return PlanPanelFlags == 3; }},
      {"Space elsewhere stops a run", [](Dialogs&) { RunFlag = 1; }, 32, 0, [] { return RunFlag == 0; }},
      {"B: the scale cycle", [](Dialogs&) { TeisuRec.GraphType = 1; }, 'B', 0, [] { return TeisuRec.GraphType == 2; }},
      {"Alt+B: the Bollinger lines", nullptr, 'B', ssAlt, [this] { return (OverlayFlags ^ before.overlay) == 2; }},
      {"Ctrl+B on the fixed log scale: the multiplier down",
       [](Dialogs&) { TeisuRec.GraphType = 4; LogMultiplier = 30; }, 'B', ssCtrl,
       [] { return TeisuRec.TouhiBairitu[TeisuDay] == 25; }},
      {"Shift+Ctrl+B from 30: 35", [](Dialogs&) { TeisuRec.GraphType = 4; LogMultiplier = 30; }, 'B', ssShiftCtrl,
       [] { return TeisuRec.TouhiBairitu[TeisuDay] == 35 && LogMultiplier == 35; }},
      {"Shift+Ctrl+B from 27.5: 30", [](Dialogs&) { TeisuRec.GraphType = 4; LogMultiplier = 27.5f; }, 'B',
       ssShiftCtrl, [] { return TeisuRec.TouhiBairitu[TeisuDay] == 30; }},
      {"Ctrl+B never below 10", [](Dialogs&) { TeisuRec.GraphType = 4; LogMultiplier = 12.5f; }, 'B', ssCtrl,
       [] { return TeisuRec.TouhiBairitu[TeisuDay] == 10; }},
      {"Ctrl+B on the linear scale", nullptr, 'B', ssCtrl, nullptr},
      {"Shift+B on the fixed log scale asks the multiplier",
       [](Dialogs& d) { TeisuRec.GraphType = 4; d.Input("40"); }, 'B', ssShift,
       [] { return TeisuRec.TouhiBairitu[TeisuDay] == 40; }},
      {"B on a leg chart at 5 stays 5", [](Dialogs& d) { Leg(d); AshiLogMultiplier = 5; }, 'B', 0,
       [] { return AshiLogMultiplier == 5 && TeisuRec.TouhiBairitu[TeisuDay] == 5; }},
      {"Shift+B on a leg chart at 5: 10", [](Dialogs& d) { Leg(d); AshiLogMultiplier = 5; }, 'B', ssShift,
       [] { return AshiLogMultiplier == 10; }},
      {"Shift+B on a pair: leg B", Pair, 'B', ssShift, [this] { return Called("SayaChartBDisp"); }},
      {"B on a pair", Pair, 'B', 0, nullptr},
      {"C: the average lines", nullptr, 'C', 0, [this] { return (OverlayFlags ^ before.overlay) == 32; }},
      {"Shift+C: thick average lines", nullptr, 'C', ssShift, [this] { return (TeisuRec.LineBoldFlags ^ before.teisu.LineBoldFlags) == 2; }},
      {"Shift+C in prefix L", PrefixL, 'C', ssShift, nullptr},
      {"Ctrl+C", nullptr, 'C', ssCtrl, nullptr},
      {"D: volume-spaced bars", [](Dialogs&) { TeisuRec.DekidakaChart = 0; }, 'D', 0, [] { return TeisuRec.DekidakaChart == 1; }},
      {"Shift+Ctrl+D is plain", [](Dialogs&) { TeisuRec.DekidakaChart = 0; }, 'D', ssShiftCtrl, [] { return TeisuRec.DekidakaChart == 1; }},
      {"Alt+D", nullptr, 'D', ssAlt, nullptr},
      {"E: the close-step chart", [](Dialogs&) { TeisuRec.OwarineChart = 0; }, 'E', 0, [] { return TeisuRec.OwarineChart == 1; }},
      {"Ctrl+Alt+E is plain", [](Dialogs&) { TeisuRec.OwarineChart = 0; }, 'E', ssCtrl | ssAlt, [] { return TeisuRec.OwarineChart == 1; }},
      {"Shift+E", nullptr, 'E', ssShift, nullptr},
      {"G: the next display preset",
       [](Dialogs&) { TeisuRec.PresetAshiMask[TeisuDay] = 0b110; DisplayPreset = 2; }, 'G', 0,
       [] { return DisplayPreset == 4 && DisplayPresetLabel == "（画面３）" && TeisuRec.ActivePreset[TeisuDay] == 4; }},
      {"Shift+G: the preset before", [](Dialogs&) { TeisuRec.PresetAshiMask[TeisuDay] = 0b011; DisplayPreset = 2; },
       'G', ssShift, [] { return DisplayPreset == 1; }},
      {"G in what-if mode: the marker's direction", Marker, 'G', 0, [] { return SikakeMark.Direction == -1; }},
      {"Shift+G while drawing: green lines", Drawing, 'G', ssShift, [] { return TeisuRec.NiniLineColor == 0x008000; }},
      {"G on a pair: the pair's aim", Pair, 'G', ssShift, [this] { return Called("SayaHoukouToggle"); }},
      {"H: Ichimoku", [](Dialogs&) { TeisuRec.HitomeKinko = 0; }, 'H', 0, [] { return TeisuRec.HitomeKinko == 1; }},
      {"Alt+H", nullptr, 'H', ssAlt, nullptr},
      {"Shift+H", nullptr, 'H', ssShift, nullptr},
      {"Shift+H in prefix L", PrefixL, 'H', ssShift, [this] { return Called("KeyPrefixKey 72 1"); }},
      {"J: upper and lower lines", nullptr, 'J', 0, [this] { return (TeisuRec.RosokuFlags ^ before.teisu.RosokuFlags) == 16; }},
      {"Shift+J: thick upper and lower lines", nullptr, 'J', ssShift,
       [this] { return (TeisuRec.LineBoldFlags ^ before.teisu.LineBoldFlags) == 16; }},
      {"M: the MACD histogram as bars", [](Dialogs&) { MacdPaneMode = 1; }, 'M', 0, [] { return MacdPaneMode == 2; }},
      {"M again: as a line", [](Dialogs&) { MacdPaneMode = 2; }, 'M', 0, [] { return MacdPaneMode == 1; }},
      {"M from no form yet: a line", [](Dialogs&) { MacdPaneMode = 0; }, 'M', 0, [] { return MacdPaneMode == 1; }},
      {"Shift+M: bold MACD histogram", nullptr, 'M', ssShift, [this] { return TeisuRec.MacdHistBold != before.teisu.MacdHistBold; }},
      {"N: the three-point sign", nullptr, 'N', 0, [this] { return TeisuRec.SantenSignDisp != before.teisu.SantenSignDisp; }},
      {"P: the parabolic", nullptr, 'P', 0, [this] { return (TeisuRec.SystemLineFlags ^ before.teisu.SystemLineFlags) == 16; }},
      {"Shift+P: point and figure", nullptr, 'P', ssShift, [this] { return (OverlayFlags & 12) != (before.overlay & 12); }},
      {"Ctrl+P", nullptr, 'P', ssCtrl, nullptr},
      {"Alt+P", nullptr, 'P', ssAlt, nullptr},
      {"Q: the screen's panels", [](Dialogs&) { TeisuRec.ZenGamenFlags = 3; }, 'Q', 0,
       [] { return TeisuRec.ZenGamenFlags == 1; }},
      {"Q with a mouse button held is plain", [](Dialogs&) { TeisuRec.ZenGamenFlags = 1; }, 'Q', ssLeft,
       [] { return TeisuRec.ZenGamenFlags == 0; }},
      {"Shift+Q", nullptr, 'Q', ssShift, nullptr},
      {"R: candles to average bars", [](Dialogs&) { TeisuRec.RosokuFlags = 1; }, 'R', 0,
       [] { return TeisuRec.RosokuFlags == (2 | 32) && (TeisuRec.NakanukiFlags & 1); }},
      {"R again: back to candles", [](Dialogs&) { TeisuRec.RosokuFlags = 2 | 32; }, 'R', 0,
       [] { return TeisuRec.RosokuFlags == 1; }},
      {"Shift+R: the candle styles", [](Dialogs&) { TeisuRec.RosokuFlags = 1; TeisuRec.NakanukiFlags = 1; }, 'R',
       ssShift, [] { return TeisuRec.NakanukiFlags == 2; }},
      {"Ctrl+R: thick candles", [](Dialogs&) { TeisuRec.RosokuFlags = 1; }, 'R', ssCtrl,
       [this] { return (TeisuRec.LineBoldFlags ^ before.teisu.LineBoldFlags) == 1; }},
      {"Ctrl+R while drawing: red lines", Drawing, 'R', ssCtrl, [] { return TeisuRec.NiniLineColor == 0x0000FF; }},
      {"Alt+R: the ratiocator", nullptr, 'R', ssAlt, [this] { return (TeisuRec.BaiBaiLineFlags ^ before.teisu.BaiBaiLineFlags) == 32; }},
      {"T: what-if mode", [](Dialogs&) { TeisuRec.SimDispFlags = 0; }, 'T', 0,
       [] { return (TeisuRec.SimDispFlags & 1) && (TeisuRec.ZenGamenFlags & 2) && !(TeisuRec.ChartToolFlags & 4); }},
      {"T in what-if mode: off, the marker gone", Marker, 'T', 0,
       [] { return !(TeisuRec.SimDispFlags & 1) && SikakeMark.ShikakeDay == 0; }},
      {"Shift+T in what-if mode: the price basis", WhatIf, 'T', ssShift, [] { return TeisuRec.SimDispFlags & 32; }},
      {"Shift+T while drawing: teal lines", Drawing, 'T', ssShift, [] { return TeisuRec.NiniLineColor == 0x808000; }},
      {"U: the trade lines", [](Dialogs&) { TeisuRec.BaiBaiLineFlags = 0; }, 'U', 0,
       [] { return TeisuRec.BaiBaiLineFlags == (2 | 64) && ChartModeText == "売買線表示"; }},
      {"U at the what-if lines: off", [](Dialogs&) { TeisuRec.BaiBaiLineFlags = 2 | 512; }, 'U', 0,
       [] { return TeisuRec.BaiBaiLineFlags == 0 && ChartModeText == "売買線非表示"; }},
      {"Shift+U: the dollar view", nullptr, 'U', ssShift, [] { return CurrencyMode == 1 && ChartModeText == "ＵＳＤ建表示"; }},
      {"V: the volume bars", [](Dialogs&) { TeisuRec.VolDispFlags = 5; TeisuRec.DekidakaChart = 0; }, 'V', 0, [] { return TeisuRec.VolDispFlags == 1; }},
      {"Shift+V: thick volume bars", nullptr, 'V', ssShift, [this] { return (TeisuRec.LineBoldFlags ^ before.teisu.LineBoldFlags) == 4; }},
      {"W: crossing mode", nullptr, 'W', 0, [] { return WatariMode == 1 && MarkerVisible == 1; }},
      {"Shift+W", nullptr, 'W', ssShift, nullptr},
      {"X: the channel", nullptr, 'X', 0, [this] { return (OverlayFlags ^ before.overlay) == 64; }},
      {"Shift+X: thick channel lines", nullptr, 'X', ssShift, [this] { return (TeisuRec.LineBoldFlags ^ before.teisu.LineBoldFlags) == 32; }},
      {"Y: decision levels", nullptr, 'Y', 0, [] { return YamaTaniMode == 4; }},
      {"Alt+Y is plain", nullptr, 'Y', ssAlt, [] { return YamaTaniMode == 4; }},
      {"Shift+Y: the peak and trough marks", nullptr, 'Y', ssShift, [] { return YamaTaniMode == 1; }},
      {"Ctrl+Y: the statistics", nullptr, 'Y', ssCtrl, [] { return YamaTaniMode == 8; }},
      {"Shift+Ctrl+Y: the percent asked", [](Dialogs& d) { d.Input("12"); }, 'Y', ssShiftCtrl, [] { return YamaTaniBairitu == 12; }},
      {"Shift+Ctrl+Y: the percent typed in full width", [](Dialogs& d) { d.Input("１２"); }, 'Y', ssShiftCtrl,
       [] { return YamaTaniBairitu == 12; }},
      {"Shift+Ctrl+Y answered with no whole number", [](Dialogs& d) { d.Input("1,2"); }, 'Y', ssShiftCtrl, nullptr},
      {"Z: the split adjustment", nullptr, 'Z', 0, [] { return SplitAdjustOff == 0; }},
      {"Ctrl+Z: thick indicator lines", [](Dialogs&) { TeisuRec.LineBoldFlags = 0; }, 'Z', ssCtrl, [] { return TeisuRec.LineBoldFlags == 8; }},
      {"Alt+Z", nullptr, 'Z', ssAlt, nullptr},
      {"Apps in what-if mode parks the plans", [](Dialogs& d) { WhatIf(d); PlanPanelFlags = 5; }, 93, ssShift,
       [] { return PlanPanelFlags == 0 && PlanPanelFlagsSaved == 5; }},
      {"\":\": day-count mode", [](Dialogs&) { TeisuRec.ChartToolFlags = 0; }, 186, 0, [] { return TeisuRec.ChartToolFlags & 16; }},
      {"Shift+\":\": the time axis", [](Dialogs&) { TeisuRec.ChartToolFlags = 0; }, 186, ssShift, [] { return TeisuRec.ChartToolFlags & 32; }},
      {"Ctrl+\":\": red and blue lines", [](Dialogs&) { TeisuRec.NiniLineColor = 0x0000FF; }, 186, ssCtrl,
       [] { return TeisuRec.NiniLineColor == 0xFF0000; }},
      {"\";\": free lines shown", [](Dialogs&) { TeisuRec.ChartToolFlags = 0; }, 187, 0, [] { return TeisuRec.ChartToolFlags & 1; }},
      {"\";\" in prefix L: a user list, the settings saved", PrefixL, 187, 0,
       [this] { return Called("KeyPrefixKey 187 0") && platform::FileExists(TeisuFilePath); }},
      {"\",\": more bars", nullptr, 188, 0, [] { return VisibleBarCount == 300 && TeisuRec.DayAsiCount == 300; }},
      {"Shift+\",\": fifty more", nullptr, 188, ssShift, [] { return VisibleBarCount == 250; }},
      {"Ctrl+\",\": the ladder", nullptr, 188, ssCtrl, [] { return VisibleBarCount == 487; }},
      {"\",\" in prefix F: a user list", PrefixF, 188, ssCtrl, [this] { return Called("KeyPrefixKey 188 4"); }},
      {"\".\": fewer bars from 250", [](Dialogs&) { VisibleBarCount = 250; }, 190, 0, [] { return VisibleBarCount == 150; }},
      {"\".\": fewer bars from 300", [](Dialogs&) { VisibleBarCount = 300; }, 190, 0, [] { return VisibleBarCount == 242; }},
      {"Ctrl+\".\": the ladder", nullptr, 190, ssCtrl, [] { return VisibleBarCount == 126; }},
      {"\"/\": the high and low lines", nullptr, 191, 0, [this] { return (OverlayFlags ^ before.overlay) == 16; }},
      {"Shift+\"/\": the five-month line bold", [](Dialogs&) { TeisuRec.FiveMonthBold = 0; }, 191, ssShift, [] { return TeisuRec.FiveMonthBold == 1; }},
      {"Shift+@: the parabolic", nullptr, 192, ssShift, [this] { return (TeisuRec.SystemLineFlags ^ before.teisu.SystemLineFlags) == 16; }},
      {"[: the safe zone", nullptr, 219, 0, [this] { return (TeisuRec.SystemLineFlags ^ before.teisu.SystemLineFlags) == 32; }},
      {"Shift+[: the chandelier", nullptr, 219, ssShift, [this] { return (TeisuRec.SystemLineFlags ^ before.teisu.SystemLineFlags) == 64; }},
      {"yen: the 5-day QVZ lines", [](Dialogs&) { TeisuRec.Day5QvzFlags = 0; }, 220, 0, [] { return TeisuRec.Day5QvzFlags == 1; }},
      {"yen with the lines on: every switch off", [](Dialogs&) { TeisuRec.Day5QvzFlags = 1 | 8 | 64; }, 220, 0,
       [this] { return TeisuRec.Day5QvzFlags == 0; }},
      {"Shift+yen: the band method", [](Dialogs&) { TeisuRec.Day5QvzFlags = 0; }, 220, ssShift,
       [] { return TeisuRec.Day5QvzFlags == 3; }},
      {"Ctrl+yen", nullptr, 220, ssCtrl, nullptr},
      {"]", nullptr, 221, 0, nullptr},
      {"Ctrl+]: the colour cycle", [](Dialogs&) { TeisuRec.NiniLineColor = 0x123456; TeisuRec.NiniLineWidth = 3; }, 221,
       ssCtrl, [] { return TeisuRec.NiniLineColor == 0x008080 && TeisuRec.NiniLineWidth == 1; }},
      {"^ in what-if mode: the line style", WhatIf, 222, 0,
       [this] { return (TeisuRec.SayaChartFlags ^ before.teisu.SayaChartFlags) == 8; }},
      {"^: the QVZ indicator lines off", [](Dialogs&) { TeisuRec.Day5QvzFlags = 1 | 8 | 16 | 32; }, 222, 0,
       [] { return TeisuRec.Day5QvzFlags == 1; }},
      {"Shift+^: QVZ indicator method 1", [](Dialogs&) { TeisuRec.Day5QvzFlags = 0; }, 222, ssShift,
       [] { return TeisuRec.Day5QvzFlags == 8; }},
  });
}

}  // namespace
}  // namespace chart_test
