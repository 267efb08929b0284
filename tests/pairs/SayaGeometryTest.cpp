// The spread chart's geometry: grid steps, pane shares and heights, menu
// captions by window width, the row <-> x conversions and the scale limits
// over a view of hand-made rows.
#include <gtest/gtest.h>

#include <string>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaGeometry.h"
#include "store/Saya_IO.h"

namespace {

class SayaGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    SayaListCount = 1;
    CurSayaIndex = 1;
    SayaListTable[1].PairCode = 13011338;
  }
  void Row(int32_t i, int32_t date, int64_t a, int64_t b) {
    SayaBarRecordType& r = SayaBarTable[i];
    r.Date = date;
    r.CloseValueA = a;
    r.CloseValueB = b;
    r.SayaClose = a - b;
  }
};

TEST_F(SayaGeometryTest, GridStepByRange) {
  const struct {
    int32_t range, step;
  } cases[] = {{-5, 100},    {0, 100},     {1, 25},      {299, 25},     {300, 50},    {749, 50},
               {750, 100},   {1199, 100},  {1200, 200},  {1999, 200},   {2000, 500},  {3999, 500},
               {4000, 1000}, {7499, 1000}, {7500, 1500}, {14999, 1500}, {15000, 10000}};
  for (const auto& c : cases) EXPECT_EQ(c.step, SayaGridStep(c.range)) << c.range;
}

TEST_F(SayaGeometryTest, PaneFactorsAndShares) {
  const struct {
    uint8_t disp, touhi;
    float saya, leg;
    int32_t share;
  } cases[] = {{0, 1, 1.8f, 0, 40},    {0, 0, 1.0f, 0, 40},    {1, 0, 1.0f, 0, 40},  {2 | 4, 1, 1.5f, 0.7f, 40},
               {2 | 4, 0, 1.2f, 0.7f, 40}, {2, 1, 1.2f, 1.0f, 60}, {2, 0, 1.2f, 1.0f, 60}, {3, 0, 1.2f, 1.0f, 60}};
  for (const auto& c : cases) {
    const SayaPaneShares s = SayaPaneSharesOf(c.disp, c.touhi);
    EXPECT_FLOAT_EQ(c.saya, s.sayaRatio) << int(c.disp) << "/" << int(c.touhi);
    EXPECT_FLOAT_EQ(c.leg, s.legRatio) << int(c.disp) << "/" << int(c.touhi);
    EXPECT_EQ(c.share, s.spreadShare) << int(c.disp) << "/" << int(c.touhi);
  }
}

TEST_F(SayaGeometryTest, LayoutStacksThePanesInOrder) {
  VisibleBarCount = 150;
  SayaTeisu.DispFlags = 0;
  SayaTeisu.RciFlags = 1;
  SayaTeisu.MacdFlags = 1 | 2;
  SayaTeisu.StcasFlags = 1;
  SayaPaneLayout(1300, 765);
  EXPECT_EQ(50, ChartLeft);
  EXPECT_EQ(35, ChartTop);
  EXPECT_EQ(735, ChartBottom);
  EXPECT_EQ(1300 - 195, SayaChartRight);
  EXPECT_FLOAT_EQ((1105.0f - 50) / 150, SayaBarWidth);
  // 692 px over 40 + 4 x 15 shares
  EXPECT_EQ(692, PanelAreaHeight);
  EXPECT_EQ(35 + 276, SayaPaneBottom);
  const int32_t h = 103;  // trunc(692 x 15 / 100)
  EXPECT_EQ(h, PanelHeight[RciPanel]);
  EXPECT_EQ(SayaPaneBottom + h, PanelBottom[RciPanel]);
  EXPECT_EQ(SayaPaneBottom + 2 * h, PanelBottom[MacdPanel]);
  EXPECT_EQ(SayaPaneBottom + 3 * h, PanelBottom[MacdHistPanel]);
  EXPECT_EQ(SayaPaneBottom + 4 * h, PanelBottom[StcasPanel]);
  EXPECT_EQ(1, SayaSubPaneFlag);

  // no panes: the spread pane fills the area; an RCI switch of 0 becomes 0x67
  SayaTeisu.RciFlags = 0;
  SayaTeisu.MacdFlags = 0;
  SayaTeisu.StcasFlags = 0;
  SayaTeisu.DispFlags = 2;
  SayaPaneLayout(1300, 765);
  EXPECT_EQ(0x67, SayaTeisu.RciFlags);  // its pane bit is set: one pane of 15 beside 60
  EXPECT_EQ(35 + 553, SayaPaneBottom);  // trunc(692 x 60 / 75)
  SayaTeisu.RciFlags = 0x66;
  SayaPaneLayout(1300, 765);
  EXPECT_EQ(35 + 692, SayaPaneBottom);
  EXPECT_EQ(0, SayaSubPaneFlag);
  // right margin by bars per screen
  VisibleBarCount = 100;
  SayaPaneLayout(1300, 765);
  EXPECT_EQ(1100, SayaChartRight);
  VisibleBarCount = 201;
  SayaPaneLayout(1300, 765);
  EXPECT_EQ(1110, SayaChartRight);
}

TEST_F(SayaGeometryTest, MenuCaptionsByWidth) {
  const struct {
    const char* item;
    int32_t width;
    const char* caption;
  } cases[] = {
      {"ChartChng", 1185, "1AB"},       {"ChartChng", 1186, "1銘柄AB"},    {"ChartChng", 1258, "1銘柄AB"},
      {"ChartChng", 1259, "F1銘柄AB"},  {"MenuSayaSimltn", 1185, "2Sim"},  {"MenuSayaSimltn", 1186, "F2Sim"},
      {"MenuSikake", 1186, "F3設定"},   {"SayaKihonMeigara", 1258, "4基本鞘"}, {"SayaKihonMeigara", 1259, "F4基本鞘"},
      {"NiniMeigara", 1186, "5任意鞘"}, {"MenuSayaTyumoku", 1185, "6注目"}, {"MenuSayaKaiMeigara", 1186, "F7買候補"},
      {"MenuSayaHoyuu", 1258, "8仕掛鞘"}, {"MenuHoyuu", 1186, "9保有鞘"},  {"MenuSayaPrint", 1186, "F11印刷"},
      {"SayaChartHelp", 1185, "12Hlp"}, {"SayaChartHelp", 1186, "F12Hlp"}, {"SayaListKouho", 1300, "List"},
      {"InsMemo", 900, "Insﾒﾓ"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.caption, SayaMenuCaption(c.item, c.width)) << c.item << " " << c.width;
}

TEST_F(SayaGeometryTest, XToBarInvertsBarToXInsideTheView) {
  ChartLeft = 50;
  ViewFirstBar = 759;
  ViewLastBar = 1000;
  for (float w : {4.3595f, 7.0f, 1.0f, 0.9f}) {
    SayaBarWidth = w;
    for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) {
      if (w < 1.0f) break;  // narrower than a pixel: several rows share an x
      EXPECT_EQ(i, SayaXToBar(SayaBarToX(i))) << w << " " << i;
    }
  }
  SayaBarWidth = 0;
  EXPECT_EQ(0, SayaXToBar(300));
}

TEST_F(SayaGeometryTest, ScaleLimitsOverTheView) {
  ViewFirstBar = 10;
  ViewLastBar = 14;
  Row(9, 100, 999999, 0);  // before the view: not read
  Row(10, 101, 50000, 40000);
  Row(11, 102, 52000, 40000);
  Row(12, 0, 0, 0);  // empty row inside the view
  Row(13, 104, 46000, 41000);
  Row(14, 105, 48000, 39000);
  SayaScaleCalc();
  // spreads 10000, 12000, 5000, 9000: margin (12000 - 5000) div 10 = 700
  EXPECT_EQ(12700, SayaMax);
  EXPECT_EQ(4300, SayaMin);
  EXPECT_EQ(9000, SayaAverage);
  EXPECT_EQ(52000, LegAMax);
  EXPECT_EQ(46000, LegAMin);
  EXPECT_EQ(41000, LegBMax);
  EXPECT_EQ(39000, LegBMin);
  EXPECT_EQ(49000, LegAAverage);
  EXPECT_EQ(40000, LegBAverage);
  EXPECT_EQ(52000, LegMax);
  EXPECT_EQ(39000, LegMin);
  // swapped legs: leg A follows the second code's values
  SayaListTable[1].Flags = 1;
  SayaScaleCalc();
  EXPECT_EQ(41000, LegAMax);
  EXPECT_EQ(40000, LegAAverage);
  EXPECT_EQ(49000, LegBAverage);

  // the difference scale: range in value / 100, the spread pane centred
  SayaListTable[1].Flags = 0;
  SayaScaleCalc();
  SayaTouhiMode = 0;
  SayaTeisu.DispFlags = 0;
  VisibleBarCount = 5;
  SayaPaneLayout(1300, 765);
  SayaScaleSet();
  EXPECT_EQ(84, SayaValueRange);
  EXPECT_FLOAT_EQ(float(SayaPaneBottom - ChartTop) / 84, SayaYScale);
  const int32_t top = SayaValueToY(SayaMax * 0.01), bottom = SayaValueToY(SayaMin * 0.01);
  EXPECT_LT(top, bottom);
  EXPECT_NEAR((top + bottom) / 2, SayaPaneBottom / 2, 2);
}

TEST_F(SayaGeometryTest, EmptyViewAndFlatSpread) {
  ViewFirstBar = 1;
  ViewLastBar = 5;
  SayaAverage = 777;
  SayaScaleCalc();
  EXPECT_EQ(777, SayaAverage);  // kept
  EXPECT_EQ(0, LegAAverage);
  EXPECT_EQ(0, LegBAverage);
  // a flat spread: no margin, range 0, scale 0; every value on the pane's bottom less the shifts
  for (int32_t i = 1; i <= 5; ++i) Row(i, 100 + i, 30000, 20000);
  SayaScaleCalc();
  EXPECT_EQ(SayaMax, SayaMin);
  SayaTouhiMode = 0;
  SayaTeisu.DispFlags = 0;
  VisibleBarCount = 5;
  SayaPaneLayout(1000, 600);
  SayaCenterShift = 0;
  SayaScaleSet();
  EXPECT_EQ(0, SayaValueRange);
  EXPECT_EQ(0.0f, SayaYScale);
  EXPECT_EQ(SayaPaneBottom - SayaCenterShift, SayaValueToY(123.0));
  // geometric scale with legs averaging 0 in sum
  for (int32_t i = 1; i <= 5; ++i) Row(i, 100 + i, 0, 0);
  SayaScaleCalc();
  SayaTouhiMode = 1;
  SayaScaleSet();
  EXPECT_EQ(0.0f, SayaYScale);
}

}  // namespace
