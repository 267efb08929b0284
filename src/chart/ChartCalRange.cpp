// Kernels on the extremes of sliding windows: stochastics, the high/low
// lines and Ichimoku; and the extremes of the last year.
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/ChartCalWork.h"
#include "chart/ChartLin.h"

using namespace chartcal;

namespace {

// Extremes of spans of 2^p values: after p doubling passes hi[i] is the
// largest of vh[i .. i + 2^p - 1] (lo the smallest of vl) for i <= m - 2^p.
// A pass sets hi[i] = max(hi[i], hi[i + d]) for i = 0 .. count - 1; each step
// loads before it stores, so the pass runs in place.
void DoublePlain(int32_t* hi, int32_t* lo, int32_t count, int32_t d) {
  for (int32_t i = 0; i < count; ++i) {
    hi[i] = std::max(hi[i], hi[i + d]);
    lo[i] = std::min(lo[i], lo[i + d]);
  }
}

// The extremes of the windows of n bars ending at work index e0 + k, for
// k = k0 .. rows - 1, from two spans of width w (w <= n < 2w), and the counts.
void WindowsPlain(const SlideInput& in, const int32_t* hi, const int32_t* lo, int32_t e0, int32_t k0, int32_t rows,
                  int32_t n, int32_t w, Extremes& out) {
  for (int32_t k = k0; k < rows; ++k) {
    const int32_t e = e0 + k, s0 = e - n + 1;
    out.hiCount[k] = in.ch[e + 1] - in.ch[s0];
    out.loCount[k] = in.cl[e + 1] - in.cl[s0];
    out.hi[k] = out.hiCount[k] ? std::max(hi[s0], hi[e - w + 1]) : 0;
    out.lo[k] = out.loCount[k] ? std::min(lo[s0], lo[e - w + 1]) : 0;
  }
}

#if defined(__SSE2__)
inline __m128i Load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(int32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Max4(__m128i a, __m128i b) {
  const __m128i gt = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(gt, a), _mm_andnot_si128(gt, b));
}
inline __m128i Min4(__m128i a, __m128i b) {
  const __m128i lt = _mm_cmplt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(lt, a), _mm_andnot_si128(lt, b));
}

int32_t DoubleSse2(int32_t* hi, int32_t* lo, int32_t count, int32_t d) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i h = Max4(Load(hi + i), Load(hi + i + d));
    const __m128i l = Min4(Load(lo + i), Load(lo + i + d));
    Store(hi + i, h);
    Store(lo + i, l);
  }
  return i;
}

int32_t WindowsSse2(const SlideInput& in, const int32_t* hi, const int32_t* lo, int32_t e0, int32_t rows, int32_t n,
                    int32_t w, Extremes& out) {
  const __m128i zero = _mm_setzero_si128();
  int32_t k = 0;
  for (; k + 4 <= rows; k += 4) {
    const int32_t e = e0 + k, s0 = e - n + 1;
    const __m128i hc = _mm_sub_epi32(Load(in.ch + e + 1), Load(in.ch + s0));
    const __m128i lc = _mm_sub_epi32(Load(in.cl + e + 1), Load(in.cl + s0));
    const __m128i h = Max4(Load(hi + s0), Load(hi + e - w + 1));
    const __m128i l = Min4(Load(lo + s0), Load(lo + e - w + 1));
    Store(out.hiCount + k, hc);
    Store(out.loCount + k, lc);
    Store(out.hi + k, _mm_andnot_si128(_mm_cmpeq_epi32(hc, zero), h));
    Store(out.lo + k, _mm_andnot_si128(_mm_cmpeq_epi32(lc, zero), l));
  }
  return k;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i Load8(const int32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store8(int32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) int32_t DoubleAvx2(int32_t* hi, int32_t* lo, int32_t count, int32_t d) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i h = _mm256_max_epi32(Load8(hi + i), Load8(hi + i + d));
    const __m256i l = _mm256_min_epi32(Load8(lo + i), Load8(lo + i + d));
    Store8(hi + i, h);
    Store8(lo + i, l);
  }
  return i;
}

__attribute__((target("avx2"))) int32_t WindowsAvx2(const SlideInput& in, const int32_t* hi, const int32_t* lo,
                                                    int32_t e0, int32_t rows, int32_t n, int32_t w, Extremes& out) {
  const __m256i zero = _mm256_setzero_si256();
  int32_t k = 0;
  for (; k + 8 <= rows; k += 8) {
    const int32_t e = e0 + k, s0 = e - n + 1;
    const __m256i hc = _mm256_sub_epi32(Load8(in.ch + e + 1), Load8(in.ch + s0));
    const __m256i lc = _mm256_sub_epi32(Load8(in.cl + e + 1), Load8(in.cl + s0));
    const __m256i h = _mm256_max_epi32(Load8(hi + s0), Load8(hi + e - w + 1));
    const __m256i l = _mm256_min_epi32(Load8(lo + s0), Load8(lo + e - w + 1));
    Store8(out.hiCount + k, hc);
    Store8(out.loCount + k, lc);
    Store8(out.hi + k, _mm256_andnot_si256(_mm256_cmpeq_epi32(hc, zero), h));
    Store8(out.lo + k, _mm256_andnot_si256(_mm256_cmpeq_epi32(lc, zero), l));
  }
  return k;
}
#endif

void Double(int32_t* hi, int32_t* lo, int32_t count, int32_t d) {
  int32_t i = 0;
  const int32_t isa = OscRangeIsa();
#if defined(__x86_64__)
  if (isa >= 2) i = DoubleAvx2(hi, lo, count, d);
#endif
#if defined(__SSE2__)
  if (isa == 1) i = DoubleSse2(hi, lo, count, d);
#endif
  DoublePlain(hi + i, lo + i, count - i, d);
}

void Windows(const SlideInput& in, const int32_t* hi, const int32_t* lo, int32_t e0, int32_t rows, int32_t n, int32_t w,
             Extremes& out) {
  int32_t k = 0;
  const int32_t isa = OscRangeIsa();
#if defined(__x86_64__)
  if (isa >= 2) k = WindowsAvx2(in, hi, lo, e0, rows, n, w, out);
#endif
#if defined(__SSE2__)
  if (isa == 1) k = WindowsSse2(in, hi, lo, e0, rows, n, w, out);
#endif
  WindowsPlain(in, hi, lo, e0, k, rows, n, w, out);
}

// Several window lengths over one prepared input: the doubling passes are
// shared, each window taking its extremes once the spans reach its length.
void SlideRunMany(SlideInput& in, int32_t r0, int32_t r1, const int32_t* lengths, Extremes* const* outs,
                  int32_t count) {
  const int32_t m = r1 - in.from + 1;
  std::copy(in.vh, in.vh + m, in.gh);
  std::copy(in.vl, in.vl + m, in.gl);
  // Shortest first (at most three lengths).
  int32_t order[3] = {0, 1, 2};
  for (int32_t a = 1; a < count; ++a)
    for (int32_t b = a; b > 0 && lengths[order[b]] < lengths[order[b - 1]]; --b) std::swap(order[b], order[b - 1]);
  int32_t width = 1;
  for (int32_t o = 0; o < count; ++o) {
    const int32_t n = lengths[order[o]];
    while (2 * width <= n) {
      Double(in.gh, in.gl, m - 2 * width + 1, width);
      width *= 2;
    }
    Windows(in, in.gh, in.gl, r0 - in.from, r1 - r0 + 1, n, width, *outs[order[o]]);
  }
}

// ---- stochastics' divisions -------------------------------------------------------------------
// q[k] = float ((n[k] + n[k-1] + n[k-2]) / (d[k] + d[k-1] + d[k-2]) x 100) for
// k = k0 .. k1 - 1, 0 where the divisor is 0 (the sums are exact).
void StochQuotientsPlain(const double* n, const double* d, int32_t k0, int32_t k1, float* q) {
  for (int32_t k = k0; k < k1; ++k) {
    const double num = n[k] + n[k - 1] + n[k - 2], den = d[k] + d[k - 1] + d[k - 2];
    q[k] = den != 0.0 ? static_cast<float>(num / den * 100.0) : 0.0f;
  }
}

// m[k] = float ((f[k-2] + f[k-1] + f[k]) / 3) in double, for k = k0 .. k1 - 1.
void StochMeansPlain(const float* f, int32_t k0, int32_t k1, float* m) {
  for (int32_t k = k0; k < k1; ++k)
    m[k] = static_cast<float>((static_cast<double>(f[k - 2]) + f[k - 1] + f[k]) / 3.0);
}

#if defined(__x86_64__)
// Four rows a step; packed division, multiplication and conversion round as
// the single ones do (no multiply-add: the target has none).
__attribute__((target("avx2"))) int32_t StochQuotientsAvx2(const double* n, const double* d, int32_t k0, int32_t k1,
                                                           float* q) {
  const __m256d hundred = _mm256_set1_pd(100.0), zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  int32_t k = k0;
  for (; k + 4 <= k1; k += 4) {
    const __m256d num =
        _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(n + k), _mm256_loadu_pd(n + k - 1)), _mm256_loadu_pd(n + k - 2));
    const __m256d den =
        _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(d + k), _mm256_loadu_pd(d + k - 1)), _mm256_loadu_pd(d + k - 2));
    const __m256d none = _mm256_cmp_pd(den, zero, _CMP_EQ_OQ);
    const __m256d v = _mm256_mul_pd(_mm256_div_pd(num, _mm256_blendv_pd(den, one, none)), hundred);
    _mm_storeu_ps(q + k, _mm256_cvtpd_ps(_mm256_andnot_pd(none, v)));
  }
  return k;
}

__attribute__((target("avx2"))) int32_t StochMeansAvx2(const float* f, int32_t k0, int32_t k1, float* m) {
  const __m256d three = _mm256_set1_pd(3.0);
  int32_t k = k0;
  for (; k + 4 <= k1; k += 4) {
    const __m256d s = _mm256_add_pd(_mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(f + k - 2)),
                                                  _mm256_cvtps_pd(_mm_loadu_ps(f + k - 1))),
                                    _mm256_cvtps_pd(_mm_loadu_ps(f + k)));
    _mm_storeu_ps(m + k, _mm256_cvtpd_ps(_mm256_div_pd(s, three)));
  }
  return k;
}
#endif

void StochQuotients(const double* n, const double* d, int32_t k0, int32_t k1, float* q) {
#if defined(__x86_64__)
  if (OscRangeIsa() >= 2) k0 = StochQuotientsAvx2(n, d, k0, k1, q);
#endif
  StochQuotientsPlain(n, d, k0, k1, q);
}

void StochMeans(const float* f, int32_t k0, int32_t k1, float* m) {
#if defined(__x86_64__)
  if (OscRangeIsa() >= 2) k0 = StochMeansAvx2(f, k0, k1, m);
#endif
  StochMeansPlain(f, k0, k1, m);
}

}  // namespace

namespace chartcal {

void SlideRun(SlideInput& in, int32_t r0, int32_t r1, int32_t n, Extremes& out) {
  Extremes* const outs[1] = {&out};
  SlideRunMany(in, r0, r1, &n, outs, 1);
}

}  // namespace chartcal

// ---- stochastics ------------------------------------------------------------------------

void IndicatorKernels::StochasticsCalc(int32_t kind, int32_t n) {
  if (n <= 0) return;
  // the columns fixed at compile time: the row loops store at a constant offset
  if (kind == 16)
    StochasticsInto<&IndicatorRecordType::StcasShortFast, &IndicatorRecordType::StcasShortSlow>(n);
  else if (kind == 18)
    StochasticsInto<&IndicatorRecordType::StcasLongFast, &IndicatorRecordType::StcasLongSlow>(n);
}

template <float IndicatorRecordType::*fastCol, float IndicatorRecordType::*slowCol>
void IndicatorKernels::StochasticsInto(int32_t n) {
  IndicatorRecordType* const table = tables_->IndicatorTable;
  Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n + 4, params_.ViewFirstBar));
  if (params_.CalcWholeRange != 0) {
    // Rows whose three windows do not all lie within the bars hold no value.
    const int32_t upto = std::min(n + 3, rg.last);
    for (int32_t r = rg.first; r <= upto; ++r) {
      table[r].*fastCol = 0.0f;
      table[r].*slowCol = 0.0f;
    }
    rg.first = std::max(rg.first, n + 4);
  }
  if (rg.first > rg.last) return;
  // Fast values of the two rows before the first are computed too, so the
  // first slow values do not depend on earlier calls.
  const int32_t fastFirst = std::max(rg.first - 2, n + 2);
  const int32_t w0 = fastFirst - 2;  // first window end needed
  Work& w = *work_;
  // The extremes start beyond every price a bar can hold; only windows whose
  // n bars all have a date and whose last bar has a close give a value, so a
  // close of 0 never enters a sum.
  const int32_t len = std::min(n, kSlideLongest);
  auto dated = [](const KabukaBarRecordType& b) { return b.Date != 0; };
  SlidePrepare(
      *bars_, w0 - len + 1, rg.last, dated, [](const KabukaBarRecordType& b) { return b.High; }, dated,
      [](const KabukaBarRecordType& b) { return b.Low; }, w.slide);
  SlideRun(w.slide, w0, rg.last, len, w.exA);
  const Extremes& ex = w.exA;
  // Each window's terms once: close at its end - L, and H - L. Prices are
  // int32, so the terms and their sums of three are exact in double.
  const int32_t windows = rg.last - w0 + 1;
  for (int32_t k = 0; k < windows; ++k) {
    const int32_t close = Bar(w0 + k).Close;
    w.complete[k] = ex.hiCount[k] == n && close != 0;
    w.numTerm[k] = static_cast<double>(close) - ex.lo[k];
    w.denTerm[k] = static_cast<double>(ex.hi[k]) - ex.lo[k];
  }
  // A row has a value when its three windows are complete; the slow line
  // when the rows r - 2, r - 1 and r all have one.
  const int32_t kFast = fastFirst - w0, kSlow = rg.first - w0;
  StochQuotients(w.numTerm, w.denTerm, kFast, windows, w.stochQuot);
  for (int32_t k = kFast; k < windows; ++k) {
    const bool complete = w.complete[k] && w.complete[k - 1] && w.complete[k - 2];
    w.rowComplete[k] = complete;
    const double den = w.denTerm[k] + w.denTerm[k - 1] + w.denTerm[k - 2];
    w.stochFast[k] = (complete && den != 0.0) ? w.stochQuot[k] : 0.0f;
    table[w0 + k].*fastCol = w.stochFast[k];
  }
  StochMeans(w.stochFast, kSlow, windows, w.stochQuot);
  for (int32_t k = kSlow; k < windows; ++k)
    table[w0 + k].*slowCol =
        (w.rowComplete[k] && w.rowComplete[k - 1] && w.rowComplete[k - 2]) ? w.stochQuot[k] : 0.0f;
}

// ---- high/low lines -----------------------------------------------------------------------

void IndicatorKernels::HighLowCloseCalc(int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, params_.ViewFirstBar);
  IndicatorRecordType* const table = tables_->IndicatorTable;
  const int32_t first = std::max(rg.first, n + 1);
  for (int32_t r = rg.first; r <= std::min(first - 1, rg.last); ++r) {
    table[r].HighLine = 0.0f;
    table[r].LowLine = 0.0f;
  }
  if (first > rg.last) return;
  Work& w = *work_;
  // Windows of bars r-n..r-1, i.e. ending at r-1; the lowest close starts
  // above every price a bar can hold.
  const int32_t len = std::min(n, kSlideLongest);
  SlidePrepare(
      *bars_, first - 1 - len + 1, rg.last - 1, [](const KabukaBarRecordType& b) { return b.Date != 0; },
      [](const KabukaBarRecordType& b) { return std::max(b.Close, 0); },
      [](const KabukaBarRecordType& b) { return b.Date != 0 && b.Close != 0; },
      [](const KabukaBarRecordType& b) { return b.Close; }, w.slide);
  SlideRun(w.slide, first - 1, rg.last - 1, len, w.exA);
  const Extremes& ex = w.exA;
  for (int32_t r = first; r <= rg.last; ++r) {
    const int32_t k = r - first;
    table[r].HighLine = ex.hiCount[k] ? static_cast<float>(ex.hi[k]) : 0.0f;
    table[r].LowLine = ex.loCount[k] ? static_cast<float>(ex.lo[k]) : 0.0f;
  }
}

// ---- Ichimoku --------------------------------------------------------------------------------

void IndicatorKernels::IchimokuCalc(int32_t a, int32_t b, int32_t c) {
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(1, params_.ViewFirstBar - 50 - c + 1));
  if (rg.first > rg.last) return;
  Work& w = *work_;
  // One read of the bars serves the three windows; the lowest low starts
  // above every price a bar can hold.
  const int32_t longest = std::min(std::max({a, b, c, 1}), kSlideLongest);
  SlidePrepare(
      *bars_, rg.first - longest + 1, rg.last, [](const KabukaBarRecordType& x) { return x.Date != 0; },
      [](const KabukaBarRecordType& x) { return std::max(x.High, 0); },
      [](const KabukaBarRecordType& x) { return x.Date != 0 && x.Low != 0; },
      [](const KabukaBarRecordType& x) { return x.Low; }, w.slide);
  int32_t lengths[3];
  Extremes* outs[3];
  int32_t runs = 0;
  for (const auto& [len, ex] : {std::pair{a, &w.exA}, std::pair{b, &w.exB}, std::pair{c, &w.exC}}) {
    if (len <= 0) continue;
    lengths[runs] = std::min(len, kSlideLongest);
    outs[runs++] = ex;
  }
  SlideRunMany(w.slide, rg.first, rg.last, lengths, outs, runs);
  // Mid value of a window; a window without prices has none.
  auto mid = [](const Extremes& e, int32_t k) -> float {
    if (e.hiCount[k] == 0 || e.loCount[k] == 0) return 0.0f;
    return static_cast<float>((static_cast<double>(e.hi[k]) + e.lo[k]) / 2.0);
  };
  IchimokuRecordType* const table = tables_->IchimokuTable;
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const int32_t k = r - rg.first;
    IchimokuRecordType& t = table[r];
    t.IchimokuConversion = (a > 0 && r >= a) ? mid(w.exA, k) : 0.0f;
    if (b > 0 && r >= b) {
      t.IchimokuBase = mid(w.exB, k);
      t.IchimokuSpanA = (t.IchimokuConversion != 0.0f && t.IchimokuBase != 0.0f)
                            ? static_cast<float>((static_cast<double>(t.IchimokuConversion) + t.IchimokuBase) / 2.0)
                            : 0.0f;
    } else {
      t.IchimokuBase = 0.0f;
      t.IchimokuSpanA = 0.0f;
    }
    t.IchimokuSpanB = (c > 0 && r >= c) ? mid(w.exC, k) : 0.0f;
  }
}

// ---- the last year --------------------------------------------------------------------------

void IndicatorKernels::YearHighLowCalc(int32_t& highBar, int32_t& lowBar, int32_t& volMaxBar, int32_t& volMinBar,
                                       int32_t& noTradeDays) const {
  const int32_t last = series_.LoadedBarCount;
  const KernelBarKind kind = params_.BarKind;
  int32_t s = kind == KernelBarKind::Week    ? last - 55
              : kind == KernelBarKind::Month ? last - 15
              : kind == KernelBarKind::Year  ? 80
                                             : last - 364;
  if (s < 1) s = 1;
  const int32_t lastDate = Bar(last).Date;
  // Bars older than a year and the empty rows before a young stock's first bar are passed over.
  while (s < last && lastDate - Bar(s).Date > 365.25) ++s;
  int32_t H = 0, L = 214783647;
  double V = 0;
  float W = 214783639552.0f;
  noTradeDays = volMaxBar = volMinBar = 0;
  int32_t missing = 0;
  for (int32_t i = s; i <= last; ++i) {
    const KabukaBarRecordType& b = Bar(i);
    if (b.Date == 0) {
      ++missing;
      continue;
    }
    // Extremes before a split go onto the new basis.
    if (H != 0 && b.SplitFactor != 0) {
      const double f = b.SplitFactor > 0 ? b.SplitFactor * 0.001 : -double(b.SplitFactor);
      if (f != 0) {
        H = ChartTrunc(H / f);
        L = ChartTrunc(L / f);
        V = std::trunc(V * f);
        W = float(std::trunc(double(W) * f));
      }
    }
    if (b.Volume != 0) {
      if (b.High > H) {
        H = b.High;
        highBar = i;
      }
      if (b.Low != 0 && b.Low < L) {
        L = b.Low;
        lowBar = i;
      }
      if (b.Volume > V) {
        V = b.Volume;
        volMaxBar = i;
      }
      if (b.Volume < W) {
        W = b.Volume;
        volMinBar = i;
      }
    } else {
      ++noTradeDays;
    }
  }
  if (missing > 0) {
    const int32_t n = last - s + 1;
    noTradeDays = missing == n ? missing : ChartTrunc(double(n) * noTradeDays / (n - missing));
  }
}
