// Printer coordinates and primitives: resolution classes, the ruled
// millimetres of actual-size pages, the log bases and the dotted lines.
#include <cmath>

#include "PrintFixture.h"
#include "platform/Printer.h"

namespace print_test {
namespace {

TEST_F(PrintTest, PenWidthsAndDotsFollowTheResolutionClass) {
  struct Case {
    int width;
    int normal, bold, dotPixels;
  };
  // 4000 dots wide is still low resolution; 4001 is high.
  for (const Case c : {Case{4000, 2, 4, 1}, Case{4001, 5, 10, 2}}) {
    SCOPED_TRACE(c.width);
    Page(c.width, 5000, 600);
    SetPrintPenWidth(0);
    EXPECT_EQ(page_->PenWidth(), c.normal);
    SetPrintPenWidth(1);
    EXPECT_EQ(page_->PenWidth(), c.bold);
    PrintDotHLine(100, 100, 50, 10, platform::clBlack);
    // equal ends: two dots, at x2 - step and x2 - 2 step
    EXPECT_EQ(int(page_->pixels.size()), 2 * c.dotPixels);
    EXPECT_TRUE(page_->HasPixel(90, 50));
    EXPECT_TRUE(page_->HasPixel(80, 50));
    page_->pixels.clear();
    PrintDotVLine(100, 50, 50, 10, platform::clBlack);  // zero height: none
    EXPECT_TRUE(page_->pixels.empty());
  }
}

TEST_F(PrintTest, RulingsOfActualSizePagesInRuledMillimetres) {
  PrintKind = "日足原寸";
  PrintScale = 1.0f;
  PriceAreaBottom = 5000;
  PrintBottomPrice = 500;
  const double mm = 600 / 25.4;
  struct Case {
    uint8_t haba;
    int32_t low, high;
    double mmApart;
  };
  const Case cases[] = {
      {9, 999, 1000, 1},     // standard ruling: 1 yen per mm up to 1000
      {9, 1000, 1010, 1},    // ... and 10 yen per mm above: 1010 is 1 mm above 1000
      {10, 1000, 1009, 0},   // ten yen: 1000 and 1009 on the same mm
      {10, 1000, 1010, 1},
      {16, 1000, 1005, 1},   // five yen
      {5, 1000, 1001, 1},    // one yen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.haba) << " " << c.low << "/" << c.high);
    TeisuRec.PrintKeisenHaba = c.haba;
    EXPECT_NEAR(PrintPriceY(c.low) - PrintPriceY(c.high), c.mmApart * mm, 1.0);
  }
}

TEST_F(PrintTest, ActualSizeMillimetresAreRealInBothOrientations) {
  // 1 yen per mm at 600 dpi: 100 yen = 100 mm = 2362 dots, with the cut size
  // equal to the paper, on a portrait and on a landscape page.
  PrintKind = "日足原寸";
  TeisuRec.PrintKeisenHaba = 5;
  TeisuRec.PrintYAdjust = 0;
  struct Case {
    platform::PaperSize paper;
    float scale;
    int w, h;
  };
  for (const Case c : {Case{platform::PaperSize::A4, 1.0f, 4724, 6732}, Case{platform::PaperSize::A4, 1.0f, 6732, 4724},
                       Case{platform::PaperSize::A3, 1.3515981f, 6732, 9449}, Case{platform::PaperSize::A3, 1.3515981f, 9449, 6732}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    Page(c.w, c.h, 600);
    platform::Printer().Setup().paper = c.paper;
    PrintScale = c.scale;
    PriceAreaBottom = ChartTrunc(c.h * 0.9);
    PrintBottomPrice = 350;
    const int32_t y1 = PrintPriceY(400), y2 = PrintPriceY(500);
    EXPECT_NEAR(y1 - y2, 2362, 1);
    // every price of the range lies on the page
    EXPECT_GT(y2, 0);
    EXPECT_LT(y1, c.h);
  }
  platform::Printer().Setup().paper = platform::PaperSize::A4;
}

TEST_F(PrintTest, LogBasesWhenThereIsNoAxisBase) {
  TeisuRec.GraphType = 2;  // log
  PrintScaleMode = 4;
  LogMultiplier = 50;
  PriceAreaBottom = 3000;
  PrintYScale = 1.0f;
  PrintYOffset = 0;
  PriceAxisBase = 0;
  const double l100 = std::trunc(std::log(100.0) * 100 * 50 + 100);
  EXPECT_EQ(PrintPriceY(100), ChartTrunc(3000 - (l100 - std::trunc(std::log(50.0) * 5000 + 100))));
  EXPECT_EQ(PrintPriceYRaw(100), PrintPriceY(100));
  EXPECT_EQ(PrintPriceYFloat(100), ChartTrunc(3000 - (l100 - std::trunc(std::log(10.0) * 5000 + 100))));
  // a price not above 0 is placed raw against the log of the base
  EXPECT_EQ(PrintPriceY(-5), ChartTrunc(3000 - (-5 - std::trunc(std::log(50.0) * 5000 + 100))));
}

TEST_F(PrintTest, VolumeSpacingContinuesPastBar1001AtTheFixedWidth) {
  TeisuRec.DekidakaChart = 1;
  BarXTable[1000] = 3000;
  BarXTable[1001] = 3100;
  PrintBarWidth = 12.5f;
  EXPECT_EQ(PrintBarX(1000), 3000);
  EXPECT_EQ(PrintBarX(1003), 3125);
}

TEST_F(PrintTest, BorderlessAdjustmentsNeedAMeasuredValue) {
  PrintKind = "日足原寸";
  PrintBarWidth = 70.0f;
  PrintFirstBar = 1;
  PrintChartLeft = 100;
  TeisuRec.PrintXAdjust = 0;
  PrintBorderlessAdjust = 1;
  TeisuRec.PrintWidthAdjust = 0;  // 0: the tick has no effect
  EXPECT_EQ(PrintBarX(11), 800);
  TeisuRec.PrintWidthAdjust = 200;  // a measured 200 mm for a nominal 180
  EXPECT_EQ(PrintBarX(11), 720);
}

}  // namespace
}  // namespace print_test
