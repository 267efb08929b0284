// The page's geometry, price scale and ruling, and the free lines.
#include <cstring>
#include "FileHelpers.h"
#include "PrintFixture.h"
#include "platform/Files.h"
#include "store/FreeLineIO.h"

namespace print_test {
namespace {

TEST(PrintRuling, LinearStepsByTheLeadDigit) {
  struct Case {
    int32_t range, step;
  };
  for (const Case c : {Case{850, 100}, Case{2500, 250}, Case{40, 5}, Case{100, 25}, Case{9, 5}, Case{5000, 500}}) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(PrintLinearRuleStep(c.range), c.step);
  }
}

TEST(PrintRuling, LogStartStepByRangeThenByBottom) {
  EXPECT_EQ(PrintLogRuleStartStep(3000, 150), 100);  // 500 exceeds 150: chosen by the bottom
  EXPECT_EQ(PrintLogRuleStartStep(3000, 2000), 500);
  EXPECT_EQ(PrintLogRuleStartStep(5, 1000), 1);
  EXPECT_EQ(PrintLogRuleStartStep(200000, 60000), 20000);
}

TEST(PrintRuling, LogStepGrowth) {
  int32_t mark = 0;
  // 200 never grows
  for (int32_t drawn = 0; drawn < 20; ++drawn) EXPECT_EQ(PrintLogRuleStepGrow(200, 1000 + 200 * drawn, drawn, mark), 200);
  // 100 becomes 200 at its count only on a multiple of 200
  mark = 0;
  EXPECT_EQ(PrintLogRuleStepGrow(100, 1100, 10, mark), 100);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(PrintLogRuleStepGrow(100, 1200, 10, mark), 200);
  EXPECT_EQ(mark, 10);
  // 1 becomes 2 after five lines, 2 becomes 5 five lines later
  mark = 0;
  EXPECT_EQ(PrintLogRuleStepGrow(1, 7, 4, mark), 1);
  EXPECT_EQ(PrintLogRuleStepGrow(1, 7, 5, mark), 2);
  EXPECT_EQ(PrintLogRuleStepGrow(2, 9, 10, mark), 5);
  // 5: at +3 only when even, else at +4
  mark = 0;
  EXPECT_EQ(PrintLogRuleStepGrow(5, 15, 3, mark), 5);
  EXPECT_EQ(PrintLogRuleStepGrow(5, 20, 4, mark), 10);
  EXPECT_EQ(mark, 4);
}

TEST_F(PrintTest, RangeOfExactly100IsNotRoundedAnd101Is) {
  MakeBars(1000, [](int32_t) { return 1000; });
  PrintScaleMode = 1;
  Range(901, 1000);
  // highs 1005, lows 995
  ViewLow = 905;  // 1005 - 905 = 100: as it is
  PrintPriceScale();
  EXPECT_EQ(ViewHigh, 1005);
  EXPECT_EQ(PrintBottomPrice, 995);
  ViewLow = 904;  // 101: rounded to tens
  PrintPriceScale();
  EXPECT_EQ(ViewHigh, 1010);
  EXPECT_EQ(PrintBottomPrice, 990);
}

TEST_F(PrintTest, LinearScaleFillsThePriceAreaFrom9To99Percent) {
  PrintScaleMode = 1;
  Range(751, 1000);
  ViewLow = 0;
  PrintPriceScale();
  const int32_t h = PriceAreaBottom - ChartTop;
  EXPECT_NEAR(PrintPriceY(ViewHigh), ChartTop + h * 0.01, 2);
  EXPECT_NEAR(PrintPriceY(PrintBottomPrice), PriceAreaBottom - h * 0.09, 2);
  // the frame: the left edge and the bottom in black
  EXPECT_GE(page_->LinesIn(platform::clBlack), 2);
  // each ruled price is labelled left of the axis at its own line
  ASSERT_FALSE(page_->texts.empty());
  for (const auto& t : page_->texts) EXPECT_LT(t.x, PrintChartLeft);
}

TEST_F(PrintTest, MultiSheetRightEdgeFollowsTheAdjustment) {
  CalcWholeRange = 2;
  TeisuRec.ZenGamenFlags = 0;
  TeisuRec.HitomeKinko = 0;
  TeisuRec.PrintRightAdjust = 5;
  PrintPageGeometry(0, 100, 0, 100);
  EXPECT_EQ(ChartRight, PageWidth);  // 100 % of the page width
  CalcWholeRange = 0;
  PrintPageGeometry(0, 100, 0, 100);
  EXPECT_EQ(ChartRight, ChartTrunc(PageWidth * 0.945));
  EXPECT_EQ(PrintChartLeft, ChartTrunc(PageWidth * 0.05));
}

TEST_F(PrintTest, FreeLinesIntoTheFutureAndLinesThatCannotBePlaced) {
  PrintScaleMode = 1;
  TeisuRec.ChartToolFlags = 1;
  Range(751, 1000);
  ViewLow = 0;
  PrintPriceScale();
  const int32_t last = BarArray[1000].Date;
  // entry 1: from bar 900 to 20 trading days past the newest bar
  int32_t future = last;
  for (int k = 0; k < 20; ++k) future = NextTradingDay(future);
  FreeLineTable[1] = {last, BarArray[900].Date, 1100, future, 1300, platform::clBlue, 1};
  // entry 2: a start date that lies before any calendar
  FreeLineTable[2] = {last, -5, 1000, BarArray[950].Date, 1200, platform::clGreen, 1};
  const FreeLineRecordType kept = FreeLineTable[2];
  PrintFreeLines(CurMeigaraCode);
  int red = 0;
  for (const auto& e : page_->ellipses) red += e.pen == platform::clRed;
  EXPECT_EQ(red, 1);  // the later point, right of the newest bar
  EXPECT_EQ(page_->LinesIn(platform::clBlue), 1);
  // the line that cannot be placed is left off the page and kept as it was
  EXPECT_EQ(page_->LinesIn(platform::clGreen), 0);
  EXPECT_EQ(std::memcmp(&FreeLineTable[2], &kept, sizeof kept), 0);
  EXPECT_FALSE(platform::FileExists(DataFolder + "RegFreeLine.dat"));
}

}  // namespace
}  // namespace print_test
