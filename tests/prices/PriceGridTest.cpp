// The price grid: the table texts for each bar kind, the three-point signs,
// the margin and monthly columns, the live-quote row and the grid commands.
#include <gtest/gtest.h>

#include "app/Navigator.h"
#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"

using namespace prices_test;

namespace {

// Fills a price grid from the shared bar arrays and compares the resulting cell texts, captions
// and sizes with literal strings. A test writes its bars, and where needed indicator or margin
// values, into global tables, picks a bar kind through CurAshi and calls KabukaGridFill. Bars sit
// at the upper end of the array with the newest last, while the grid starts out showing the newest
// in row 1, so expectations go through C, which turns a bar number into its row. The later tests
// run the grid commands, which change global settings and refresh the grid, and the delete test
// also works on a real store in the data folder.
class PriceGridTest : public TableStoreTest {
 protected:
  // The base set-up runs first so that the stock and counts below are laid over its state. Slot 2
  // and code 1301 have to agree with the arguments the delete test gives to MakeStore and Stored.
  void SetUp() override {
    TableStoreTest::SetUp();
    MeigaraCount = 1;
    MeigaraList[1] = MeigaraRecordType{};
    MeigaraList[1].Code = 1301;
    MeigaraList[1].Slot = 2;
    MeigaraList[1].Name.Set("潮見");
    CurMeigaraIndex = 1;
    ListTitle = "活動銘柄";
    // The newest bar therefore sits at index 1000; the yearly test lowers this to 100 and puts its
    // bar there.
    LoadedBarCount = 1000;
  }
  // Puts the three inputs of the sign straight into the tables for bar i, so a test can pick
  // values near a limit without building a price history that yields them.
  void Signals(int32_t i, float dev, float vr, float rsi) {
    AverageTable[i].Deviation3 = dev;
    IndicatorTable[i].Vr = vr;
    IndicatorTable[i].Rsi = rsi;
  }
  // Each test gets a new grid, but within one test the cells survive from fill to fill, which the
  // weekly margin test relies on.
  KabukaGridType g;
  velmora_test::DialogsAsker asker_;
  const std::string& C(int32_t col, int32_t bar) { return g.Cell(col, KabukaGridBarRow(bar)); }
};

TEST_F(PriceGridTest, DailyRowsWithThreePointColumns) {
  TeisuRec.SantenSignDisp = 1;
  const int32_t d = Day(2023, 10, 6);
  BarArray[1] = MakeBar(Day(2019, 10, 1), 100, 110, 90, 105, 5);
  BarArray[995] = MakeBar(AddTradingDays(d, -5), 1400, 1450, 1390, 1440, 1000, -10);
  // An empty bar between dated ones: its own row must show just the bar number, and bar 997 after
  // it has a previous close of 0, so its change is the full 1500.
  BarArray[996] = MakeBar(0, 0, 0, 0, 0, 0);  // empty
  BarArray[997] = MakeBar(AddTradingDays(d, -3), 1500, 1520, 1490, 1500, 1000);
  BarArray[998] = MakeBar(AddTradingDays(d, -2), 1500, 1520, 1490, 1480, 1000);
  BarArray[999] = MakeBar(AddTradingDays(d, -1), 1500, 1520, 1490, 1495, 1000, 2000);
  BarArray[1000] = MakeBar(d, 1500, 1234567, 1490, 1510, 120000);
  Signals(995, -16, 60, 20);
  Signals(997, -13, 60, 20);
  Signals(998, 16, 100, 75);
  Signals(999, 13, 300, 50);
  // VR 300 and RSI 90 are both high, yet a deviation of 5 is too small to give a sign.
  Signals(1000, 5, 300, 90);
  KabukaGridFill(g);

  EXPECT_EQ(g.Caption, "株価表示： 活動銘柄 [日足]   1301  潮見");
  EXPECT_EQ(g.ColCount, 13);
  EXPECT_EQ(g.GridWidth, 645);
  // One heading row, 1000 bars and one trailing blank row.
  EXPECT_EQ(g.RowCount, 1002);
  const char* heads[] = {"",       "Day",  "初値",   "高値", "安値",   "終値",  "前日比",
                         "出来高", "増資", "乖離率", "ＶＲ", "ＲＳＩ", "サイン"};
  for (int c = 0; c < 13; ++c) EXPECT_EQ(g.Cell(c, 0), heads[c]) << c;

  struct Want {
    int32_t bar, col;
    const char* text;
  };
  // The change is the close less the previous bar's close: 1510 - 1495 = 15 for bar 1000. Column 8
  // shows the stored number in thousandths, so 2000 reads 2.000 and -10 reads -0.010. Bar 1 has no
  // bar before it and leaves the change blank.
  const Want wants[] = {
      {1000, 0, "  1000"},
      {1000, 1, "23/10/06"},
      {1000, 2, "    1,500"},
      {1000, 3, "1,234,567"},
      {1000, 5, "    1,510"},
      {1000, 6, "       15"},
      {1000, 7, "   120,000"},
      {1000, 8, ""},
      {1000, 9, "    5.0"},
      {1000, 10, "  300.0"},
      {1000, 12, ""},
      {999, 6, "       15"},
      {999, 8, " 2.000"},
      {999, 12, " ▽"},
      {998, 12, " ▼"},
      {997, 12, " △"},
      {997, 6, "    1,500"},  // change against an empty bar
      {996, 0, "   996"},
      {996, 1, ""},
      {996, 2, ""},
      {996, 6, ""},
      {995, 8, "-0.010"},
      {995, 9, "  -16.0"},
      {995, 12, " ▲"},
      {1, 1, "19/10/01"},
      {1, 6, ""},
      {2, 1, ""},
  };
  for (const Want& w : wants) EXPECT_EQ(C(w.col, w.bar), w.text) << "bar " << w.bar << " col " << w.col;
  EXPECT_EQ(g.Cell(0, 1001), "");  // the trailing row shows no bar
}

TEST_F(PriceGridTest, ThreePointSignRule) {
  struct Case {
    float d, v, r;
    const char* sign;
  };
  // Deviation decides first: -12 and 12 give nothing whatever the other two say. The filled ▲
  // needs both a low VR and a low RSI, as 70 or 25 alone drops it to △. The filled ▼ needs just
  // one high value: 251 with RSI 10 is enough, and so is RSI 75 with VR 100, but 250 with 70 is
  // not.
  const Case cases[] = {{-16, 60, 20, " ▲"}, {-16, 70, 20, " △"}, {-16, 60, 25, " △"}, {-13, 60, 20, " △"},
                        {-12, 0, 0, ""},     {12, 999, 99, ""},   {13, 300, 80, " ▽"}, {16, 100, 75, " ▼"},
                        {16, 251, 10, " ▼"}, {16, 250, 70, " ▽"}, {0, 0, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(KabukaSantenSign(c.d, c.v, c.r), c.sign) << c.d << " " << c.v << " " << c.r;
}

TEST_F(PriceGridTest, LiveQuoteRowIsNewestAndTheLoadedCountIsKept) {
  BarArray[1000] = MakeBar(Day(2023, 10, 5), 100, 110, 90, 100, 5);
  BarArray[1001] = MakeBar(Day(2023, 10, 6), 100, 120, 95, 118, 7);
  // The live quote lies one past the loaded bars, so the view end and not LoadedBarCount sets the
  // number of rows: 1001 + 2 = 1003.
  ViewLastBar = 1001;
  KabukaGridFill(g);
  EXPECT_EQ(g.RowCount, 1003);
  EXPECT_EQ(g.Cell(0, 1), "  1001");
  EXPECT_EQ(g.Cell(1, 1), "23/10/06");
  EXPECT_EQ(g.Cell(6, 1), "       18");
  EXPECT_EQ(g.Cell(1, 2), "23/10/05");
  EXPECT_EQ(LoadedBarCount, 1000);
}

TEST_F(PriceGridTest, WeeklyMarginColumnsAndPastGeneration) {
  CurAshi = AshiType::Week;
  ShuashiGeneration = 23;
  BarArray[999] = MakeBar(Day(2023, 9, 29), 100, 110, 90, 100, 5);
  BarArray[1000] = MakeBar(Day(2023, 10, 6), 100, 110, 90, 100, 5);
  SinyouZanTable[999] = {Day(2023, 9, 29), 1000, 0};
  SinyouZanTable[1000] = {Day(2023, 10, 6), 12345, 6789};
  // Seeds the ratio cell before the fill; in an untouched grid a skipped cell and a cleared one
  // would look the same.
  g.Cell(15, KabukaGridBarRow(999)) = "old";
  KabukaGridFill(g);
  EXPECT_EQ(g.Caption, "株価表示： 活動銘柄 [23年:週足]   1301  潮見");
  EXPECT_EQ(g.ColCount, 17);
  EXPECT_EQ(g.GridWidth, 863);
  EXPECT_EQ(g.Cell(13, 0), "信用買残");
  EXPECT_EQ(g.Cell(16, 0), "信用月日");
  EXPECT_EQ(C(13, 1000), "   12,345");
  EXPECT_EQ(C(14, 1000), "    6,789");
  // Buy balance over sell balance, 12345 / 6789 = 1.818, shown to two places.
  EXPECT_EQ(C(15, 1000), "     1.82");
  EXPECT_EQ(C(16, 1000), "2023/10/06");
  EXPECT_EQ(C(14, 999), "        0");
  EXPECT_EQ(C(15, 999), "old");  // a sell balance of 0 leaves the ratio cell as it was

  // The same bars in a grid never filled before: the skipped ratio cell is simply blank.
  KabukaGridType fresh;
  KabukaGridFill(fresh);
  EXPECT_EQ(fresh.Cell(15, KabukaGridBarRow(999)), "");
}

TEST_F(PriceGridTest, MonthlyAverageAndComparisons) {
  CurAshi = AshiType::Month;
  // Closes of bars 1..10 and highs 100, 200, .. 1000.
  const int32_t closes[] = {0, 50, 0, 70, 60, 80, 90, 85, 85, 95, 60};
  int32_t d = Day(2023, 1, 31);
  for (int32_t i = 1; i <= 10; ++i) {
    BarArray[990 + i] = MakeBar(MonthLastTradingDay(d), 40, i * 100, 30, closes[i], 1);
    d = AddMonths(1, d);
  }
  LoadedBarCount = 1000;
  KabukaGridFill(g);
  EXPECT_EQ(g.ColCount, 16);
  EXPECT_EQ(g.GridWidth, 730);
  EXPECT_EQ(g.Cell(9, 0), "５月高値平均");
  EXPECT_EQ(g.Cell(15, 0), "6月前");
  // Bar 1000: highs 600..1000 -> 800; close 60 against 95, 85, 85, 90, 80, 60.
  EXPECT_EQ(C(9, 1000), "   800");
  // Column 9 + k compares with the close k months back. ● means the close is not above the earlier
  // one: the last mark compares 60 with 60, so a tie counts as ●.
  const char* cmp1000[] = {" ●", " ●", " ●", " ●", " ●", " ●"};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(C(9 + k, 1000), cmp1000[k - 1]) << k;
  // Bar 997 (close 85): 997-1 has 90, -2 80, -3 60, -4 70, -5 close 0 (no cell), -6 50.
  const char* cmp997[] = {" ●", " ○", " ○", " ○", "", " ○"};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(C(9 + k, 997), cmp997[k - 1]) << k;

  // The first bars of the array have no five months before them: no average.
  for (int32_t i = 1; i <= 10; ++i) BarArray[i] = BarArray[990 + i];
  BarArrayClear(11, 1000);
  BarArray[-1].High = 999999;  // never read
  KabukaGridFill(g);
  EXPECT_EQ(C(9, 4), "");
  // Bar 5 is the first with five highs up to and including its own: (100 + 200 + 300 + 400 + 500)
  // / 5 = 300. Bar 4 would have to reach down to bar 0.
  EXPECT_EQ(C(9, 5), "   300");
  EXPECT_EQ(C(10, 1), "");
}

TEST_F(PriceGridTest, YearlyShape) {
  CurAshi = AshiType::Year;
  LoadedBarCount = 100;
  BarArray[100] = MakeBar(Day(2022, 12, 30), 100, 110, 90, 100, 5);
  KabukaGridFill(g);
  EXPECT_EQ(g.Caption, "株価表示： 活動銘柄 [年足]   1301  潮見");
  EXPECT_EQ(g.ColCount, 9);
  EXPECT_EQ(g.GridWidth, 480);
  EXPECT_EQ(g.RowCount, 102);
  EXPECT_EQ(g.Cell(0, 1), "   100");
  EXPECT_EQ(g.Cell(0, 100), "     1");
  EXPECT_EQ(g.Cell(0, 101), "");
}

TEST_F(PriceGridTest, RowOrderFlipsAndComesBack) {
  BarArray[999] = MakeBar(Day(2023, 10, 5), 100, 110, 90, 100, 5);
  BarArray[1000] = MakeBar(Day(2023, 10, 6), 100, 110, 90, 101, 5);
  KabukaGridFill(g);
  EXPECT_EQ(g.Cell(1, 1), "23/10/06");
  // The command flips the setting and refills the grid itself. With oldest first, bar 1000 moves
  // to row 1000 and row 1 shows the empty bar 1.
  KabukaGridReverse(g);
  EXPECT_EQ(TeisuRec.KabukaHyojiJun, 0);
  EXPECT_EQ(g.Cell(0, 1000), "  1000");
  EXPECT_EQ(g.Cell(1, 1000), "23/10/06");
  EXPECT_EQ(g.Cell(1, 1), "");
  KabukaGridReverse(g);
  EXPECT_EQ(TeisuRec.KabukaHyojiJun, 1);
  EXPECT_EQ(g.Cell(1, 1), "23/10/06");
  EXPECT_EQ(g.Cell(1, 2), "23/10/05");
}

TEST_F(PriceGridTest, SplitSwitchSetsTheChartCaptionAndForcesAReload) {
  std::string caption;
  nav::Register(nav::ChartCaptionSet, [&](const std::string& c) { caption = c; });
  ChartCaptionBase = "1301 潮見";
  // Starts from a real code so that the 0 expected later shows the switch cleared it; with no
  // matching previous code the next load cannot be taken as already done.
  PrevMeigaraCode = 1301;
  SplitAdjustOff = 1;
  CurrentQuoteMode = 1;
  KabukaGridSplitSwitch(g);
  EXPECT_EQ(SplitAdjustOff, 0);
  EXPECT_EQ(caption, "1301 潮見分割割戻チャート 時価 ");
  EXPECT_EQ(PrevMeigaraCode, 0);
  KabukaGridSplitSwitch(g);
  EXPECT_EQ(SplitAdjustOff, 1);
  EXPECT_EQ(caption, "1301 潮見");
  // The handler holds a reference to the local caption, so it has to be removed before the test
  // returns.
  nav::Unregister(nav::ChartCaptionSet);
}

TEST_F(PriceGridTest, SpaceStepsAndEnlargedViewHandOver) {
  BarArray[1000] = MakeBar(Day(2023, 10, 6), 100, 110, 90, 100, 5);
  KabukaGridFill(g);
  // The row is not set again between the key presses, so each expected row builds on the one
  // before: 5 to 3 on monthly bars, 3 to 2 on weekly, and no move on daily.
  g.Row = 5;
  CurAshi = AshiType::Month;
  KabukaGridSpaceKey(g);
  EXPECT_EQ(g.Row, 3);
  CurAshi = AshiType::Week;
  KabukaGridSpaceKey(g);
  EXPECT_EQ(g.Row, 2);
  CurAshi = AshiType::Day;
  KabukaGridSpaceKey(g);
  EXPECT_EQ(g.Row, 2);
  KabukaGridKakudaiSet(g);  // row 2 shows bar 999
  EXPECT_EQ(KakudaiRow, 2);
  EXPECT_EQ(KakudaiStartBar, 1);
  int32_t start = 0, end = 0;
  // Bars 1 to 6 are left unset, so the period has to start at the first dated bar and not at index
  // 1.
  BarArray[7] = MakeBar(Day(2019, 12, 2), 1, 1, 1, 1, 1);
  KabukaGridPeriod(start, end);
  EXPECT_EQ(start, Day(2019, 12, 2));
  EXPECT_EQ(end, Day(2023, 10, 6));
}

TEST_F(PriceGridTest, DeleteNeedsPermissionAndTwoAnswers) {
  const Series days = DailySeries(Day(2023, 10, 6));
  MakeStore(1301, 2, days);
  Load(AshiType::Day);
  ASSERT_EQ(BarArray[1000].Date, Day(2023, 10, 6));
  KabukaGridFill(g);

  // The return value is true here and after both later calls, so it does not tell whether anything
  // was deleted; the bars and the store have to be checked.
  EXPECT_TRUE(KabukaGridDelete(g, asker_));  // corrections not allowed: nothing at all
  EXPECT_EQ(BarArray[1000].Date, Day(2023, 10, 6));

  EXPECT_EQ(KabukaCrrctnToggle(), "F1修正可能");
  {
    velmora_test::ScriptedDialogs dialogs;
    // Accepting the first prompt and cancelling the second clears the loaded bars and the grid but
    // leaves the files alone.
    dialogs.Input("").InputCancel();
    EXPECT_TRUE(KabukaGridDelete(g, asker_));
    EXPECT_TRUE(dialogs.Saw("この銘柄のこの期間の株価を削除します。"));
  }
  EXPECT_EQ(BarArray[1000].Date, 0);
  EXPECT_EQ(g.Cell(1, 1), "");
  EXPECT_EQ(Stored(1, 1301, 2, 1000).Date, Day(2023, 10, 6));  // the store is untouched

  // Reloads from the store, since the half-confirmed delete emptied the bars in memory.
  Load(AshiType::Day);
  {
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Input("").Input("");
    EXPECT_TRUE(KabukaGridDelete(g, asker_));
  }
  EXPECT_EQ(SplitAdjustOff, 1);
  Load(AshiType::Day);
  // After both prompts are accepted a new load finds no valid bar, so this time the stored prices
  // are gone too.
  EXPECT_EQ(ValidBarCount, 0);
  EXPECT_EQ(KabukaCrrctnToggle(), "F1修正不可");
}

}  // namespace
