// Marks over the bars: the turns of the moving averages, the three-point
// sign under the bars and the parabolic stop-and-reverse line.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

using platform::Color;

namespace {

platform::Canvas& C() { return *ChartCanvas; }

void Circle(int32_t x, int32_t y) { C().Ellipse(x - 5, y - 5, x + 5, y + 5); }
// A triangle with its apex `apex` px and its base `base` px from y (negative: above).
void Triangle(int32_t x, int32_t y, int32_t apex, int32_t base) {
  C().Polygon({{x, y + apex}, {x - 7, y + base}, {x + 7, y + base}});
}
void TriangleUnder(int32_t x, int32_t y) { Triangle(x, y, 20, 30); }
void TriangleAbove(int32_t x, int32_t y) { Triangle(x, y, -20, -30); }

}  // namespace

// ---- turns of the moving averages -----------------------------------------------------------

void ChartMarksDraw() {
  // lines 2, 3, 4, 5 as state bits 1, 2, 4, 8
  static constexpr float AverageRecordType::*kLines[4] = {&AverageRecordType::Average2, &AverageRecordType::Average3,
                                                          &AverageRecordType::Average4, &AverageRecordType::Average5};
  // Lines 2..5 exist for days, weeks and months only; they are computed here
  // when the display does not show them.
  if (CurAshi != AshiType::Day && CurAshi != AshiType::Week && CurAshi != AshiType::Month) return;
  const uint8_t shown = QvzLineFlags;
  QvzLineFlags = uint8_t(shown | 0x1E);
  QvzLinesCalc();
  QvzLineFlags = shown;
  bool computed[4];
  for (int k = 0; k < 4; ++k) computed[k] = QvzLinePeriodInForce(k + 2) != 0;
  auto& c = C();
  uint8_t P = 0;
  for (int32_t i = std::max(ViewFirstBar - 1, 1); i <= std::min(ViewLastBar, IndicatorLastRow); ++i) {
    if (BarArray[i].Date == 0) continue;
    uint8_t S = 0;
    const int32_t x = BarCentreX(i);
    if (x >= ChartLeft) {
      int32_t y[4];
      for (int k = 0; k < 4; ++k) {
        const float cur = computed[k] ? AverageTable[i].*kLines[k] : 0, prev = AverageTable[i - 1].*kLines[k];
        y[k] = PriceToY(ChartTrunc(cur));
        const uint8_t bit = uint8_t(1 << k);
        // a flat stretch continues a rise
        if (cur > 0 && prev > 0 && (prev < cur || (prev == cur && (P & bit)))) S |= bit;
      }
      if (S == 15) {
        c.SetPenColor(platform::clRed);
        for (int k = 0; k < 4; ++k)
          if (!(P & (1 << k))) Circle(x, y[k]);
        if (!(P & 8)) TriangleUnder(x, y[3]);
      } else if (S == 0) {
        c.SetPenColor(platform::clBlue);
        for (int k = 0; k < 4; ++k)
          if (P & (1 << k)) Circle(x, y[k]);
        if (P & 8) TriangleAbove(x, y[3]);
      }
      if (!(S & 2) && (P & 2)) {
        c.SetPenColor(platform::clGreen);
        TriangleAbove(x, y[1]);
      } else if ((S & 2) && !(P & 2)) {
        c.SetPenColor(platform::clPurple);
        TriangleUnder(x, y[1]);
      }
    }
    P = S;
  }
}

// ---- three-point sign --------------------------------------------------------------------------

std::optional<Color> SantenSignColor(double d, double vr, double r) {
  const auto& t = TeisuRec;
  if (d < t.SantenBuyKairi1) {
    if (d < t.SantenBuyKairi2 && vr < t.SantenBuyVr && r < t.SantenBuyRsi) return platform::clRed;
    return platform::clPurple;
  }
  if (d > t.SantenSellKairi1) {
    if (d > t.SantenSellKairi2 && (vr > t.SantenSellVr || r > t.SantenSellRsi)) return platform::clBlue;
    return platform::clGreen;
  }
  return std::nullopt;
}

void SantenSignDraw() {
  auto& c = C();
  const Color pen = c.PenColor(), brush = c.BrushColor();
  const platform::BrushStyle style = c.GetBrushStyle();
  c.SetPenWidth(1);
  c.SetBrushStyle(platform::BrushStyle::Solid);
  const int32_t y0 = (TeisuRec.ZenGamenFlags & 1) ? PriceAreaBottom : ChartBottom;
  for (int32_t i = std::max(ViewFirstBar, 1); i <= std::min(ViewLastBar, IndicatorLastRow); ++i) {
    if (BarArray[i].Date == 0 || BarCentreX(i) < ChartLeft) continue;
    const auto& row = IndicatorTable[i];
    const std::optional<Color> colour = SantenSignColor(row.ExtraDeviation, row.Vr, row.Rsi);
    if (!colour) continue;
    c.SetPenColor(*colour);
    c.SetBrushColor(*colour);
    const int32_t x = ChartBarToX(i);
    c.Rectangle(x - 2, y0 - 7, x + 2, y0);
  }
  c.SetPenColor(pen);
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
}

// ---- parabolic ----------------------------------------------------------------------------------

void ParabolicDraw(uint8_t& position, uint8_t& previous) {
  auto& c = C();
  const uint8_t style = TeisuRec.ParabolicStyle;
  const Color colour = TeisuRec.ClrParabolic;
  c.SetPenColor(colour);
  if (style & 4) c.SetPenWidth(1);
  else if (style & 8) c.SetPenWidth(2);
  // The kernel's stops of the loaded bars up to the one after the view (row
  // i holds the stop of bar i, the row after the last the next bar's
  // stop), the rows after them cleared; the line is drawn from them, so the
  // chart, the screens and the print show one set of values.
  const int32_t last = std::min({ViewLastBar + 1, LoadedBarCount, IndicatorLastRow});
  static float tested[IndicatorLastRow + 1];
  static uint8_t reversed[IndicatorLastRow + 1];
  int32_t trend = 1, previousTrend = 1;
  ParabolicRun(1, last, trend, previousTrend, tested, reversed);
  for (int32_t r = last + 2; r <= IndicatorLastRow; ++r) IndicatorTable[r].ParabolicSar = 0;
  position = uint8_t(trend);
  previous = uint8_t(previousTrend);
  // Each segment runs from a point back to the one before it; the view's
  // first bar and those left of it only give the next segment its start.
  SeriesLine line(true);
  auto lineTo = [&](int32_t x, int32_t y, int32_t i) {
    if (i > ViewFirstBar) line.To(x, y);
    else line.Start(x, y);
  };
  for (int32_t i = 1; i <= last; ++i) {
    if (BarArray[i].Date == 0) continue;
    // a reversal: the line first reaches the stop the bar broke
    if (reversed[i]) lineTo(BarCentreX(i), PriceToYFloat(tested[i]), i);
    const float sar = IndicatorTable[i].ParabolicSar;
    const int32_t x = BarCentreX(i);
    if (x < ChartLeft || sar == 0) continue;
    const int32_t y = PriceToYFloat(sar);
    if (style & 1) {
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 1}, {1, 0}, {0, 1}, {-1, -1}}) c.SetPixel(x + dx, y + dy, colour);
    } else if (style & 2) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx || dy) c.SetPixel(x + dx, y + dy, colour);
    }
    lineTo(x, y, i);
  }
}
