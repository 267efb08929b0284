// Trend kernels: parabolic stop-and-reverse, DMI with ADX and ADXR.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "chart/ChartCalWork.h"

using namespace chartcal;

// ---- parabolic --------------------------------------------------------------------------

namespace {
// One stock's stop-and-reverse chain from its first dated row f on: row r's
// value at Row (r), the next row's forecast written with it.
struct SarChain {
  const BarArrayType* bars;
  IndicatorRecordType* table;
  int32_t stepUnits, limitUnits;  // thousandths
  double step;
  int32_t afSteps = 1;  // af = afSteps x step
  bool up = true, prevUp = true;
  double sar = 0.0, ep = 0.0;
  float next = 0.0f;

  void Start(int32_t f) {
    const KabukaBarRecordType& b = (*bars)[f];
    sar = b.Low;
    ep = b.Low;
    table[f].ParabolicSar = static_cast<float>(sar);
    next = static_cast<float>(sar + afSteps * step * (ep - sar));
    if (f + 1 <= IndicatorLastRow) table[f + 1].ParabolicSar = next;
  }
  void Row(int32_t r) {
    const KabukaBarRecordType& b = (*bars)[r];
    sar = next;
    if (b.SplitFactor != 0) {
      const double div = b.SplitFactor > 0 ? b.SplitFactor / 1000.0 : -b.SplitFactor;
      sar /= div;
      ep /= div;
    }
    prevUp = up;
    if (up) {
      if (b.Low < sar) {
        up = false;
        afSteps = 1;
        sar = ep;
        ep = b.Low;
      } else if (b.High > ep) {
        ep = b.High;
        if ((afSteps + 1) * stepUnits <= limitUnits) ++afSteps;
      }
    } else {
      if (b.High > sar) {
        up = true;
        afSteps = 1;
        sar = ep;
        ep = b.High;
      } else if (b.Low < ep) {
        ep = b.Low;
        if ((afSteps + 1) * stepUnits <= limitUnits) ++afSteps;
      }
    }
    table[r].ParabolicSar = static_cast<float>(sar);
    next = static_cast<float>(sar + afSteps * step * (ep - sar));
    if (r + 1 <= IndicatorLastRow) table[r + 1].ParabolicSar = next;
  }
};

constexpr int32_t kSarLanes = 4;
}  // namespace

// Rows before the first dated one have no price to start from: 0.
bool IndicatorKernels::ParabolicRows(int32_t& first, int32_t& last) {
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, params_.ViewFirstBar);
  IndicatorRecordType* const table = tables_->IndicatorTable;
  int32_t f = rg.first;
  while (f <= rg.last && !Dated(f)) ++f;
  for (int32_t r = rg.first; r < f; ++r) table[r].ParabolicSar = 0.0f;
  first = f;
  last = rg.last;
  return f <= rg.last;
}

void IndicatorKernels::ParabolicCalc(int32_t& trend, int32_t& previousTrend) {
  IndicatorKernels* const self = this;
  ParabolicCalcBatch(&self, 1, &trend, &previousTrend);
}

void IndicatorKernels::ParabolicCalcBatch(IndicatorKernels* const* kernels, int32_t count, int32_t* trend,
                                          int32_t* previousTrend) {
  for (int32_t s0 = 0; s0 < count; s0 += kSarLanes) {
    const int32_t lanes = std::min(kSarLanes, count - s0);
    SarChain c[kSarLanes];
    int32_t from[kSarLanes], last[kSarLanes];
    bool live[kSarLanes];
    int32_t common = INT32_MAX;
    for (int32_t l = 0; l < lanes; ++l) {
      IndicatorKernels& k = *kernels[s0 + l];
      trend[s0 + l] = previousTrend[s0 + l] = 1;
      int32_t f = 0;
      live[l] = k.ParabolicRows(f, last[l]);
      if (!live[l]) continue;
      c[l].bars = k.bars_;
      c[l].table = k.tables_->IndicatorTable;
      c[l].stepUnits = k.params_.ParabolicStep;
      c[l].limitUnits = k.params_.ParabolicLimit * 10;
      c[l].step = c[l].stepUnits * 0.001;
      c[l].Start(f);
      from[l] = f + 1;
      common = std::min(common, last[l] - from[l] + 1);
    }
    // Full groups run their common rows in lock step (the chains are
    // independent, so the processor overlaps their latencies).
    int32_t done = 0;
    if (lanes == kSarLanes && std::all_of(live, live + lanes, [](bool b) { return b; })) {
      for (; done < common; ++done) {
#pragma GCC unroll 4
        for (int32_t l = 0; l < kSarLanes; ++l) c[l].Row(from[l] + done);
      }
    }
    for (int32_t l = 0; l < lanes; ++l) {
      if (!live[l]) continue;
      for (int32_t r = from[l] + done; r <= last[l]; ++r) c[l].Row(r);
      trend[s0 + l] = c[l].up ? 1 : 0;
      previousTrend[s0 + l] = c[l].prevUp ? 1 : 0;
    }
  }
}

// ---- DMI ------------------------------------------------------------------------------

void IndicatorKernels::AdxCalc(int32_t kind, int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n, params_.ViewFirstBar - n));
  IndicatorRecordType* const table = tables_->IndicatorTable;
  SeededEma ema(n);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    IndicatorRecordType& t = table[r];
    if (kind == 1)
      t.Adx = ema.Step(t.Dx);
    else
      t.Adxr = ema.Step(t.Adx);
  }
}

void IndicatorKernels::DmiCalc(int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n, params_.ViewFirstBar - n));
  IndicatorRecordType* const table = tables_->IndicatorTable;
  const BarArrayType& B = *bars_;  // rows and the bars before them lie in the array
  int32_t j = 0;
  // Window sums in double, where the float ratios add and drop out exactly:
  // single-precision sums would keep a residue once the moves leave the
  // window (a trading halt gave DX far outside 0..100). A side whose window
  // holds no non-zero ratio sums to exactly 0.
  double sumP = 0.0, sumM = 0.0;
  int32_t liveP = 0, liveM = 0;
  // ADX and ADXR run over the same rows: their averages step along here
  // (as AdxCalc (1, n) and AdxCalc (2, n) would after the loop).
  SeededEma adx(n), adxr(n);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    IndicatorRecordType& t = table[r];
    const KabukaBarRecordType& b = B[r];
    if (b.Date == 0) {
      // No bar: no value (the ADX counts this row).
      t.DiPlus = t.DiMinus = t.Dx = 0.0f;
      t.Adx = adx.Step(t.Dx);
      t.Adxr = adxr.Step(t.Adx);
      continue;
    }
    ++j;
    const KabukaBarRecordType& p = B[r - 1];
    if (p.Date == 0) {
      // Nothing before this bar to move from.
      t.DmPlusRatio = t.DmMinusRatio = 0.0f;
    } else {
      int64_t plus = static_cast<int64_t>(b.High) - p.High;
      int64_t minus = static_cast<int64_t>(p.Low) - b.Low;
      // Only the larger move counts; both negative or equal: neither
      // (written without branches: the larger one is a coin toss).
      const bool none = (plus < 0 && minus < 0) || plus == minus;
      const bool plusWins = !none && plus > minus;
      const bool minusWins = !none && minus > plus;
      plus = plusWins ? plus : 0;
      minus = minusWins ? minus : 0;
      const int64_t tr = std::max({std::llabs(static_cast<int64_t>(b.High) - b.Low),
                                   std::llabs(static_cast<int64_t>(b.High) - p.Close),
                                   std::llabs(static_cast<int64_t>(p.Close) - b.Low)});
      if (tr != 0) {
        // At most one side is non-zero, and 0 / tr is +0: one division serves both.
        const float ratio = static_cast<float>(static_cast<double>(plus + minus) / tr);
        t.DmPlusRatio = plusWins ? ratio : 0.0f;
        t.DmMinusRatio = minusWins ? ratio : 0.0f;
      }
    }
    sumP += t.DmPlusRatio;
    sumM += t.DmMinusRatio;
    liveP += t.DmPlusRatio != 0.0f;
    liveM += t.DmMinusRatio != 0.0f;
    if (j > n) {
      const IndicatorRecordType& o = table[r - n];
      sumP -= o.DmPlusRatio;
      sumM -= o.DmMinusRatio;
      liveP -= o.DmPlusRatio != 0.0f;
      liveM -= o.DmMinusRatio != 0.0f;
    }
    if (liveP == 0) sumP = 0.0;
    if (liveM == 0) sumM = 0.0;
    if (j < n) {
      t.DiPlus = t.DiMinus = t.Dx = 0.0f;
    } else {
      t.DiPlus = static_cast<float>(static_cast<double>(sumP) / n);
      t.DiMinus = static_cast<float>(static_cast<double>(sumM) / n);
      const double total = static_cast<double>(t.DiPlus) + t.DiMinus;
      t.Dx = total != 0.0
                 ? static_cast<float>(std::fabs(static_cast<double>(t.DiPlus) - t.DiMinus) / total * 100.0)
                 : 0.0f;
    }
    t.Adx = adx.Step(t.Dx);
    t.Adxr = adxr.Step(t.Adx);
  }
}
