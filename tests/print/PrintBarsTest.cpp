// Printed bars and the date axis: flat bars, holiday gaps, the inverting
// close line and the label rules by bar kind and count.
#include "PrintFixture.h"

namespace print_test {
namespace {

// Draws a range of the fixture's bars with their date axis on a recording page, then checks the
// boxes, lines, texts and pixels kept there. A test changes bars and settings before it calls
// Draw, since Draw fixes the range and price scale before drawing. Only the volume-spacing test
// goes round Draw, because it needs its own bar positions in place before a single bar is drawn.
class BarsTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    TeisuRec.ZenGamenFlags = 0;  // one row of labels
  }
  void Draw(int32_t first, int32_t last) {
    PrintScaleMode = 1;
    Range(first, last);
    ViewLow = 0;
    PrintPriceScale();
    // Anything recorded up to here is dropped, so the tests can count labels and take the last box
    // as a bar's.
    page_->lines.clear();
    page_->boxes.clear();
    page_->texts.clear();
    page_->pixels.clear();
    PrintPriceBarsDraw();
    PrintDateLabelsDraw(true);
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (const auto& t : page_->texts) out.push_back(t.text);
    return out;
  }
};

TEST_F(BarsTest, FlatBarIsOneDotHighAndFalling) {
  BarArray[1000].Open = BarArray[1000].Close;
  TeisuRec.RosokuFlags = 1;
  TeisuRec.NakanukiFlags = 1;
  TeisuRec.MojiColor = 0x000011;
  TeisuRec.RosokuColor = 0x0000EE;
  Draw(991, 1000);
  const auto& b = page_->boxes.back();
  EXPECT_EQ(b.y2 - b.y1, 1);
  EXPECT_EQ(b.pen, 0x000011u);  // the falling colour
  EXPECT_EQ(b.y1, PrintPriceY(BarArray[1000].Close));
}

TEST_F(BarsTest, HolidayGapGetsATickOfTwoPercentAtThePreviousClose) {
  auto& gap = BarArray[995];
  const int32_t prev = BarArray[994].Close;
  gap.Open = gap.High = gap.Low = gap.Close = 0;
  gap.Volume = 0;
  TeisuRec.RosokuFlags = 1;
  TeisuRec.VolDispFlags = 0;
  Draw(991, 1000);
  const int32_t x = PrintBarX(995) + ChartRound(PrintBarWidth * 0.5);
  // Half the tick: with a price area 3000 dots high, s is 30 and the tick runs 60 dots, from y +
  // 30 up to y - 30.
  const double s = (PriceAreaBottom - ChartTop) * 0.01;
  const int32_t y = PrintPriceY(prev);
  bool tick = false;
  for (const auto& l : page_->lines)
    tick |= l.x1 == x && l.x2 == x && l.y1 == ChartTrunc(y + s) && l.y2 == ChartTrunc(y - s);
  EXPECT_TRUE(tick);
  EXPECT_EQ(gap.Close, 0);  // the bars in memory are not changed by printing
}

TEST_F(BarsTest, FallingCloseLineOfVolumeSpacingIsTheInvertedFill) {
  TeisuRec.DekidakaChart = 1;
  TeisuRec.RosokuFlags = 1;
  TeisuRec.NakanukiFlags = 1;
  TeisuRec.MojiColor = 0x102030;
  auto& b = BarArray[1000];
  b.Open = b.Close + 20;
  PrintScaleMode = 1;
  Range(991, 1000);
  ViewLow = 0;
  PrintPriceScale();
  // Filled after Range, which lays out the page. The table goes one past the last bar, so bar 1000
  // spans 450 to 500 dots from the left edge.
  for (int32_t i = 991; i <= 1001; ++i) BarXTable[i] = PrintChartLeft + (i - 991) * 50;
  page_->lines.clear();
  PrintBarDraw(1000);
  const int32_t yc = PrintPriceY(b.Close);
  bool inverted = false;
  // The mask drops the top byte left by the inversion: 0x102030 becomes 0xEFDFCF.
  for (const auto& l : page_->lines) inverted |= l.y1 == yc && l.y2 == yc && l.colour == (~0x102030u & 0xFFFFFF);
  EXPECT_TRUE(inverted);
}

TEST_F(BarsTest, DailyChartOf60BarsOrFewerStartsWithTheFullDate) {
  TeisuRec.RosokuFlags = 1;
  Draw(961, 1000);
  const auto labels = Labels();
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), DateToYmd(BarArray[961].Date));
  // so the next month change follows the month rules, not the first-label rule
  int32_t i = 962;
  while (MonthOf(BarArray[i].Date) == MonthOf(BarArray[i - 1].Date)) ++i;
  ASSERT_LE(i, 1000);
  const int32_t d = BarArray[i].Date;
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(labels[1], MonthOf(d) == 1 ? DateToYm(d) : DateToM(d));
}

TEST_F(BarsTest, MonthlyChartOf400BarsLabelsEveryFifthYear) {
  CurAshi = AshiType::Month;
  int32_t d = EncodeDay(1950, 1, 31);
  // One bar a month from January 1950, so bar 551 is November 1995 and bar 1000 is April 2033.
  for (int32_t i = 1; i <= 1000; ++i) {
    BarArray[i].Date = uint16_t(d);
    d = AddMonths(1, d);
  }
  TeisuRec.RosokuFlags = 1;
  Draw(551, 1000);  // 450 bars
  auto labels = Labels();
  ASSERT_GT(labels.size(), 2u);
  labels.erase(labels.begin());  // the first month change carries its year whatever it is
  for (const auto& t : labels) {
    ASSERT_EQ(t.size(), 2u) << t;
    EXPECT_EQ(std::stoi(t) % 5, 0) << t;
  }
}

TEST_F(BarsTest, YearlyChartOfFewerThan30BarsLabelsWithoutDateLines) {
  CurAshi = AshiType::Year;
  for (int32_t i = 1; i <= 1000; ++i) BarArray[i].Date = uint16_t(EncodeDay(1900 + i / 10, 12, 28));
  // Gives the last twenty bars a year each, 1980 to 1999. Bar 982 then differs in year from bar
  // 981, so even the first bar drawn is a year change and 19 bars give 19 labels.
  for (int32_t i = 981; i <= 1000; ++i) BarArray[i].Date = uint16_t(EncodeDay(1980 + i - 981, 12, 28));
  TeisuRec.RosokuFlags = 1;
  Draw(982, 1000);
  EXPECT_EQ(Labels().size(), 19u);
  // Dotted lines are recorded as pixels, so an empty map means no dotted date line.
  EXPECT_TRUE(page_->pixels.empty());
}

}  // namespace
}  // namespace print_test
