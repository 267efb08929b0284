// Pane mappings and zone colouring.
#include "ChartFixture.h"

#include <cmath>

#include "chart/ChartPane.h"

namespace chart_test {
namespace {

class PaneTest : public ChartTest {
 protected:
  ZoneLevels RciLevels(int32_t m, int32_t b, int32_t h) {
    ZoneLevels z;
    z.count = 2;
    z.value[0] = m;
    z.y[0] = CentredY(b, h, m, 100);
    z.upper[0] = true;
    z.value[1] = -m;
    z.y[1] = CentredY(b, h, -m, 100);
    z.colour[0] = platform::clRed;
    z.colour[1] = platform::clGreen;
    z.colour[2] = platform::clBlue;
    return z;
  }
};

TEST_F(PaneTest, ValueOnTheMarginCountsAsInside) {
  const ZoneLevels z = RciLevels(80, 300, 100);
  EXPECT_EQ(ZoneOf(z, 80), 1);
  EXPECT_EQ(ZoneOf(z, 80.01), 0);
  EXPECT_EQ(ZoneOf(z, -80), 1);
  EXPECT_EQ(ZoneOf(z, -80.01), 2);
}

TEST_F(PaneTest, SegmentCrossingAMarginChangesColourAtTheMiddleOfItsSpan) {
  Canvas(200, 400);
  const int32_t b = 300, h = 200;
  const ZoneLevels z = RciLevels(80, b, h);
  // 85 -> 75: upper zone colour up to x 50, then the line colour
  ZoneSegmentDraw(z, 0, CentredY(b, h, 85, 100), 85, 100, CentredY(b, h, 75, 100), 75);
  EXPECT_GT(Count(0, 0, 48, 400, platform::clRed), 10);
  EXPECT_EQ(Count(0, 0, 48, 400, platform::clGreen), 0);
  EXPECT_GT(Count(52, 0, 100, 400, platform::clGreen), 10);
  EXPECT_EQ(Count(52, 0, 100, 400, platform::clRed), 0);
  // the pieces meet on the margin line
  EXPECT_EQ(Pixel(50, z.y[0]), platform::clGreen);
}

TEST_F(PaneTest, StochasticsSplitAtTheLaterBarAndTwoLevelCrossingsInThirds) {
  Canvas(300, 400);
  const int32_t b = 300, h = 200;
  ZoneLevels z = RciLevels(80, b, h);
  ZoneSegmentDraw(z, 0, CentredY(b, h, 90, 100), 90, 100, CentredY(b, h, 70, 100), 70, 80);
  EXPECT_EQ(Count(0, 0, 78, 400, platform::clGreen), 0);
  EXPECT_GT(Count(82, 0, 100, 400, platform::clGreen), 3);
  // 90 -> -90 across both levels: above, inside, below by thirds of the span
  Canvas(300, 400);
  ZoneSegmentDraw(z, 0, CentredY(b, h, 90, 100), 90, 300, CentredY(b, h, -90, 100), -90);
  EXPECT_GT(Count(0, 0, 98, 400, platform::clRed), 0);
  EXPECT_EQ(Count(0, 0, 98, 400, platform::clBlue), 0);
  EXPECT_GT(Count(102, 0, 198, 400, platform::clGreen), 0);
  EXPECT_GT(Count(202, 0, 300, 400, platform::clBlue), 0);
  EXPECT_EQ(Count(202, 0, 300, 400, platform::clRed), 0);
}

TEST_F(PaneTest, WorkedMappings) {
  // RSI 75 with margins 30/70: above the upper margin, inside the panel's top quarter
  const int32_t b = 400, h = 200;
  const int32_t y75 = RsiPaneY(b, h, 75, 30, 70), y70 = RsiPaneY(b, h, 70, 30, 70);
  EXPECT_LT(y75, y70);
  EXPECT_GT(y75, b - h);
  EXPECT_LT(y75, b - h + h / 4);
  EXPECT_EQ(RsiPaneY(b, h, 30, 30, 70), b - ChartTrunc(100 * 0.55));
  // VR 800 with margins 70/250 is drawn as 530
  EXPECT_DOUBLE_EQ(VrDisplayValue(800), 530);
  EXPECT_DOUBLE_EQ(VrDisplayValue(400), 400);
  EXPECT_EQ(VrPaneY(b, h, 800, 70, 250), ChartTrunc(b - (530.0 - 70) * h / 180));
  // deviation with the three-point sign: 15 % on the band's top edge, 12 % inside
  EXPECT_EQ(CentredY(b, h, 15, 15), b - h);
  EXPECT_EQ(CentredY(b, h, -15, 15), b);
  EXPECT_GT(CentredY(b, h, 12, 15), b - h);
  // stochastics: percent of the band
  EXPECT_EQ(PercentBandY(b, h, 88), ChartTrunc(b - h * 0.88));
  std::string label = "x";
  AshiLabel(AshiType::Week, label);
  EXPECT_EQ(label, "週足");
}

TEST_F(PaneTest, NegativeHistogramHangsFromTheTopOfItsBand) {
  Canvas(300, 400);
  ChartLeft = 50;
  ChartRight = 250;
  ViewFirstBar = 1;
  ViewLastBar = 10;
  VisibleBarCount = 10;
  BarWidth = 10;
  MacdPaneMode = 2;
  for (int32_t i = 1; i <= 10; ++i) {
    BarArray[i].Date = uint16_t(44000 + i);
    BarArray[i].Open = 100;
    MacdTable[i].MacdHistogram = float(-i);
    MacdTable[i].MacdHistogramAverage = 0;
  }
  MacdHistPaneDraw(300, 100, 10);
  const int32_t xm = ChartBarToX(5) + 5;
  // falling below zero: the falling colour, from the band's top (200) down to the value
  EXPECT_EQ(Pixel(xm, 210), TeisuRec.ClrMacdHist[1]);
  EXPECT_EQ(Pixel(xm, 260), platform::SystemColorToRgb(0xFFFFFF));  // below -5 nothing
  EXPECT_EQ(Pixel(ChartBarToX(10) + 5, 295), TeisuRec.ClrMacdHist[1]);
}

TEST_F(PaneTest, YearlyBarsGetNoPanes) {
  CurAshi = AshiType::Year;
  PrevAshi = AshiType::Year;
  MakeStock(100, 900, 3, AshiType::Year);
  DisplayPresetApply();
  VisibleBarCount = 60;
  ViewLastBar = 100;
  ChartOpen();
  // the MACD and stochastics colours never appear
  EXPECT_EQ(Count(0, PriceAreaBottom + 25, 1400, 1000, TeisuRec.ClrMacdSignal), 0);
  EXPECT_EQ(Count(0, PriceAreaBottom + 25, 1400, 1000, TeisuRec.ClrStcas[1]), 0);
}

// RSI-Bollinger: mean +- 2.1 sample standard deviations of the last 50 RSI values,
// also for the first bars in view, whose window starts before the view.
TEST_F(PaneTest, RsiBollingerBandsOfFiftyRsiValues) {
  TeisuRec.ZenGamenFlags |= 1;
  TeisuRec.ActivePreset[TeisuDay] = 1;
  TeisuRec.PanelFlagsA[0] = 16 | 128;  // the chart's RSI and RSI-Bollinger panes
  TeisuRec.PanelFlagsB[0] = 0;
  TeisuRec.RsiPct[0] = 25;
  TeisuRec.RsiBollingerPct[0] = 25;
  TeisuRec.Ashi[TeisuDay].RsiPeriod = 14;
  DisplayPreset = 0;
  DrawDaily(150);
  ASSERT_EQ(ChartDrawDone, 1);
  ASSERT_EQ(ViewFirstBar, 851);
  const int32_t n = 14;
  auto rsi = [&](int32_t r) {
    double gains = 0, total = 0;
    for (int32_t q = r - n + 1; q <= r; ++q) {
      const double c = double(BarArray[q].Close) - BarArray[q - 1].Close;
      if (c > 0) gains += c;
      total += std::fabs(c);
    }
    return total != 0 ? gains / total * 100 : 0.0;
  };
  for (int32_t i : {851, 900, 1000}) {
    double s = 0, s2 = 0;
    for (int32_t k = i - 49; k <= i; ++k) {
      const double v = float(rsi(k));
      s += v;
      s2 += v * v;
    }
    const double mean = s / 50, sd = std::sqrt((s2 - 50 * mean * mean) / 49);
    EXPECT_NEAR(IndicatorTable[i].RsiBandUpper, mean + 2.1 * sd, 1e-3) << i;
    EXPECT_NEAR(IndicatorTable[i].RsiBandLower, mean - 2.1 * sd, 1e-3) << i;
    EXPECT_NEAR(IndicatorTable[i].RsiPercentB, (rsi(i) - (mean - 2.1 * sd)) / (4.2 * sd), 1e-4) << i;
  }
}

}  // namespace
}  // namespace chart_test

namespace chart_test {
namespace {

// A back buffer that remembers the box of every text written on it.
class TextBoxCanvas : public platform::QtCanvas {
 public:
  using QtCanvas::QtCanvas;
  struct Box {
    std::string text;
    QRect box;
  };
  std::vector<Box> boxes;
  void TextOut(int x, int y, const std::string& utf8) override {
    boxes.push_back({utf8, QRect(x, y, TextWidth(utf8), TextHeight(utf8))});
    QtCanvas::TextOut(x, y, utf8);
  }
};

// The pane labels and the price-scale numbers stay on the window and off each
// other, at the default size and in a window as small as 500 x 355: a label
// that does not fit is left out. The scale numbers keep all their digits.
TEST_F(PaneTest, LabelsFitTheWindowAtAnySize) {
  TeisuRec.ZenGamenFlags |= 1;
  for (QSize size : {QSize(1400, 1000), QSize(800, 560), QSize(500, 355)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    TextBoxCanvas canvas(size.width(), size.height());
    ChartCanvas = &canvas;
    DrawDaily(242);
    ASSERT_EQ(ChartDrawDone, 1);
    // the panes' labels (under the date rows) and the numbers of the price scale
    std::vector<TextBoxCanvas::Box> panes, scale, dates;
    for (const auto& b : canvas.boxes) {
      if (b.text.find_first_not_of(' ') == std::string::npos) continue;
      const int top = b.box.top();
      if (top == PriceAreaBottom + 2 || top == PriceAreaBottom + 11 || top == ChartBottom || top == ChartBottom + 9)
        dates.push_back(b);
      else if (top >= PriceAreaBottom + 23 && top < ChartBottom) panes.push_back(b);
      else if (b.box.left() < ChartLeft && b.box.bottom() < PriceAreaBottom) scale.push_back(b);
    }
    ASSERT_GE(dates.size(), 4u);
    for (const auto& p : panes)
      for (const auto& d : dates) EXPECT_FALSE(p.box.intersects(d.box)) << p.text << " ~ date " << d.text;
    ASSERT_GE(panes.size(), 3u);
    ASSERT_GE(scale.size(), 2u);
    for (const auto* group : {&panes, &scale}) {
      for (size_t i = 0; i < group->size(); ++i) {
        const auto& a = (*group)[i];
        EXPECT_TRUE(QRect(0, 0, size.width(), size.height()).contains(a.box)) << a.text;
        for (size_t j = i + 1; j < group->size(); ++j)
          EXPECT_FALSE(a.box.intersects((*group)[j].box)) << a.text << " ~ " << (*group)[j].text;
      }
    }
    // "RCI -m%" lies inside the RCI pane
    if (PanelFlagsB & 1) {
      const int32_t b = PanelBottom[RciPanel], top = b - PanelHeight[RciPanel];
      for (const auto& m : panes)
        if (m.text.rfind("RCI -", 0) == 0) {
          EXPECT_GE(m.box.top(), top) << m.text;
          EXPECT_LE(m.box.bottom(), b) << m.text;
        }
    }
    canvas.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/chart_labels_" +
                                               std::to_string(size.width()) + ".png"));
  }
  ChartCanvas = nullptr;
}

}  // namespace
}  // namespace chart_test
