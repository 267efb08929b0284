// The price grid on the current pair: the spread series as rows, newest
// first, with the live-quote row when it is in view, the caption by bar kind
// and generation, and the chart's bar count left as it was.
#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "prices/Kabudisp.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Drives the pair grid through shared global state: a test puts bars into SayaBarTable and
// SayaIndicatorArray, calls SayaKabukaGridFill on the fixture's grid, then reads cells, sizes and
// caption back. SetUp resets the application state first and only then sets the bar limits, bar
// kind, names and units; TearDown resets it again, so one test's bars do not reach the next.
class SayaPriceGridTest : public ::testing::Test {
 protected:
  KabukaGridType g;
  void SetUp() override {
    app::ResetAllState();
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    ShuashiGeneration = -1;
    LoadedBarCount = 1000;
    ViewLastBar = 1000;
    SayaListName = "鞘任意";
    SayaMeigaraNameA = "潮見";
    SayaMeigaraNameB = "白浜";
    SayaUnitA = 2;
    SayaUnitB = 3;
  }
  void TearDown() override { app::ResetAllState(); }
  // Amounts are in hundredths: 100050 shows as 1000.5. The closing figures agree with each other,
  // as 20200000 less 15300000 is the 4900000 passed for bar 1000. Prices and average are filled in
  // even for a date of 0, so bar 999 differs from a full bar only in its date and spread close.
  static void Row(int32_t n, int32_t date, int64_t close) {
    SayaBarRecordType& r = SayaBarTable[n];
    r.Date = date;
    r.OpenA = 100050;
    r.CloseA = 101000;
    r.CloseValueA = 20200000;
    r.OpenB = 50000;
    r.CloseB = 51000;
    r.CloseValueB = 15300000;
    r.SayaOpen = 4000000;
    r.SayaClose = close;
    SayaIndicatorArray[n].Heikin = 480000;
  }
};

TEST_F(SayaPriceGridTest, RowsNewestFirstAndAnEmptyRowShowsOnlyItsNumber) {
  Row(1000, EncodeDay(2024, 6, 14), 4900000);
  Row(999, 0, 0);  // the legs had no common date
  Row(998, EncodeDay(2024, 6, 12), 4800000);
  SayaIndicatorArray[998].Heikin = 0;  // outside the average's range
  SayaKabukaGridFill(g);
  EXPECT_TRUE(g.SayaMode);
  EXPECT_EQ(g.ColCount, 11);
  // One heading row and bars 1000 down to 1, so bar n stands in row 1001 - n: bar 998 in row 3,
  // bar 1 in row 1000.
  EXPECT_EQ(g.RowCount, 1001);
  // The terms add up to 650: 130 and eleven more, as many as the columns. The window is 30 wider,
  // 680.
  EXPECT_EQ(g.GridWidth, 130 + 35 + 55 + 40 + 40 + 65 + 40 + 40 + 65 + 45 + 45 + 50);
  EXPECT_EQ(g.WindowWidth(), g.GridWidth + 30);
  const char* heads[] = {"1000", " 年月日", "Ａ初値", "Ａ終値", "Ａ理論株価", "Ｂ初値",
                         "Ｂ終値", "Ｂ理論株価", "初値鞘", "終値鞘", "ＭＡ２６"};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(g.Cell(c, 0), heads[c]) << c;
  struct Want {
    int col, row;
    std::string text;
  } wants[] = {
      {0, 1, "1000"},
      {1, 1, "24/6/14"},
      {2, 1, FormatNum2(1000.5, 6)},
      {3, 1, FormatNum2(1010, 6)},
      {4, 1, FormatNum2(202000, 10)},
      {5, 1, FormatNum2(500, 6)},
      {6, 1, FormatNum2(510, 6)},
      {7, 1, FormatNum2(153000, 10)},
      {8, 1, FormatNum2(40000, 6)},
      {9, 1, FormatNum2(49000, 6)},
      {10, 1, FormatNum2(4800, 6)},
      {0, 2, "999"},
      {1, 2, ""},
      {9, 2, ""},
      {0, 3, "998"},
      {9, 3, FormatNum2(48000, 6)},
      {10, 3, FormatNum2(0, 6)},
      {0, 1000, "1"},
  };
  for (const Want& w : wants) EXPECT_EQ(g.Cell(w.col, w.row), w.text) << w.col << "," << w.row;
  EXPECT_EQ(g.Caption, " 鞘株価表示：鞘任意銘柄 [日足] Ａ：潮見 2ユニット，Ｂ：白浜 3ユニット");
}

TEST_F(SayaPriceGridTest, LiveQuoteRowListedAndTheBarCountKept) {
  Row(1001, EncodeDay(2024, 6, 17), 5000000);
  Row(1000, EncodeDay(2024, 6, 14), 4900000);
  // One past LoadedBarCount, which brings bar 1001 into view. Rows then count down from it: 1001
  // in row 1, 1000 in row 2.
  ViewLastBar = 1001;
  SayaKabukaGridFill(g);
  EXPECT_EQ(g.RowCount, 1002);
  EXPECT_EQ(g.Cell(0, 0), "1001");
  EXPECT_EQ(g.Cell(0, 1), "1001");
  EXPECT_EQ(g.Cell(1, 1), "24/6/17");
  EXPECT_EQ(g.Cell(1, 2), "24/6/14");
  EXPECT_EQ(LoadedBarCount, 1000);  // the chart's bar limits stay
}

TEST_F(SayaPriceGridTest, CaptionByKindAndGeneration) {
  // Day bars take their year from HiashiGeneration, week bars from ShuashiGeneration, and -1 means
  // no year. The second and fourth cases set a generation their bar kind has to ignore.
  struct Case {
    AshiType ashi;
    int32_t hiashi, shuashi;
    const char* part;
  } cases[] = {{AshiType::Day, 22, -1, " [22年:日足]"},
               {AshiType::Week, 22, -1, " [週足]"},
               {AshiType::Week, -1, 21, " [21年:週足]"},
               {AshiType::Month, 22, 21, " [月足]"},
               {AshiType::Year, -1, -1, " [年足]"}};
  for (const Case& c : cases) {
    CurAshi = c.ashi;
    HiashiGeneration = c.hiashi;
    ShuashiGeneration = c.shuashi;
    SayaKabukaGridFill(g);
    EXPECT_NE(g.Caption.find(std::string("鞘任意銘柄") + c.part + " Ａ："), std::string::npos) << c.part;
  }
}

TEST_F(SayaPriceGridTest, ReversedLegsChangeSidesAndTheStockFillLeavesPairMode) {
  Row(1000, EncodeDay(2024, 6, 14), 4900000);
  SayaKabukaGridFill(g);
  // Held as a copy, since the next fill writes the cell anew. Only the opens are swapped, so
  // 1000.5 moves from column 2 to column 5.
  const std::string before = g.Cell(2, 1);
  std::swap(SayaBarTable[1000].OpenA, SayaBarTable[1000].OpenB);  // as the rebuilt series after a reversal
  SayaKabukaGridFill(g);
  EXPECT_EQ(g.Cell(5, 1), before);
  // edits need the stock rows: refused while the grid shows a pair
  EXPECT_FALSE(KabukaGridStockCheck(g));
  // Has to follow the refusal check above, because the stock fill ends pair mode.
  KabukaGridFill(g);
  EXPECT_FALSE(g.SayaMode);
}

}  // namespace
