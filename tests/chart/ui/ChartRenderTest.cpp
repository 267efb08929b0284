// The chart of a generated stock drawn offscreen: bars, volume and panes in
// their bands, for every bar kind and chart type; what a draw must leave alone.
#include "ChartFixture.h"

#include <QImage>
#include <algorithm>
#include <vector>

#include "chart/ChartPane.h"
#include "store/ListIO.h"

namespace chart_test {
namespace {

class RenderTest : public ChartTest {
 protected:
  // Bands of the panes shown by the display values now in force.
  void ExpectPanesInked(const std::string& what) {
    ASSERT_TRUE(TeisuRec.ZenGamenFlags & 1);
    const struct { int panel; bool shown; } panes[] = {
        {MacdPanel, bool(PanelFlagsA & 8)},     {MacdHistPanel, bool(PanelFlagsA & 4)},
        {StcasPanel, bool(PanelFlagsB & 2)},    {DmiPanel, bool(PanelFlagsA & 2)},
        {SRocPanel, bool(PanelFlagsA & 16)},    {RocPanel, bool(PanelFlagsA & 32)},
        {MomentumPanel, bool(PanelFlagsA & 64)}, {SeiryokuPanel, bool(PanelFlagsA & 128)},
        {RciPanel, bool(PanelFlagsB & 1)},      {RsiPanel, bool(PanelFlagsB & 16)},
        {KairiPanel, bool(PanelFlagsB & 4)},    {EnergyPanel, bool(PanelFlagsB & 8)},
        {VrPanel, bool(PanelFlagsB & 32)},      {ElderPanel, bool((PanelFlagsA & 1) && PanelPercent[ElderPanel])}};
    int shown = 0;
    for (const auto& p : panes) {
      if (!p.shown) continue;
      ++shown;
      const int b = PanelBottom[p.panel], h = PanelHeight[p.panel];
      // the lines inside the band, away from its border lines
      EXPECT_GT(Ink(ChartLeft + 60, b - h + 3, ChartRight - 2, b - 2), 200) << what << " panel " << p.panel;
    }
    EXPECT_GT(shown, 0) << what;
  }
  int BarsInk() { return Ink(ChartLeft + 1, ChartTop, ChartRight, PriceAreaBottom - PriceAreaMargin); }
  int VolumeInk() {
    return Count(ChartLeft + 1, PriceAreaBottom - PriceAreaMargin, ChartRight, PriceAreaBottom, TeisuRec.MojiColor);
  }
};

TEST_F(RenderTest, DefaultDailyChartPutsBarsVolumeAndPanesInTheirBands) {
  DrawDaily();
  Save("chart_day_candles.png");
  ASSERT_EQ(ChartDrawDone, 1);
  EXPECT_EQ(VisibleBarCount, 242);
  EXPECT_EQ(ViewFirstBar, 759);
  EXPECT_GT(ViewHigh, ViewLow);
  // Candles: rising bodies in the rising colour, only in the price area.
  if (TeisuRec.NakanukiFlags & 1) {
    EXPECT_GT(Count(ChartLeft, ChartTop, ChartRight, PriceAreaBottom, TeisuRec.RosokuColor), 300);
  }
  EXPECT_GT(BarsInk(), 2000);
  EXPECT_GT(VolumeInk(), 500);
  // The newest bar ends at the right edge of the chart area.
  EXPECT_LE(ChartBarToX(1000) + ChartRound(BarWidth), ChartRight + 1);
  ExpectPanesInked("day");
  // Nothing is drawn between the chart area and the info panel.
  EXPECT_EQ(Count(ChartRight + 2, ChartTop, ChartClientWidth() - 175, ChartBottom, TeisuRec.RosokuColor), 0);
}

TEST_F(RenderTest, EveryBarKindDraws) {
  using enum AshiType;
  const struct { AshiType ashi; int32_t last, bars; } kinds[] = {
      {Day, 1000, 150}, {Week, 1000, 150}, {Month, 1000, 100}, {Year, 100, 60}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(AshiText(k.ashi));
    CurAshi = k.ashi;
    PrevAshi = k.ashi;
    MakeStock(k.last, 900, 11, k.ashi);
    DisplayPreset = 0;
    DisplayPresetApply();
    VisibleBarCount = k.bars;
    ViewLastBar = k.last;
    ChartOpen();
    Save(std::string("chart_kind_") + AshiText(k.ashi) + ".png");
    ASSERT_EQ(ChartDrawDone, 1);
    EXPECT_GT(BarsInk(), 800);
    EXPECT_GT(VolumeInk(), 100);
    if (k.ashi != Year) ExpectPanesInked(AshiText(k.ashi));
  }
}

TEST_F(RenderTest, EveryChartTypeDraws) {
  const struct {
    const char* name;
    uint8_t rosoku, owarine, dekidaka, hitome;
  } types[] = {{"candles", 1, 0, 0, 0},        {"average_candles", 2, 0, 0, 0}, {"close_line", 8, 0, 0, 0},
               {"close_steps", 1, 1, 0, 0},    {"volume_boxes", 1, 0, 1, 0},    {"bricks", 1 | 64, 0, 0, 0},
               {"ichimoku", 1, 0, 0, 1},       {"unset_type", 0, 0, 0, 0}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.name);
    TeisuRec.RosokuFlags = t.rosoku;
    TeisuRec.OwarineChart = t.owarine;
    TeisuRec.DekidakaChart = t.dekidaka;
    TeisuRec.HitomeKinko = t.hitome;
    TeisuRec.VolDispFlags = t.dekidaka ? 8 : 1;
    DrawDaily(120);
    Save(std::string("chart_type_") + t.name + ".png");
    ASSERT_EQ(ChartDrawDone, 1);
    EXPECT_GT(BarsInk(), 500);
    EXPECT_EQ(TeisuRec.RosokuFlags, t.rosoku == 0 ? 1 : t.rosoku);  // an unset type is drawn and stored as candles
    if (std::string(t.name) == "volume_boxes") {
      EXPECT_NE(ChartCaption.find("出来高チャート"), std::string::npos);
    }
    if (std::string(t.name) == "close_steps") {
      EXPECT_NE(ChartCaption.find("終値チャート"), std::string::npos);
    }
    if (std::string(t.name) == "ichimoku") {
      EXPECT_NE(ChartCaption.find("人目均衡線"), std::string::npos);
      EXPECT_GT(Count(ChartLeft, ChartTop, ChartRight, PriceAreaBottom, platform::clYellow), 50);
    }
    if (std::string(t.name) == "bricks") {  // bricks stand 100 px below their prices
      EXPECT_GT(Ink(ChartLeft + 1, ChartTop + 100, ChartRight, PriceAreaBottom), 1000);
    }
  }
}

TEST_F(RenderTest, LinearAndLogScalesLabelTheGrid) {
  for (uint8_t g : {uint8_t(1), uint8_t(2), uint8_t(4)}) {
    SCOPED_TRACE(int(g));
    TeisuRec.GraphType = g;
    DrawDaily(150);
    Save("chart_scale_" + std::to_string(g) + ".png");
    // grid labels left of the axis and tick marks on it
    EXPECT_GT(Ink(0, ChartTop, ChartLeft - 1, PriceAreaBottom), 100);
    // the view's high and low lie inside the price area
    EXPECT_GE(PriceToY(ViewHigh), ChartTop - 2);
    EXPECT_LE(PriceToY(ViewLow), PriceAreaBottom + 2);
  }
}

TEST_F(RenderTest, DrawingLeavesBarsStockListAndSettingsAlone) {
  // a bar without trading, average candles asked for in volume mode, no chart type
  BarArray[990].Close = BarArray[990].Open = BarArray[990].High = BarArray[990].Low = 0;
  BarArray[990].Volume = 0;
  MeigaraData.Shikake1Date = 39999;  // outside the drawable range
  TeisuRec.SimDispFlags |= 1;
  for (uint8_t rosoku : {uint8_t(0), uint8_t(2)}) {
    for (uint8_t dekidaka : {uint8_t(0), uint8_t(1)}) {
      TeisuRec.RosokuFlags = rosoku;
      TeisuRec.DekidakaChart = dekidaka;
      DrawDaily(150);
      const TeisuRecordType settings = TeisuRec;
      const BarArrayType bars = BarArray;
      const MeigaraRecordType entry = MeigaraList[1];
      const MeigaraDataRecordType data = MeigaraData;
      const int32_t code = CurMeigaraCode, index = CurMeigaraIndex, slot = CurMeigaraSlot;
      ChartDraw();  // a repaint
      EXPECT_EQ(std::memcmp(&settings, &TeisuRec, sizeof settings), 0);
      EXPECT_EQ(std::memcmp(&bars, &BarArray, sizeof bars), 0);
      EXPECT_EQ(std::memcmp(&entry, &MeigaraList[1], sizeof entry), 0);
      EXPECT_EQ(std::memcmp(&data, &MeigaraData, sizeof data), 0);
      EXPECT_EQ(CurMeigaraCode, code);
      EXPECT_EQ(CurMeigaraIndex, index);
      EXPECT_EQ(CurMeigaraSlot, slot);
    }
  }
  EXPECT_EQ(MeigaraData.Shikake1Date, 39999);
}

// Average candles asked for with the volume-proportional spacing are drawn
// as its boxes and stored back as candles: with the spacing off again the
// chart draws candles, the very image of a chart set to candles.
TEST_F(RenderTest, TheVolumeSpacingTurnsAverageCandlesIntoCandlesForGood) {
  auto draw = [&](uint8_t rosoku, uint8_t dekidaka) {
    TeisuRec.RosokuFlags = rosoku;
    TeisuRec.DekidakaChart = dekidaka;
    TeisuRec.VolDispFlags = dekidaka ? 8 : 1;
    DrawDaily(120);
    return canvas_->Image().copy();
  };
  const QImage candles = draw(1, 0), average = draw(2, 0);
  ASSERT_NE(candles, average);
  draw(2, 1);
  Save("chart_volume_spacing_from_average.png");
  EXPECT_GT(BarsInk(), 500);
  EXPECT_EQ(TeisuRec.RosokuFlags, 1);
  TeisuRec.DekidakaChart = 0;
  TeisuRec.VolDispFlags = 1;
  DrawDaily(120);
  Save("chart_candles_after_volume_spacing.png");
  EXPECT_EQ(canvas_->Image(), candles);
  // other chart-type bits stay as they were
  draw(2 | 32 | 64, 1);
  EXPECT_EQ(TeisuRec.RosokuFlags, 1 | 32 | 64);
}

TEST_F(RenderTest, BarWithoutTradingShowsATickAtTheLastClose) {
  TeisuRec.RosokuFlags = 1;
  auto& b = BarArray[995];
  b.Open = b.High = b.Low = b.Close = 0;
  b.Volume = 0;
  DrawDaily(60);
  Save("chart_no_trade_bar.png");
  const int32_t x = ChartBarToX(995) + ChartRound(BarWidth * 0.5);
  const int32_t y = PriceToY(BarArray[994].Close);
  EXPECT_EQ(Pixel(x, y), TeisuRec.MojiColor);
  EXPECT_EQ(BarArray[995].Close, 0);
}

TEST_F(RenderTest, IchimokuDrawsTheLaggingLineAcrossTheView) {
  TeisuRec.HitomeKinko = 1;
  TeisuRec.RosokuFlags = 8;  // a thin close line keeps the price area clear
  // no overlay of its own colours (averages, three-point sign) over the lines
  for (auto& f : TeisuRec.OverlayFlags) f = 0;
  TeisuRec.SantenSignDisp = 0;
  DrawDaily(150);
  Save("chart_ichimoku_lagging.png");
  // the close 25 bars back, in green, from the left edge to 25 bars short of the right one
  const int32_t xFrom = ChartLeft + 2, xTo = ChartBarToX(1000 - 25) - 2;
  int columns = 0;
  for (int32_t x = xFrom; x < xTo; ++x)
    if (Count(x, ChartTop, x + 1, PriceAreaBottom, platform::clGreen) > 0) ++columns;
  EXPECT_GT(columns, (xTo - xFrom) * 9 / 10);
  EXPECT_EQ(Count(ChartBarToX(1000 - 23), ChartTop, ChartRight, PriceAreaBottom, platform::clGreen), 0);
}

TEST_F(RenderTest, VolumeBoxOfTheLiveQuoteEndsAtTheRightEdge) {
  TeisuRec.DekidakaChart = 1;
  TeisuRec.VolDispFlags = 8;
  TeisuRec.RosokuFlags = 1;
  TeisuRec.NakanukiFlags = 0;
  auto& q = BarArray[1001];
  q = BarArray[1000];
  q.Date = static_cast<uint16_t>(NextTradingDay(BarArray[1000].Date));
  q.Open = q.Low = BarArray[1000].Close;
  q.Close = q.High = q.Open + 30;
  q.Volume = 3.0e6f;  // a wide box
  VisibleBarCount = 100;
  ViewLastBar = 1001;
  DisplayPresetApply();
  ChartOpen();
  Save("chart_volume_live_quote.png");
  ASSERT_EQ(ChartDrawDone, 1);
  const int32_t x = BarXTable[1001];
  ASSERT_LT(x, ChartRight - 4);
  const int32_t yMid = (PriceToY(q.High) + PriceToY(q.Low)) / 2;
  // filled from its left edge to the right edge of the chart, nothing beyond
  EXPECT_EQ(Count(x + 1, yMid, ChartRight - 1, yMid + 1, TeisuRec.MojiColor), ChartRight - 2 - x);
  EXPECT_EQ(Ink(ChartRight + 1, ChartTop + 30, ChartClientWidth() - 175, PriceAreaBottom - PriceAreaMargin), 0);
}

TEST_F(RenderTest, LinearGridStartsAtTheLowAndPlacesLabelsByDigits) {
  TeisuRec.GraphType = 1;
  TeisuRec.VolDispFlags = 0;
  for (int32_t i = 1; i <= 1000; ++i) {
    auto& b = BarArray[i];
    b.Open = b.Close = 1350;
    b.High = 1400;
    b.Low = 1300;
  }
  BarArray[1000].Low = 1250;
  BarArray[999].High = 1525;
  DrawDaily(150);
  Save("chart_linear_grid.png");
  ASSERT_EQ(ViewLow, 1250);
  ASSERT_EQ(ViewHigh, 1530);
  ASSERT_EQ(ViewRange, 25);
  // the grid runs 1250, 1275, ...: no line at 1225, though that lies inside the area
  const int32_t y1225 = PriceToY(1225), y1250 = PriceToY(1250), y1275 = PriceToY(1275);
  ASSERT_LT(y1225, PriceAreaBottom);
  const int32_t x = ChartLeft + 8 * 20;
  EXPECT_EQ(Pixel(x, y1250), TeisuRec.MojiColor);
  EXPECT_EQ(Pixel(x, y1275), TeisuRec.MojiColor);
  EXPECT_NE(Pixel(x, y1225), TeisuRec.MojiColor);
  // "1,275" ends two pixels left of its tick (which runs from the axis to 90 %
  // of the margin), so that neither crosses its digits, and starts no further
  // right than ChartLeft + (4 + 1) x font height / 2 (font height negative)
  const int32_t labelX = ChartTrunc(ChartLeft + 5 * ChartCanvas->FontHeight() * 0.5);
  const int32_t tickX = ChartTrunc(ChartLeft * 0.9);
  const int32_t width = ChartCanvas->TextWidth("1,275");
  int32_t leftmost = ChartLeft, rightmost = -1;
  for (int32_t px = 0; px < tickX; ++px)
    if (Ink(px, y1275 - 5, px + 1, y1275 + 8) > 0) {
      if (leftmost == ChartLeft) leftmost = px;
      rightmost = px;
    }
  EXPECT_LE(leftmost, labelX);
  EXPECT_GE(leftmost, tickX - 2 - width - 1);
  EXPECT_LT(rightmost, tickX - 1);
}

TEST_F(RenderTest, CloseStepChartDrawsNoTickForABarWithoutTrading) {
  TeisuRec.RosokuFlags = 1;
  TeisuRec.OwarineChart = 1;
  auto& b = BarArray[995];
  b.Open = b.High = b.Low = b.Close = 0;
  b.Volume = 0;
  DrawDaily(60);
  const int32_t x = ChartBarToX(995) + ChartRound(BarWidth * 0.5);
  const int32_t y = PriceToY(BarArray[994].Close);
  const int32_t d = ChartTrunc((PriceAreaBottom - ChartTop) * 0.01);
  EXPECT_LE(Ink(x, y - d, x + 1, y + d + 1), 2);
}

// A view that starts on a month's first bar labels that month at its first bar.
TEST_F(RenderTest, DateAxisLabelsAMonthStartingAtTheFirstBarInView) {
  TeisuRec.ZenGamenFlags |= 1;
  int32_t first = 0;
  for (int32_t i = 800; i > 700 && first == 0; --i)
    if (MonthOf(BarArray[i].Date) != MonthOf(BarArray[i - 1].Date)) first = i;
  ASSERT_NE(first, 0);
  VisibleBarCount = 200;
  ViewLastBar = first + 199;
  DisplayPresetApply();
  ChartOpen();
  ASSERT_EQ(ViewFirstBar, first);
  const int32_t x = ChartBarToX(first);
  ASSERT_EQ(x, ChartLeft);
  // "YY/M" in the second row under the price area, at the bar: centred on it
  // it would run over the price axis, so it starts right of the axis
  EXPECT_GT(Ink(x + 2, PriceAreaBottom + 11, x + 14, PriceAreaBottom + 23), 0);
  EXPECT_EQ(Ink(x - 14, PriceAreaBottom + 11, x - 2, PriceAreaBottom + 23), 0);
}

// Price series pushed below their area (the view dragged down) are cut at
// its edge: outside the price area the chart is what it is without them.
TEST_F(RenderTest, PriceSeriesStayInsideThePriceArea) {
  const struct {
    const char* name;
    uint8_t rosoku, owarine;
  } looks[] = {{"average_close_steps", 2, 1}, {"candles", 1, 0}, {"average_candles", 2, 0}, {"close_line", 8, 0}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    TeisuRec.ZenGamenFlags &= uint8_t(~1);  // no panes: only the date labels below
    TeisuRec.VolDispFlags = 0;
    TeisuRec.GraphType = 1;  // linear: the log scale would pull the view back
    TeisuRec.RosokuFlags = look.rosoku;
    TeisuRec.OwarineChart = look.owarine;
    MakeStock();
    auto drawShifted = [&] {
      DrawDaily(120);
      // the middle close of the view moved down onto the bottom of the area
      std::vector<int32_t> ys;
      for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) ys.push_back(PriceToY(BarArray[i].High));
      std::sort(ys.begin(), ys.end());
      ChartShiftY = ys[ys.size() / 2] - PriceAreaBottom;
      ChartDraw();
      return canvas_->Image().copy();
    };
    const QImage with = drawShifted();
    int below = 0;
    for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) below += PriceToY(BarArray[i].Close) > PriceAreaBottom;
    ASSERT_GT(below, 10);
    Save(std::string("chart_clip_") + look.name + ".png");
    const QRect area(QPoint(ChartLeft, ChartTop), QPoint(canvas_->Width() - 1, PriceAreaBottom));
    // the same view without the series: no closes (the scale reads highs and lows)
    for (int32_t i = 1; i <= 1000; ++i) BarArray[i].Open = BarArray[i].Close = 0;
    const QImage without = drawShifted();
    // The right-hand panel's current-price row above the area reads the
    // newest close, which the second view lacks: a panel text, not a series.
    const QRect priceRow(QPoint(ChartClientWidth() - 170, 0), QPoint(canvas_->Width() - 1, ChartTop - 1));
    int differ = 0;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (!area.contains(x, y) && !priceRow.contains(x, y) && with.pixel(x, y) != without.pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
    // inside, the series are drawn
    int inside = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) inside += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(inside, 300);
    ChartShiftY = 0;
  }
}

// Stocks priced above 30,000 yen keep the low of the recent half in view as
// cheaper ones do (the search for it started at 30,000).
TEST_F(RenderTest, LogScaleKeepsTheRecentLowInViewAtAnyPriceLevel) {
  TeisuRec.GraphType = 4;
  int32_t offsets[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const int32_t scale = k == 0 ? 1 : 32;  // 32: every low above 30,000
    // a rise to a peak in the recent half, then a fall to the view's low at the end
    for (int32_t i = 1; i <= 1000; ++i) {
      const int32_t p = i < 900 ? 3000 : i < 950 ? 3000 + (i - 900) * 40 : 5000 - (i - 950) * 70;
      auto& b = BarArray[i];
      b.Open = b.Close = p * scale;
      b.High = (p + 10) * scale;
      b.Low = (p - 10) * scale;
    }
    DrawDaily(242);
    offsets[k] = ChartOffsetY;
    const int32_t low = BarArray[1000].Low;
    EXPECT_LE(PriceToY(low), 501) << scale;
  }
  EXPECT_NEAR(offsets[0], offsets[1], 3);
}

// A stock that came back as a new listing has one bar. Its chart still has a
// price axis to read on every scale, whether the bar has a range or none:
// labels that stand apart, grid lines apart enough to tell, and the bar
// inside the price area between the labelled prices.
TEST_F(RenderTest, AChartOfOneBarLabelsItsPriceAxisReadably) {
  const struct {
    const char* name;
    int32_t open, high, low, close;
  } bars[] = {{"flat", 1120, 1120, 1120, 1120}, {"small", 1118, 1126, 1112, 1120}, {"wide", 1000, 1300, 950, 1200},
              {"cheap", 45, 47, 44, 46}, {"flat_dear", 38500, 38500, 38500, 38500}};
  TeisuRec.VolDispFlags = 0;
  for (const uint8_t graph : {uint8_t(1), uint8_t(2), uint8_t(4)}) {
    for (const auto& bar : bars) {
      SCOPED_TRACE(std::string(bar.name) + " graph " + std::to_string(graph));
      TeisuRec.GraphType = graph;
      for (int32_t i = 1; i < 1000; ++i) BarArray[i] = KabukaBarRecordType{};
      auto& b = BarArray[1000];
      b.Date = static_cast<uint16_t>(EncodeDay(2026, 12, 14));
      b.Open = bar.open, b.High = bar.high, b.Low = bar.low, b.Close = bar.close;
      b.Volume = 1000;
      DrawDaily(150);
      Save(std::string("chart_one_bar_") + bar.name + "_" + std::to_string(graph) + ".png");
      // the labels, top to bottom: at least one, none over another
      auto labels = ChartLinState.ScaleLabels;
      EXPECT_GE(labels.size(), 1u);
      if (labels.empty()) continue;
      std::sort(labels.begin(), labels.end());
      for (size_t k = 1; k < labels.size(); ++k) EXPECT_LE(labels[k - 1].second, labels[k].first) << k;
      // the dotted grid lines, read across the empty left part of the chart
      std::vector<int32_t> rows;
      for (int32_t y = ChartTop; y <= PriceAreaBottom - 1; ++y)
        if (Count(ChartLeft + 8, y, ChartLeft + 408, y + 1, TeisuRec.MojiColor) >= 25) rows.push_back(y);
      EXPECT_GE(rows.size(), 1u);
      for (size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k] - rows[k - 1], 6) << rows[k - 1] << " " << rows[k];
      // the bar inside the area, between the highest and the lowest label
      EXPECT_GE(PriceToY(bar.high), ChartTop);
      EXPECT_LE(PriceToY(bar.low), PriceAreaBottom);
      if (labels.size() >= 2) {
        EXPECT_GE(PriceToY(bar.low) + 6, labels.front().first);
        EXPECT_LE(PriceToY(bar.high) + 6, labels.back().second);
      }
    }
  }
}

TEST_F(RenderTest, PaintDrawsOnlyAfterAFinishedDraw) {
  DrawDaily(100);
  ChartCanvas->SetBrushColor(platform::clWhite);
  ChartCanvas->FillRect(platform::Rect{0, 0, 1400, 1000});
  ChartDrawDone = 0;
  ChartPaint();
  EXPECT_EQ(Ink(0, 0, 1400, 1000), 1400 * 1000);  // untouched white
  ChartDrawDone = 1;
  ChartPaint();
  EXPECT_LT(Ink(0, 0, 1400, 1000), 1400 * 1000 / 2);
}

}  // namespace
}  // namespace chart_test
