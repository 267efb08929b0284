// The display switches, crossing mode, live-quote release and row, reverse
// the aim and release everything.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SayaShownPair.h"
#include "RecordingCanvas.h"
#include "SayaFixture.h"
#include "SayaKeyAsker.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaDispSwitch.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaSeries.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

using namespace saya_test;

// Steps a switch from `start` and returns the bytes met.
template <class F>
std::vector<int> Walk(F next, uint8_t start, int steps) {
  std::vector<int> out;
  uint8_t v = start;
  // The value is stored after the step, so the list leaves out the start, and a full cycle from 0
  // ends with 0.
  for (int i = 0; i < steps; ++i) out.push_back(v = next(v));
  return out;
}

TEST(SayaDispSwitch, Cycles) {
  using V = std::vector<int>;
  EXPECT_EQ((V{8, 1, 2, 4, 16, 0}), Walk(SayaHeikinNext, 0, 6));  // six presses: back to none
  EXPECT_EQ(0, SayaHeikinNext(3));                                 // two periods: the whole byte
  EXPECT_EQ(0, SayaHeikinNext(0x20 | 3));
  EXPECT_EQ(0x20 | 8, SayaHeikinNext(0x20));                       // the bold bit stays on a step
  // Bits 4 and 8 are the two periods and 0x10 is set by each of these steps, so the third press
  // leaves 0x10 with no period. Below, 0x3C loses both period bits but keeps 0x20.
  EXPECT_EQ((V{0x14, 0x18, 0x10}), Walk(SayaBollingerKikanNext, 0, 3));
  EXPECT_EQ(0x30, SayaBollingerKikanNext(0x3C));                   // both periods: none
  // From nothing, the first press sets 0x10 and supplies period 8, the second adds 0x20, and the
  // third clears both of those bits but leaves the period for the next time.
  EXPECT_EQ((V{0x18, 0x38, 0x08}), Walk(SayaBollingerNext, 0, 3));
  EXPECT_EQ(0x14, SayaBollingerNext(0x04));                        // a period set: 8 not added
  EXPECT_EQ(0x00, SayaBollingerNext(0x20));
  // The two bold values alternate and do not come back to 0; 0 is reached from 3, where both are
  // set.
  EXPECT_EQ((V{1, 2, 1, 2}), Walk(SayaBollingerBoldNext, 0, 4));
  EXPECT_EQ(0, SayaBollingerBoldNext(3));
  EXPECT_EQ((V{3, 1, 0}), Walk(SayaParabolicNext, 0, 3));
  // 2 is the bold bit on its own, with nothing displayed; it goes to 0, not on to 3.
  EXPECT_EQ(0, SayaParabolicNext(2));
  EXPECT_EQ((V{1, 2, 3, 0}), Walk(SayaMacdNext, 0, 4));
  // Bit 4 is outside the normal cycle: 7 falls back to 3, while 4, 5 and 6 go to 0. Bit 8, the
  // bold bit, is carried through a step, so 8 becomes 9.
  EXPECT_EQ(3, SayaMacdNext(7));
  for (uint8_t f : {4, 5, 6}) EXPECT_EQ(0, SayaMacdNext(f)) << int(f);
  EXPECT_EQ(8 | 1, SayaMacdNext(8));
}

// Layout runs 1, 3, 7 and back to 1, so pressing on from 1 does not reach 0; 0 comes from values
// with bit 1 clear, and then 0x40 is dropped too, though 0x41 to 0x43 keeps it. Line bold changes
// one bit per press: 0, 1, 3, 2, 0. Chart style alternates the 0x10 bit and swaps 4 (line) for 8
// (bars) whenever 0x10 goes off, leaving the low two bits alone.
TEST(SayaDispSwitch, CyclesWithTexts) {
  const struct {
    SayaSwitchStep (*next)(uint8_t);
    uint8_t from, to;
    const char* text;
  } cases[] = {
      {SayaChartLayoutNext, 0, 1, "鞘チャート表示"},         {SayaChartLayoutNext, 1, 3, "銘柄Ａ・Ｂチャート表示"},
      {SayaChartLayoutNext, 3, 7, "鞘チャート拡大表示"},     {SayaChartLayoutNext, 7, 1, "鞘チャートのみ表示"},
      {SayaChartLayoutNext, 5, 1, "鞘チャート縮小表示"},     {SayaChartLayoutNext, 2 | 0x40, 0, "鞘チャート非表示"},
      {SayaChartLayoutNext, 4, 0, "鞘チャート非表示"},       {SayaChartLayoutNext, 6, 0, "鞘チャート非表示"},
      {SayaChartLayoutNext, 0x40 | 1, 0x40 | 3, "銘柄Ａ・Ｂチャート表示"},
      {SayaLineBoldNext, 0, 1, "鞘チャート太線表示"},        {SayaLineBoldNext, 1, 3, "銘柄チャート太線表示"},
      {SayaLineBoldNext, 3, 2, "鞘チャート細線表示"},        {SayaLineBoldNext, 2, 0, "銘柄チャート細線表示"},
      {SayaChartStyleNext, 4, 0x14, "鞘始値終値線チャート"}, {SayaChartStyleNext, 0x14, 8, "鞘棒グラフ"},
      {SayaChartStyleNext, 8, 0x18, "鞘始値終値線棒グラフ"}, {SayaChartStyleNext, 0x18, 4, "鞘終値線チャート"},
      {SayaChartStyleNext, 0, 0x10, "鞘始値終値線チャート"}, {SayaChartStyleNext, 0x0C, 0x18, "鞘始値終値線棒グラフ"},
      {SayaChartStyleNext, 0x10, 4, "鞘終値線チャート"},     {SayaChartStyleNext, 0x1C, 8, "鞘チャート表示"},
      {SayaChartStyleNext, 3 | 4, 3 | 0x14, "鞘始値終値線チャート"},
  };
  for (const auto& c : cases) {
    const SayaSwitchStep s = c.next(c.from);
    // The casts make a failure print numbers, since a uint8_t would be printed as a character.
    EXPECT_EQ(int(c.to), int(s.next)) << int(c.from);
    EXPECT_EQ(std::string(c.text), s.text) << int(c.from);
  }
}

// Unlike the display settings, the pair list is written to its file during setup, so tests can
// clear the table and reload it to see what a command really saved. The pair is shown after the
// save, with the recording canvas already in place.
class SayaSwitchCommandTest : public SayaStoreTest {
 protected:
  velmora_test::RecordingCanvas canvas{1000, 700};
  KeyAsker ask;
  void SetUp() override {
    SayaStoreTest::SetUp();
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
    ChartCanvas = &canvas;
    SayaListPath = SayaFolder + "鞘基本.TRY";
    SayaListTable[1] = Pair(1301, 2338, 1, 1);
    SayaListCount = 1;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    saya_test::ShowPair(1);
  }
  void TearDown() override {
    ChartCanvas = nullptr;
    SayaStoreTest::TearDown();
  }
  SayaTeisuRecordType SavedTeisu() {
    // Loading overwrites the global SayaTeisu, so the settings in memory are set aside and put
    // back. A test can then compare saved and current values without disturbing the commands that
    // follow.
    const SayaTeisuRecordType now = SayaTeisu;
    EXPECT_TRUE(SayaTeisuLoad());
    const SayaTeisuRecordType saved = SayaTeisu;
    SayaTeisu = now;
    return saved;
  }
};

TEST_F(SayaSwitchCommandTest, SavedOrNotAsEachSays) {
  SayaHeikinToggle();
  EXPECT_EQ(8, SayaTeisu.HeikinSelect);
  EXPECT_EQ(8, SavedTeisu().HeikinSelect);
  SayaChartLayoutToggle();
  // The mask keeps the three layout bits and ignores the other display flags in the same byte.
  EXPECT_EQ(1, SavedTeisu().DispFlags & 7);
  EXPECT_TRUE(canvas.Saw("鞘チャート表示"));
  SayaParabolicToggle();  // redrawn, not saved
  EXPECT_EQ(3, SayaTeisu.ParabolicFlags);
  // Memory holds 3 while the file still holds 0, which is what tells a redraw-only switch from a
  // saved one.
  EXPECT_EQ(0, SavedTeisu().ParabolicFlags);
  SayaTenpaiToggle(ask);
  SayaTenpaiToggle(ask);
  EXPECT_EQ((std::vector<std::string>{"聴牌仕掛設定", "聴牌仕掛解除"}), ask.shown);
  EXPECT_EQ(0, SavedTeisu().KensyutuShikakeFlags & 1);
}

TEST_F(SayaSwitchCommandTest, AllBoldSetsAndClearsEveryBoldBit) {
  // A displayed MACD is set first to show that bold is added beside the selection: 1 becomes 1 | 8
  // = 9, and the second press brings back 1.
  SayaTeisu.MacdFlags = 1;
  SayaAllBoldToggle();
  EXPECT_EQ(0x80, TeisuRec.LineBoldFlags & 0x80);
  EXPECT_EQ(2, SayaTeisu.ParabolicFlags);
  EXPECT_EQ(3, SayaTeisu.ChartKindFlags);
  EXPECT_EQ(0x20, SayaTeisu.HeikinSelect);
  EXPECT_EQ(1, SayaTeisu.BollingerFlags);
  EXPECT_EQ(9, SayaTeisu.MacdFlags);
  SayaAllBoldToggle();
  EXPECT_EQ(0, TeisuRec.LineBoldFlags);
  EXPECT_EQ(0, SayaTeisu.ChartKindFlags | SayaTeisu.ParabolicFlags | SayaTeisu.HeikinSelect | SayaTeisu.BollingerFlags);
  EXPECT_EQ(1, SayaTeisu.MacdFlags);
}

TEST_F(SayaSwitchCommandTest, CrossingModeAndQuoteRelease) {
  // An old generation and a view away from the newest row are set up so that leaving crossing mode
  // has something to undo: the view goes back to row 1000 and the generation to -1, the live
  // files.
  VisibleBarCount = 150;
  ViewLastBar = 700;
  HiashiGeneration = 20;
  SayaWatariToggle();
  EXPECT_EQ(1, WatariMode);  // the marker shown once by the reload's redraw
  EXPECT_TRUE(canvas.Saw("渡り    "));
  SayaWatariToggle();
  EXPECT_EQ(0, WatariMode);
  EXPECT_EQ(1000, ViewLastBar);
  EXPECT_EQ(-1, HiashiGeneration);
  EXPECT_TRUE(canvas.Saw("チャートは現在日に戻ります"));

  CurrentQuoteMode = 1;
  // Row 1001 is the live quote's row. Releasing it moves the end back to 1000 and narrows the full
  // view to 500 bars, so the first bar is 1000 - 500 + 1 = 501.
  ViewLastBar = VisibleBarCount = 1001;
  SayaJikaRelease();
  EXPECT_EQ(0, CurrentQuoteMode);
  EXPECT_EQ(1000, ViewLastBar);
  EXPECT_EQ(500, VisibleBarCount);
  EXPECT_EQ(501, ViewFirstBar);
}

// Which direction bit flips depends on the dates: 4 for a provisional entry, 2 for an entry. The
// provisional date is set back to 0 midway so that the entry is chosen, and the 4 from the first
// press must survive the second.
TEST_F(SayaSwitchCommandTest, ReverseTheAim) {
  SayaPairRecordType& p = SayaListTable[1];
  // a provisional entry: its direction
  p.KariShikakeDate = Day(2024, 5, 1);
  SayaHoukouToggle(ask);
  EXPECT_EQ(4, p.Flags);
  // an entry: the entry direction, saved
  p.KariShikakeDate = 0;
  p.ShikakeDate = Day(2024, 5, 1);
  SayaHoukouToggle(ask);
  EXPECT_EQ(4 | 2, p.Flags);
  // Clearing the table first proves that the reversed direction was written to the file.
  SayaListClear(0, SayaListMax);
  ASSERT_TRUE(SayaListLoad());
  EXPECT_EQ(4 | 2, SayaListTable[1].Flags);
  // fixed data: refused, nothing changes
  SayaListTable[1].Flags = 0x40;
  SayaHoukouToggle(ask);
  EXPECT_EQ(0x40, SayaListTable[1].Flags);
  EXPECT_TRUE(ask.Saw("鞘データーが固定されています。"));
}

// With the entry form open the reversal shows the tab of what it reversed.
TEST_F(SayaSwitchCommandTest, ReverseTheAimSelectsTheFormTab) {
  int tabShown = 0, legsShown = 0;
  // The form is made to look open, and counters stand in for its two redraw calls. The lambdas
  // refer to this test's locals, so they have to be unregistered before it returns.
  nav::Register(nav::SayaShikakeFormExists, [] { return true; });
  nav::Register(nav::SayaShikakeTabDisp, [&] { ++tabShown; });
  nav::Register(nav::SayaShikakeDisp, [&] { ++legsShown; });
  SayaPairRecordType& p = SayaListTable[1];
  p.ShikakeDate = Day(2024, 5, 1);
  ShikakeFace.Tab = 0;
  SayaHoukouToggle(ask);
  EXPECT_EQ(1, ShikakeFace.Tab);  // the entry
  // Now both dates are set, and the provisional entry takes precedence, so the tab goes from 1
  // back to 0.
  p.KariShikakeDate = Day(2024, 5, 2);
  SayaHoukouToggle(ask);
  EXPECT_EQ(0, ShikakeFace.Tab);  // the provisional entry
  EXPECT_EQ(2, tabShown);
  EXPECT_EQ(2, legsShown);
  // a failed save: the direction as the file has it, the tab as it was
  ShikakeFace.Tab = 1;
  const uint8_t flags = p.Flags;
  // 0 makes the very next atomic write fail; -1 afterwards switches the failure off so later
  // writes work again.
  platform::FailNextAtomicWriteAfter(0);
  SayaHoukouToggle(ask);
  platform::FailNextAtomicWriteAfter(-1);
  EXPECT_EQ(int(flags), int(p.Flags));
  EXPECT_EQ(1, ShikakeFace.Tab);
  EXPECT_FALSE(ask.shown.empty());
  nav::Unregister(nav::SayaShikakeFormExists);
  nav::Unregister(nav::SayaShikakeTabDisp);
  nav::Unregister(nav::SayaShikakeDisp);
}

// Quote release from a view starting at bar 1 widens to 500 bars within the rows.
TEST_F(SayaSwitchCommandTest, QuoteReleaseKeepsTheViewWithinRows) {
  LoadedBarCount = 1000;
  const struct {
    int32_t quote, last, count;
    int32_t wantLast, wantCount;
  } cases[] = {
      {0, 150, 150, 500, 500},     // from bar 1 with 150 shown
      {1, 1001, 1001, 1000, 500},  // the whole live view
      {0, 700, 150, 700, 150},     // not from bar 1: as it was
  };
  for (const auto& c : cases) {
    CurrentQuoteMode = c.quote;
    ViewLastBar = c.last;
    VisibleBarCount = c.count;
    ViewFirstBar = c.last - c.count + 1;
    // Set again on each pass, so no case depends on what the one before it did to the row count.
    LoadedBarCount = 1000;
    SayaJikaRelease();
    EXPECT_EQ(0, CurrentQuoteMode);
    EXPECT_EQ(c.wantLast, ViewLastBar) << c.last;
    EXPECT_EQ(c.wantCount, VisibleBarCount) << c.last;
    EXPECT_EQ(c.wantLast - c.wantCount + 1, ViewFirstBar) << c.last;
    EXPECT_GE(ViewFirstBar, 1) << c.last;
  }
}

// Fixed data (0x40) is not refused outright here as it is for a reversal: the command asks first.
// Answering no leaves the flags, date and price untouched; answering yes clears them together,
// including the fixed bit itself.
TEST_F(SayaSwitchCommandTest, ReleaseEverythingAsksOnFixedData) {
  SayaPairRecordType& p = SayaListTable[1];
  p.Flags = 0x40 | 1;
  p.ShikakeDate = Day(2024, 5, 1);
  p.KariShikakeKabukaA = 100;
  // Shown again because the flags were changed after setup had already shown the pair.
  saya_test::ShowPair(1);  // shown with its legs swapped
  ask.answers.push_back(false);
  SayaShikakeIkkatsuDel(ask);
  EXPECT_EQ(0x41, p.Flags);
  EXPECT_EQ(100, p.KariShikakeKabukaA);
  ask.answers.push_back(true);
  SayaShikakeIkkatsuDel(ask);
  EXPECT_EQ(0, p.Flags);
  EXPECT_EQ(0, p.ShikakeDate);
  EXPECT_EQ(0, p.KariShikakeKabukaA);
  // not saved here
  SayaListClear(0, SayaListMax);
  ASSERT_TRUE(SayaListLoad());
  EXPECT_EQ(0, SayaListTable[1].Flags);  // the file never had them
}

TEST(SayaJikaRow, DailyRowFromBothQuotes) {
  // The series holds more than a thousand rows, so it is kept on the heap and not on the test's
  // stack.
  auto series = std::make_unique<SayaSeriesType>();
  series->Legs.TaniKabusuA = 100, series->Legs.UnitA = 2;
  series->Legs.TaniKabusuB = 1000, series->Legs.UnitB = 1;
  const int32_t today = Day(2024, 6, 18);
  SayaJikaRowFill(*series, false, true, {today, 1200, 1234}, true, {today, 300, 310});
  const SayaBarRecordType& r = series->Bars[1001];
  EXPECT_EQ(today, r.Date);
  // Prices are stored in hundredths: a close of 1234 becomes 123400, and the leg value is worked
  // out from that scaled number.
  EXPECT_EQ(123400, r.CloseA);
  EXPECT_EQ(SayaLegValue(100, 123400, 2), r.CloseValueA);
  EXPECT_EQ(SayaLegValue(1000, 31000, 1), r.CloseValueB);
  EXPECT_EQ(r.CloseValueA - r.CloseValueB, r.SayaClose);
  EXPECT_EQ(r.OpenValueA - r.OpenValueB, r.SayaOpen);
  EXPECT_EQ(1001, series->ValidBarCount);
  // weekly: row 1000's closes
  SayaJikaRowFill(*series, true, true, {today, 1200, 1250}, true, {today, 300, 300});
  EXPECT_EQ(125000, series->Bars[1000].CloseA);
  EXPECT_EQ(1000, series->ValidBarCount);
  // one leg without a quote leaves the row as it was
  const SayaBarRecordType before = series->Bars[1001];
  SayaJikaRowFill(*series, false, true, {today, 1, 1}, false, {});
  EXPECT_EQ(before.SayaClose, series->Bars[1001].SayaClose);
}

TEST_F(SayaSwitchCommandTest, DrawInQuoteModeFillsTheLiveRow) {
  CurrentQuoteMode = 1;
  ViewLastBar = 1000;
  SayaCodeA = 1301, SayaCodeB = 2338;
  std::vector<int32_t> asked;
  // The fetcher logs the codes it is asked for and gives the legs different closes, 510 and 490,
  // so a mix-up between them would show.
  SayaJikaState.QuoteFetch = [&](int32_t code, SayaQuote& q) {
    asked.push_back(code);
    q = {Day(2024, 6, 18), 500, code == 1301 ? 510 : 490};
    return true;
  };
  SayaChartDraw();
  // A daily view ending at 1000 is moved on by one so that the live row is on the chart.
  EXPECT_EQ(1001, ViewLastBar);
  // One fetch per leg, A before B.
  EXPECT_EQ((std::vector<int32_t>{1301, 2338}), asked);
  EXPECT_EQ(Day(2024, 6, 18), SayaBarTable[1001].Date);
  // weekly: a view ending at 1000 stays there, row 1000 gets the quote
  CurAshi = AshiType::Week;
  ViewLastBar = 1000;
  SayaChartDraw();
  EXPECT_EQ(1000, ViewLastBar);
  // Leg A's quote of 510 in hundredths.
  EXPECT_EQ(51000, SayaBarTable[1000].CloseA);
}

}  // namespace
