// Every overlay of the price area switched on, for each bar kind: each line
// is probed where its values map (its own colour within a pixel of the
// point, and in the columns of its points no pixel of that colour elsewhere).
#include <QImage>
#include <cstring>
#include <map>

#include "OverlayFixture.h"
#include "chart/ChartPane.h"
#include "chart/ChartPointFigure.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

namespace chart_test {
namespace {

using platform::Color;

class OverlayRenderTest : public OverlayTest {
 protected:
  int32_t First() const { return std::max(ViewFirstBar, 1); }
  int32_t Last() const { return std::min(ViewLastBar, 1000); }
  bool Dated(int32_t i) const { return BarArray[i].Date != 0; }

  // Points of a value column over the view, skipping values of 0.
  template <class Value>
  std::vector<Probe> Points(Value value, int32_t from = 0) const {
    std::vector<Probe> p;
    for (int32_t i = std::max(First(), from); i <= Last(); ++i) {
      if (!Dated(i)) continue;
      const float v = value(i);
      if (v <= 0 || BarCentreX(i) < ChartLeft) continue;
      p.push_back({BarCentreX(i), PriceToYFloat(v)});
    }
    return p;
  }

  // Monthly high and low averages by month (year x 100 + month), computed
  // from the stock's monthly bars as the five-month line computes them.
  std::map<int32_t, std::pair<float, float>> MonthAverages() {
    const BarArrayType bars = BarArray;
    const AshiType kind = CurAshi;
    const int32_t first = ViewFirstBar, last = ViewLastBar;
    CurAshi = AshiType::Month;
    EXPECT_TRUE(KabukaLoad(kCode, 1, 1000, 1000));
    ViewFirstBar = 1;
    ViewLastBar = 1000;
    QvzLineCalc(1, TeisuRec.FiveMonthHigh, 1, 1);
    QvzLineCalc(2, TeisuRec.FiveMonthLow, 2, 1);
    std::map<int32_t, std::pair<float, float>> out;
    for (int32_t m = 1; m <= 1000; ++m)
      if (BarArray[m].Date)
        out[YearOf(BarArray[m].Date) * 100 + MonthOf(BarArray[m].Date)] = {AverageTable[m].Average1,
                                                                          AverageTable[m].Average2};
    BarArray = bars;
    CurAshi = kind;
    LoadedBarCount = kind == AshiType::Year ? 100 : 1000;
    ViewFirstBar = first;
    ViewLastBar = last;
    return out;
  }

  void ExpectMovingAverages(AshiType kind) {
    static constexpr float AverageRecordType::*cols[] = {nullptr,
                                                         &AverageRecordType::Average1,
                                                         &AverageRecordType::Average2,
                                                         &AverageRecordType::Average3,
                                                         &AverageRecordType::Average4,
                                                         &AverageRecordType::Average5,
                                                         &AverageRecordType::Average6};
    const int32_t lines = kind == AshiType::Year ? 1 : 6;
    for (int32_t k = 1; k <= lines; ++k) {
      // line 3 shares its colours with the channel
      ExpectPolyline("average " + std::to_string(k),
                     Points([&](int32_t i) { return BarArray[i].Open ? AverageTable[i].*cols[k] : 0.0f; }),
                     ink::Mva[k], k != 3, kind == AshiType::Year ? 8 : 10);
    }
  }

  void ExpectChannel() {
    float up = 0, down = 0;
    ASSERT_TRUE(ChannelFactors(ChannelWidthPercent, up, down));
    ExpectPolyline("channel, upper", Points([&](int32_t i) { return AverageTable[i].Average2 * up; }), ink::Mva[3],
                   false);
    ExpectPolyline("channel, lower", Points([&](int32_t i) { return AverageTable[i].Average2 * down; }), ink::Mva[3],
                   false);
  }

  void ExpectBollinger() {
    const int32_t n = BollingerPeriodCur;
    std::vector<Probe> mean, band[4][2];
    static constexpr double sig[4] = {0.5, 1, 2, 3};
    double pMax = -30000, pMin = 30000;
    std::vector<std::pair<int32_t, float>> percentB, mfi, ad;
    for (int32_t i = std::max(First(), n); i <= Last(); ++i) {
      const int32_t x = BarCentreX(i);
      if (x < ChartLeft) continue;
      float m = 0;
      const double s = BollingerSigmaCalc(i, n, m);
      if (m == 0) continue;
      mean.push_back({x, PriceToYFloat(m)});
      for (int k = 0; k < 4; ++k) {
        band[k][0].push_back({x, PriceToYFloat(float(m + sig[k] * s))});
        band[k][1].push_back({x, PriceToYFloat(float(m - sig[k] * s))});
      }
      pMax = std::max(pMax, double(IndicatorTable[i].BollPercentB));
      pMin = std::min(pMin, double(IndicatorTable[i].BollPercentB));
      percentB.push_back({x, IndicatorTable[i].BollPercentB});
      if (i >= 20) mfi.push_back({x, IndicatorTable[i].Mfi});
    }
    ExpectPolyline("Bollinger mean", mean, ink::Boll[0], true);
    for (int k = 0; k < 4; ++k) {
      ExpectPolyline("Bollinger band " + std::to_string(k) + " up", band[k][0], ink::Boll[k + 1], false);
      ExpectPolyline("Bollinger band " + std::to_string(k) + " down", band[k][1], ink::Boll[k + 1], false);
    }
    // the auxiliary pane: %b in the upper half, MFI on its scale, AD% in the lower half
    const int32_t b = PanelBottom[MfiPanel], h = PanelHeight[MfiPanel];
    auto yB = [&](double v) { return ChartTrunc(b - h * 0.5 - (v - pMin) / (pMax - pMin) * h * 0.5); };
    std::vector<Probe> pb, pm, pa;
    for (auto [x, v] : percentB) pb.push_back({x, yB(v)});
    for (auto [x, v] : mfi) pm.push_back({x, yB(v * 0.01)});
    ExpectPolyline("%b", pb, ink::Aux[0], false);
    ExpectPolyline("MFI", pm, ink::Aux[2], false);
    double aMax = -30000, aMin = 30000;
    for (int32_t i = std::max(First(), 10); i <= Last(); ++i) {
      if (BarCentreX(i) < ChartLeft) continue;
      aMax = std::max(aMax, double(IndicatorTable[i].AdPercent));
      aMin = std::min(aMin, double(IndicatorTable[i].AdPercent));
    }
    for (int32_t i = std::max(First(), 10); i <= Last(); ++i)
      if (BarCentreX(i) >= ChartLeft)
        pa.push_back({BarCentreX(i), ChartTrunc(b - (IndicatorTable[i].AdPercent - aMin) / (aMax - aMin) * h * 0.5)});
    ExpectPolyline("AD%", pa, ink::Aux[3], false);
    // the %b reference lines at 0.8 and 0.2 across the chart
    // the %b reference line at the top of the pane; the MFI lines at 80 and 20
    // lie on the %b lines at 0.8 and 0.2, in the text colour
    EXPECT_GE(RowShare(yB(pMax), ink::Aux[0]), 60);
    for (double level : {0.8, 0.2}) EXPECT_GE(RowShare(yB(level), TeisuRec.MojiColor), 60) << level;
  }

  void ExpectFiveMonthLine(const std::map<int32_t, std::pair<float, float>>& months) {
    std::vector<Probe> high, low;
    for (int32_t i = std::max(First() - 1, 1); i <= Last(); ++i) {
      if (!Dated(i) || BarCentreX(i) < ChartLeft) continue;
      auto it = months.find(YearOf(BarArray[i].Date) * 100 + MonthOf(BarArray[i].Date));
      ASSERT_NE(it, months.end());
      high.push_back({BarCentreX(i), PriceToY(ChartTrunc(it->second.first))});
      low.push_back({BarCentreX(i), PriceToY(ChartTrunc(it->second.second))});
    }
    ExpectPolyline("five-month high", high, platform::clBlue, false, 5);
    ExpectPolyline("five-month low", low, platform::clFuchsia, true, 5);
  }

  void ExpectHighLowLines() {
    // the long pair was computed last
    ExpectPolyline("high line", Points([](int32_t i) { return IndicatorTable[i].HighLine; }), platform::clRed, false);
    ExpectPolyline("low line", Points([](int32_t i) { return IndicatorTable[i].LowLine; }), platform::clBlue, false);
  }

  void ExpectRatiocator() {
    float avg = 0;
    RatiocatorCalc(avg);
    ASSERT_NE(avg, 0.0f);
    const int32_t ya = RatiocatorToY(avg), y1 = RatiocatorToY(1);
    EXPECT_GE(RowShare(ya, platform::clGreen), 60);
    EXPECT_GE(RowShare(y1, platform::clRed), 60);
    std::vector<Probe> ratio;
    for (int32_t i = First(); i <= Last(); ++i)
      if (Dated(i) && RatiocatorTable[i].RelativeRatio != 0 && BarCentreX(i) >= ChartLeft)
        ratio.push_back({BarCentreX(i), RatiocatorToY(RatiocatorTable[i].RelativeRatio)});
    ExpectPolyline("ratiocator", ratio, platform::clBlack, false, 8);
  }

  void ExpectVolumeAverage() {
    std::vector<Probe> p;
    for (int32_t i = First(); i <= Last(); ++i)
      if (Dated(i) && IndicatorTable[i].VolumeAverage > 0 && BarCentreX(i) >= ChartLeft)
        p.push_back({BarCentreX(i), VolumeToY(IndicatorTable[i].VolumeAverage)});
    ExpectPolyline("volume average", p, ink::VolAv, true);
  }

  void ExpectParabolic() {
    size_t n = 0, hits = 0;
    for (int32_t i = First() + 1; i <= Last(); ++i) {
      const float s = IndicatorTable[i].ParabolicSar;
      if (!Dated(i) || s == 0 || BarCentreX(i) < ChartLeft) continue;
      const int32_t y = PriceToYFloat(s);
      if (y < 0 || y >= 1000) continue;
      ++n;
      // the dot: the eight pixels round the stop
      if (Count(BarCentreX(i) - 1, y - 1, BarCentreX(i) + 2, y + 2, ink::Parabolic) >= 6) ++hits;
    }
    EXPECT_GE(n, 8u);
    EXPECT_GE(hits * 100, n * hitPercent) << hits << " of " << n;
  }

  // Marks where all four averages 2..5 turned up (red) or down (blue).
  void ExpectTurnMarks() {
    static constexpr float AverageRecordType::*lines[4] = {&AverageRecordType::Average2, &AverageRecordType::Average3,
                                                           &AverageRecordType::Average4, &AverageRecordType::Average5};
    uint8_t P = 0;
    int marks = 0, seen = 0;
    for (int32_t i = std::max(ViewFirstBar - 1, 1); i <= Last(); ++i) {
      if (!Dated(i)) continue;
      uint8_t S = 0;
      const int32_t x = BarCentreX(i);
      if (x >= ChartLeft) {
        for (int k = 0; k < 4; ++k) {
          const float c = AverageTable[i].*lines[k], p = AverageTable[i - 1].*lines[k];
          if (c > 0 && p > 0 && (p < c || (p == c && (P & (1 << k))))) S |= uint8_t(1 << k);
        }
        const bool up = S == 15 && !(P & 1), down = S == 0 && (P & 1);
        if (up || down) {
          // the circle round average 2
          const int32_t y = PriceToY(ChartTrunc(AverageTable[i].Average2));
          ++marks;
          if (Count(x - 6, y - 6, x + 7, y + 7, up ? platform::clRed : platform::clBlue) >= 8) ++seen;
        }
      }
      P = S;
    }
    EXPECT_GE(marks, 2);
    EXPECT_GE(seen * 100, marks * hitPercent) << seen << " of " << marks;
  }

  void ExpectThreePointSigns() {
    const int32_t y0 = PriceAreaBottom;
    int signs = 0, seen = 0;
    for (int32_t i = First(); i <= Last(); ++i) {
      if (!Dated(i) || BarCentreX(i) < ChartLeft) continue;
      const auto& r = IndicatorTable[i];
      const auto c = SantenSignColor(r.ExtraDeviation, r.Vr, r.Rsi);
      if (!c) continue;
      ++signs;
      if (Near(ChartBarToX(i), y0 - 3, *c)) ++seen;
    }
    EXPECT_GE(signs, 3);
    EXPECT_EQ(seen, signs);
  }

  void ExpectPointAndFigure() {
    // where the column chart's boxes stand: measured, moved by the offset
    int32_t bottomY = 0, topY = 0, bottomX = 0, topX = 0;
    PointFigureDraw(false, 0, bottomY, topY, bottomX, topX);
    const int32_t d = PointFigureOffset(bottomY, topY, bottomX, topX, 1000 - 60);
    std::vector<Probe> xs, os, linear;
    int32_t x = 0, y = 0, bar = 0;
    PointFigureWalker w;
    w.box = [](int32_t p) {
      int32_t base = 0;
      return PriceTickStepFixed(p, base);
    };
    w.onStart = [&](int32_t) {
      x = ChartBarToX(bar);
      y = PriceToY(BarArray[bar].Close) + d;
    };
    w.onReverse = [&] { x += 10; };
    w.onBox = [&](bool isX, int32_t level) {
      y += isX ? -10 : 10;
      // the crossing of an X; the top of an O's ring
      (isX ? xs : os).push_back({x + 5, isX ? y + 5 : y + 1});
      linear.push_back({ChartBarToX(bar) + 2, PriceToY(level) - 98});
    };
    for (bar = First(); bar <= Last(); ++bar)
      if (Dated(bar)) w.Bar(BarArray[bar - 1].Close, BarArray[bar].Close);
    auto count = [&](const std::vector<Probe>& v, Color c, size_t& n) {
      size_t hits = 0;
      for (const Probe& p : v) {
        if (p.y < 0 || p.y >= 1000 || p.x >= 1400) continue;
        ++n;
        if (Near(p.x, p.y, c)) ++hits;
      }
      return hits;
    };
    size_t nx = 0, no = 0;
    const size_t hx = count(xs, platform::clRed, nx), ho = count(os, TeisuRec.MojiColor, no);
    EXPECT_GE(nx + no, 10u);
    EXPECT_GE((hx + ho) * 100, (nx + no) * hitPercent);
    // the linear marks: an X's lines or an O's ring within the 5 px box
    size_t nl = 0, hl = 0;
    for (const Probe& p : linear) {
      if (p.y < 2 || p.y >= 998) continue;
      ++nl;
      if (Count(p.x - 2, p.y - 2, p.x + 4, p.y + 4, platform::clRed) + Count(p.x - 2, p.y - 2, p.x + 4, p.y + 4, TeisuRec.MojiColor) > 0) ++hl;
    }
    EXPECT_GE(nl, 10u);
    EXPECT_GE(hl * 100, nl * hitPercent);
  }
};

TEST_F(OverlayRenderTest, EveryOverlayLandsWhereItsValuesMapInEveryBarKind) {
  const struct {
    AshiType kind;
    int32_t bars;
  } kinds[] = {{AshiType::Day, 242}, {AshiType::Week, 150}, {AshiType::Month, 100}, {AshiType::Year, 60}};
  hitPercent = 60;  // a dozen lines share the band round the prices
  for (const auto& k : kinds) {
    SCOPED_TRACE(AshiText(k.kind));
    Load(k.kind);
    AllOverlaysOn();
    TeisuRec.MojiColor = 0x303030;  // text and falling bars apart from the black lines
    TeisuRec.RosokuColor = 0x30A0A0;
    const bool year = k.kind == AshiType::Year;
    std::map<int32_t, std::pair<float, float>> months;
    if (!year) {
      Draw(k.bars);
      months = MonthAverages();
    }
    Draw(k.bars);
    // the trade-system lines draw the stops
    ChandelierDraw(ChandelierShortStop, ChandelierLongStop);
    SafeZoneLineDraw(TeisuRec.SafetyZoneBairitu, SafeZoneShortStop, SafeZoneLongStop);
    Save(std::string("overlay_all_") + AshiText(k.kind) + ".png");

    ExpectMovingAverages(k.kind);
    ExpectRatiocator();
    ExpectParabolic();
    ExpectPolyline("safe zone",
                   Points([](int32_t i) { return float(ChartTrunc(IndicatorTable[i].SafeZone)); },
                          ViewFirstBar + 1),
                   ink::SafeBuy, true);
    if (year) {
      // the yearly chart carries no band, channel or volume average
      EXPECT_EQ(Count(0, 0, 1400, 1000, ink::Boll[0]), 0);
      EXPECT_EQ(Count(0, 0, 1400, 1000, ink::VolAv), 0);
      continue;
    }
    ExpectTurnMarks();
    ExpectChannel();
    ExpectHighLowLines();
    ExpectFiveMonthLine(months);
    ExpectVolumeAverage();
    ExpectPointAndFigure();
    if (k.kind == AshiType::Day || k.kind == AshiType::Week) ExpectThreePointSigns();
    ExpectBollinger();
  }
}

// The parabolic is drawn from the kernel's stops: the stops a screen's
// kernel computes over the same bars (rows from bar 1) are the chart's table
// bit for bit, the chart's trend is the kernel's, and the dot of each probed
// bar rings the place its kernel stop maps to, for a view at the newest bar
// and one paged back, where the chain still starts at bar 1.
TEST_F(OverlayRenderTest, ParabolicDotsSitOnTheKernelsStops) {
  auto& t = TeisuRec;
  t.SystemLineFlags |= 16;
  t.ParabolicStyle = 2 | 4;  // the eight pixels round each stop, thin line
  t.ClrParabolic = ink::Parabolic;
  t.GraphType = 1;
  for (const int32_t viewLast : {1000, 700}) {
    SCOPED_TRACE(viewLast);
    DisplayPreset = 0;
    DisplayPresetApply();
    VisibleBarCount = 242;
    ViewLastBar = viewLast;
    ChartOpen();
    ASSERT_EQ(ChartDrawDone, 1);

    KernelParams p = KernelParamsFromSettings(TeisuRec, KernelBarKind::Day);
    p.CalcWholeRange = 0;
    p.ViewFirstBar = 1;
    p.ViewLastBar = std::min(viewLast + 1, LoadedBarCount);  // the chart's rows: up to the bar after the view
    auto tables = std::make_unique<IndicatorTables>();
    tables->Clear();
    IndicatorKernels k;
    k.Bind(KernelSeries{&BarArray, LoadedBarCount}, p, *tables);
    int32_t trend = -1, previous = -1;
    k.ParabolicCalc(trend, previous);
    EXPECT_EQ(ParabolicPosition, trend);
    EXPECT_EQ(ParabolicPositionPrev, previous);
    for (int32_t r = 1; r <= std::min(p.ViewLastBar + 1, IndicatorLastRow); ++r)
      ASSERT_EQ(IndicatorTable[r].ParabolicSar, tables->IndicatorTable[r].ParabolicSar) << "row " << r;

    size_t probes = 0, ringed = 0;
    for (int32_t i = ViewFirstBar + 3; i <= viewLast; i += 7) {
      const float s = tables->IndicatorTable[i].ParabolicSar;
      const int32_t x = BarCentreX(i), y = PriceToYFloat(s);
      if (s == 0 || x < ChartLeft + 2 || y < 2 || y >= PriceAreaBottom - 2) continue;
      ++probes;
      int ring = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && Pixel(x + dx, y + dy) == ink::Parabolic) ++ring;
      // a bar or another overlay may cover a pixel or two of a ring
      if (ring >= 7) ++ringed;
    }
    EXPECT_GE(probes, 20u);
    EXPECT_GE(ringed * 100, probes * 90) << ringed << " of " << probes;
  }
}

}  // namespace
}  // namespace chart_test
