// Trend kernels: parabolic stop-and-reverse, DMI with ADX and ADXR.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "chart/ChartCalSimd.h"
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
  // Not null: each row's stop before its bar's test, and whether the bar turned the trend.
  float* tested = nullptr;
  uint8_t* reversed = nullptr;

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
    if (tested) tested[r] = static_cast<float>(sar);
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
    if (reversed) reversed[r] = up != prevUp;
    next = static_cast<float>(sar + afSteps * step * (ep - sar));
    if (r + 1 <= IndicatorLastRow) table[r + 1].ParabolicSar = next;
  }
};

}  // namespace

void IndicatorKernels::ParabolicCalc(int32_t& trend, int32_t& previousTrend) {
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, params_.ViewFirstBar);
  ParabolicRun(rg.first, rg.last, trend, previousTrend, nullptr, nullptr);
}

void IndicatorKernels::ParabolicRun(int32_t a0, int32_t a1, int32_t& trend, int32_t& previousTrend, float* tested,
                                    uint8_t* reversed) {
  trend = previousTrend = 1;
  a0 = std::max(a0, 1);
  a1 = std::min(a1, IndicatorLastRow);
  IndicatorRecordType* const table = tables_->IndicatorTable;
  int32_t f = a0;
  while (f <= a1 && !Dated(f)) ++f;
  for (int32_t r = a0; r < f; ++r) table[r].ParabolicSar = 0.0f;
  if (tested)
    for (int32_t r = a0; r <= std::min(f, a1); ++r) tested[r] = 0.0f;
  if (reversed)
    for (int32_t r = a0; r <= std::min(f, a1); ++r) reversed[r] = 0;
  if (f > a1) return;
  SarChain c;
  c.bars = bars_;
  c.table = table;
  c.stepUnits = params_.ParabolicStep;
  c.limitUnits = params_.ParabolicLimit * 10;
  c.step = c.stepUnits * 0.001;
  c.Start(f);
  c.tested = tested;
  c.reversed = reversed;
  for (int32_t r = f + 1; r <= a1; ++r) c.Row(r);
  trend = c.up ? 1 : 0;
  previousTrend = c.prevUp ? 1 : 0;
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

namespace {
constexpr int32_t kDmiRows = IndicatorLastRow + 1;

// One run's work by row, index k for row first + k; the bar columns hold the
// bar before the first row at index 0 (bar first + k at k + 1).
struct DmiTerms {
  static constexpr int32_t kPad = 4;
  int32_t high[kDmiRows + kPad], low[kDmiRows + kPad], close[kDmiRows + kPad], date[kDmiRows + kPad];
  // the ratios a dated bar with a bar before it gives, and the rows whose
  // ratios stay as the table has them (no bar, or no true range)
  alignas(32) float p[kDmiRows + kPad], m[kDmiRows + kPad];
  int32_t keep[kDmiRows + kPad];
  // window sums, and the rows whose window is full
  alignas(32) double sumP[kDmiRows + kPad], sumM[kDmiRows + kPad];
  alignas(32) int32_t full[kDmiRows + kPad];
  // DI+, DI-, DX
  alignas(32) float dp[kDmiRows + kPad], dm[kDmiRows + kPad], dx[kDmiRows + kPad];
};

// Ratios of rows k0..count-1, one bar at a time. The moves and true ranges
// of int32 prices are exact in double, as they are in int64.
void DmiRatiosPlain(DmiTerms& w, int32_t k0, int32_t count) {
  for (int32_t k = k0; k < count; ++k) {
    const double h = w.high[k + 1], l = w.low[k + 1];
    const double ph = w.high[k], pl = w.low[k], pc = w.close[k];
    const double plus = h - ph, minus = pl - l;
    // Only the larger move counts; both negative or equal: neither.
    const bool none = (plus < 0.0 && minus < 0.0) || plus == minus;
    const bool plusWins = !none && plus > minus;
    const bool minusWins = !none && minus > plus;
    const double tr = std::max(std::fabs(h - l), std::max(std::fabs(h - pc), std::fabs(pc - l)));
    // At most one side is non-zero, and 0 / tr is +0: one division serves both.
    const double num = (plusWins ? plus : 0.0) + (minusWins ? minus : 0.0);
    const float q = static_cast<float>(num / (tr != 0.0 ? tr : 1.0));
    const bool prev = w.date[k] != 0;
    w.p[k] = prev && plusWins ? q : 0.0f;
    w.m[k] = prev && minusWins ? q : 0.0f;
    w.keep[k] = w.date[k + 1] == 0 || (prev && tr == 0.0);
  }
}

// DI+, DI- and DX of rows k0..count-1 from the window sums; 0 where the
// window is not full.
void DmiLinesPlain(DmiTerms& w, int32_t n, int32_t k0, int32_t count) {
  for (int32_t k = k0; k < count; ++k) {
    const float dp = static_cast<float>(w.sumP[k] / n);
    const float dm = static_cast<float>(w.sumM[k] / n);
    const double total = static_cast<double>(dp) + dm;
    const float dx = total != 0.0 ? static_cast<float>(std::fabs(static_cast<double>(dp) - dm) / total * 100.0) : 0.0f;
    const bool full = w.full[k] != 0;
    w.dp[k] = full ? dp : 0.0f;
    w.dm[k] = full ? dm : 0.0f;
    w.dx[k] = full ? dx : 0.0f;
  }
}

#if defined(__x86_64__)
bool DmiHasAvx2() { return chartcal::KernelVectorWidth() >= 256; }

__attribute__((target("avx2"))) inline __m256d LoadPd(const int32_t* v) {
  return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
}

// Four 64-bit lane masks as four 32-bit ones.
__attribute__((target("avx2"))) inline __m128i Narrow(__m256d mask) {
  return _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
}

// DmiRatiosPlain four rows at a time; returns the rows done.
__attribute__((target("avx2"))) int32_t DmiRatiosAvx2(DmiTerms& w, int32_t count) {
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m128i izero = _mm_setzero_si128();
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d h = LoadPd(w.high + k + 1), l = LoadPd(w.low + k + 1);
    const __m256d ph = LoadPd(w.high + k), pl = LoadPd(w.low + k), pc = LoadPd(w.close + k);
    const __m256d plus = _mm256_sub_pd(h, ph), minus = _mm256_sub_pd(pl, l);
    const __m256d none = _mm256_or_pd(
        _mm256_and_pd(_mm256_cmp_pd(plus, zero, _CMP_LT_OQ), _mm256_cmp_pd(minus, zero, _CMP_LT_OQ)),
        _mm256_cmp_pd(plus, minus, _CMP_EQ_OQ));
    const __m256d plusWins = _mm256_andnot_pd(none, _mm256_cmp_pd(plus, minus, _CMP_GT_OQ));
    const __m256d minusWins = _mm256_andnot_pd(none, _mm256_cmp_pd(minus, plus, _CMP_GT_OQ));
    const __m256d tr = _mm256_max_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(h, l)),
                                     _mm256_max_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(h, pc)),
                                                   _mm256_andnot_pd(sign, _mm256_sub_pd(pc, l))));
    const __m256d noRange = _mm256_cmp_pd(tr, zero, _CMP_EQ_OQ);
    const __m256d num = _mm256_add_pd(_mm256_and_pd(plusWins, plus), _mm256_and_pd(minusWins, minus));
    const __m128 q = _mm256_cvtpd_ps(_mm256_div_pd(num, _mm256_blendv_pd(tr, one, noRange)));
    // Lanes as int32 masks: the bar before is dated, this bar is dated.
    const __m128i prev = _mm_xor_si128(
        _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.date + k)), izero),
        _mm_set1_epi32(-1));
    const __m128i undated =
        _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.date + k + 1)), izero);
    const __m128i pwi = _mm_and_si128(prev, Narrow(plusWins));
    const __m128i mwi = _mm_and_si128(prev, Narrow(minusWins));
    const __m128i nri = Narrow(noRange);
    _mm_store_ps(w.p + k, _mm_and_ps(q, _mm_castsi128_ps(pwi)));
    _mm_store_ps(w.m + k, _mm_and_ps(q, _mm_castsi128_ps(mwi)));
    const __m128i keep = _mm_or_si128(undated, _mm_and_si128(prev, nri));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w.keep + k), _mm_srli_epi32(keep, 31));
  }
  return k;
}

#endif

void DmiRatios(DmiTerms& w, int32_t count) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (DmiHasAvx2()) k = DmiRatiosAvx2(w, count);
#endif
  DmiRatiosPlain(w, k, count);
}

// ---- the window sums and the averages in one pass -----------------------------------------
// The window sums are a short chain per row, the averages a long one; DI and
// DX between them are element-wise. Rows go through in groups of four: the
// sums run two groups ahead and DI/DX one group ahead of the averages, so
// the processor works on all three at once.

struct DmiSumState {
  double sumP = 0.0, sumM = 0.0;
  int32_t liveP = 0, liveM = 0;
  int32_t j = 0;  // dated rows seen
};

// Row k's ratios into the table (a row that keeps its ratios reads them
// back) and its window sums, in double, where the float ratios add and drop
// out exactly: single-precision sums would keep a residue once the moves
// leave the window (a trading halt gave DX far outside 0..100). A side whose
// window holds no non-zero ratio sums to exactly 0. The window is the last n
// rows, full once n dated bars have been seen; undated rows add nothing.
template <bool kAllDated>
[[gnu::always_inline]] inline void DmiSumRow(DmiTerms& w, IndicatorRecordType* table, int32_t n, int32_t k,
                                             DmiSumState& s) {
  IndicatorRecordType& t = table[k];
  const bool keep = w.keep[k] != 0;
  const float p = keep ? t.DmPlusRatio : w.p[k];
  const float m = keep ? t.DmMinusRatio : w.m[k];
  t.DmPlusRatio = w.p[k] = p;
  t.DmMinusRatio = w.m[k] = m;
  if (!kAllDated && w.date[k + 1] == 0) {
    w.sumP[k] = w.sumM[k] = 0.0;
    w.full[k] = 0;
    return;
  }
  ++s.j;
  double sumP = s.sumP + p, sumM = s.sumM + m;
  int32_t liveP = s.liveP + (p != 0.0f), liveM = s.liveM + (m != 0.0f);
  if (s.j > n) {
    const float op = w.p[k - n], om = w.m[k - n];
    sumP -= op;
    sumM -= om;
    liveP -= op != 0.0f;
    liveM -= om != 0.0f;
  }
  s.sumP = liveP != 0 ? sumP : 0.0;
  s.sumM = liveM != 0 ? sumM : 0.0;
  s.liveP = liveP;
  s.liveM = liveM;
  w.sumP[k] = s.sumP;
  w.sumM[k] = s.sumM;
  w.full[k] = s.j >= n;
}

using V4d = double __attribute__((vector_size(32)));
using V4l = int64_t __attribute__((vector_size(32)));
using V4f = float __attribute__((vector_size(16)));
using V4i = int32_t __attribute__((vector_size(16)));

// DmiLinesPlain for rows k..k+3 in generic vectors: packed operations where
// the function it is inlined into has them.
[[gnu::always_inline]] inline void DmiLines4(DmiTerms& w, double n, int32_t k) {
  V4d sp, sm;
  std::memcpy(&sp, w.sumP + k, sizeof sp);
  std::memcpy(&sm, w.sumM + k, sizeof sm);
  const V4f dp = __builtin_convertvector(sp / n, V4f);
  const V4f dm = __builtin_convertvector(sm / n, V4f);
  const V4d p = __builtin_convertvector(dp, V4d), m = __builtin_convertvector(dm, V4d);
  const V4d total = p + m;
  const V4l some = total != 0.0;
  const V4l magnitude = reinterpret_cast<V4l>(p - m) & INT64_MAX;
  const V4d x = reinterpret_cast<V4d>(reinterpret_cast<V4l>(reinterpret_cast<V4d>(magnitude) / total * 100.0) & some);
  const V4f dx = __builtin_convertvector(x, V4f);
  V4i full;
  std::memcpy(&full, w.full + k, sizeof full);
  const V4i on = full != 0;
  const V4f outP = reinterpret_cast<V4f>(reinterpret_cast<V4i>(dp) & on);
  const V4f outM = reinterpret_cast<V4f>(reinterpret_cast<V4i>(dm) & on);
  const V4f outX = reinterpret_cast<V4f>(reinterpret_cast<V4i>(dx) & on);
  std::memcpy(w.dp + k, &outP, sizeof outP);
  std::memcpy(w.dm + k, &outM, sizeof outM);
  std::memcpy(w.dx + k, &outX, sizeof outX);
}

template <bool kAllDated>
[[gnu::always_inline]] inline void DmiPipeline(DmiTerms& w, IndicatorRecordType* table, int32_t n, int32_t count) {
  DmiSumState s;
  // ADX and ADXR over the same rows (as AdxCalc (1, n) and AdxCalc (2, n)
  // would after the loop); an undated row counts with DX 0.
  SeededEma adx(n), adxr(n);
  const double alpha = adx.alpha;
  float a = 0.0f, ar = 0.0f;
  int32_t summed = 0, lined = 0;
  for (int32_t k = 0; k < count; k += 4) {
    for (const int32_t end = std::min(count, k + 12); summed < end; ++summed) DmiSumRow<kAllDated>(w, table, n, summed, s);
    const int32_t lineEnd = std::min(count, k + 8);
    for (; lined + 4 <= lineEnd; lined += 4) DmiLines4(w, n, lined);
    if (lineEnd == count && lined < count) {
      DmiLinesPlain(w, n, lined, count);
      lined = count;
    }
    for (int32_t r = k; r < std::min(count, k + 4); ++r) {
      IndicatorRecordType& t = table[r];
      const float dx = w.dx[r];
      t.DiPlus = w.dp[r];
      t.DiMinus = w.dm[r];
      t.Dx = dx;
      if (r < n) {
        // Seeded over the first n rows.
        a = adx.Step(dx);
        ar = adxr.Step(a);
      } else {
        a = static_cast<float>(a + alpha * (static_cast<double>(dx) - a));
        ar = static_cast<float>(ar + alpha * (static_cast<double>(a) - ar));
      }
      t.Adx = a;
      t.Adxr = ar;
    }
  }
}

void DmiRunPlain(DmiTerms& w, IndicatorRecordType* table, int32_t n, int32_t count, bool allDated) {
  if (allDated)
    DmiPipeline<true>(w, table, n, count);
  else
    DmiPipeline<false>(w, table, n, count);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void DmiRunAvx2(DmiTerms& w, IndicatorRecordType* table, int32_t n, int32_t count,
                                                bool allDated) {
  if (allDated)
    DmiPipeline<true>(w, table, n, count);
  else
    DmiPipeline<false>(w, table, n, count);
}
#endif
}  // namespace

void IndicatorKernels::DmiCalc(int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n, params_.ViewFirstBar - n));
  if (rg.first > rg.last) return;
  IndicatorRecordType* const table = tables_->IndicatorTable + rg.first;
  // Rows and the bars before them lie in the array.
  const KabukaBarRecordType* const bar = &(*bars_)[rg.first - 1];
  const int32_t count = rg.last - rg.first + 1;
  DmiTerms w;
  int32_t undated = 0;
  for (int32_t k = 0; k <= count; ++k) {
    const KabukaBarRecordType& b = bar[k];
    w.high[k] = b.High;
    w.low[k] = b.Low;
    w.close[k] = b.Close;
    w.date[k] = b.Date;
    undated += b.Date == 0;
  }
  DmiRatios(w, count);
  // The bar before the first row may be undated without changing the window.
  const bool allDated = undated - (w.date[0] == 0) == 0;
#if defined(__x86_64__)
  if (DmiHasAvx2()) {
    DmiRunAvx2(w, table, n, count, allDated);
    return;
  }
#endif
  DmiRunPlain(w, table, n, count, allDated);
}
