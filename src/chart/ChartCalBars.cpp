// The kernel object itself, the single-bar kernels (AD%, money flow,
// Bollinger sigma) with their runs over many bars, and the ratiocator.
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "chart/ChartCalSimd.h"
#include "chart/ChartCalWork.h"
#include "util/DateCalc.h"

using namespace chartcal;

namespace {
// Bars of a series without bars.
const BarArrayType kEmptyBars{};
}  // namespace

void IndicatorTables::Clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

IndicatorKernels::IndicatorKernels() : bars_(&kEmptyBars), work_(std::make_unique<Work>()) {}
IndicatorKernels::~IndicatorKernels() = default;

void IndicatorKernels::Bind(const KernelSeries& series, const KernelParams& params,
                            IndicatorTables& tables) {
  series_ = series;
  bars_ = series.Bars ? series.Bars : &kEmptyBars;
  params_ = params;
  tables_ = &tables;
}

void IndicatorKernels::BindIndex(const KernelSeries& index) { index_ = index; }

// ---- single-bar kernels ----------------------------------------------------------
// Sums of closes are exact integers, and the other sums are exact in double
// while price x volume stays below 2^53. A window that leaves the bar array
// holds an empty bar, whose close of 0 makes each of them 0.

namespace {

// The n bars ending at a as one run of the bar array, or null when the
// window is empty or leaves the array.
inline const KabukaBarRecordType* Window(const BarArrayType& bars, int32_t a, int32_t n) {
  if (n <= 0 || a - n + 1 < BarArrayFirst || a > BarArrayLast) return nullptr;
  return &bars[a - n + 1];
}

// Branch-free weights by the sign of a change (the direction is a coin toss
// on real prices): fall, unchanged, rise.
constexpr double kRise[3] = {0.0, 0.0, 1.0};
constexpr double kFall[3] = {1.0, 0.0, 0.0};

}  // namespace

double IndicatorKernels::AdPercentCalc(int32_t a, int32_t n) const {
  const KabukaBarRecordType* w = Window(*bars_, a, n);
  if (!w) return 0.0;
  double t = 0.0, v = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    const KabukaBarRecordType& b = w[k];
    if (b.Close == 0) return 0.0;
    if (b.High == b.Low) continue;  // no range: the bar adds nothing
    t += static_cast<double>(b.Close - b.Open) / (b.High - b.Low) * b.Volume;
    v += b.Volume;
  }
  if (v == 0.0) return 0.0;
  return t / v;
}

void IndicatorKernels::AdPercentRun(int32_t a0, int32_t a1, int32_t n, double* out) {
  if (a1 < a0) return;
  for (int32_t a = a0; a <= a1; ++a) out[a - a0] = 0.0;
  if (n <= 0) return;
  const int32_t lo = std::max(a0, BarArrayFirst + n - 1), hi = std::min(a1, BarArrayLast);
  if (lo > hi) return;
  const BarArrayType& B = *bars_;
  Work& w = *work_;
  const int32_t from = lo - n + 1;
  double* const term = w.adTerm - from;
  double* const vol = w.adVol - from;
  uint8_t* const kind = w.adKind - from;
  for (int32_t i = from; i <= hi; ++i) {
    const KabukaBarRecordType& b = B[i];
    kind[i] = b.Close == 0 ? 1 : b.High == b.Low ? 2 : 0;
    term[i] = kind[i] ? 0.0 : static_cast<double>(b.Close - b.Open) / (b.High - b.Low) * b.Volume;
    vol[i] = b.Volume;
  }
  int32_t zeros = 0;  // closes of 0 in the window
  for (int32_t i = from; i < lo; ++i) zeros += kind[i] == 1;
  for (int32_t a = lo; a <= hi; ++a) {
    zeros += kind[a] == 1;
    if (a - n >= from) zeros -= kind[a - n] == 1;
    if (zeros != 0) continue;
    // The sums in the window's order, as AdPercentCalc adds them.
    double t = 0.0, v = 0.0;
    for (int32_t i = a - n + 1; i <= a; ++i) {
      if (kind[i] == 2) continue;
      t += term[i];
      v += vol[i];
    }
    out[a - a0] = v == 0.0 ? 0.0 : t / v;
  }
}

double IndicatorKernels::MfiCalc(int32_t a, int32_t n) const {
  const KabukaBarRecordType* w = Window(*bars_, a, n);
  if (!w) return 0.0;
  // Typical price p = (high + low + close) / 3; the sums run on 3p, which
  // orders the same and leaves P / N unchanged.
  double pos = 0.0, neg = 0.0;
  if (w[0].Close == 0) return 0.0;
  int64_t prevP3 = static_cast<int64_t>(w[0].High) + w[0].Low + w[0].Close;
  for (int32_t k = 1; k < n; ++k) {
    const KabukaBarRecordType& b = w[k];
    if (b.Close == 0) return 0.0;
    const int64_t p3 = static_cast<int64_t>(b.High) + b.Low + b.Close;
    // An equal p adds nothing.
    const int32_t dir = (p3 > prevP3) - (p3 < prevP3) + 1;
    const double flow = static_cast<double>(p3) * b.Volume;
    pos += flow * kRise[dir];
    neg += flow * kFall[dir];
    prevP3 = p3;
  }
  if (neg == 0.0) return 0.0;
  return 100.0 - 100.0 / (1.0 + pos / neg);
}

// The sliding form sums each bar's rising and falling flow (3p x volume
// against the bar before) in 64-bit integers. Where every flow of a window is
// a whole number below 2^42 in size (whole volumes, ordinary prices), each
// partial sum of MfiCalc is an exact whole number below 2^52, so both give
// the same double; other windows take the window loop.
void IndicatorKernels::MfiRun(int32_t a0, int32_t a1, int32_t n, double* out) {
  if (a1 < a0) return;
  for (int32_t a = a0; a <= a1; ++a) out[a - a0] = 0.0;
  if (n <= 0) return;
  const int32_t lo = std::max(a0, BarArrayFirst + n - 1), hi = std::min(a1, BarArrayLast);
  if (lo > hi) return;
  const BarArrayType& B = *bars_;
  Work& w = *work_;
  // Per bar i of lo - n + 2 .. hi, as the later bar of a pair: its rising and
  // falling flow, and whether they are not exact; per bar a close of 0.
  const int32_t from = lo - n + 1;
  int64_t* const up = w.mfiUp - from;
  int64_t* const down = w.mfiDown - from;
  int32_t* const odd = w.mfiOdd - from;
  for (int32_t i = from + 1; i <= hi; ++i) {
    const KabukaBarRecordType& b = B[i];
    const KabukaBarRecordType& p = B[i - 1];
    const int64_t p3 = static_cast<int64_t>(b.High) + b.Low + b.Close;
    const int64_t q3 = static_cast<int64_t>(p.High) + p.Low + p.Close;
    const float v = b.Volume;
    const bool whole = v >= 0.0f && v < 2147483648.0f && v == static_cast<float>(static_cast<int64_t>(v));
    const int64_t vol = whole ? static_cast<int64_t>(v) : 0;
    const __int128 flow = static_cast<__int128>(p3) * vol;  // |p3| < 2^33, vol < 2^31
    odd[i] = !whole || flow >= (int64_t{1} << 42) || flow <= -(int64_t{1} << 42);
    const int64_t f = odd[i] ? 0 : static_cast<int64_t>(flow);
    up[i] = p3 > q3 ? f : 0;
    down[i] = p3 < q3 ? f : 0;
  }
  int64_t pos = 0, neg = 0;
  int32_t bad = 0, zeros = 0;
  // The window ending at lo: bars lo - n + 1 .. lo; flows of its bars after the first.
  for (int32_t i = from; i <= lo; ++i) {
    zeros += B[i].Close == 0;
    if (i == from) continue;
    pos += up[i];
    neg += down[i];
    bad += odd[i];
  }
  for (int32_t a = lo;; ++a) {
    double& r = out[a - a0];
    if (zeros != 0) {
      r = 0.0;
    } else if (bad != 0) {
      r = MfiCalc(a, n);
    } else if (neg == 0) {
      r = 0.0;
    } else {
      r = 100.0 - 100.0 / (1.0 + static_cast<double>(pos) / static_cast<double>(neg));
    }
    if (a == hi) break;
    // Bar a + 1 joins; bar a - n + 1 leaves, and bar a - n + 2 becomes the
    // first (its flow leaves). A window of one bar has no flow.
    zeros += (B[a + 1].Close == 0) - (B[a - n + 1].Close == 0);
    if (n >= 2) {
      pos += up[a + 1] - up[a - n + 2];
      neg += down[a + 1] - down[a - n + 2];
      bad += odd[a + 1] - odd[a - n + 2];
    }
  }
}

double IndicatorKernels::BollingerSigmaCalc(int32_t a, int32_t n, float& mean) const {
  mean = 0.0f;
  const KabukaBarRecordType* w = Window(*bars_, a, n);
  if (!w) return 0.0;
  int64_t sum = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t c = w[k].Close;
    if (c == 0) return 0.0;
    sum += c;
  }
  mean = static_cast<float>(static_cast<double>(sum) / n);
  const double m = mean;
  double sq0 = 0.0, sq1 = 0.0;
  int32_t k = 0;
  for (; k + 1 < n; k += 2) {
    const double d0 = w[k].Close - m, d1 = w[k + 1].Close - m;
    sq0 += d0 * d0;
    sq1 += d1 * d1;
  }
  if (k < n) {
    const double d = w[k].Close - m;
    sq0 += d * d;
  }
  return std::sqrt((sq0 + sq1) / n);
}

// ---- Bollinger sigma in SIMD lanes ------------------------------------------------------
// Lane j works the window ending at bar a + j through the very steps of
// BollingerSigmaCalc (the mean from the exact sum of closes, differences from
// it, squares summed into the same two interleaved accumulators, then the
// division and the root), so each lane gives its bits. Packed IEEE operations
// round as the single ones do; fused multiply-adds are kept out (they would
// round once instead of twice).

namespace {

// Longest periods the lanes take (eight lanes, four lanes): their work grows
// with n while the sliding form's hardly does, so longer periods slide.
constexpr int32_t kLongestFor8Lanes = 300;
constexpr int32_t kLongestFor4Lanes = 80;

// The closes of the windows from the first window's first bar: c[i] the close
// of bar i as a double; pre[i] the sum of c[0..i-1] (a whole number below
// 2^41, so the difference of two is the window's exact sum).
struct LaneInput {
  const double* c;
  const double* pre;
  int32_t n;
};

#if defined(__x86_64__)
int32_t MachineLanes() {
  const int32_t width = KernelVectorWidth();
  return width >= 512 ? 8 : width >= 256 ? 4 : 1;
}

// c[i] = the close of bar b[i] as a double and pre[i + 1] = c[0] + .. + c[i]
// (whole numbers below 2^41: exact in any order), four at a time; the first
// and the last i with a close of 0 (count and -1 when none).
__attribute__((target("avx2"))) void PrepareCloses(const KabukaBarRecordType* b, int32_t count, double* c,
                                                   double* pre, int32_t& firstZero, int32_t& lastZero) {
  const __m256d zero = _mm256_setzero_pd();
  __m256d carry = zero;
  firstZero = count;
  lastZero = -1;
  pre[0] = 0.0;
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_set_epi32(b[i + 3].Close, b[i + 2].Close, b[i + 1].Close, b[i].Close);
    const int32_t zeros = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, _mm_setzero_si128())));
    if (zeros) {
      if (firstZero == count) firstZero = i + __builtin_ctz(static_cast<unsigned>(zeros));
      lastZero = i + 31 - __builtin_clz(static_cast<unsigned>(zeros));
    }
    const __m256d x = _mm256_cvtepi32_pd(v);
    _mm256_storeu_pd(c + i, x);
    // Sums within the four, then the sum of those before them.
    __m256d t = _mm256_add_pd(x, _mm256_blend_pd(_mm256_permute4x64_pd(x, 0x90), zero, 0x1));
    t = _mm256_add_pd(t, _mm256_permute2f128_pd(t, t, 0x08));
    _mm256_storeu_pd(pre + i + 1, _mm256_add_pd(t, carry));
    carry = _mm256_add_pd(carry, _mm256_permute4x64_pd(t, 0xFF));
  }
  for (; i < count; ++i) {
    c[i] = b[i].Close;
    pre[i + 1] = pre[i] + c[i];
    if (b[i].Close == 0) {
      if (firstZero == count) firstZero = i;
      lastZero = i;
    }
  }
}

// Windows from j in G groups of four (the groups' add chains overlap): sigma
// in sig[j], the mean in mu[j]. Returns the windows done.
template <int G>
__attribute__((target("avx2"))) VELMORA_ROUND_EACH_STEP int32_t SigmaGroups4(const LaneInput& in, int32_t j,
                                                                             int32_t rows, double* sig,
                                                                             float* mu) {
  const int32_t n = in.n;
  const __m256d den = _mm256_set1_pd(static_cast<double>(n));
  const int32_t j0 = j;
  for (; j + 4 * G <= rows; j += 4 * G) {
    const double* const p = in.c + j;
    __m256d m[G], s0[G], s1[G];
#pragma GCC unroll 4
    for (int32_t g = 0; g < G; ++g) {
      const double* const q = in.pre + j + 4 * g;
      const __m128 mf = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(q + n), _mm256_loadu_pd(q)), den));
      _mm_storeu_ps(mu + j + 4 * g, mf);
      m[g] = _mm256_cvtps_pd(mf);
      s0[g] = s1[g] = _mm256_setzero_pd();
    }
    int32_t k = 0;
    for (; k + 1 < n; k += 2) {
#pragma GCC unroll 4
      for (int32_t g = 0; g < G; ++g) {
        const __m256d d0 = _mm256_sub_pd(_mm256_loadu_pd(p + 4 * g + k), m[g]);
        const __m256d d1 = _mm256_sub_pd(_mm256_loadu_pd(p + 4 * g + k + 1), m[g]);
        s0[g] = _mm256_add_pd(s0[g], _mm256_mul_pd(d0, d0));
        s1[g] = _mm256_add_pd(s1[g], _mm256_mul_pd(d1, d1));
      }
    }
#pragma GCC unroll 4
    for (int32_t g = 0; g < G; ++g) {
      if (k < n) {
        const __m256d d = _mm256_sub_pd(_mm256_loadu_pd(p + 4 * g + k), m[g]);
        s0[g] = _mm256_add_pd(s0[g], _mm256_mul_pd(d, d));
      }
      _mm256_storeu_pd(sig + j + 4 * g, _mm256_sqrt_pd(_mm256_div_pd(_mm256_add_pd(s0[g], s1[g]), den)));
    }
  }
  return j - j0;
}

// The same in groups of eight.
template <int G>
__attribute__((target("avx512f"))) VELMORA_ROUND_EACH_STEP int32_t SigmaGroups8(const LaneInput& in, int32_t j,
                                                                                int32_t rows, double* sig,
                                                                                float* mu) {
  const int32_t n = in.n;
  const __m512d den = _mm512_set1_pd(static_cast<double>(n));
  const int32_t j0 = j;
  for (; j + 8 * G <= rows; j += 8 * G) {
    const double* const p = in.c + j;
    __m512d m[G], s0[G], s1[G];
#pragma GCC unroll 4
    for (int32_t g = 0; g < G; ++g) {
      const double* const q = in.pre + j + 8 * g;
      const __m256 mf =
          _mm512_maskz_cvtpd_ps(0xFF, _mm512_div_pd(_mm512_sub_pd(_mm512_loadu_pd(q + n), _mm512_loadu_pd(q)), den));
      _mm256_storeu_ps(mu + j + 8 * g, mf);
      m[g] = _mm512_maskz_cvtps_pd(0xFF, mf);
      s0[g] = s1[g] = _mm512_setzero_pd();
    }
    int32_t k = 0;
    for (; k + 1 < n; k += 2) {
#pragma GCC unroll 4
      for (int32_t g = 0; g < G; ++g) {
        const __m512d d0 = _mm512_sub_pd(_mm512_loadu_pd(p + 8 * g + k), m[g]);
        const __m512d d1 = _mm512_sub_pd(_mm512_loadu_pd(p + 8 * g + k + 1), m[g]);
        s0[g] = _mm512_add_pd(s0[g], _mm512_mul_pd(d0, d0));
        s1[g] = _mm512_add_pd(s1[g], _mm512_mul_pd(d1, d1));
      }
    }
#pragma GCC unroll 4
    for (int32_t g = 0; g < G; ++g) {
      if (k < n) {
        const __m512d d = _mm512_sub_pd(_mm512_loadu_pd(p + 8 * g + k), m[g]);
        s0[g] = _mm512_add_pd(s0[g], _mm512_mul_pd(d, d));
      }
      _mm512_storeu_pd(sig + j + 8 * g, _mm512_maskz_sqrt_pd(0xFF, _mm512_div_pd(_mm512_add_pd(s0[g], s1[g]), den)));
    }
  }
  return j - j0;
}
#else
int32_t MachineLanes() { return 1; }
#endif

}  // namespace

// Windows ending at lo..hi (all inside the bar array) in lanes of `lanes`,
// the last few as BollingerSigmaCalc gives them; a window with a close of 0
// gives 0 and a mean of 0.
void IndicatorKernels::BollingerSigmaLanes(int32_t lo, int32_t hi, int32_t n, int32_t lanes, double* sig,
                                           float* mu) {
  const BarArrayType& B = *bars_;
  Work& w = *work_;
  const int32_t from = lo - n + 1, rows = hi - lo + 1, count = hi - from + 1;
  const double* const c = w.bollClose;
  const LaneInput in{c, w.bollClosePre, n};
  int32_t j = 0, firstZero = count, lastZero = -1;
#if defined(__x86_64__)
  PrepareCloses(&B[from], count, w.bollClose, w.bollClosePre, firstZero, lastZero);
  if (lanes >= 8) {
    j += SigmaGroups8<2>(in, j, rows, sig, mu);
    j += SigmaGroups8<1>(in, j, rows, sig, mu);
  }
  j += SigmaGroups4<2>(in, j, rows, sig, mu);
  j += SigmaGroups4<1>(in, j, rows, sig, mu);
#endif
  for (; j < rows; ++j) sig[j] = BollingerSigmaCalc(lo + j, n, mu[j]);
  // Window j holds bars j..j + n - 1 of c: 0 where the nearest close of 0 at
  // or after j lies within.
  int32_t next = count;
  for (j = lastZero; j >= 0 && j + n > firstZero; --j) {
    if (c[j] == 0.0) next = j;
    if (j < rows && next < j + n) {
      sig[j] = 0.0;
      mu[j] = 0.0f;
    }
  }
}

// The sliding form keeps integer sums of the closes and their squares (the
// squares modulo 2^64). With the single-precision mean m = M / 2^k (M an
// integer) and q = floor(m), D0 = M - q 2^k, T = sum (c - q)^2 and
// U = sum (c - q), the squared deviations in units of 2^-2k sum to
//   d2 = 2^2k T - 2^(k+1) D0 U + n D0^2,
// exact in 64 bits under the bounds below. While d2 <= 2^53 every square and
// partial sum of BollingerSigmaCalc is exact too, so both give the same
// double; other windows take the plain window loop. The divisions and roots
// run two at a time in a pass of their own (packed IEEE operations round as
// the single ones do).
void IndicatorKernels::BollingerSigmaRun(int32_t a0, int32_t a1, int32_t n, double* sigma, float* mean) {
  if (a1 < a0) return;
  // Windows that leave the bar array hold an empty bar: 0. The others are all written below.
  const int32_t lo = n > 0 ? std::max(a0, BarArrayFirst + n - 1) : a1 + 1, hi = std::min(a1, BarArrayLast);
  const int32_t before = std::min(lo, a1 + 1), after = std::max(hi + 1, before);
  for (int32_t a = a0; a < before; ++a) {
    sigma[a - a0] = 0.0;
    mean[a - a0] = 0.0f;
  }
  for (int32_t a = after; a <= a1; ++a) {
    sigma[a - a0] = 0.0;
    mean[a - a0] = 0.0f;
  }
  if (lo > hi) return;
  double* const sig = sigma + (lo - a0);
  float* const mu = mean + (lo - a0);
  const int32_t lanes = MachineLanes();
  if ((lanes >= 8 && n <= kLongestFor8Lanes) || (lanes >= 4 && n <= kLongestFor4Lanes)) {
    BollingerSigmaLanes(lo, hi, n, lanes, sig, mu);
    return;
  }
  const BarArrayType& B = *bars_;
  Work& w = *work_;
  const int32_t rows = hi - lo + 1;
  // Window sums, sliding; closes within +-2^25 keep every true T below 2^63.
  bool small = true;
  {
    int64_t sum = 0;
    uint64_t sq = 0;
    int32_t zeros = 0;
    for (int32_t i = lo - n + 1; i <= lo; ++i) {
      const int64_t c = B[i].Close;
      sum += c;
      sq += static_cast<uint64_t>(c * c);
      zeros += c == 0;
      small = small && c < (1 << 25) && c > -(1 << 25);
    }
    for (int32_t j = 0;; ++j) {
      w.bollSum[j] = sum;
      w.bollSumD[j] = static_cast<double>(sum);
      w.bollSq[j] = sq;
      w.bollZeros[j] = zeros;
      if (j + 1 == rows) break;
      const int64_t ci = B[lo + j + 1].Close, co = B[lo + j + 1 - n].Close;
      sum += ci - co;
      sq += static_cast<uint64_t>(ci * ci) - static_cast<uint64_t>(co * co);
      zeros += (ci == 0) - (co == 0);
      small = small && ci < (1 << 25) && ci > -(1 << 25);
    }
  }
  // Means (0 for a window with a close of 0).
  DivideToFloat(w.bollSumD, static_cast<double>(n), mu, rows);
  for (int32_t j = 0; j < rows; ++j)
    if (w.bollZeros[j]) mu[j] = 0.0f;
  // Squared deviation sums, exact; -1 where the window loop must do it.
  const uint64_t un = static_cast<uint64_t>(n);
  for (int32_t j = 0; j < rows; ++j) {
    double& dev = w.bollDev[j];
    dev = 0.0;
    if (w.bollZeros[j]) continue;
    dev = -1.0;
    if (!small) continue;
    // m = M / 2^k from the bits of the float (|m| < 2^25: a normal number or 0).
    uint32_t bits;
    std::memcpy(&bits, &mu[j], sizeof bits);
    const int32_t e = static_cast<int32_t>((bits >> 23) & 0xFF);
    int64_t M = 0;
    int32_t k = 0;
    if (e != 0) {
      int64_t mant = (bits & 0x7FFFFF) | 0x800000;
      const int32_t shift = e - 150;  // m = mant x 2^shift
      if (shift >= 0) {
        mant <<= shift;
      } else {
        k = -shift;
        const int32_t tz = std::min(__builtin_ctzll(static_cast<unsigned long long>(mant)), k);
        mant >>= tz;
        k -= tz;
      }
      M = (bits >> 31) ? -mant : mant;
    }
    if (k > 20) continue;
    const int64_t q = M >> k;  // floor (m)
    const int64_t d0 = M - (q << k);
    const uint64_t uq = static_cast<uint64_t>(q), us = static_cast<uint64_t>(w.bollSum[j]);
    const uint64_t T = w.bollSq[j] - 2 * uq * us + un * uq * uq;  // exact: the true T is below 2^63
    if (T > (uint64_t{1} << (50 - 2 * k))) continue;
    const int64_t U = w.bollSum[j] - n * q;
    const int64_t d2 = static_cast<int64_t>(T << (2 * k)) - ((d0 * U) << (k + 1)) + n * d0 * d0;
    if (d2 > (int64_t{1} << 53)) continue;
    // d2 / 2^2k: exact (2^-2k as the bits of a double).
    const uint64_t scaleBits = static_cast<uint64_t>(1023 - 2 * k) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    dev = static_cast<double>(d2) * scale;
  }
  // Roots.
  RootOfQuotient(w.bollDev, static_cast<double>(n), sig, rows);
  for (int32_t j = 0; j < rows; ++j) {
    if (w.bollDev[j] >= 0.0) continue;
    float unused;
    sig[j] = BollingerSigmaCalc(lo + j, n, unused);
  }
}

// ---- ratiocator -------------------------------------------------------------------------------

namespace {
// The same month and day `years` years away (29 February falls on the 28th).
// Bar dates are 16-bit day numbers, so the year stays well inside EncodeDay's.
int32_t ShiftYears(uint16_t dayNo, int32_t years) {
  int y, m, d;
  DecodeDay(dayNo, y, m, d);
  y += years;
  if (m == 2 && d == 29 && EncodeDay(y, 2, 29) == 0) d = 28;
  return EncodeDay(y, m, d);
}
}  // namespace

void IndicatorKernels::RatiocatorCalc(float& averageRatio) {
  averageRatio = 0.0f;
  int32_t first = params_.ViewFirstBar, last = params_.ViewLastBar;
  if (params_.CalcWholeRange != 0) {
    first = 1;
    last = series_.LoadedBarCount;
  }
  first = std::max(first, 1);
  last = std::min(last, IndicatorLastRow);
  if (first > last) return;

  // Base: the year of bars before the first bar, or else the first year of the data.
  int32_t baseFrom = 0, baseTo = first - 1, writeFrom = first;
  double sum = 0.0;
  int32_t count = 0;
  {
    int32_t limit = 0;
    bool met = false, ended = false;
    int32_t i = first - 1;
    for (; i >= 1; --i) {
      const KabukaBarRecordType& b = Bar(i);
      if (b.Date == 0) continue;
      if (!met) {
        met = true;
        limit = ShiftYears(b.Date, -1);
      }
      if (b.Date >= limit) {
        sum += b.Close;
        ++count;
      } else {
        ended = true;
        break;
      }
    }
    if (met) {
      baseFrom = ended ? i + 1 : 1;
      writeFrom = ended ? i + 1 : first;
    } else {
      int32_t fd = 1;
      while (fd <= last && !Dated(fd)) ++fd;
      if (fd > last) return;
      const int32_t yearEnd = ShiftYears(Bar(fd).Date, 1);
      int32_t lastIn = fd;
      bool beyond = false;
      for (int32_t q = fd; q <= last; ++q) {
        if (!Dated(q)) continue;
        if (Bar(q).Date < yearEnd)
          lastIn = q;
        else {
          beyond = true;
          break;
        }
      }
      if (!beyond) return;
      baseFrom = fd;
      baseTo = lastIn;
      writeFrom = fd;
      for (int32_t q = fd; q <= lastIn; ++q)
        if (Dated(q)) {
          sum += Bar(q).Close;
          ++count;
        }
    }
  }
  const double stockBase = count ? sum / count : 0.0;

  // The index's closes and dates by row (rows its load did not fill hold none).
  int32_t* const indexClose = work_->indexClose;
  uint16_t* const indexDate = work_->indexDate;
  for (int32_t r = 0; r <= IndicatorLastRow; ++r) {
    const bool loaded = index_.Bars && r >= 1 && r <= index_.LoadedBarCount;
    indexClose[r] = loaded ? (*index_.Bars)[r].Close : 0;
    indexDate[r] = loaded ? (*index_.Bars)[r].Date : 0;
  }

  double isum = 0.0;
  int32_t icount = 0;
  for (int32_t q = std::max(baseFrom, 1); q <= baseTo; ++q)
    if (indexDate[q] != 0) {
      isum += indexClose[q];
      ++icount;
    }
  const double indexBase = icount ? isum / icount : 0.0;

  double ratioSum = 0.0;
  int32_t ratioCount = 0;
  RatiocatorRecordType* const table = tables_->RatiocatorTable;
  for (int32_t r = writeFrom; r <= last; ++r) {
    RatiocatorRecordType& t = table[r];
    t = RatiocatorRecordType{};
    if (indexBase != 0.0) t.IndexRelative = static_cast<float>(indexClose[r] / indexBase);
    if (!Dated(r)) continue;
    if (stockBase != 0.0) t.StockRelative = static_cast<float>(Bar(r).Close / stockBase);
    if (t.IndexRelative != 0.0f) {
      t.RelativeRatio = static_cast<float>(static_cast<double>(t.StockRelative) / t.IndexRelative);
      ratioSum += t.RelativeRatio;
      ++ratioCount;
    }
  }
  if (ratioCount) averageRatio = static_cast<float>(ratioSum / ratioCount);
}
