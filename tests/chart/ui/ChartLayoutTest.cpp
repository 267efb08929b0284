// Layout, coordinates, scale steps and brick sizes.
#include "ChartFixture.h"

#include "chart/ChartPane.h"

namespace chart_test {
namespace {

// The tests set the globals that a function reads and call it directly, without ChartOpen(), so
// each expected number can be worked out from the values set just before.
class LayoutTest : public ChartTest {};

TEST_F(LayoutTest, ClientHeight650WithPanels) {
  Canvas(1200, 650);
  TeisuRec.ZenGamenFlags = 1;
  PriceAreaPercent = 60;
  ChartLayoutCalc(0, 100, 0, 100);
  EXPECT_EQ(ChartTop, 20);
  EXPECT_EQ(ChartBottom, 620);
  // The chart runs from 20 to 650 - 30 = 620, and 60 % of those 600 pixels added to the top gives
  // 380.
  EXPECT_EQ(PriceAreaBottom, 380);
  EXPECT_EQ(ClientBottom, 620);
  EXPECT_EQ(PriceAreaMargin, 54);
  PanelLayoutCalc();
  // The 240 pixels from 380 to 620, less 23 for the date rows.
  EXPECT_EQ(PanelAreaHeight, 217);
  // Without panels the price area takes the whole chart.
  TeisuRec.ZenGamenFlags = 0;
  ChartLayoutCalc(0, 100, 0, 100);
  EXPECT_EQ(PriceAreaBottom, 620);
  EXPECT_EQ(ChartRight, 1100);
}

TEST_F(LayoutTest, RightEdgeByVisibleBarsWithInfoPanel) {
  Canvas(1400, 1000);
  TeisuRec.ZenGamenFlags = 3;
  // The right margin shrinks as more bars are shown: 210 pixels at 60 bars, 200 at 61, 190 at 200,
  // 180 at 201. The pairs 60/61 and 200/201 pin two of the limits exactly.
  const struct { int32_t bars, right; } cases[] = {{60, 1190}, {61, 1200}, {100, 1200}, {150, 1210},
                                                  {200, 1210}, {201, 1220}, {1000, 1220}};
  for (const auto& c : cases) {
    VisibleBarCount = c.bars;
    ChartLayoutCalc(0, 100, 0, 100);
    EXPECT_EQ(ChartRight, c.right) << c.bars << " bars";
  }
}

TEST_F(LayoutTest, SplitScreenHalves) {
  Canvas(1400, 1000);
  TeisuRec.ZenGamenFlags = 1;
  ScreenSplitFlags = 1;
  ChartLayoutCalc(0, 100, 0, 80);
  EXPECT_EQ(ChartLeft, 50);
  EXPECT_EQ(ChartRight, 1300 - 287);  // 23 % of 1250 cut off
  ChartLayoutCalc(0, 100, 80, 100);
  // The right half starts at 80 % of the 1250 pixels, while the left half ended at 1013, which
  // leaves a gap of 37 pixels between them.
  EXPECT_EQ(ChartLeft, 50 + 1000);
  EXPECT_EQ(SplitChartLeft, 1050);
  EXPECT_EQ(ChartRight, 1300);
}

TEST_F(LayoutTest, PanelsStackUpFromTheBottomInTheirOrder) {
  Canvas(1200, 650);
  TeisuRec.ZenGamenFlags = 1;
  PriceAreaPercent = 60;
  PanelFlagsA = 8 | 1;     // MACD, Elder
  PanelFlagsB = 2 | 32;    // stochastics, VR
  // Hidden panels get a percentage too, which shows that the flags alone decide whether a panel
  // takes room.
  for (int p = 1; p <= ChartPanelCount; ++p) PanelPercent[p] = 25;
  ChartLayoutCalc(0, 100, 0, 100);
  PanelLayoutCalc();
  const int32_t h = 217 * 25 / 100;  // 54
  EXPECT_EQ(PanelHeight[ElderPanel], h);
  EXPECT_EQ(PanelBottom[ElderPanel], 620);
  EXPECT_EQ(PanelBottom[DmiPanel], 620 - h);          // hidden: takes no room
  EXPECT_EQ(PanelBottom[StcasPanel], 620 - h);
  EXPECT_EQ(PanelBottom[MacdHistPanel], 620 - 2 * h);
  EXPECT_EQ(PanelBottom[MacdPanel], 620 - 2 * h);
  EXPECT_EQ(PanelBottom[SRocPanel], 620 - 3 * h);
  EXPECT_EQ(PanelBottom[VrPanel], 620 - 3 * h);
  // The top of the stack is 620 - 4 * 54 = 404, just under the date rows, which end at 380 + 23 =
  // 403.
  EXPECT_EQ(PanelBottom[VrPanel] - PanelHeight[VrPanel], 620 - 4 * h);
}

TEST_F(LayoutTest, BarToXAndBack) {
  ChartLeft = 50;
  ChartXOffset = 0;
  ViewFirstBar = 851;
  BarWidth = 1250.0f / 150;
  EXPECT_EQ(ChartBarToX(851), 50);
  EXPECT_EQ(ChartBarToX(852), 58);   // 8.33 rounds down
  EXPECT_EQ(ChartBarToX(1001), 1300);
  // The extra pixel makes up for rounding down. Bar 852 begins at 58.33 but is placed at 58, which
  // still belongs to bar 851; 59 gives 852.
  for (int32_t i = 851; i <= 1000; ++i) EXPECT_EQ(ChartXToBar(ChartBarToX(i) + 1), i);
  ChartXOffset = 7;
  EXPECT_EQ(ChartBarToX(851), 57);
  EXPECT_EQ(ChartXToBar(57), 851);  // the offset is not taken back
  BarWidth = 0;
  EXPECT_EQ(ChartXToBar(300), 0);
}

TEST_F(LayoutTest, HalvesRoundToEven) {
  ChartLeft = 50;
  ViewFirstBar = 1;
  BarWidth = 2.5f;
  EXPECT_EQ(ChartBarToX(2), 52);  // 2.5 -> 2
  EXPECT_EQ(ChartBarToX(4), 58);  // 7.5 -> 8
}

TEST_F(LayoutTest, VolumeSpacingTable) {
  TeisuRec.DekidakaChart = 1;
  ChartRight = 1000;
  ChartLeft = 50;
  BarWidth = 10;
  ViewLastBar = 1000;
  for (int32_t i = 1; i <= 1001; ++i) BarArray[i].Volume = 0;
  for (int32_t i = 1; i <= 1000; ++i) {
    BarArray[i].Date = uint16_t(43000 + i);
    BarArray[i].Volume = 1000;
  }
  LoadedBarCount = 1000;
  BarXTableBuild();
  ASSERT_GT(VolumeYearAverage, 0);
  EXPECT_EQ(BarXTable[1001], 1000);
  // Positions are built leftwards from the right edge. All volumes equal the average, so each bar
  // takes 1.5 * 10 = 15 pixels, and bar 1 ends up far left of the window.
  EXPECT_EQ(BarXTable[1000], 985);  // one average volume = 1.5 bar widths
  EXPECT_EQ(ChartBarToX(1000), 985);
  EXPECT_EQ(ChartBarToX(1003), 1020);  // extrapolated with the even width
  EXPECT_EQ(ChartXToBar(990), 1000);
  EXPECT_EQ(ChartXToBar(BarXTable[1] - 1), 0);
  // No volume: every bar at 0, only the end of the view at the right edge.
  for (int32_t i = 1; i <= 1000; ++i) BarArray[i].Volume = 0;
  BarXTableBuild();
  EXPECT_EQ(BarXTable[500], 0);
  EXPECT_EQ(BarXTable[1001], 1000);
}

TEST_F(LayoutTest, LogScaleAndPriceToY) {
  TeisuRec.GraphType = 2;
  LogMultiplier = 50;
  EXPECT_EQ(LogScale(0), 0);
  EXPECT_EQ(LogScale(-5), 0);
  // The logarithm of 1 is 0, so the added 100 keeps the lowest price apart from the 0 returned for
  // no price. At 1000 the sum is 6.9078 * 5000 + 100, cut to 34638.
  EXPECT_EQ(LogScale(1), 100);
  EXPECT_EQ(LogScale(1000), ChartTrunc(std::log(1000.0) * 5000 + 100));
  EXPECT_NEAR(LogScaleInverse(float(LogScale(1000))), 1000, 1.0);
  LogMultiplier = 0;
  EXPECT_EQ(LogScaleInverse(500), 0);
  LogMultiplier = 50;
  PriceAreaBottom = 600;
  PriceAxisBase = 0;  // base 10
  YScale = 0;
  // PriceToY() writes the replacement scale back to the global YScale, which is why the test can
  // read it afterwards.
  const int32_t y = PriceToY(10);
  EXPECT_FLOAT_EQ(YScale, 0.22f);  // a zero scale is replaced
  EXPECT_EQ(y, 600);
  EXPECT_LT(PriceToY(100), 600);
  // y to price gives the price back within a pixel's worth.
  PriceAxisBase = 1000;
  YScale = 0.1f;
  const int32_t yy = PriceToY(1500);
  EXPECT_NEAR(YToPrice(yy), 1500, 1500 * 0.01);

  TeisuRec.GraphType = 1;
  PriceAxisBase = 1000;
  YScale = 2;
  ChartOffsetY = 0;
  ChartShiftY = 0;
  EXPECT_EQ(LogScale(1234), 1234);
  EXPECT_EQ(PriceToY(1100), 400);
  EXPECT_EQ(YToPrice(400), 1100);
  YScale = 0;
  EXPECT_EQ(YToPrice(400), 0);
}

TEST_F(LayoutTest, HighLowRoundingAndLinearStep) {
  TeisuRec.GraphType = 1;
  ChartTop = 20;
  PriceAreaBottom = 380;
  ViewFirstBar = 1;
  ViewLastBar = 2;
  LoadedBarCount = 1000;
  BarArray[1] = KabukaBarRecordType{};
  BarArray[2] = KabukaBarRecordType{};
  BarArray[1].Date = 44000;
  BarArray[1].High = 1234;
  BarArray[1].Low = 1100;
  BarArray[2].Date = 44001;
  BarArray[2].High = 1200;
  BarArray[2].Low = 1001;
  ScaleHighLowFind();
  // The high is rounded up and the low down to tens, so the range is 240. Below 100, as in the
  // second half, the prices stay as they are.
  EXPECT_EQ(ViewHigh, 1240);
  EXPECT_EQ(ViewLow, 1000);
  EXPECT_EQ(ViewRange, 240);
  EXPECT_EQ(PriceAxisBase, 1000);
  EXPECT_EQ(ChartOffsetY, 24);
  EXPECT_FLOAT_EQ(YScale, float(360 * 0.9 / 240));
  EXPECT_EQ(LinearGridStep(240), 25);

  BarArray[1].High = 95;
  BarArray[1].Low = 92;
  BarArray[2].High = 93;
  BarArray[2].Low = 90;
  ScaleHighLowFind();
  EXPECT_EQ(ViewHigh, 95);
  EXPECT_EQ(ViewLow, 90);

  // Step by the range's leading digit (steps below 10 become 5 when drawn).
  const struct { int32_t range, step; } steps[] = {{5, 0},     {10, 2},   {79, 5},     {80, 10},  {99, 10},
                                                   {100, 25},  {299, 25}, {300, 50},   {799, 50}, {800, 100},
                                                   {999, 100}, {1000, 250}, {5000, 500}, {9000, 1000}};
  // A leading digit of 1 or 2 gives a quarter of the power of ten, 3 to 7 a half, 8 or 9 the
  // whole. The result is cut to an integer: 10 gives 2 instead of 2.5, and 5 gives 0.
  for (const auto& s : steps) EXPECT_EQ(LinearGridStep(s.range), s.step) << s.range;
}

TEST_F(LayoutTest, LogGridStartStep) {
  EXPECT_EQ(LogGridStartStep(2130, 480), 250);  // not above the low: kept
  EXPECT_EQ(LogGridStartStep(5, 300), 1);
  EXPECT_EQ(LogGridStartStep(60, 30), 10);
  EXPECT_EQ(LogGridStartStep(60, 8), 5);         // 10 above the low: by the low
  EXPECT_EQ(LogGridStartStep(3000, 120), 100);   // 500 > 120: by the low
  EXPECT_EQ(LogGridStartStep(30000000, 60000), 50000);
}

TEST_F(LayoutTest, BrickSize) {
  // The range divided by 50, but at least 1, so that a flat stock still gets a brick of some
  // height: 1000 / 50 = 20, while 74 / 50 = 1.48 gives 1.
  const struct { int32_t hi, lo, size; } cases[] = {{2000, 1000, 20}, {120, 100, 1}, {100, 100, 1}, {1074, 1000, 1}, {1100, 1000, 2}};
  for (const auto& c : cases) {
    ViewHigh = c.hi;
    ViewLow = c.lo;
    EXPECT_EQ(RenkouBrickSize(), c.size) << c.hi << "-" << c.lo;
  }
}

TEST_F(LayoutTest, VolumeReferencesByBarKind) {
  MeigaraData.HakkoKabusu = 400000000;
  MeigaraData.Shihonkin = 5000;
  using enum AshiType;
  // The daily average is 400,000,000 / 365, and the other kinds take 5, 20 and 240 times that. The
  // fraction is dropped only after multiplying: 5 * 1,095,890 would give 5,479,450, not 5,479,452.
  const struct { AshiType ashi; int32_t avg, shares; } cases[] = {
      {Day, 1095890, 500}, {Week, 5479452, 2500}, {Month, 21917808, 10000}, {Year, 263013698, 120000}};
  for (const auto& c : cases) {
    CurAshi = c.ashi;
    VolumeMarkSet();
    EXPECT_EQ(VolumeMarkAverage, c.avg) << AshiText(c.ashi);
    EXPECT_EQ(VolumeMarkShares, c.shares) << AshiText(c.ashi);
  }
  // No issued shares: nothing changes.
  MeigaraData.HakkoKabusu = 0;
  VolumeMarkAverage = 77;
  VolumeMarkSet();
  EXPECT_EQ(VolumeMarkAverage, 77);
}

TEST_F(LayoutTest, DashDotAndDotPrimitives) {
  Canvas(200, 100);
  // The dash takes the pen colour that is already set, while the pixel takes the colour passed in,
  // so black and red tell the two apart.
  ChartCanvas->SetPenColor(platform::clBlack);
  DashDotLineVDraw(10, 50, 50, platform::clRed);  // one pixel and one dash
  EXPECT_EQ(Pixel(10, 50), platform::clRed);
  EXPECT_EQ(Pixel(10, 46), platform::clBlack);
  // Upward from below draws nothing, however short the way.
  for (int32_t d : {1, 2, 3, 6, 7, 10}) {
    const int32_t x = 20 + 2 * d;
    DashDotLineVDraw(x, 40, 40 + d, platform::clRed);
    EXPECT_EQ(Count(x, 20, x + 1, 60, platform::clRed) + Count(x, 20, x + 1, 60, platform::clBlack), 0) << d;
  }
  DotLineDraw(0, 16, 5, platform::clBlue, 8);     // x 0, 8, 16
  EXPECT_EQ(Count(0, 5, 30, 6, platform::clBlue), 3);
  // Both ends, 10 and 20, stay empty here, whereas the row above includes its two ends.
  DotColumnDraw(30, 10, 20, platform::clLime);    // 12, 14, 16, 18
  EXPECT_EQ(Count(30, 0, 31, 40, platform::clLime), 4);
}

}  // namespace
}  // namespace chart_test
