// One overlay at a time: the colours of the moving-average line and the
// channel, the turn marks, the measuring pass of point and figure, the volume
// average of a young stock; and what a draw with every overlay on must leave
// alone.
#include <QImage>
#include <cmath>
#include <cstring>

#include "OverlayFixture.h"
#include "chart/ChartPointFigure.h"
#include "chart/ChartQuote.h"
#include "chart/ChartStops.h"
#include "store/ListIO.h"

namespace chart_test {
namespace {

using platform::Color;
constexpr Color kUp = 0x00A000, kDown = 0xA000A0;

class OverlayBehaviourTest : public OverlayTest {
 protected:
  // The chart drawn without overlays, then wiped: the layout stays for one overlay.
  void BareLayout(int32_t bars) {
    for (auto& f : TeisuRec.OverlayFlags) f = 0;
    for (auto& f : TeisuRec.TenSokoHanten) f = 0;
    TeisuRec.SantenSignDisp = 0;
    TeisuRec.VolAvFlags = 0;
    TeisuRec.GraphType = 1;
    Draw(bars);
    Wipe();
  }
  // Bars round 1000 whose view spans lo .. hi.
  void GraphTypeLinearRange(int32_t lo, int32_t hi) {
    for (int32_t i = 1; i <= 1000; ++i) {
      auto& b = BarArray[i];
      b.Open = b.Close = 1000;
      b.High = 1010;
      b.Low = 990;
    }
    BarArray[1000].High = hi;
    BarArray[999].Low = lo;
  }
  void Wipe() {
    ChartCanvas->SetBrushColor(platform::clWhite);
    ChartCanvas->SetBrushStyle(platform::BrushStyle::Solid);
    ChartCanvas->FillRect(platform::Rect{0, 0, 1400, 1000});
    ChartCanvas->SetPenWidth(1);
  }
  // Colour on the segment from bar i to bar i + 1 of a line of values v.
  bool SegmentIs(int32_t i, float vi, float vj, Color c) const {
    const int32_t x = (BarCentreX(i) + BarCentreX(i + 1)) / 2;
    const int32_t y = (PriceToYFloat(vi) + PriceToYFloat(vj)) / 2;
    return Near(x, y, c);
  }
};

TEST_F(OverlayBehaviourTest, AverageLineIsBlackUntilItMovesThenKeepsItsLastDirection) {
  BareLayout(100);
  TeisuRec.ClrMvaUp[0] = kUp;
  TeisuRec.ClrMvaDown[0] = kDown;
  // flat, rising, flat, falling, flat
  auto value = [](int32_t i) -> float {
    if (i < 910) return 1500;
    if (i < 930) return 1500 + 5 * (i - 909);
    if (i < 950) return 1600;
    if (i < 970) return 1600 - 5 * (i - 949);
    return 1500;
  };
  for (int32_t i = ViewFirstBar - 1; i <= 1000; ++i) AverageTable[i].Average2 = value(i);
  QvzLineDraw(2);
  Save("overlay_average_colours.png");
  const struct {
    int32_t from, to;
    Color c;
  } spans[] = {{901, 908, platform::clBlack}, {910, 928, kUp}, {931, 948, kUp}, {950, 968, kDown}, {971, 999, kDown}};
  for (const auto& s : spans)
    for (int32_t i = s.from; i <= s.to; ++i) EXPECT_TRUE(SegmentIs(i, value(i), value(i + 1), s.c)) << i;
  // nothing of the line left of the chart area
  EXPECT_EQ(Count(0, 0, ChartLeft, 1000, platform::clBlack), 0);
}

TEST_F(OverlayBehaviourTest, ChannelLinesStandAtTheirFactorsAndFollowTheUpperLinesDirection) {
  GraphTypeLinearRange(850, 1200);
  BareLayout(100);
  TeisuRec.ClrMvaUp[1] = kUp;
  TeisuRec.ClrMvaDown[1] = kDown;
  auto value = [](int32_t i) -> float { return i < 950 ? 1000 : 1000 - (i - 949); };
  for (int32_t i = ViewFirstBar - 1; i <= 1000; ++i) AverageTable[i].Average2 = value(i);
  QvzLineFlags |= 2;  // line 2 shown: the table holds its values
  ChannelDraw(2, 10);
  Save("overlay_channel.png");
  float up = 0, down = 0;
  ASSERT_TRUE(ChannelFactors(10, up, down));
  // around 1000: 1105.26 and 904.76, black while the band has not moved
  const int32_t yU = PriceToYFloat(1000 * up), yL = PriceToYFloat(1000 * down);
  ASSERT_NE(yU, PriceToYFloat(1000));
  for (int32_t i = 905; i < 948; i += 6) {
    const int32_t x = (BarCentreX(i) + BarCentreX(i + 1)) / 2;
    EXPECT_EQ(Pixel(x, yU), platform::clBlack) << i;
    EXPECT_EQ(Pixel(x, yL), platform::clBlack) << i;
  }
  // falling values move the band down: both lines in the falling colour
  for (int32_t i = 955; i < 1000; i += 5) {
    EXPECT_TRUE(SegmentIs(i, value(i) * up, value(i + 1) * up, kDown)) << i;
    EXPECT_TRUE(SegmentIs(i, value(i) * down, value(i + 1) * down, kDown)) << i;
  }
}

// With line 2 not shown the table still holds older values (another
// stock's line, the five-month lines): the channel centres on this stock's.
TEST_F(OverlayBehaviourTest, ChannelWithLineTwoHiddenCentresOnTheStocksOwnAverage) {
  GraphTypeLinearRange(850, 1200);
  BareLayout(100);
  QvzLineFlags = 0;
  DeviationLineFlags = 0;
  QvzLinePeriods[2] = 13;
  TeisuRec.OwarineChart = 0;
  for (int32_t i = 1; i <= 1000; ++i) AverageTable[i].Average2 = 1050;
  ChannelDraw(2, 10);
  Save("overlay_channel_line2_hidden.png");
  float up = 0, down = 0;
  ASSERT_TRUE(ChannelFactors(10, up, down));
  const int32_t yU = PriceToYFloat(1000 * up), yL = PriceToYFloat(1000 * down);
  const int32_t yStale = PriceToYFloat(1050 * up);
  ASSERT_GT(std::abs(yStale - yU), 3);
  for (int32_t i = 915; i < 998; i += 6) {
    const int32_t x = (BarCentreX(i) + BarCentreX(i + 1)) / 2;
    EXPECT_EQ(Pixel(x, yU), platform::clBlack) << i;
    EXPECT_EQ(Pixel(x, yL), platform::clBlack) << i;
    EXPECT_NE(Pixel(x, yStale), platform::clBlack) << i;
  }
  EXPECT_FLOAT_EQ(AverageTable[990].Average2, 1000);
}

TEST_F(OverlayBehaviourTest, TurnMarksCircleEveryRisingLineAtTheFirstBarAndTheTurnsAfter) {
  // a steady rise to bar 950, then a steady fall
  for (int32_t i = 1; i <= 1000; ++i) {
    auto& b = BarArray[i];
    b.Close = i <= 950 ? 1000 + 2 * i : 2900 - 3 * (i - 950);
    b.Open = b.Close - 1;
    b.High = b.Close + 3;
    b.Low = b.Open - 3;
  }
  for (auto& f : TeisuRec.OverlayFlags) f = 0;
  for (auto& f : TeisuRec.TenSokoHanten) f = 1;
  TeisuRec.Ashi[TeisuDay].MvaSuper = 100;  // all four lines 2..5
  TeisuRec.SantenSignDisp = 0;
  TeisuRec.VolAvFlags = 0;
  TeisuRec.RosokuFlags = 8;
  TeisuRec.RosokuColor = TeisuRec.MojiColor;
  TeisuRec.GraphType = 1;
  Draw(150);
  Save("overlay_turn_marks.png");
  const int32_t x = BarCentreX(ViewFirstBar);
  // the first bar: every line already rising counts as just turned up
  for (float v : {AverageTable[ViewFirstBar].Average2, AverageTable[ViewFirstBar].Average3,
                  AverageTable[ViewFirstBar].Average4, AverageTable[ViewFirstBar].Average5}) {
    const int32_t y = PriceToY(ChartTrunc(v));
    EXPECT_GE(Count(x - 6, y - 6, x + 7, y + 7, platform::clRed), 8) << v;
  }
  // the triangle under line 5: apex 20 px below it
  const int32_t y5 = PriceToY(ChartTrunc(AverageTable[ViewFirstBar].Average5));
  EXPECT_GT(Count(x - 8, y5 + 20, x + 9, y5 + 31, platform::clRed), 10);
  // no more marks while the rise goes on; blue ones after the turn
  const int32_t xTurn = BarCentreX(951);
  int rings = 0, looked = 0;
  for (int32_t i = ViewFirstBar + 3; i <= 950; ++i)  // clear of the first bar's circles
    for (float v : {AverageTable[i].Average2, AverageTable[i].Average3, AverageTable[i].Average4,
                    AverageTable[i].Average5}) {
      const int32_t xi = BarCentreX(i), y = PriceToY(ChartTrunc(v));
      if (y - 6 < ChartTop || y + 7 > PriceAreaBottom) continue;  // the panes below have red lines
      ++looked;
      if (Count(xi - 6, y - 6, xi + 7, y + 7, platform::clRed) >= 8) ++rings;  // the date lines are dotted
    }
  EXPECT_GT(looked, 200);
  EXPECT_EQ(rings, 0);
  EXPECT_EQ(Count(ChartLeft, ChartTop, xTurn, PriceAreaBottom, platform::clBlue), 0);
  EXPECT_GT(Count(xTurn, ChartTop, ChartRight, PriceAreaBottom, platform::clBlue), 30);
  // line 3 turning down: a green triangle above it
  EXPECT_GT(Count(xTurn, ChartTop, ChartRight, PriceAreaBottom, platform::clGreen), 10);
}

TEST_F(OverlayBehaviourTest, PointAndFigureMeasuringPaintsNothing) {
  AllOverlaysOn();
  Draw(242);
  const QImage before = canvas_->Image().copy();
  int32_t bottomY = 0, topY = 0, bottomX = 0, topX = 0;
  PointFigureDraw(false, 0, bottomY, topY, bottomX, topX);
  EXPECT_TRUE(canvas_->Image() == before);
  EXPECT_LT(topY, bottomY);
  EXPECT_GE(bottomX, ChartLeft);
}

TEST_F(OverlayBehaviourTest, VolumeAverageOfAYoungStockDrawsNothing) {
  for (int32_t i = 1; i < 990; ++i) BarArray[i] = KabukaBarRecordType{};
  AllOverlaysOn();
  Draw(60);
  EXPECT_EQ(Count(0, 0, 1400, 1000, ink::VolAv), 0);
  TeisuRec.VolAvPeriod[TeisuDay] = 5;  // a period the stock has
  Draw(60);
  EXPECT_GT(Count(0, 0, 1400, 1000, ink::VolAv), 20);
}

// Each chandelier segment joins the previous stop to the bar's own at the
// bars' right edges, from the third bar of its pass on, and only while the
// close stays beyond the previous stop: above it for the long stop, below it
// for the short one.
TEST_F(OverlayBehaviourTest, ChandelierSegmentsStandOnTheStopsWhileTheCloseStaysBeyondThem) {
  // Cycles of 22 bars round 1000: ten small rises, a fall of 80, ten small
  // falls, a rise of 80; only the big moves cross the stops. One wide bar at
  // the start of the view widens the price scale to hold every stop.
  int32_t close = 1000;
  for (int32_t i = 1; i <= 1000; ++i) {
    const int32_t k = i % 22;
    const int32_t move = k < 10 ? 3 : k == 10 ? -80 : k < 21 ? -3 : 80;
    auto& b = BarArray[i];
    b.Open = close;
    close += move;
    b.Close = close;
    b.High = std::max(b.Open, b.Close) + 5;
    b.Low = std::min(b.Open, b.Close) - 5;
  }
  BarArray[881].High = 1400;
  BarArray[881].Low = 600;
  BareLayout(120);
  ASSERT_EQ(ViewFirstBar, 881);
  TeisuRec.SystemLineFlags = 64;
  TeisuRec.ClrChandelier[0] = kUp;
  TeisuRec.ClrChandelier[1] = kDown;
  int32_t shortStop = -1, longStop = -1;
  ChandelierDraw(shortStop, longStop);
  Save("overlay_chandelier.png");
  const int32_t P = TeisuRec.ChandelierPeriod, M = TeisuRec.ChandelierBairitu;
  ASSERT_LT(P, ViewFirstBar);
  for (const bool isLong : {true, false}) {
    SCOPED_TRACE(isLong ? "long" : "short");
    const Color c = isLong ? kUp : kDown;
    int32_t prev = 0, drawn = 0, gaps = 0;
    for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i) {
      const auto& b = BarArray[i];
      const double range = double(AverageTrueRange(i, P)) * M;
      const int32_t stop = int32_t(std::trunc(isLong ? b.High - range : range + b.Low));
      if (i >= ViewFirstBar + 2 && prev > 0) {
        const bool beyond = isLong ? b.Close > prev : b.Close < prev;
        const int32_t x = (ChartBarToX(i) + ChartBarToX(i + 1)) / 2;
        const int32_t y = (PriceToY(prev) + PriceToY(stop)) / 2;
        EXPECT_EQ(Near(x, y, c), beyond) << i;
        ++(beyond ? drawn : gaps);
      }
      prev = stop;
    }
    EXPECT_GT(drawn, 80);
    EXPECT_GE(gaps, 4);
    EXPECT_EQ(isLong ? longStop : shortStop, prev);
  }
  // the two bars that start each pass draw nothing
  EXPECT_EQ(Count(0, 0, ChartBarToX(ViewFirstBar + 2), 1000, kUp), 0);
  EXPECT_EQ(Count(0, 0, ChartBarToX(ViewFirstBar + 2), 1000, kDown), 0);
}

// Drawing with every overlay on leaves the stock, its name, the bars and the
// settings as they were: the five-month line and the ratiocator read other
// bars through the bar array and give it back, the point-and-figure overlays
// leave the box setting of the screen alone.
TEST_F(OverlayBehaviourTest, DrawingWithEveryOverlayChangesNothingItDoesNotOwn) {
  for (AshiType kind : {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year}) {
    SCOPED_TRACE(AshiText(kind));
    Load(kind);
    AllOverlaysOn();
    TeisuRec.WakuFlag = 1;
    TeisuRec.HitomeKinko = kind == AshiType::Week;  // the parabolic line twice
    BarArray[kind == AshiType::Year ? 90 : 990].Close += 7;  // bars in memory that are not on disk
    BarArray[kind == AshiType::Year ? 91 : 991].SplitFactor = 2000;
    CurMeigaraName = "テスト自動車";
    const TeisuRecordType settings = TeisuRec;
    const BarArrayType bars = BarArray;
    const MeigaraRecordType entry = MeigaraList[1];
    const MeigaraDataRecordType data = MeigaraData;
    Draw(kind == AshiType::Year ? 60 : 150);
    ChartDraw();  // a repaint
    EXPECT_EQ(std::memcmp(&settings, &TeisuRec, sizeof settings), 0);
    EXPECT_EQ(std::memcmp(&bars, &BarArray, sizeof bars), 0);
    EXPECT_EQ(std::memcmp(&entry, &MeigaraList[1], sizeof entry), 0);
    EXPECT_EQ(std::memcmp(&data, &MeigaraData, sizeof data), 0);
    EXPECT_EQ(CurMeigaraCode, kCode);
    EXPECT_EQ(CurMeigaraIndex, 1);
    EXPECT_EQ(CurMeigaraSlot, 1);
    EXPECT_EQ(CurMeigaraName, "テスト自動車");
    EXPECT_EQ(CurAshi, kind);
    EXPECT_EQ(LoadedBarCount, kind == AshiType::Year ? 100 : 1000);
  }
}

}  // namespace
}  // namespace chart_test
