// The overlays' numbers: worked examples of the channel, the three-point
// sign, the point-and-figure boxes and the quote prices; the chandelier,
// safe-zone and parabolic stops against plain re-computations; the Bollinger
// pane's scale texts.
#include <cmath>
#include <vector>

#include "ChartCoreFixture.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPointFigure.h"
#include "chart/ChartQuote.h"
#include "chart/ChartStops.h"

namespace chart_core_test {
namespace {

// ---- worked examples ---------------------------------------------------------------------

TEST(OverlayExamples, ChannelFactorsAndLevels) {
  // Each expected factor is (200 + a) / (200 - a) or its reciprocal: a = 10 gives 210 / 190, so
  // 1000 becomes 1105.26 above and 904.76 below. Written as float quotients, they can be compared
  // exactly.
  const struct {
    int32_t a;
    float up, down;
    double upperAt1000, lowerAt1000;
  } cases[] = {{10, 210.0f / 190.0f, 190.0f / 210.0f, 1105.26, 904.76},
               {0, 1.0f, 1.0f, 1000, 1000},
               {20, 220.0f / 180.0f, 180.0f / 220.0f, 1222.22, 818.18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    float up = 0, down = 0;
    ASSERT_TRUE(ChannelFactors(c.a, up, down));
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(down, c.down);
    EXPECT_NEAR(1000 * up, c.upperAt1000, 0.005);
    EXPECT_NEAR(1000 * down, c.lowerAt1000, 0.005);
  }
  float up = 0, down = 0;
  // At 200 the divisor 200 - a would be zero, so the call has to report failure instead of giving
  // factors.
  EXPECT_FALSE(ChannelFactors(200, up, down));  // no channel of 200 %
}

TEST(OverlayExamples, ThreePointSignBoundaries) {
  app::ResetAllState();
  TeisuDefaultSet();  // buy -12 / -15, RSI 25, VR 70; sell 12 / 15, RSI 70, VR 250
  // Takes the place of an empty result in value_or below, so a row without a sign is compared like
  // the others.
  const platform::Color none = 1;
  // The two sides are not symmetric. Red needs the deviation, VR and RSI all below their levels;
  // blue needs the deviation above 15 and just one of VR and RSI above its level. Every comparison
  // is strict, so a value equal to its level does not count.
  const struct {
    double d, vr, rsi;
    platform::Color want;
  } cases[] = {
      {-12, 50, 20, none},                 // exactly at the first buy level
      {-12.01, 90, 50, platform::clPurple},
      {-15.5, 60, 20, platform::clRed},    // all three buy conditions
      {-15.5, 70, 20, platform::clPurple}, // VR not below 70
      {-15.5, 60, 25, platform::clPurple}, // RSI not below 25
      {-15, 60, 20, platform::clPurple},   // deviation not below -15
      {12, 300, 80, none},
      {13, 100, 50, platform::clGreen},
      {16, 260, 50, platform::clBlue},     // deviation and VR
      {16, 100, 75, platform::clBlue},     // deviation and RSI
      {16, 250, 70, platform::clGreen},    // neither oscillator beyond its level
      {15, 300, 80, platform::clGreen},    // deviation not above 15
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + " " + std::to_string(c.vr) + " " + std::to_string(c.rsi));
    EXPECT_EQ(SantenSignColor(c.d, c.vr, c.rsi).value_or(none), c.want);
  }
}

TEST(OverlayExamples, PointAndFigureBoxes) {
  app::ResetAllState();
  TeisuDefaultSet();
  // A price is rounded up to a whole number of boxes above its band's base: 201 lies 1 above 200
  // with boxes of 10, so it gives 210. A band includes its upper end: 1000 still has boxes of 10,
  // 1001 has boxes of 20.
  const struct {
    int32_t price, box, base, rounded;
  } table[] = {{1, 5, 0, 5},          {199, 5, 0, 200},       {200, 5, 0, 200},       {201, 10, 200, 210},
               {1000, 10, 200, 1000}, {1001, 20, 1000, 1020}, {5000, 20, 1000, 5000}, {5001, 100, 5000, 5100},
               {10001, 200, 10000, 10200}, {20000, 200, 10000, 20000}, {20001, 500, 20000, 20500}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.price);
    // No band has the base -1, so the check of the base fails if the call does not set it.
    int32_t base = -1;
    EXPECT_EQ(PriceTickStep(t.price, base), t.box);
    EXPECT_EQ(base, t.base);
    EXPECT_EQ(PriceToBox(t.price, [](int32_t p) {
                int32_t b = 0;
                return PriceTickStep(p, b);
              }),
              t.rounded);
  }
  // percent boxes with WakuFlag 1 (the point-and-figure screen's setting)
  TeisuRec.WakuFlag = 1;
  int32_t base = -1;
  // One percent of 5000 is 50. For 50 it would be half a yen, and the step is a whole yen; a
  // negative price gives a negative step.
  EXPECT_EQ(PriceTickStep(5000, base), 50);
  EXPECT_EQ(PriceTickStep(50, base), 1);
  EXPECT_EQ(PriceTickStep(-5, base), -1);
  EXPECT_EQ(base, -1);  // not set in percent mode
  // the overlays keep the fixed table and leave the setting alone
  EXPECT_EQ(PriceTickStepFixed(5000, base), 20);
  EXPECT_EQ(TeisuRec.WakuFlag, 1);
}

// The boxes a walk over closes makes: "X1010" a box up ending at 1010, "|" a new column.
std::string Columns(const std::vector<int32_t>& closes) {
  std::string out;
  PointFigureWalker w;
  w.box = [](int32_t p) {
    int32_t b = 0;
    return PriceTickStepFixed(p, b);
  };
  // The walker reports a reversal before the boxes of the new column, which is why the bar stands
  // in front of them in the string.
  w.onReverse = [&] { out += "|"; };
  w.onBox = [&](bool x, int32_t level) { out += (x ? "X" : "O") + std::to_string(level) + " "; };
  // Each step needs the close before it, so the walk starts at the second close; a list of one
  // close or none gives an empty string.
  for (size_t k = 1; k < closes.size(); ++k) w.Bar(closes[k - 1], closes[k]);
  return out;
}

TEST(OverlayExamples, PointAndFigureColumns) {
  // Closes are first rounded up to their box, then walked with the box size of the level reached.
  // From 975, counted as 980, steps of 10 lead to 1010; there the box is 20, so 1030 follows, and
  // the 10 left to 1040 make no box.
  const struct {
    const char* what;
    std::vector<int32_t> closes;
    std::string boxes;
  } cases[] = {
      {"995 to 1020: the box at 1010 is 20, the rest is less", {995, 1020}, "X1010 "},
      {"975 to 1040 across the band at 1000", {975, 1040}, "X990 X1000 X1010 X1030 "},
      {"first move down", {300, 270}, "O290 O280 O270 "},
      {"a close is raised to its box: 505 counts as 510", {500, 505, 509}, "X510 "},
      {"a fall of two boxes does not reverse", {500, 540, 520}, "X510 X520 X530 X540 "},
      {"a fall of three boxes reverses", {500, 540, 510}, "X510 X520 X530 X540 |O530 O520 O510 "},
      {"a rise of three boxes turns an O column", {300, 270, 285, 300}, "O290 O280 O270 |X280 X290 X300 "},
      {"an O column goes on by whole boxes", {300, 270, 262, 259}, "O290 O280 O270 O260 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Columns(c.closes), c.boxes);
  }
  // the reversal keeps the column's net count
  PointFigureWalker w;
  w.box = [](int32_t p) {
    int32_t b = 0;
    return PriceTickStepFixed(p, b);
  };
  // Four boxes up, three down and four up again make two reversals, and the walk ends in an X
  // column.
  for (auto [p, c] : {std::pair{500, 540}, {540, 510}, {510, 550}}) w.Bar(p, c);
  EXPECT_EQ(w.history[0], 1);  // +4 - 3 at the second reversal
  // The newest entry stands first: this is the 4 of the first reversal, moved back one place by
  // the second.
  EXPECT_EQ(w.history[1], 4);
  EXPECT_EQ(w.direction, 1);
}

TEST(OverlayExamples, PointAndFigureOffsetBringsTheNewerEndIntoView) {
  const int32_t L = 940;
  // The larger x marks the newer box, and a positive d moves the drawing down. A top above the
  // pane is brought to 10, a bottom below it to L. With both over, the newer end decides: 940 -
  // 1100 = -160 for the lowest box, 10 + 40 = 50 for the highest.
  const struct {
    // With one end over, the shift is cut short where it would push the other end out. Top -50
    // asks for 60, but a newer bottom at 900 has only 40 left to L; bottom 1000 asks for -60, but
    // a newer top at 30 allows only -30.
    const char* what;
    int32_t bottomY, topY, bottomX, topX, d;
  } cases[] = {
      {"inside", 500, 100, 60, 80, 0},
      {"top over", 500, -50, 60, 80, 60},
      {"top over, the lowest box newer with little room below", 900, -50, 80, 60, 40},
      {"top over, the lowest box newer with room below", 600, -50, 80, 60, 60},
      {"bottom over, the lowest box newer", 1000, 100, 80, 60, -60},
      {"bottom over, the highest box newer and near the top", 1000, 30, 60, 80, -30},
      {"bottom over, the highest box newer with room above", 1000, 300, 60, 80, -60},
      {"both over, the lowest box newer", 1100, -40, 80, 60, -160},
      {"both over, the highest box newer", 1100, -40, 60, 80, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PointFigureOffset(c.bottomY, c.topY, c.bottomX, c.topX, L), c.d);
  }
}

TEST(OverlayExamples, QuotePricesAndSymbols) {
  // Commas and surrounding blanks are accepted and fractions round to the nearest yen, a half
  // upwards. Zero, negative numbers, trailing characters and values too large for int32_t are
  // refused.
  const struct {
    const char* text;
    bool ok;
    int32_t yen;
  } prices[] = {{"1,234", true, 1234}, {"1234.5", true, 1235}, {"1234.4", true, 1234}, {" 33,012.49 ", true, 33012},
                {"---", false, 0},     {"", false, 0},         {"abc", false, 0},       {"-5", false, 0},
                {"0", false, 0},       {"1e12", false, 0},     {"12円", false, 0}};
  for (const auto& p : prices) {
    SCOPED_TRACE(p.text);
    int32_t yen = 0;
    EXPECT_EQ(QuotePriceRead(p.text, yen), p.ok);
    // The price is compared only after a successful read; what a refused text leaves in yen is not
    // fixed here.
    if (p.ok) {
      EXPECT_EQ(yen, p.yen);
    }
  }
  EXPECT_EQ(ChartQuoteSymbol(1001), "998407");
  EXPECT_EQ(ChartQuoteSymbol(1002), "998405");
  EXPECT_EQ(ChartQuoteSymbol(1003), "USDJPY=X");
  // A code close to the three mapped ones still passes through as its own digits.
  EXPECT_EQ(ChartQuoteSymbol(1007), "1007");
  EXPECT_EQ(ChartQuoteSymbol(7203), "7203");
}

// ---- stops against plain re-computations ------------------------------------------------

int64_t PlainTrueRange(int32_t i) {
  // Needs i of at least 1, since the range also takes in the close of the bar before.
  const auto& b = BarArray[i];
  const int64_t c = BarArray[i - 1].Close;
  return std::max({std::llabs(int64_t(b.High) - b.Low), std::llabs(b.High - c), std::llabs(b.Low - c)});
}
float PlainAtr(int32_t i, int32_t n) {
  int64_t s = 0;
  // Bars before the first add nothing, yet the divisor stays n: at bar 5 with n = 22, five ranges
  // are summed and divided by 22.
  for (int32_t k = i - n + 1; k <= i; ++k) s += k >= 1 ? PlainTrueRange(k) : 0;
  return float(s) / float(n);
}
// Mean fall below the previous low (down) or rise above the previous high.
float PlainPenetration(int32_t i, int32_t n, bool down) {
  int64_t s = 0;
  int32_t c = 0;
  // Starts at bar 1 at the earliest because each bar is compared with the one before it.
  for (int32_t k = std::max(i - n + 1, 1); k <= i; ++k) {
    const int64_t d = down ? int64_t(BarArray[k - 1].Low) - BarArray[k].Low : int64_t(BarArray[k].High) - BarArray[k - 1].High;
    if (d > 0) {
      s += d;
      ++c;
    }
  }
  // The mean is over the bars that broke through, not over n: falls of 4 and 6 within ten bars
  // give 5, not 1. Without any the result is 0, which also avoids dividing by zero.
  return c ? float(s) / float(c) : 0.0f;
}

class StopsTest : public ChartCoreTest {
 protected:
  void SetUp() override {
    ChartCoreTest::SetUp();
    // The last argument varies from 3 to 25 from bar to bar, so the ranges under test are not
    // constant.
    MakeBars(1000, chart_core_test::Walk, [](int32_t i) { return 3 + (i * 37) % 23; });
    Draw(150);
  }
};

TEST_F(StopsTest, ChandelierStopsAreTheHighOrLowLessOrPlusTheTrueRangeMultiple) {
  const int32_t P = TeisuRec.ChandelierPeriod, M = TeisuRec.ChandelierBairitu;
  ASSERT_EQ(P, 22);
  for (int32_t last : {851, 900, 977, 1000}) {
    SCOPED_TRACE(last);
    ViewFirstBar = last - 149;
    ViewLastBar = last;
    // Presets no stop can plausibly equal, so results left from the drawing or the previous pass
    // cannot satisfy the checks.
    ChandelierLongStop = ChandelierShortStop = -1;
    ChandelierDraw(ChandelierShortStop, ChandelierLongStop);
    const auto& b = BarArray[last];
    const float atr = PlainAtr(last, P);
    EXPECT_EQ(TrueRange(last), PlainTrueRange(last));
    EXPECT_FLOAT_EQ(AverageTrueRange(last, P), atr);
    // The stop hangs from the last bar's own high, not from the highest high of the period, and
    // its fraction is cut off. The product is formed in double, as exact equality depends on the
    // rounding.
    EXPECT_EQ(ChandelierLongStop, int32_t(std::trunc(b.High - double(atr) * M)));
    EXPECT_EQ(ChandelierShortStop, int32_t(std::trunc(double(atr) * M + b.Low)));
  }
  EXPECT_EQ(AverageTrueRange(500, 0), 0.0f);
}

TEST_F(StopsTest, SafeZoneStopsRatchetOnTheTwoBeforeThem) {
  const int32_t P = TeisuRec.SafetyZonePeriod, m = TeisuRec.SafetyZoneBairitu;
  ASSERT_EQ(P, 10);
  ViewFirstBar = 851;
  ViewLastBar = 1000;
  // Clears what the drawing in SetUp stored, so the values compared below come from this call.
  for (int32_t i = 1; i <= 1000; ++i) IndicatorTable[i].SafeZone = 0;
  SafeZoneLineDraw(m, SafeZoneShortStop, SafeZoneLongStop);
  // plain: raw stops from bar 841 on, each stop the tighter of its raw stop and the two before
  std::vector<double> longRaw, shortRaw;
  int32_t ratchets = 0;
  double g = 0, h = 0;
  // Bar 841 is one period of 10 before the view. The first two raw stops only feed the ratchet, so
  // comparison begins at bar 843.
  for (int32_t i = 841; i <= 1000; ++i) {
    EXPECT_FLOAT_EQ(AverageDownPenetration(i, P), PlainPenetration(i, P, true));
    EXPECT_FLOAT_EQ(AverageUpPenetration(i, P), PlainPenetration(i, P, false));
    // The multiplier is in tenths: a setting of 20 takes twice the mean penetration off the low.
    longRaw.push_back(std::trunc(BarArray[i].Low - double(PlainPenetration(i, P, true)) * m * 0.1));
    shortRaw.push_back(std::trunc(BarArray[i].High + double(PlainPenetration(i, P, false)) * m * 0.1));
    const size_t k = longRaw.size() - 1;
    if (k < 2) continue;
    // For a long position the tighter stop is the higher one: raw stops of 980, 990 and 985 give
    // 990. For a short one it is the lowest.
    g = std::max({longRaw[k], longRaw[k - 1], longRaw[k - 2]});
    h = std::min({shortRaw[k], shortRaw[k - 1], shortRaw[k - 2]});
    EXPECT_EQ(IndicatorTable[i].SafeZone, float(g)) << i;
    if (longRaw[k] < std::min(longRaw[k - 1], longRaw[k - 2])) ++ratchets;  // held up by the two before
  }
  // Makes sure the data really has bars where the ratchet matters; otherwise a version using only
  // raw stops could pass.
  EXPECT_GT(ratchets, 5);
  // After the loop g and h hold the stops of bar 1000, the last bar of the view.
  EXPECT_EQ(SafeZoneLongStop, int32_t(g));
  EXPECT_EQ(SafeZoneShortStop, int32_t(h));

  // A view of more than 900 bars computes nothing and keeps the results.
  VisibleBarCount = 950;
  // Bars 51 to 1000 are 950 bars, in agreement with the visible count set above.
  ViewFirstBar = 51;
  SafeZoneLongStop = 111;
  SafeZoneShortStop = 222;
  SafeZoneLineDraw(m, SafeZoneShortStop, SafeZoneLongStop);
  EXPECT_EQ(SafeZoneLongStop, 111);
  EXPECT_EQ(SafeZoneShortStop, 222);
}

TEST_F(StopsTest, WithoutFallsTheLongRawStopIsTheLowItself) {
  MakeBars(1000, [](int32_t i) { return 1000 + 3 * i; }, [](int32_t) { return 2; });  // lows only rise
  Draw(150);
  for (int32_t i = 1; i <= 1000; ++i) IndicatorTable[i].SafeZone = 0;
  // With a mean fall of 0 the multiplier has no effect, so its value does not matter here.
  SafeZoneLineDraw(30, SafeZoneShortStop, SafeZoneLongStop);
  EXPECT_EQ(AverageDownPenetration(900, 10), 0.0f);
  // the stop of a bar is the highest of its low and the two lows before: its own low
  for (int32_t i = 860; i <= 1000; ++i) EXPECT_EQ(IndicatorTable[i].SafeZone, float(BarArray[i].Low)) << i;
  EXPECT_EQ(SafeZoneLongStop, BarArray[1000].Low);
}

// ---- parabolic -------------------------------------------------------------------------------

// The stop-and-reverse of bars 1..last as the chart defines it.
std::vector<double> PlainSar(int32_t last, int32_t& position, int32_t& previous) {
  // Two extra slots: index 0 is unused, and the last bar still writes the stop of the bar after
  // it.
  std::vector<double> sar(last + 2, 0.0);
  // Step and limit are brought to the same unit, thousandths; a limit setting of 20 becomes 200, a
  // factor of 0.2.
  const int32_t step = TeisuRec.ParabolicStep, limit = TeisuRec.ParabolicLimit * 10;
  int32_t af = step;
  double ep = 0;
  position = previous = 1;
  for (int32_t i = 1; i <= last; ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0 || b.Low == 0) continue;
    if (ep == 0) {
      // The first priced bar starts with stop and extreme both at its low, so the next bar begins
      // with the same stop.
      sar[i] = ep = b.Low;
    } else {
      // Saved before a possible reversal, so the two positions differ at the end only if the last
      // priced bar reversed.
      previous = position;
      if (position == 1 && sar[i] > b.Low) {
        position = 0;
        af = step;
        // The old extreme becomes the new stop, so this must come before ep is overwritten with
        // the bar's low.
        sar[i] = ep;
        ep = b.Low;
      } else if (position == 0 && b.High > sar[i]) {
        position = 1;
        af = step;
        sar[i] = ep;
        ep = b.High;
      } else if (position == 1 ? b.High > ep : b.Low < ep) {
        ep = position == 1 ? b.High : b.Low;
        // The factor grows only on a new extreme, and only while a whole step still fits under the
        // limit.
        if (af + step <= limit) af += step;
      }
    }
    // Moves the stop towards the extreme: from 1000 with an extreme of 1100 and af 20, the next
    // stop is 1002.
    sar[i + 1] = sar[i] + (ep - sar[i]) * af * 0.001;
  }
  return sar;
}

TEST_F(StopsTest, ParabolicStopsFollowThePlainRecursion) {
  // Neither 0 nor 1, so a position that is not written shows up.
  uint8_t position = 9, previous = 9;
  ParabolicDraw(position, previous);
  int32_t p = 0, q = 0;
  const std::vector<double> sar = PlainSar(1000, p, q);
  for (int32_t i = 2; i <= 1000; ++i) EXPECT_NEAR(IndicatorTable[i].ParabolicSar, sar[i], 0.01 + sar[i] * 1e-6) << i;
  // The slot after the newest bar holds the stop for the next trading day.
  EXPECT_NEAR(IndicatorTable[1001].ParabolicSar, sar[1001], 0.01 + sar[1001] * 1e-6);
  EXPECT_EQ(position, p);
  EXPECT_EQ(previous, q);
}

TEST_F(StopsTest, AReversalOnTheNewestBarLeavesThePositionsApart) {
  MakeBars(1000, [](int32_t i) { return i < 1000 ? 1000 + 2 * i : 1500; });  // a rise, then a fall on the last bar
  Draw(150);
  uint8_t position = 9, previous = 9;
  ParabolicDraw(position, previous);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(previous, 1);
  // the stop after the reversal is the highest high of the rise
  EXPECT_EQ(IndicatorTable[1000].ParabolicSar, float(BarArray[999].High));
  // drawing leaves the current stock as it is
  EXPECT_EQ(CurMeigaraCode, 7203);
}

// ---- Bollinger pane -------------------------------------------------------------------------------

TEST_F(ChartCoreTest, BollingerPaneScalesToTheViewsPercentBNotToItsLevels) {
  // a slow fall with noise: %b stays well below 0.8
  MakeBars(1000, [](int32_t i) { return 4000 - 2 * i + (i * 37) % 11; });
  for (auto& f : TeisuRec.OverlayFlags) f = 2;
  for (auto& f : TeisuRec.PanelFlagsA) f = 0x40;
  for (auto& p : TeisuRec.BollingerAuxPct) p = 30;
  TeisuRec.ZenGamenFlags |= 1;
  TeisuRec.BollingerFlags = 1 | 8;
  Draw(150);
  const int32_t b = PanelBottom[MfiPanel], h = PanelHeight[MfiPanel], n = BollingerPeriodCur;
  double pMax = -30000, pMin = 30000;
  for (int32_t i = std::max(ViewFirstBar, n); i <= ViewLastBar; ++i) {
    pMax = std::max(pMax, double(IndicatorTable[i].BollPercentB));
    pMin = std::min(pMin, double(IndicatorTable[i].BollPercentB));
  }
  // Without this the 0.8 level would lie inside the range, and the check that its line falls above
  // the pane would mean nothing.
  ASSERT_LT(pMax, 0.8);
  ASSERT_GT(pMax, pMin);
  // The view's %b range fills the upper half of the pane: pMin lands at b - h / 2 and pMax at b -
  // h, y growing downwards.
  auto y = [&](double v) { return ChartTrunc(b - h * 0.5 - (v - pMin) / (pMax - pMin) * h * 0.5); };
  const int32_t t = ChartTrunc(canvas_.FontHeight() * 0.7);
  EXPECT_LT(y(0.8), b - h);  // the 0.8 line above the pane
  EXPECT_EQ(LastText("MFI:100").y, y(pMax) - ChartTrunc(t * 0.4));
  EXPECT_EQ(LastText("MFI:0").y, y(pMin) + t);
  EXPECT_EQ(LastText("%b:").text, "%b:  0.2");
  EXPECT_EQ(LastText("%b:").y, y(0.2) + t);
  EXPECT_EQ(LastText("%b:").x, ChartTrunc(ChartLeft * 0.25));
  EXPECT_NE(LastText("ﾊﾞﾝﾄﾞ幅:").y, -1);
  EXPECT_NE(LastText("AD%:").y, -1);
}

TEST_F(ChartCoreTest, VolumeAverageNeedsItsPeriodOfDatedBars) {
  MakeBars(1000, chart_core_test::Walk);
  for (int32_t i = 1; i < 990; ++i) BarArray[i] = KabukaBarRecordType{};  // a young stock of 11 bars
  Draw(60);
  // A preset that shows whether the call itself writes the zeros expected for bars with too short
  // a history.
  for (int32_t i = 941; i <= 1000; ++i) IndicatorTable[i].VolumeAverage = -1;
  VolumeAverageDraw(26);
  for (int32_t i = 990; i <= 1000; ++i) EXPECT_EQ(IndicatorTable[i].VolumeAverage, 0.0f) << i;
  // With a period of 5, bar 994 is the first with enough dated bars, 990 to 994. Bar 993 has four
  // and stays at 0.
  VolumeAverageDraw(5);
  double sum = 0;
  for (int32_t i = 996; i <= 1000; ++i) sum += BarArray[i].Volume;
  EXPECT_FLOAT_EQ(IndicatorTable[1000].VolumeAverage, float(sum / 5));
  EXPECT_EQ(IndicatorTable[993].VolumeAverage, 0.0f);
}

}  // namespace
}  // namespace chart_core_test
