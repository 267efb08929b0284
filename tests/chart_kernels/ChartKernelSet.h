#pragma once
// Every kernel a chart of the bar kind can show, on one kernel object, with
// the settings' periods of that kind: power line, S-ROC, the display's
// moving-average lines and line 7 (the three-point average), MACD, momentum
// and ROC, parabolic, DMI with ADX/ADXR, both stochastics, both high/low
// lines, Ichimoku, the ratiocator (against the bound index), both energy
// ratios, VR, RSI, the four RCI lines, and per bar AD% (10), MFI (20),
// Bollinger %b and band width. The tests compare whole tables computed this
// way: on two threads at once, through a whole-list run, and against what
// the chart leaves as it draws a stock; the kernel benchmarks time it as
// the heaviest load of one stock.
#include <algorithm>
#include <cstdint>

#include "chart/ChartCalKernels.h"
#include "store/TeisuIO.h"

namespace kernels_test {

inline void ChartKernelSetCalc(IndicatorKernels& k, const TeisuRecordType& t, KernelBarKind kind) {
  const int x = kind == KernelBarKind::Day ? TeisuDay : kind == KernelBarKind::Week ? TeisuWeek : TeisuMonth;
  const AshiTeisuRecordType& a = t.Ashi[x];
  float mx = 0, mn = 0;
  int32_t trend = 0, previous = 0;
  k.SeiryokuLineCalc(t.SeiryokuShort[x], t.SeiryokuLong[x]);
  k.SRocCalc(t.SrocPeriod[x], t.SrocEma[x]);
  k.QvzLinesCalc();
  k.QvzLineCalc(7, t.SantenMaPeriod, 1, 0);
  k.MacdRangeGet(mx, mn);
  k.MomentumRocCalc(t.MomentumPeriod[x], t.MomentumEma[x], 1);
  k.MomentumRocCalc(t.MomentumPeriod[x], t.MomentumEma[x], 2);
  k.ParabolicCalc(trend, previous);
  k.DmiCalc(t.DmiPeriod[x]);
  k.StochasticsCalc(16, a.StcasShort);
  k.StochasticsCalc(18, a.StcasLong);
  k.HighLowCloseCalc(t.HighLowShort[x]);
  k.HighLowCloseCalc(t.HighLowLong[x]);
  k.IchimokuCalc(9, 26, 52);
  k.RatiocatorCalc(mx);
  k.EnergyCalc(1, a.EnergyShort);
  k.EnergyCalc(2, a.EnergyLong);
  k.VrCalc(a.VrPeriod);
  k.RsiCalc(a.RsiPeriod);
  k.RciCalc(1, a.RciShort);
  k.RciCalc(2, a.RciMiddle);
  k.RciCalc(3, a.RciLong);
  k.RciCalc(4, a.RciSuper);
  // Per bar: AD% and MFI over their fixed windows, the Bollinger %b and band width.
  const int32_t last = std::min(k.Series().LoadedBarCount, IndicatorLastRow);
  if (last < 1 || !k.Series().Bars) return;
  const int32_t n = t.BollingerPeriod[x] != 0 ? t.BollingerPeriod[x] : 20;
  double sigma[IndicatorLastRow + 1], mfi[IndicatorLastRow + 1], ad[IndicatorLastRow + 1];
  float mean[IndicatorLastRow + 1];
  k.BollingerSigmaRun(1, last, n, sigma, mean);
  k.MfiRun(1, last, 20, mfi);
  k.AdPercentRun(1, last, 10, ad);
  const BarArrayType& bars = *k.Series().Bars;
  IndicatorRecordType* const table = k.Tables().IndicatorTable;
  for (int32_t i = 1; i <= last; ++i) {
    IndicatorRecordType& r = table[i];
    r.AdPercent = static_cast<float>(ad[i - 1]);
    r.Mfi = static_cast<float>(mfi[i - 1]);
    const double m = mean[i - 1], s = sigma[i - 1];
    if (m == 0.0) continue;
    const double lower = m - 2 * s, upper = m + 2 * s;
    if (upper - lower != 0.0) r.BollPercentB = static_cast<float>((bars[i].Close - lower) / (upper - lower));
    r.BollBandWidth = static_cast<float>((upper - lower) / m);
  }
}

}  // namespace kernels_test
