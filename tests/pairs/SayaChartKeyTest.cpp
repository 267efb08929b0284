// The spread chart's key table: each key and modifier class with what it
// changes (view values, flags, pair fields, files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "SayaShownPair.h"
#include "PairListFile.h"
#include "RecordingCanvas.h"
#include "RecordingShell.h"
#include "SayaFixture.h"
#include "SayaKeyAsker.h"
#include "app/AppState.h"
#include "app/ListState.h"
#include "app/PairsState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKey.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartSystemLines.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaChartRegister.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"

namespace {

using namespace saya_test;
using platform::ssAlt;
using platform::ssCtrl;
using platform::ssShift;
// Shift and Ctrl held together are a modifier class of their own. The V rows below show it: Shift
// raises the multiplier, Ctrl lowers it, and the two together ask for a typed value.
constexpr uint8_t ssShiftCtrl = ssShift | ssCtrl;

// Fixture for the key tests. The keys act on globals (the list table, the view values, the
// settings records), so SetUp puts these into a known start state, a test presses keys through
// Press, and the checks read the same globals or, through Saved, the list file. Several tests call
// SetUp and TearDown again in a loop to give each case that start state.
class SayaChartKeyTest : public SayaStoreTest {
 public:
  // The canvas and the asker are members that SetUp does not renew. Within one test they keep what
  // earlier keys drew or showed until the test clears it, as some tests do with ask.shown.
  velmora_test::RecordingCanvas canvas{1000, 700};
  KeyAsker ask;
  void SetUp() override {
    SayaStoreTest::SetUp();
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
    RegisterSayaChartCommands();
    // The chart draws through this global pointer, so it must point at the canvas before the first
    // key redraws.
    ChartCanvas = &canvas;
    // one list of two pairs whose legs have no prices: the reloads find nothing to draw
    SayaListPath = SayaFolder + "鞘基本.TRY";
    // A pair's code is leg A times 10000 plus leg B: 1301 and 2338 give 13012338. Table rows count
    // from 1, so row 0 is not used for a pair here.
    SayaListTable[1] = Pair(1301, 2338, 1, 1);
    SayaListTable[2] = Pair(4301, 4338, 1, 1);
    SayaListCount = 2;
    // The list must be on disk before any key runs: Saved reads the file back, and the list ring
    // tests open it by its path.
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    ShowPair(1);  // the chart shows pair 1
    // The four view values have to agree: first bar = last bar - count + 1, here 1000 - 150 + 1 =
    // 851. The expected first bars in the key table follow from this sum.
    LoadedBarCount = 1000;
    ViewLastBar = 1000;
    VisibleBarCount = 150;
    ViewFirstBar = 851;
  }
  void TearDown() override {
    // The canvas is a member of the fixture, so the global pointer is dropped before the base
    // class cleans up and before the canvas is destroyed.
    ChartCanvas = nullptr;
    SayaStoreTest::TearDown();
  }
  // Sends only the key press, never the release. What the chart does on a release, such as closing
  // on Esc, goes through SayaChartKeyUp and is not reached from here.
  void Press(int key, uint8_t shift = 0) { SayaChartKeyDown(key, shift, ask); }
  // Pair i as the list file's bytes hold it (the loader would show the
  // typing a pair holds in memory again).
  SayaPairRecordType Saved(int32_t i) {
    // Reads the file anew on each call, so a check made after a key sees what that key wrote and
    // not an older copy.
    const std::vector<SayaPairRecordType> disk = velmora_test::PairListOnDisk(SayaListPath);
    EXPECT_LE(size_t(i), disk.size());
    // Pair i is element i - 1 of the vector. An index outside the file gives an empty record
    // instead of a read past the end; the test has already failed at the expectation above if i is
    // too large, and 0 is caught here.
    return i >= 1 && size_t(i) <= disk.size() ? disk[size_t(i) - 1] : SayaPairRecordType{};
  }
};

// Every case: a setup, the key, and what must hold afterwards.
TEST_F(SayaChartKeyTest, KeyTable) {
  // One row of the table: before adjusts the state that SetUp left, the key is pressed once with
  // its modifiers, and check looks at the result. Changes made in before are in memory only unless
  // the row saves them.
  struct Case {
    const char* what;
    std::function<void(SayaChartKeyTest&)> before;
    int key;
    uint8_t shift;
    std::function<void(SayaChartKeyTest&)> check;
  };
  // For rows that start from SetUp's state as it is: a daily chart, bars 851 to 1000, pair 1
  // shown, its Flags 0.
  const auto none = [](SayaChartKeyTest&) {};
  const std::vector<Case> cases = {
      {"plain A reverses the pair and saves the list", none, 'A', 0,
       [](SayaChartKeyTest& t) {
         // Looks at memory and file separately, since a command could change the table and leave
         // the list unsaved.
         EXPECT_EQ(7, SayaListTable[1].Flags);
         EXPECT_EQ(7, t.Saved(1).Flags);
       }},
      {"Shift+Alt+A is no class of its own: the plain command", none, 'A', ssShift | ssAlt,
       [](SayaChartKeyTest&) { EXPECT_EQ(7, SayaListTable[1].Flags); }},
      {"Ctrl+A shows leg B: the pair is not reversed", none, 'A', ssCtrl,
       [](SayaChartKeyTest&) { EXPECT_EQ(0, SayaListTable[1].Flags); }},
      {"plain A on fixed data with an entry asks; No changes nothing",
       [](SayaChartKeyTest&) {
         // The question needs both parts: the 0x40 bit and an entry date. No answer is queued in
         // ask.answers, and the row expects the asker to take that as No.
         SayaListTable[1].Flags = 0x40;
         SayaListTable[1].ShikakeDate = Day(2024, 5, 1);
       },
       'A', 0,
       [](SayaChartKeyTest& t) {
         EXPECT_TRUE(t.ask.Saw("実行しますか？"));
         EXPECT_EQ(0x40, SayaListTable[1].Flags);
       }},
      {"plain E on fixed data with an entry refuses", [](SayaChartKeyTest&) {
         SayaListTable[1].Flags = 0x40;
         SayaListTable[1].ShikakeDate = Day(2024, 5, 1);
       },
       'E', 0,
       [](SayaChartKeyTest& t) {
         EXPECT_TRUE(t.ask.Saw("「＠」Ｋｅｙで「株仕掛」画面を開き固定を解除してください。"));
         EXPECT_EQ(0x40, SayaListTable[1].Flags);
       }},
      {"plain ＞ from 50 to 99 bars gives 30", [](SayaChartKeyTest&) { VisibleBarCount = 99; },
       platform::VK_OEM_PERIOD, 0,
       [](SayaChartKeyTest&) {
         // The last bar stays at 1000, so the first bar follows the new count: 1000 - 30 + 1 =
         // 971.
         EXPECT_EQ(30, VisibleBarCount);
         EXPECT_EQ(971, ViewFirstBar);
       }},
      {"plain ＜ steps 50 up, at most the last bar", [](SayaChartKeyTest&) { VisibleBarCount = 160; },
       platform::VK_OEM_COMMA, 0, [](SayaChartKeyTest&) { EXPECT_EQ(200, VisibleBarCount); }},
      {"Shift+＜ only reloads", none, platform::VK_OEM_COMMA, ssShift,
       [](SayaChartKeyTest&) { EXPECT_EQ(150, VisibleBarCount); }},
      {"Ctrl+＜ on a monthly chart keeps the count", [](SayaChartKeyTest&) { CurAshi = AshiType::Month; },
       platform::VK_OEM_COMMA, ssCtrl,
       [](SayaChartKeyTest&) {
         EXPECT_EQ(150, VisibleBarCount);
         EXPECT_EQ(851, ViewFirstBar);
       }},
      {"Ctrl+＜ on a daily chart: the next class, stored in the settings", none, platform::VK_OEM_COMMA, ssCtrl,
       [](SayaChartKeyTest&) {
         // 150 lies between the daily classes 126 and 242, so the step goes up to 242 and the
         // first bar becomes 1000 - 242 + 1 = 759. The settings record takes the count too.
         EXPECT_EQ(242, VisibleBarCount);
         EXPECT_EQ(242, TeisuRec.DayAsiCount);
         EXPECT_EQ(759, ViewFirstBar);
       }},
      // weekly: the redraw of a daily chart in quote mode moves a view at 1000 to 1001 by itself
      {"plain PgDn stops at the loaded bars, also in quote mode",
       [](SayaChartKeyTest&) {
         CurrentQuoteMode = 1;
         CurAshi = AshiType::Week;
       },
       platform::VK_NEXT, 0, [](SayaChartKeyTest&) { EXPECT_EQ(1000, ViewLastBar); }},
      {"Shift+PgDn reaches 1001 in quote mode",
       [](SayaChartKeyTest&) {
         CurrentQuoteMode = 1;
         CurAshi = AshiType::Week;
       },
       platform::VK_NEXT, ssShift,
       [](SayaChartKeyTest&) {
         // Row 1001 exists only for the live quote, one past the 1000 loaded bars. The count stays
         // 150, so the first bar is 1001 - 150 + 1 = 852.
         EXPECT_EQ(1001, ViewLastBar);
         EXPECT_EQ(852, ViewFirstBar);
       }},
      {"Ctrl+PgUp from the first page keeps the first bar at 1",
       [](SayaChartKeyTest&) {
         // Bars 20 to 169 are 150 bars. A whole page back would start below bar 1, so the view is
         // held at 1 and the last bar is set from the count, giving 150, rather than being moved
         // back by the same amount.
         ViewFirstBar = 20;
         ViewLastBar = 169;
       },
       platform::VK_PRIOR, ssCtrl,
       [](SayaChartKeyTest&) {
         EXPECT_EQ(1, ViewFirstBar);
         EXPECT_EQ(150, ViewLastBar);
       }},
      {"Shift+→ one bar forward, at most the loaded bars", [](SayaChartKeyTest&) { ViewLastBar = 999; },
       platform::VK_RIGHT, ssShift,
       [](SayaChartKeyTest& t) {
         // From 999 one step reaches the last loaded bar. Without quote mode the view may not go
         // on to 1001.
         EXPECT_EQ(1000, ViewLastBar);
         EXPECT_EQ(851, ViewFirstBar);
         EXPECT_TRUE(t.canvas.Saw("１足進行"));
       }},
      {"Shift+← one bar back", none, platform::VK_LEFT, ssShift,
       [](SayaChartKeyTest&) {
         EXPECT_EQ(850, ViewFirstBar);
         EXPECT_EQ(999, ViewLastBar);
       }},
      {"plain PgUp toggles the leverage lines", none, platform::VK_PRIOR, 0,
       [](SayaChartKeyTest&) { EXPECT_EQ(1, TeisuRec.SayaChartFlags & 1); }},
      {"Shift+へ toggles bit 2", none, platform::VK_OEM_7, ssShift,
       [](SayaChartKeyTest&) { EXPECT_EQ(2, TeisuRec.SayaChartFlags); }},
      {"plain へ: target lines and their text", none, platform::VK_OEM_7, 0,
       [](SayaChartKeyTest& t) {
         // Several keys share this byte: PgUp steps bit 1, Shift+へ bit 2 and plain へ bit 8, while
         // Ctrl+へ counts in the upper four bits. Comparing the whole byte shows that no other bit
         // was touched.
         EXPECT_EQ(8, TeisuRec.SayaChartFlags);
         EXPECT_TRUE(t.canvas.Saw("年換算100/300目標線"));
       }},
      {"a digit with Shift does nothing", none, '5', ssShift, [](SayaChartKeyTest&) { EXPECT_EQ(0, SayaKeyInValue); }},
      {"a digit with Ctrl is typed", none, '5', ssCtrl, [](SayaChartKeyTest&) { EXPECT_EQ(5, SayaKeyInValue); }},
      {"a keypad digit is the same digit", [](SayaChartKeyTest&) { SayaKeyInValue = 13; }, 96 + 7, ssAlt,
       [](SayaChartKeyTest&) { EXPECT_EQ(137, SayaKeyInValue); }},
      {"Ctrl+H is the menu's: the H row does not run", none, 'H', ssCtrl,
       [](SayaChartKeyTest&) { EXPECT_EQ(0, TeisuRec.SayaChartFlags); }},
      {"Del is the menu's", none, platform::VK_DELETE, 0, [](SayaChartKeyTest&) { EXPECT_EQ(2, SayaListCount); }},
      {"Shift+V: multiplier + 20, not saved", [](SayaChartKeyTest&) { SayaTeisu.TouhiBairitsu = 100; }, 'V', ssShift,
       [](SayaChartKeyTest&) { EXPECT_EQ(120, SayaTeisu.TouhiBairitsu); }},
      {"Ctrl+V: multiplier - 20, at least 10", [](SayaChartKeyTest&) { SayaTeisu.TouhiBairitsu = 20; }, 'V', ssCtrl,
       [](SayaChartKeyTest&) { EXPECT_EQ(10, SayaTeisu.TouhiBairitsu); }},
      {"Alt+V: multiplier 100", [](SayaChartKeyTest&) { SayaTeisu.TouhiBairitsu = 40; }, 'V', ssAlt,
       [](SayaChartKeyTest&) { EXPECT_EQ(100, SayaTeisu.TouhiBairitsu); }},
      {"Shift+Ctrl+V: a typed multiplier", [](SayaChartKeyTest& t) { t.ask.inputs.push_back("250"); }, 'V',
       ssShiftCtrl, [](SayaChartKeyTest&) { EXPECT_EQ(250, SayaTeisu.TouhiBairitsu); }},
      {"Shift+Ctrl+V: a multiplier typed in full width", [](SayaChartKeyTest& t) { t.ask.inputs.push_back("２５０"); },
       'V', ssShiftCtrl, [](SayaChartKeyTest&) { EXPECT_EQ(250, SayaTeisu.TouhiBairitsu); }},
      {"Shift+Ctrl+V: an answer that is no integer leaves the multiplier and says so",
       [](SayaChartKeyTest& t) {
         // A value that is neither the start default nor the typed digits, so a reset or a partly
         // read "1.5x" would show up as something other than 140.
         SayaTeisu.TouhiBairitsu = 140;
         t.ask.inputs.push_back("1.5x");
       },
       'V', ssShiftCtrl,
       [](SayaChartKeyTest& t) {
         EXPECT_EQ(140, SayaTeisu.TouhiBairitsu);
         EXPECT_TRUE(t.ask.Saw("整数ではありません"));
       }},
      {"plain V toggles the geometric scale and writes its text", none, 'V', 0,
       [](SayaChartKeyTest& t) {
         EXPECT_EQ(1, SayaTouhiMode);
         EXPECT_TRUE(t.canvas.Saw(" 等比チャート:等比倍率"));
       }},
      {"plain D with an arithmetic scale changes nothing", [](SayaChartKeyTest&) { SayaTeisu.TouhiBairitsu = 100; },
       'D', 0,
       [](SayaChartKeyTest& t) {
         // SetUp leaves the geometric scale off, and in that state the key may only write its
         // text; the multiplier must keep its 100.
         EXPECT_EQ(100, SayaTeisu.TouhiBairitsu);
         EXPECT_TRUE(t.canvas.Saw(" 等差チャート"));
       }},
      {"Shift+D shifts the line down 30", none, 'D', ssShift, [](SayaChartKeyTest&) { EXPECT_EQ(-30, SayaShiftY); }},
      {"Ctrl+S toggles the correlation pass with its message, not saved", none, 'S', ssCtrl,
       [](SayaChartKeyTest& t) {
         // This is the bit that makes stepping skip pairs with a correlation of 0.7 or less. The
         // absent settings file shows that the switch lives in memory only, unlike plain S, which
         // writes the file.
         EXPECT_EQ(0x40, SayaTeisu.DispFlags & 0x40);
         EXPECT_TRUE(t.ask.Saw("相関係数７０以上の鞘銘柄を表示します。"));
         EXPECT_FALSE(platform::FileExists(SayaTeisuPath));
       }},
      {"plain S: stochastics lines 9 -> 0x0B, saved", [](SayaChartKeyTest&) { SayaTeisu.StcasFlags = 9 | 0x20; }, 'S',
       0,
       [](SayaChartKeyTest&) {
         // The 0x20 bit is set beforehand to show that the step changes the line choice, 9 to
         // 0x0B, and carries the other bits of the byte along.
         EXPECT_EQ(0x0B | 0x20, SayaTeisu.StcasFlags);
         EXPECT_TRUE(platform::FileExists(SayaTeisuPath));
       }},
      {"plain R: RCI 2 -> 7", [](SayaChartKeyTest&) { SayaTeisu.RciFlags = 2; }, 'R', 0,
       [](SayaChartKeyTest&) { EXPECT_EQ(7, SayaTeisu.RciFlags); }},
      {"Shift+Y: long swings none -> 0x40", none, 'Y', ssShift, [](SayaChartKeyTest&) { EXPECT_EQ(0x40, YamaTaniMode); }},
      {"Ctrl+Y: a typed rate", [](SayaChartKeyTest& t) { t.ask.inputs.push_back("12"); }, 'Y', ssCtrl,
       [](SayaChartKeyTest&) { EXPECT_EQ(12, SayaYamaTaniRate); }},
      {"Ctrl+Y: a rate typed in full width", [](SayaChartKeyTest& t) { t.ask.inputs.push_back("１２"); }, 'Y', ssCtrl,
       [](SayaChartKeyTest&) { EXPECT_EQ(12, SayaYamaTaniRate); }},
      {"Ctrl+Y: text that is no number is ignored", [](SayaChartKeyTest& t) {
         SayaYamaTaniRate = 8;
         t.ask.inputs.push_back("abc");
       },
       'Y', ssCtrl, [](SayaChartKeyTest&) { EXPECT_EQ(8, SayaYamaTaniRate); }},
      {"Applications: 300 bars and back to 60", [](SayaChartKeyTest&) { VisibleBarCount = 300; }, platform::VK_APPS, 0,
       [](SayaChartKeyTest&) {
         EXPECT_EQ(60, VisibleBarCount);
         EXPECT_EQ(941, ViewFirstBar);
       }},
      {"Pause clears the run flag", [](SayaChartKeyTest&) { RunFlag = 1; }, platform::VK_PAUSE, ssCtrl,
       [](SayaChartKeyTest&) { EXPECT_EQ(0, RunFlag); }},
      {"Esc clears the run flag; the chart closes on its release", [](SayaChartKeyTest&) { RunFlag = 1; },
       platform::VK_ESCAPE, 0, [](SayaChartKeyTest&) { EXPECT_EQ(0, RunFlag); }},
      {"「 changes the sign of the provisional entry price A, not saved",
       [](SayaChartKeyTest&) { SayaListTable[1].KariShikakeKabukaA = 12300; }, platform::VK_OEM_4, 0,
       [](SayaChartKeyTest& t) {
         // The price was put into the table after SetUp had saved the list, so the file still
         // holds 0. If the key saved, the file would show -12300.
         EXPECT_EQ(-12300, SayaListTable[1].KariShikakeKabukaA);
         EXPECT_EQ(0, t.Saved(1).KariShikakeKabukaA);
       }},
      {"Ctrl+「 changes no price", [](SayaChartKeyTest&) { SayaListTable[1].KariShikakeKabukaA = 12300; },
       platform::VK_OEM_4, ssCtrl, [](SayaChartKeyTest&) { EXPECT_EQ(12300, SayaListTable[1].KariShikakeKabukaA); }},
      {"Shift+E releases everything (asks on fixed data; Yes)",
       [](SayaChartKeyTest& t) {
         // Sets a flag besides 0x40, an entry date and a provisional exit price, so that the check
         // can see all three go to 0. The queued Yes answers the question that the 0x40 bit and
         // the entry date bring up.
         SayaListTable[1].Flags = 0x40 | 2;
         SayaListTable[1].ShikakeDate = Day(2024, 5, 1);
         SayaListTable[1].KariKessaiKabukaB = 77;
         t.ask.answers.push_back(true);
       },
       'E', ssShift,
       [](SayaChartKeyTest&) {
         EXPECT_EQ(0, SayaListTable[1].Flags);
         EXPECT_EQ(0, SayaListTable[1].ShikakeDate);
         EXPECT_EQ(0, SayaListTable[1].KariKessaiKabukaB);
       }},
      {"plain I: the live quote on, the view to bar 1001", none, 'I', 0,
       [](SayaChartKeyTest& t) {
         // Turning the mode on moves a daily view that stands at the last loaded bar one row on,
         // to the row of the live quote.
         EXPECT_EQ(1, CurrentQuoteMode);
         EXPECT_EQ(1001, ViewLastBar);
         EXPECT_TRUE(t.canvas.Saw("鞘時価設定"));
       }},
      {"plain I in quote mode: off, 1001 back to 1000",
       [](SayaChartKeyTest&) {
         // The view starts on row 1001, which has no bar once the mode is off, so the key has to
         // bring the last bar back to 1000.
         CurrentQuoteMode = 1;
         ViewLastBar = 1001;
       },
       'I', 0,
       [](SayaChartKeyTest& t) {
         EXPECT_EQ(0, CurrentQuoteMode);
         EXPECT_EQ(1000, ViewLastBar);
         EXPECT_TRUE(t.canvas.Saw("時価解除"));
       }},
      {"plain I on a weekly chart: quote mode, the view stays", [](SayaChartKeyTest&) { CurAshi = AshiType::Week; },
       'I', 0,
       [](SayaChartKeyTest&) {
         // The extra row is a matter of the daily chart: on a weekly one the mode goes on and the
         // last bar stays at 1000.
         EXPECT_EQ(1, CurrentQuoteMode);
         EXPECT_EQ(1000, ViewLastBar);
       }},
      {"Alt+Z does nothing", none, 'Z', ssAlt, [](SayaChartKeyTest& t) { EXPECT_FALSE(t.canvas.Saw(SayaNotYet)); }},
      {"a key bound to a command not built yet says so", none, platform::VK_END, 0,
       [](SayaChartKeyTest& t) {
         // The text is expected only while the command cannot be run by its name. As soon as it is
         // registered, this row expects nothing.
         if (!SayaChartCommandDo("SayaKabukaGrillDisp")) {
           EXPECT_TRUE(t.canvas.Saw(SayaNotYet));
         }
       }},
  };
  // Each row gets its own SetUp and TearDown, so no row depends on the globals another one left.
  // The test framework also calls both around the whole test, so SetUp runs twice before the first
  // row and TearDown twice after the last; both must bear that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.before(*this);
    Press(c.key, c.shift);
    c.check(*this);
    TearDown();
  }
}

// Steps through the bar count classes: 126, 242, 487 and 733 on a daily chart, 53, 105, 157 and
// 261 on a weekly one. Up takes the next larger class and down the next smaller one, so a count
// that is itself a class moves on (242 to 487) and one just beside it snaps to it (241 up to 242,
// 488 down to 487). Past either end the end class is the answer: 900 up gives 733, 30 down gives
// 126.
TEST_F(SayaChartKeyTest, ClassLadders) {
  const struct {
    // The rows read: weekly or daily, up or down, count before, class expected.
    bool week, up;
    int32_t from, to;
  } cases[] = {
      {false, true, 125, 126}, {false, true, 126, 242}, {false, true, 241, 242}, {false, true, 242, 487},
      {false, true, 486, 487}, {false, true, 487, 733}, {false, true, 900, 733}, {false, false, 900, 733},
      {false, false, 733, 487}, {false, false, 488, 487}, {false, false, 487, 242}, {false, false, 243, 242},
      {false, false, 242, 126}, {false, false, 30, 126},  {true, true, 52, 53},     {true, true, 53, 105},
      {true, true, 104, 105},   {true, true, 105, 157},   {true, true, 156, 157},   {true, true, 157, 261},
      {true, false, 300, 261},  {true, false, 261, 157},  {true, false, 158, 157},  {true, false, 157, 105},
      {true, false, 106, 105},  {true, false, 105, 53},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.to, SayaBarCountClassNext(c.from, c.week, c.up)) << c.from << (c.week ? " week" : " day")
                                                                  << (c.up ? " up" : " down");
}

TEST_F(SayaChartKeyTest, SixteenCtrlHeKeepTheLowBits) {
  // 0x0B has three low bits set, the ones that the other keys on this byte use, so a carry or a
  // cleared bit would be seen.
  TeisuRec.SayaChartFlags = 0x0B;
  // Each press adds 0x10: fifteen of them make 0xF0, and with the low bits 0xFB. The sixteenth
  // brings the upper four bits back to 0 and leaves 0x0B.
  for (int i = 0; i < 15; ++i) Press(platform::VK_OEM_7, ssCtrl);
  EXPECT_EQ(0xFB, TeisuRec.SayaChartFlags);
  Press(platform::VK_OEM_7, ssCtrl);
  EXPECT_EQ(0x0B, TeisuRec.SayaChartFlags);
}

// F and L are prefix keys: the first press stores the letter in KeyPrefixMode and the next key is
// read in its light. H after F runs a command and keeps the prefix, a second F or L runs its own
// command and clears it, and the other prefix letter replaces the one that stands.
TEST_F(SayaChartKeyTest, PrefixF) {
  Press('F');
  EXPECT_EQ("F", KeyPrefixMode);
  EXPECT_TRUE(canvas.Saw("「Ｆ」"));
  {
    // the holding list (its own command, recorded here); the prefix stays,
    // the display bits do not step
    const std::vector<SayaChartCommand> saved = SayaChartCommands();
    bool held = false;
    SayaChartCommandsAdd({{"MenuMenuSyoyuListClick", [&held] { held = true; }}});
    Press('H');
    // Adding the saved commands puts the real one back under the same name. This has to happen
    // before held goes out of scope.
    SayaChartCommandsAdd(saved);
    EXPECT_TRUE(held);
  }
  EXPECT_EQ("F", KeyPrefixMode);
  EXPECT_EQ(0, TeisuRec.SayaChartFlags);
  Press('F');  // the file dialog
  EXPECT_EQ("", KeyPrefixMode);
  EXPECT_TRUE(canvas.Saw("「鞘ＦＩＬｆＥの指定呼出」"));
  // L now takes the place that F had, and F in turn replaces L without running the file dialog,
  // since that needs two F in a row.
  Press('L');
  EXPECT_EQ("L", KeyPrefixMode);
  Press('F');
  EXPECT_EQ("F", KeyPrefixMode);
  Press('L');
  Press('L');  // the pair list view
  EXPECT_EQ("", KeyPrefixMode);
  // without the prefix H steps the display bits: none -> 1 -> 3 -> none, 2 alone stays
  for (uint8_t want : {1, 3, 0}) {
    // Only the two lowest bits are compared, as these are the ones H steps.
    Press('H');
    EXPECT_EQ(want, TeisuRec.SayaChartFlags & 3);
  }
  TeisuRec.SayaChartFlags = 2;
  Press('H');
  EXPECT_EQ(2, TeisuRec.SayaChartFlags);
}

TEST_F(SayaChartKeyTest, ListRing) {
  // The lists form a ring: forward from 鞘保有 comes 鞘仕掛, and back comes 鞘基本, from which forward
  // leads to 鞘保有 again. A path that is not on the ring gives 鞘保有.
  EXPECT_EQ(SayaFolder + "鞘仕掛.TRY", SayaListRingNext(SayaFolder + "鞘保有.TRY", true));
  EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListRingNext(SayaFolder + "鞘保有.TRY", false));
  EXPECT_EQ(SayaFolder + "鞘保有.TRY", SayaListRingNext(SayaFolder + "鞘基本.TRY", true));
  EXPECT_EQ(SayaFolder + "鞘保有.TRY", SayaListRingNext(SayaFolder + "other.TRY", false));
  // the one list there is opened from anywhere on the ring
  SayaListPath = SayaFolder + "鞘注目.TRY";
  // Of the lists on the ring only 鞘基本 has a file, so one press must pass over the missing ones
  // until it finds it.
  Press(platform::VK_DOWN, ssShift);
  EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
  EXPECT_EQ(2, SayaListCount);
  // nine tries without a list
  ASSERT_TRUE(platform::DeleteFile(SayaFolder + "鞘基本.TRY"));
  Press(platform::VK_UP, ssShift);
  EXPECT_TRUE(ask.Saw("鞘銘柄は未だ作成されていません。"));
}

// A save that fails leaves the pair in memory as the file holds it, and says so.
TEST_F(SayaChartKeyTest, FailedSaveLeavesThePairAsTheFileHasIt) {
  // The stamp is saved at once, so memory and file agree before the first key and a difference
  // later can only come from a key.
  SayaListTable[1].TamaNo = PairStampOf(Day(2024, 5, 1));
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  const struct {
    int key;
    const char* name;
  } keys[] = {{platform::VK_OEM_MINUS, "ほ"}, {'A', "A"}, {'E', "E"}, {'G', "G"}, {platform::VK_PROCESSKEY, "変換"}};
  for (const auto& k : keys) {
    // Taken anew on each pass, because the successful press at the end of the pass before has
    // changed the pair.
    const SayaPairRecordType before = SayaListTable[1];
    ask.shown.clear();
    // Makes the next write fail. The setting is taken back with -1 straight after the key, or the
    // second press below could fail as well.
    platform::FailNextAtomicWriteAfter(0);
    Press(k.key);
    platform::FailNextAtomicWriteAfter(-1);
    EXPECT_FALSE(ask.shown.empty()) << k.name;
    EXPECT_EQ(before.TamaNo, SayaListTable[1].TamaNo) << k.name;
    EXPECT_EQ(int(before.Flags), int(SayaListTable[1].Flags)) << k.name;
    EXPECT_EQ(before.PairCode, SayaListTable[1].PairCode) << k.name;
    const SayaPairRecordType file = Saved(1);
    EXPECT_EQ(before.TamaNo, file.TamaNo) << k.name;
    EXPECT_EQ(int(before.Flags), int(file.Flags)) << k.name;
    // the same key with a save that works does change the pair
    Press(k.key);
    // Proves that the key had something to change. Without this, a key that did nothing would also
    // pass the checks above.
    const SayaPairRecordType after = Saved(1);
    EXPECT_TRUE(after.TamaNo != before.TamaNo || after.Flags != before.Flags) << k.name;
  }
}

// Another window moved the current pair (or changed the list) while the
// chart kept drawing pair 1: every key that changes a pair refuses with the
// message and neither pair changes, in memory or in the file. Back on the
// pair drawn the same keys work.
TEST_F(SayaChartKeyTest, KeysChangeOnlyThePairTheChartDraws) {
  const struct {
    int key;
    uint8_t shift;
    const char* name;
  } keys[] = {{'G', 0, "G"},
              {platform::VK_PROCESSKEY, 0, "変換"},
              {platform::VK_OEM_MINUS, 0, "ほ"},
              {'E', ssShift, "Shift+E"},
              {'E', 0, "E"},
              {'A', 0, "A"},
              {platform::VK_OEM_4, 0, "["},
              {platform::VK_OEM_4, ssShift, "Shift+["}};
  // Fills the real and the provisional entry, so that each key in the list finds something to
  // change. On an empty pair a release or a sign change would leave the record as it was, and the
  // check on the drawn pair would fail.
  auto entered = [](SayaPairRecordType& p, int day) {
    p.ShikakeDate = Day(2024, 5, day);
    p.ShikakeKabukaA = 100000;
    p.ShikakeKabukaB = 200000;
    p.KariShikakeDate = Day(2024, 5, day);
    p.KariShikakeKabukaA = 110000;
    p.KariShikakeKabukaB = 210000;
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    SetUp();
    entered(SayaListTable[1], 1);
    entered(SayaListTable[2], 2);
    // Saved before the copies are taken, so the same two records serve for comparing both the
    // table and the file.
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    const SayaPairRecordType one = SayaListTable[1], two = SayaListTable[2];
    CurSayaIndex = 2;  // the pair list window's row, without a new drawing
    Press(k.key, k.shift);
    EXPECT_TRUE(ask.Saw("表示中の鞘と選択中の鞘が違います。"));
    // Whole records are compared byte by byte, so a change in any field counts, not just in those
    // the key is known for.
    EXPECT_EQ(0, std::memcmp(&two, &SayaListTable[2], sizeof two));
    EXPECT_EQ(0, std::memcmp(&one, &SayaListTable[1], sizeof one));
    // a later save writes nothing another key left behind
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    const SayaPairRecordType twoSaved = Saved(2), oneSaved = Saved(1);
    EXPECT_EQ(0, std::memcmp(&two, &twoSaved, sizeof two));
    EXPECT_EQ(0, std::memcmp(&one, &oneSaved, sizeof one));
    // on the pair the chart draws the key does its work
    CurSayaIndex = 1;
    // The refusal from the first press is still in the list of shown messages and would be found
    // again by the check below.
    ask.shown.clear();
    Press(k.key, k.shift);
    EXPECT_FALSE(ask.Saw("表示中の鞘と選択中の鞘が違います。"));
    EXPECT_NE(0, std::memcmp(&one, &SayaListTable[1], sizeof one));
    EXPECT_EQ(0, std::memcmp(&two, &SayaListTable[2], sizeof two));
    TearDown();
  }
}

// Nine tries without a list: the list in hand stays where it came from.
TEST_F(SayaChartKeyTest, ListRingWithoutListsKeepsTheListInHand) {
  // A list in a subfolder is not on the ring, so the ring can neither find it again nor put it
  // back by chance.
  const std::string other = SayaFolder + "elsewhere/mine.TRY";
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder + "elsewhere"));
  // an empty list on the ring: opening it clears the table on the way
  SayaListPath = SayaFolder + "鞘注目.TRY";
  // Only the count is set to 0 for this save. The two pairs stay in the table, so setting the
  // count back to 2 is enough to save them under the other path.
  SayaListCount = 0;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  SayaListCount = 2;
  SayaListPath = other;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  ASSERT_TRUE(platform::DeleteFile(SayaFolder + "鞘基本.TRY"));
  // Pair 2 is made current, not pair 1, so that a list merely opened again, which starts at pair
  // 1, would be noticed.
  ShowPair(2);
  for (uint8_t down : {0, 1}) {
    ask.shown.clear();
    Press(down ? platform::VK_DOWN : platform::VK_UP, ssShift);
    EXPECT_TRUE(ask.Saw("鞘銘柄は未だ作成されていません。"));
    // Path, count, index and pair must all come back, since the tries replace them while they look
    // for a list.
    EXPECT_EQ(other, SayaListPath);
    EXPECT_EQ(2, SayaListCount);
    EXPECT_EQ(2, CurSayaIndex);
    EXPECT_EQ(4301 * 10000 + 4338, SayaListTable[2].PairCode);
  }
  // a later save writes the list in hand to its own file
  Press(platform::VK_OEM_MINUS);
  EXPECT_FALSE(platform::FileExists(SayaFolder + "鞘基本.TRY"));
  // The stamp the key has just given the pair. Finding it again after the table is cleared and
  // loaded shows that the save went to the list's own file.
  const int32_t stamp = SayaListTable[2].TamaNo;
  EXPECT_NE(0, stamp);
  SayaListClear(0, SayaListMax);
  ASSERT_TRUE(SayaListLoad());
  EXPECT_EQ(2, SayaListCount);
  EXPECT_EQ(stamp, SayaListTable[2].TamaNo);
}

// Guards the tables themselves: no key and modifier pair may appear twice, and a command that a
// key runs by name must be registered.
TEST_F(SayaChartKeyTest, EveryRowIsOnce) {
  EXPECT_TRUE(SayaChartKeys().Duplicates().empty());
  // the commands the keys run by name are all in the table
  for (const char* name : {"SayaListFileSelect", "SayaListDisp", "SayaShikakeAllDel", "SayaKariDel",
                           "SayaShikakeLastDel", "SayaKariLastDel", "MenuMenuSyoyuListClick", "SayaKBRFormOpen"})
    EXPECT_TRUE(std::any_of(SayaChartCommands().begin(), SayaChartCommands().end(),
                            [&](const SayaChartCommand& c) { return c.name == std::string(name); }))
        << name;
  // Ctrl with these keys belongs to the menu, so the key table must leave them alone, while plain
  // H stays a key of the chart. This is the rule behind the Ctrl+H row in the key table.
  for (int key : {'M', 'N', 'T', 'F', 'H', 'K', 'Z'}) EXPECT_TRUE(SayaMenuKey(key, ssCtrl)) << key;
  EXPECT_FALSE(SayaMenuKey('H', 0));
  EXPECT_TRUE(SayaMenuKey(platform::VK_F4, ssShift));
}

// Random keys in every modifier class (questions answered No) never leave the
// view outside rows 1 to 1001.
TEST_F(SayaChartKeyTest, RandomKeysKeepTheViewWithinRows) {
  // the legs in the current list: the reloads find them at once (no price files)
  CurrentList({Stock(1301, "A", 1, 100), Stock(2338, "B", 2, 100), Stock(4301, "C", 3, 100), Stock(4338, "D", 4, 100)});
  // A fixed seed gives the same keys in the same order on every run, so the step number in a
  // failure message can be reached again.
  std::mt19937 rng(47);
  std::vector<int> keys;
  // Takes the keys from the table itself, so a new row is tried without a change here. A key with
  // several rows is drawn more often.
  for (const ChartKeyRow& r : SayaChartKeys().Rows()) keys.push_back(r.key);
  // Six classes, the number the draw below divides by. Shift+Alt is among them although it has no
  // rows of its own and runs the plain command.
  const uint8_t classes[] = {0, ssShift, ssCtrl, ssShiftCtrl, ssAlt, ssShift | ssAlt};
  // The state is not reset between keys, so each one starts from whatever view, bar kind and mode
  // the keys before it left.
  for (int i = 0; i < 1000; ++i) {
    const int key = keys[rng() % keys.size()];
    const uint8_t shift = classes[rng() % 6];
    Press(key, shift);
    canvas.texts.clear();  // what was drawn is not looked at here
    canvas.lines.clear();
    // Checked after every key, so the message names the one that broke the rule: first bar at
    // least 1, last bar at most 1001, the live quote's row, and first not after last.
    ASSERT_GE(ViewFirstBar, 1) << i << ": key " << key << " shift " << int(shift);
    ASSERT_LE(ViewLastBar, 1001) << i << ": key " << key << " shift " << int(shift);
    ASSERT_LE(ViewFirstBar, ViewLastBar) << i << ": key " << key << " shift " << int(shift);
  }
}

// Shift+I and Ctrl+I open a leg's quote page on the configured portal (web
// addresses only); with the entry form closed nothing else changes.
TEST_F(SayaChartKeyTest, QuotePageOfEachLeg) {
  // Collects the addresses that would be opened, so no browser starts and the order of the calls
  // can be compared.
  velmora_test::RecordingShell shell;
  ASSERT_TRUE(platform::WriteTextLines(dir.path() + "/WebHosts.txt", {"QuotePortal = https://quote.example"}));
  ASSERT_TRUE(WebHostsLoad(dir.path()));
  Press('I', ssShift);
  // Shift goes to leg A and Ctrl to leg B, and each makes its leg the current stock.
  EXPECT_EQ(1301, CurMeigaraCode);
  Press('I', ssCtrl);
  EXPECT_EQ(2338, CurMeigaraCode);
  EXPECT_EQ((std::vector<std::string>{"https://quote.example/quote/1301", "https://quote.example/quote/2338"}),
            shell.opened);
  EXPECT_EQ(0, CurrentQuoteMode);
  // a portal that is no web address is not opened
  ASSERT_TRUE(platform::WriteTextLines(dir.path() + "/WebHosts.txt", {"QuotePortal = file:///etc/passwd"}));
  // The file is read only by this call, so it has to follow the rewrite before the new portal
  // counts.
  ASSERT_TRUE(WebHostsLoad(dir.path()));
  Press('I', ssShift);
  // Still the two addresses from before: the third press opened nothing.
  EXPECT_EQ(2u, shell.opened.size());
  // The loaded portal is shared state outside the fixture, so it is put back here before other
  // tests run.
  WebHostsReset();
}

}  // namespace
