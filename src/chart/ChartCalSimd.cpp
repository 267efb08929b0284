// Element-wise passes of the kernels, sixteen or eight lanes at a time where
// the processor has AVX-512 or AVX2, else plain loops (the simple lines: four
// lanes in the compilers' own vectors). Packed IEEE division,
// square root, subtraction, multiplication and conversion round exactly as
// the single operations do, so every pass gives the values of its plain
// loop; no fused multiply-add is used (it would round once instead of twice).
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <type_traits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "app/State.h"
#include "chart/ChartCalSimd.h"
#include "chart/ChartCalWork.h"

namespace chartcal {

namespace {

std::atomic<int32_t> vectorLimit{512};
const app::StateReset kVectorLimitReset{"chart/ChartCalSimd",
                                        [] { vectorLimit.store(512, std::memory_order_relaxed); }, app::AtFolderChange::KeepAll("the widest vector the kernels may use: a setting of the machine, nothing of a folder")};

// ---- simple moving-average lines ----------------------------------------------------------

constexpr int32_t kBarInts = sizeof(KabukaBarRecordType) / 4;  // 7: sixteen bars fill seven 512-bit registers
static_assert(sizeof(KabukaBarRecordType) % 4 == 0 && kBarInts == 7);

// A row of the line in plain operations.
inline void PlainRow(const int32_t* price, const uint32_t* prefix, int32_t t, int32_t n, float* ave, float* dev,
                     int32_t stride) {
  // Sums below 2^24 are exact floats, and a single-precision quotient of two
  // floats is their double quotient rounded to single (53 >= 2 x 24 + 2 bits:
  // the second rounding changes nothing).
  const float a = static_cast<float>(static_cast<int32_t>(prefix[t] - prefix[t - n])) / static_cast<float>(n);
  ave[t * stride] = a != 0.0f ? a : 0.0f;
  dev[t * stride] = a != 0.0f ? static_cast<float>((price[t] - static_cast<double>(a)) / a * 100.0) : 0.0f;
}

// Whether the window sums of n prices whose largest magnitude is `most` are
// exact in single precision.
inline bool ExactSums(int32_t n, int64_t most) { return (int64_t{n} + 1) * most < (int64_t{1} << 24); }

// A split factor f other than 0 and 1000 makes f x (f - 1000) non-zero (it
// fits 32 bits for every 16-bit f).
inline int32_t OddSplit(int16_t f) { return f * (f - 1000); }

// Four lanes in the compilers' own vectors, on any processor: SSE2 on
// x86-64, NEON on ARM, plain operations elsewhere. Each lane's operation is
// the IEEE operation of the plain loop.
using Int4 = int32_t __attribute__((vector_size(16)));
using Uint4 = uint32_t __attribute__((vector_size(16)));
using Float4 = float __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));

template <class V, class T>
inline V LoadLanes(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

#if !defined(__x86_64__)
// Lanes 0..3 of v at p, p + stride, p + 2 stride, p + 3 stride.
inline void StoreLanes(float* p, int32_t stride, Float4 v) {
  p[0] = v[0];
  p[stride] = v[1];
  p[2 * stride] = v[2];
  p[3 * stride] = v[3];
}
#endif

// The split factors of four bars and the dates of the four after the first
// looked at: bad where a split factor is neither 0 nor 1000 or a date is 0.
// In integer registers, beside the vector work of the line: a date less 1
// has its top bit only where the date is 0.
struct FourBarCheck {
  uint32_t dates = 0;
  int32_t splits = 0;
  void Look(const KabukaBarRecordType* b) {
    for (int32_t k = 0; k < 4; ++k) {
      dates |= static_cast<uint32_t>(b[k + 1].Date) - 1u;
      splits |= OddSplit(b[k].SplitFactor);
    }
  }
  bool Any() const { return (dates >> 31) != 0 || splits != 0; }
};

// A line's period and its reciprocal rounded to double. Rows divide only
// where the period is shorter than the bars, so below 2^20.
struct FourDivisor {
  Float4 den;
  double inv;
};
static_assert(BarArrayLast - BarArrayFirst + 1 < (1 << 20));

// Four rows of a simple line from price and prefix (the first row's bar on)
// into ave and dev (the first row's).
template <int32_t Layout>
inline void SimpleRowsFour(const int32_t* price, const uint32_t* prefix, int32_t n, const FourDivisor& by,
                           float* ave, float* dev, int32_t stride) {
  if constexpr (Layout > 0) stride = Layout;
#if defined(__x86_64__)
  // The same values in SSE2 steps, in halves of two lanes. The average is
  // the sum times the reciprocal of n, rounded to single: for n below 2^20
  // and sums below 2^24 that is the single quotient (the quotient lies at
  // least 2^-45 of itself from the middle between two singles, the product
  // within 2^-52 of it), and the divider is left to the deviations.
  const __m128i s = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(prefix)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(prefix - n)));
  const __m128d inv = _mm_set1_pd(by.inv);
  const __m128 aLow = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(s), inv));
  const __m128 aHigh = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(s, s)), inv));
  const __m128d adLow = _mm_cvtps_pd(aLow);
  const __m128d adHigh = _mm_cvtps_pd(aHigh);
  const __m128d xLow = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(price)));
  const __m128d xHigh = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(price + 2)));
  const __m128d hundred = _mm_set1_pd(100.0);
  // A sum of 0 gives an average of +0 and, masked, a deviation of +0.
  const __m128 dLow = _mm_and_ps(_mm_cmpneq_ps(aLow, _mm_setzero_ps()),
                                 _mm_cvtpd_ps(_mm_mul_pd(_mm_div_pd(_mm_sub_pd(xLow, adLow), adLow), hundred)));
  const __m128 dHigh = _mm_and_ps(_mm_cmpneq_ps(aHigh, _mm_setzero_ps()),
                                  _mm_cvtpd_ps(_mm_mul_pd(_mm_div_pd(_mm_sub_pd(xHigh, adHigh), adHigh), hundred)));
  // Two rows a half, taken out as one 64-bit integer: no shuffles.
  auto two = [stride](float* p, __m128 v) {
    const uint64_t w = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_castps_si128(v)));
    const uint32_t first = static_cast<uint32_t>(w), second = static_cast<uint32_t>(w >> 32);
    std::memcpy(p, &first, 4);
    std::memcpy(p + stride, &second, 4);
  };
  two(ave, aLow);
  two(ave + 2 * stride, aHigh);
  two(dev, dLow);
  two(dev + 2 * stride, dHigh);
#else
  const Int4 s = std::bit_cast<Int4>(LoadLanes<Uint4>(prefix) - LoadLanes<Uint4>(prefix - n));
  const Float4 a = __builtin_convertvector(s, Float4) / by.den;
  const Double4 ad = __builtin_convertvector(a, Double4);
  const Double4 x = __builtin_convertvector(LoadLanes<Int4>(price), Double4);
  // A sum of 0 gives an average of +0 and, masked, a deviation of +0.
  const Float4 q = __builtin_convertvector((x - ad) / ad * 100.0, Float4);
  const Float4 d = std::bit_cast<Float4>(std::bit_cast<Int4>(q) & (a != 0.0f));
  StoreLanes(ave, stride, a);
  StoreLanes(dev, stride, d);
#endif
}

// A simple line four bars a step: the column picked out of the bars, its
// running sums by a shift-and-add ladder, whether a price is too large for
// exact sums, the split factors and dates of the steps looked at whole (the
// bars around them one by one); four rows a step some steps behind, before
// it is known whether the rows are plain (if not, the caller writes them all
// again). The largest and smallest price are found where the rows are not
// plain.
template <int32_t Layout>
LineScan SimpleLineFour(const KabukaBarRecordType* bars, int32_t count, int32_t skip, int32_t column, int32_t n,
                        int32_t* price, uint32_t* prefix, float* ave, float* dev, int32_t stride) {
  if constexpr (Layout > 0) stride = Layout;
  constexpr int32_t kBehind = 32;  // bars between the newest a row reads and the newest read
  constexpr int32_t B = kBarInts;
  // Sums are exact where every price x lies within +-largest: (x + largest)
  // as unsigned at most 2 largest, compared signed with the sign bit turned.
  const int32_t largest = static_cast<int32_t>(((int64_t{1} << 24) - 1) / (int64_t{n} + 1));
  const Uint4 shift = Uint4{} + (static_cast<uint32_t>(largest) + 0x80000000u);
  const Int4 limit = Int4{} + static_cast<int32_t>(2u * static_cast<uint32_t>(largest) + 0x80000000u);
  const FourDivisor by{Float4{} + static_cast<float>(n), 1.0 / n};
  Int4 outside = {};
  Uint4 carry = {};
  FourBarCheck check;
  const int32_t rows = count - skip;
  int32_t t = 0;
  for (; t < std::min(n, rows); ++t) {
    ave[t * stride] = 0.0f;
    dev[t * stride] = 0.0f;
  }
  const int32_t whole = count / 4 * 4;
  // The steps looked at whole, checkFrom to checkEnd: a step reads the date
  // of the bar after it, which is one of the line's.
  const int32_t checkFrom = (skip + 3) / 4 * 4;
  const int32_t checkEnd = std::max(checkFrom, (count - 1) / 4 * 4);
  const int32_t rowsFrom = skip + t + 4 + kBehind;  // the first step that writes rows (t on, four a step)
  const int32_t* q = reinterpret_cast<const int32_t*>(bars) + column;
  const int32_t* rowPrice = price + skip + t;
  const uint32_t* rowPrefix = prefix + skip + t;
  float* rowAve = ave + t * stride;
  float* rowDev = dev + t * stride;
  int32_t j = 0;
  // Steps to `to`, looking at the bars' split factors and dates (look) and
  // writing rows (writeRows) or not.
  auto steps = [&](auto look, auto writeRows, int32_t to) {
    for (; j < to; j += 4, q += 4 * B) {
      const Int4 x = {q[0], q[B], q[2 * B], q[3 * B]};
      const Uint4 u = std::bit_cast<Uint4>(x);
      outside |= std::bit_cast<Int4>(u + shift) > limit;
      Uint4 s = u + __builtin_shufflevector(Uint4{}, u, 0, 4, 5, 6);
      s += __builtin_shufflevector(Uint4{}, s, 0, 1, 4, 5);
      s += carry;
      carry = __builtin_shufflevector(s, s, 3, 3, 3, 3);
      std::memcpy(price + j, &x, sizeof x);
      std::memcpy(prefix + j, &s, sizeof s);
      if constexpr (decltype(look)::value) check.Look(bars + j);
      if constexpr (decltype(writeRows)::value) {
        SimpleRowsFour<Layout>(rowPrice, rowPrefix, n, by, rowAve, rowDev, stride);
        rowPrice += 4;
        rowPrefix += 4;
        rowAve += 4 * stride;
        rowDev += 4 * stride;
      }
    }
  };
  // The stretches of steps between the places where looking or writing
  // starts or stops, each without a test a step.
  const int32_t rowsStep = (rowsFrom + 3) / 4 * 4;
  while (j < whole) {
    int32_t to = whole;
    for (int32_t at : {checkFrom, checkEnd, rowsStep})
      if (at > j) to = std::min(to, at);
    const bool look = j >= checkFrom && j < checkEnd;
    if (j >= rowsStep) {
      if (look) steps(std::true_type{}, std::true_type{}, to);
      else steps(std::false_type{}, std::true_type{}, to);
    } else {
      if (look) steps(std::true_type{}, std::false_type{}, to);
      else steps(std::false_type{}, std::false_type{}, to);
    }
  }
  t = static_cast<int32_t>(rowPrice - (price + skip));
  uint32_t sum = carry[0];
  bool large = (outside[0] | outside[1] | outside[2] | outside[3]) != 0;
  for (; j < count; ++j) {
    const int32_t x = reinterpret_cast<const int32_t*>(bars + j)[column];
    price[j] = x;
    large = large || x > largest || x < -largest;
    sum += static_cast<uint32_t>(x);
    prefix[j] = sum;
  }
  uint16_t minDate = UINT16_MAX;  // of the bars around the steps looked at whole
  int32_t oddSplit = 0;
  auto lookAt = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      minDate = std::min(minDate, bars[i].Date);
      oddSplit |= OddSplit(bars[i].SplitFactor);
    }
  };
  lookAt(skip, std::min(checkFrom + 1, count));  // and the first date the steps do not read
  lookAt(std::max(checkEnd, skip), count);
  LineScan scan;
  scan.plain = minDate != 0 && oddSplit == 0 && !check.Any() && !large;
  if (!scan.plain) {
    for (int32_t i = 0; i < count; ++i) {
      scan.most = std::max<int64_t>(scan.most, price[i]);
      scan.least = std::min<int64_t>(scan.least, price[i]);
    }
    return scan;
  }
  for (; t + 4 <= rows; t += 4)
    SimpleRowsFour<Layout>(price + skip + t, prefix + skip + t, n, by, ave + t * stride, dev + t * stride, stride);
  for (; t < rows; ++t) PlainRow(price + skip, prefix + skip, t, n, ave, dev, stride);
  return scan;
}

#if defined(__x86_64__)
bool HasAvx2() { return KernelVectorWidth() >= 256; }

__attribute__((target("avx2"))) int32_t DivideToFloatAvx2(const double* num, double den, float* out, int32_t count) {
  const __m256d d = _mm256_set1_pd(den);
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) _mm_storeu_ps(out + j, _mm256_cvtpd_ps(_mm256_div_pd(_mm256_loadu_pd(num + j), d)));
  return j;
}

__attribute__((target("avx2"))) int32_t RootOfQuotientAvx2(const double* x, double den, double* out, int32_t count) {
  const __m256d d = _mm256_set1_pd(den);
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) _mm256_storeu_pd(out + j, _mm256_sqrt_pd(_mm256_div_pd(_mm256_loadu_pd(x + j), d)));
  return j;
}

// ---- simple moving-average lines with AVX-512 ---------------------------------------------

// GCC 12's AVX-512 headers fill unused halves from deliberately undefined
// registers, which its uninitialised-value warnings report in every caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)  // a GCC warning clang does not have
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

constexpr int32_t kDateWord = offsetof(KabukaBarRecordType, Date) / 2;
constexpr int32_t kSplitWord = offsetof(KabukaBarRecordType, SplitFactor) / 2;

// Where lane k of a column of sixteen bars lies in their seven registers:
// in register pair g (registers 2g, 2g+1) for the lanes of mask[g], at idx[k].
struct BlockPicks {
  struct Column {
    alignas(64) int32_t idx[16];
    uint16_t mask[4];
  } column[kBarInts];  // the int32 at that place of each bar
  // words 2k and 2k+1: bar k's date and split factor
  alignas(64) int16_t wordIdx[32];
  uint32_t wordMask[4];
};

const BlockPicks& Picks() {
  static const BlockPicks picks = [] {
    BlockPicks p{};
    for (int32_t c = 0; c < kBarInts; ++c)
      for (int32_t k = 0; k < 16; ++k) {
        const int32_t at = kBarInts * k + c;
        p.column[c].idx[k] = at % 32;
        p.column[c].mask[at / 32] |= static_cast<uint16_t>(1u << k);
      }
    for (int32_t l = 0; l < 32; ++l) {
      const int32_t at = 2 * kBarInts * (l / 2) + (l % 2 ? kSplitWord : kDateWord);
      p.wordIdx[l] = static_cast<int16_t>(at % 64);
      p.wordMask[at / 64] |= 1u << l;
    }
    return p;
  }();
  return picks;
}

// Lanes 0..count-1 of sixteen.
inline uint32_t LowLanes(int32_t count) {
  return count <= 0 ? 0u : count >= 16 ? 0xFFFFu : (1u << count) - 1u;
}

#define VELMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

// The seven registers of `bars` bars (16 or fewer: the rest read as 0).
VELMORA_AVX512 inline void LoadBars(const KabukaBarRecordType* from, int32_t bars, __m512i r[8]) {
  const int32_t* p = reinterpret_cast<const int32_t*>(from);
  if (bars == 16) {
#pragma GCC unroll 8
    for (int32_t m = 0; m < kBarInts; ++m) r[m] = _mm512_loadu_si512(p + 16 * m);
  } else {
#pragma GCC unroll 8
    for (int32_t m = 0; m < kBarInts; ++m)
      r[m] = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(LowLanes(kBarInts * bars - 16 * m)), p + 16 * m);
  }
  r[7] = _mm512_setzero_si512();
}

// Each pair's lanes in turn, picked by the indices the lanes hold until then.
VELMORA_AVX512 inline __m512i PickColumn(const __m512i r[8], __m512i idx, const uint16_t mask[4]) {
#pragma GCC unroll 4
  for (int32_t g = 0; g < 4; ++g) idx = _mm512_mask2_permutex2var_epi32(r[2 * g], idx, mask[g], r[2 * g + 1]);
  return idx;
}

VELMORA_AVX512 inline __m512i PickWords(const __m512i r[8], __m512i idx, const uint32_t mask[4]) {
#pragma GCC unroll 4
  for (int32_t g = 0; g < 4; ++g) idx = _mm512_mask2_permutex2var_epi16(r[2 * g], idx, mask[g], r[2 * g + 1]);
  return idx;
}

// Four rows of both columns; a fixed stride (Stride > 0) keeps every
// address a constant offset from the two bases.
template <int32_t Stride>
__attribute__((target("avx2"))) inline void PutFour(__m128 a, __m128 d, float* ave, float* dev, int32_t stride) {
  if constexpr (Stride > 0) stride = Stride;
  _mm_store_ss(ave, a);
  _mm_store_ss(dev, d);
  const int32_t bits[6] = {_mm_extract_ps(a, 1), _mm_extract_ps(d, 1), _mm_extract_ps(a, 2),
                           _mm_extract_ps(d, 2), _mm_extract_ps(a, 3), _mm_extract_ps(d, 3)};
  for (int32_t k = 1; k <= 3; ++k) {
    std::memcpy(ave + k * stride, &bits[2 * k - 2], 4);
    std::memcpy(dev + k * stride, &bits[2 * k - 1], 4);
  }
}

// The strides of the average table and of the indicator table (line 7).
constexpr int32_t kAverageStride = sizeof(AverageRecordType) / sizeof(float);
constexpr int32_t kIndicatorStride = sizeof(IndicatorRecordType) / sizeof(float);
// A line's deviation column lies this many floats after its average column.
constexpr int32_t kAverageDeviation = offsetof(AverageRecordType, Deviation1) / sizeof(float);
static_assert(kAverageDeviation * 2 == kAverageStride);

// Sixteen rows of the average table hold a line's two columns at floats 12 r
// and 12 r + 6 from its first average: twelve windows of sixteen floats, each
// filled from the two columns' registers and stored under a mask of the
// floats that are the line's (the others keep their values).
struct AverageWindows {
  alignas(64) int32_t idx[12][16];
  uint16_t mask[12];
};

const AverageWindows& AverageWindowsOf() {
  static const AverageWindows w = [] {
    AverageWindows a{};
    for (int32_t q = 0; q < 12; ++q)
      for (int32_t i = 0; i < 16; ++i) {
        const int32_t p = 16 * q + i, r = p / kAverageStride, c = p % kAverageStride;
        if (c != 0 && c != kAverageDeviation) continue;
        a.idx[q][i] = (c ? 16 : 0) + r;
        a.mask[q] = static_cast<uint16_t>(a.mask[q] | (1u << i));
      }
    return a;
  }();
  return w;
}

// Sixteen rows of a line of the average table from its first average on.
VELMORA_AVX512 inline void PutSixteen(__m512 a, __m512 d, float* ave) {
  const AverageWindows& w = AverageWindowsOf();
#pragma GCC unroll 12
  for (int32_t q = 0; q < 12; ++q)
    _mm512_mask_storeu_ps(ave + 16 * q, w.mask[q], _mm512_permutex2var_ps(a, _mm512_load_si512(w.idx[q]), d));
}

// Rows t..t+15 (bars skip + t on) of a simple line. Where a window sum is 0
// the average is +0 and the masked division leaves a deviation of +0.
template <int32_t Layout>
VELMORA_AVX512 inline void SimpleRowsAvx512(const int32_t* price, const uint32_t* prefix, int32_t t, int32_t n,
                                            __m512 den, float* ave, float* dev, int32_t stride) {
  if constexpr (Layout > 0) stride = Layout;
  const __m512d hundred = _mm512_set1_pd(100.0);
  const __m512i s = _mm512_sub_epi32(_mm512_loadu_si512(prefix + t), _mm512_loadu_si512(prefix + t - n));
  const __mmask16 some = _mm512_test_epi32_mask(s, s);
  const __m512 a = _mm512_div_ps(_mm512_cvtepi32_ps(s), den);
  const __m512i x = _mm512_loadu_si512(price + t);
  const __m256 alo = _mm512_castps512_ps256(a);
  const __m256 ahi = _mm512_extractf32x8_ps(a, 1);
  const __m512d adlo = _mm512_cvtps_pd(alo);
  const __m512d adhi = _mm512_cvtps_pd(ahi);
  const __m512d xlo = _mm512_cvtepi32_pd(_mm512_castsi512_si256(x));
  const __m512d xhi = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(x, 1));
  const __m256 dlo = _mm512_cvtpd_ps(
      _mm512_mul_pd(_mm512_maskz_div_pd(static_cast<__mmask8>(some), _mm512_sub_pd(xlo, adlo), adlo), hundred));
  const __m256 dhi = _mm512_cvtpd_ps(
      _mm512_mul_pd(_mm512_maskz_div_pd(static_cast<__mmask8>(some >> 8), _mm512_sub_pd(xhi, adhi), adhi), hundred));
  float* const pa = ave + t * stride;
  float* const pd = dev + t * stride;
  if constexpr (Layout == kAverageStride) {
    PutSixteen(a, _mm512_insertf32x8(_mm512_castps256_ps512(dlo), dhi, 1), pa);
    return;
  }
  PutFour<Layout>(_mm256_castps256_ps128(alo), _mm256_castps256_ps128(dlo), pa, pd, stride);
  PutFour<Layout>(_mm256_extractf128_ps(alo, 1), _mm256_extractf128_ps(dlo, 1), pa + 4 * stride, pd + 4 * stride,
                  stride);
  PutFour<Layout>(_mm256_castps256_ps128(ahi), _mm256_castps256_ps128(dhi), pa + 8 * stride, pd + 8 * stride,
                  stride);
  PutFour<Layout>(_mm256_extractf128_ps(ahi, 1), _mm256_extractf128_ps(dhi, 1), pa + 12 * stride,
                  pd + 12 * stride, stride);
}

// Sixteen bars a step: the seven registers they fill, the column and the date
// and split words picked out of them, the running sums by a shift-and-add
// ladder; sixteen rows a step two blocks behind, before it is known whether the
// rows are plain (if not, the caller writes them all again). Layout: the
// stride when fixed (the average and the indicator table), else 0.
template <int32_t Layout>
VELMORA_AVX512 LineScan SimpleLineAvx512(const KabukaBarRecordType* bars, int32_t count, int32_t skip,
                                         int32_t column, int32_t n, int32_t* price, uint32_t* prefix, float* ave,
                                         float* dev, int32_t stride) {
  if constexpr (Layout > 0) stride = Layout;
  const BlockPicks& pk = Picks();
  const BlockPicks::Column& col = pk.column[column];
  const __m512i idx = _mm512_load_si512(col.idx);
  const __m512i words = _mm512_load_si512(pk.wordIdx);
  const uint16_t mask[4] = {col.mask[0], col.mask[1], col.mask[2], col.mask[3]};
  const uint32_t wordMask[4] = {pk.wordMask[0], pk.wordMask[1], pk.wordMask[2], pk.wordMask[3]};
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lastLane = _mm512_set1_epi32(15);
  // Odd word lanes (split factors) become min (f, f xor 1000), 0 just for 0
  // and 1000; even ones (dates) stay. The least of every even lane and the
  // largest of every odd one tell whether all bars are plain.
  const __m512i splitXor = _mm512_set1_epi32(1000 << 16);
  __m512i most = zero, least = zero, carry = zero;
  __m512i wordLeast = _mm512_set1_epi32(-1), wordMost = zero;

  const int32_t rows = count - skip;
  const __m512 den = _mm512_set1_ps(static_cast<float>(n));
  int32_t t = 0;
  for (; t < std::min(n, rows); ++t) {
    ave[t * stride] = 0.0f;
    dev[t * stride] = 0.0f;
  }
  for (int32_t j = 0; j < count; j += 16) {
    const int32_t bars16 = std::min(16, count - j);
    __m512i r[8];
    LoadBars(bars + j, bars16, r);
    const __m512i x = PickColumn(r, idx, mask);
    most = _mm512_max_epi32(most, x);
    least = _mm512_min_epi32(least, x);
    // Running sums within the sixteen lanes, then those of the bars before.
    __m512i s = _mm512_add_epi32(x, _mm512_alignr_epi32(x, zero, 15));
    s = _mm512_add_epi32(s, _mm512_alignr_epi32(s, zero, 14));
    s = _mm512_add_epi32(s, _mm512_alignr_epi32(s, zero, 12));
    s = _mm512_add_epi32(s, _mm512_alignr_epi32(s, zero, 8));
    const __m512i total = _mm512_permutexvar_epi32(lastLane, s);
    s = _mm512_add_epi32(s, carry);
    carry = _mm512_add_epi32(carry, total);
    if (j + bars16 > skip) {
      // Bars checked here, each as two word lanes.
      const uint32_t checked = LowLanes(bars16) & ~LowLanes(skip - j);
      uint32_t lanes = ~0u;
      if (checked != 0xFFFFu) {
        lanes = 0;
        for (int32_t k = 0; k < 16; ++k)
          if (checked & (1u << k)) lanes |= 3u << (2 * k);
      }
      const __m512i w = PickWords(r, words, wordMask);
      const __m512i y = _mm512_min_epu16(w, _mm512_xor_si512(w, splitXor));
      wordLeast = _mm512_mask_min_epu16(wordLeast, lanes, wordLeast, y);
      wordMost = _mm512_mask_max_epu16(wordMost, lanes, wordMost, y);
    }
    if (bars16 == 16) {
      _mm512_storeu_si512(price + j, x);
      _mm512_storeu_si512(prefix + j, s);
    } else {
      const __mmask16 k = static_cast<__mmask16>(LowLanes(bars16));
      _mm512_mask_storeu_epi32(price + j, k, x);
      _mm512_mask_storeu_epi32(prefix + j, k, s);
    }
    // Rows whose bars were all read two blocks before: their sums straddle
    // two block stores, and a load that spans stores still queued cannot
    // take their values and waits for them to reach the cache.
    for (; t + 16 <= rows && skip + t + 32 <= j; t += 16)
      SimpleRowsAvx512<Layout>(price + skip, prefix + skip, t, n, den, ave, dev, stride);
  }
  LineScan scan;
  scan.most = _mm512_reduce_max_epi32(most);
  scan.least = _mm512_reduce_min_epi32(least);
  // A date of 0, or a split factor other than 0 and 1000.
  const bool odd = _mm512_mask_cmpeq_epi16_mask(0x55555555u, wordLeast, zero) != 0 ||
                   _mm512_mask_cmpneq_epi16_mask(0xAAAAAAAAu, wordMost, zero) != 0;
  scan.plain = !odd && ExactSums(n, std::max(scan.most, -scan.least));
  if (!scan.plain) return scan;
  for (; t + 16 <= rows; t += 16)
    SimpleRowsAvx512<Layout>(price + skip, prefix + skip, t, n, den, ave, dev, stride);
  for (; t < rows; ++t) PlainRow(price + skip, prefix + skip, t, n, ave, dev, stride);
  return scan;
}

// ---- simple moving-average lines without AVX-512 ------------------------------------------

// Eight bars fill seven 256-bit registers: int32 c of bar k is lane
// (7k + c) mod 8 = (c - k) mod 8 of register (7k + c) / 8. The eight bars'
// lanes all differ, so a blend of the seven registers gathers a column (bar k
// in lane (c - k) mod 8) and one permutation puts it in order.
constexpr int32_t kSplitInt = offsetof(KabukaBarRecordType, SplitFactor) / 4;  // its low 16 bits
static_assert(offsetof(KabukaBarRecordType, Date) == 0 && offsetof(KabukaBarRecordType, SplitFactor) % 4 == 0);

template <int32_t C>
constexpr int32_t LanesOfRegister8(int32_t m) {
  int32_t lanes = 0;
  for (int32_t l = 0; l < 8; ++l)
    if ((kBarInts * ((C - l) & 7) + C) / 8 == m) lanes |= 1 << l;
  return lanes;
}
// The same as a constant: a blend takes its lanes as an immediate, which an
// unoptimised build has only from a constant expression.
template <int32_t C, int32_t M>
constexpr int32_t kLanesOfRegister8 = LanesOfRegister8<C>(M);

template <int32_t C>
__attribute__((target("avx2"))) inline __m256i Column8(const __m256i r[kBarInts]) {
  static_assert(kBarInts == 7);
  __m256i z = r[0];
  z = _mm256_blend_epi32(z, r[1], (kLanesOfRegister8<C, 1>));
  z = _mm256_blend_epi32(z, r[2], (kLanesOfRegister8<C, 2>));
  z = _mm256_blend_epi32(z, r[3], (kLanesOfRegister8<C, 3>));
  z = _mm256_blend_epi32(z, r[4], (kLanesOfRegister8<C, 4>));
  z = _mm256_blend_epi32(z, r[5], (kLanesOfRegister8<C, 5>));
  return _mm256_blend_epi32(z, r[6], (kLanesOfRegister8<C, 6>));
}

// Eight rows t..t+7 of a simple line (bars t on of price and prefix).
template <int32_t Layout>
__attribute__((target("avx2"))) inline void SimpleRowsAvx2(const int32_t* price, const uint32_t* prefix, int32_t t,
                                                            int32_t n, __m256 den, float* ave, float* dev,
                                                            int32_t stride) {
  if constexpr (Layout > 0) stride = Layout;
  const __m256d hundred = _mm256_set1_pd(100.0);
  const __m256i s = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + t)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + t - n)));
  const __m256 a = _mm256_div_ps(_mm256_cvtepi32_ps(s), den);
  const __m128 alo = _mm256_castps256_ps128(a);
  const __m128 ahi = _mm256_extractf128_ps(a, 1);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(price + t));
  const __m256d adlo = _mm256_cvtps_pd(alo);
  const __m256d adhi = _mm256_cvtps_pd(ahi);
  const __m256d xlo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(x));
  const __m256d xhi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1));
  const __m128 dlo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(xlo, adlo), adlo), hundred));
  const __m128 dhi = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(xhi, adhi), adhi), hundred));
  // A sum of 0 gives an average of +0 and, masked, a deviation of +0.
  const __m256 d = _mm256_and_ps(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_NEQ_UQ), _mm256_set_m128(dhi, dlo));
  float* const pa = ave + t * stride;
  float* const pd = dev + t * stride;
  PutFour<Layout>(_mm256_castps256_ps128(a), _mm256_castps256_ps128(d), pa, pd, stride);
  PutFour<Layout>(_mm256_extractf128_ps(a, 1), _mm256_extractf128_ps(d, 1), pa + 4 * stride, pd + 4 * stride,
                  stride);
}

// A simple line eight bars a step: the column C picked out of the bars, its
// running sums by a shift-and-add ladder, the dates and split factors of the
// steps whose bars are all checked (the bars around them one by one); eight
// rows a step some blocks behind, before it is known whether the rows are
// plain (if not, the caller writes them all again). The rows' sums are read
// back from stores old enough to have left the store queue: a load that
// spans two stores still queued waits for them to reach the cache.
template <int32_t C, int32_t Layout>
__attribute__((target("avx2"))) LineScan SimpleLineAvx2(const KabukaBarRecordType* bars, int32_t count, int32_t skip,
                                                         int32_t n, int32_t* price, uint32_t* prefix, float* ave,
                                                         float* dev, int32_t stride) {
  if constexpr (Layout > 0) stride = Layout;
  constexpr int32_t kBehind = 32;  // bars between the newest a row reads and the newest read
  const int32_t* const p = reinterpret_cast<const int32_t*>(bars);
  const __m256i order = _mm256_setr_epi32(C & 7, (C - 1) & 7, (C - 2) & 7, (C - 3) & 7, (C - 4) & 7, (C - 5) & 7,
                                          (C - 6) & 7, (C - 7) & 7);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lastLane = _mm256_set1_epi32(7);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  const __m256i thousand = _mm256_set1_epi32(1000);
  const __m256 den = _mm256_set1_ps(static_cast<float>(n));
  __m256i most = zero, least = zero, carry = zero, undated = zero, odd = zero;
  const int32_t rows = count - skip;
  int32_t t = 0;
  for (; t < std::min(n, rows); ++t) {
    ave[t * stride] = 0.0f;
    dev[t * stride] = 0.0f;
  }
  const int32_t whole = count / 8 * 8;
  const int32_t checkFrom = (skip + 7) / 8 * 8;     // the first step checked whole
  const int32_t rowsFrom = skip + t + 8 + kBehind;  // the first step that writes rows (t on, eight a step)
  int32_t j = 0;
  for (; j < whole; j += 8) {
    __m256i r[kBarInts];
#pragma GCC unroll 7
    for (int32_t m = 0; m < kBarInts; ++m)
      r[m] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kBarInts * j + 8 * m));
    const __m256i x = _mm256_permutevar8x32_epi32(Column8<C>(r), order);
    most = _mm256_max_epi32(most, x);
    least = _mm256_min_epi32(least, x);
    __m256i s = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
    s = _mm256_add_epi32(s, _mm256_slli_si256(s, 8));
    const __m256i low = _mm256_shuffle_epi32(s, 0xFF);
    s = _mm256_add_epi32(s, _mm256_permute2x128_si256(low, low, 0x08));
    const __m256i total = _mm256_permutevar8x32_epi32(s, lastLane);
    s = _mm256_add_epi32(s, carry);
    carry = _mm256_add_epi32(carry, total);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(price + j), x);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(prefix + j), s);
    if (j >= checkFrom) {
      undated = _mm256_or_si256(undated, _mm256_cmpeq_epi32(_mm256_and_si256(Column8<0>(r), low16), zero));
      const __m256i f = _mm256_and_si256(Column8<kSplitInt>(r), low16);
      odd = _mm256_or_si256(odd, _mm256_min_epu32(f, _mm256_xor_si256(f, thousand)));
    }
    if (j >= rowsFrom) {
      SimpleRowsAvx2<Layout>(price + skip, prefix + skip, t, n, den, ave, dev, stride);
      t += 8;
    }
  }
  alignas(32) int32_t lanes[2][8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), most);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), least);
  LineScan scan;
  scan.most = *std::max_element(lanes[0], lanes[0] + 8);
  scan.least = *std::min_element(lanes[1], lanes[1] + 8);
  uint32_t sum = static_cast<uint32_t>(_mm256_cvtsi256_si32(carry));
  for (; j < count; ++j) {
    const int32_t x = p[kBarInts * j + C];
    price[j] = x;
    scan.most = std::max<int64_t>(scan.most, x);
    scan.least = std::min<int64_t>(scan.least, x);
    sum += static_cast<uint32_t>(x);
    prefix[j] = sum;
  }
  bool odds = !_mm256_testz_si256(undated, undated) || !_mm256_testz_si256(odd, odd);
  auto check = [&](int32_t i) { odds = odds || bars[i].Date == 0 || OddSplit(bars[i].SplitFactor) != 0; };
  for (int32_t i = skip; i < std::min(checkFrom, count); ++i) check(i);
  for (int32_t i = std::max(whole, checkFrom); i < count; ++i) check(i);
  scan.plain = !odds && ExactSums(n, std::max(scan.most, -scan.least));
  if (!scan.plain) return scan;
  for (; t + 8 <= rows; t += 8) SimpleRowsAvx2<Layout>(price + skip, prefix + skip, t, n, den, ave, dev, stride);
  for (; t < rows; ++t) PlainRow(price + skip, prefix + skip, t, n, ave, dev, stride);
  return scan;
}

// The line with AVX2 at a stride fixed where it is the average table's or
// the indicator table's.
template <int32_t C>
LineScan SimpleLineAvx2Of(const KabukaBarRecordType* bars, int32_t count, int32_t skip, int32_t n, int32_t* price,
                          uint32_t* prefix, float* ave, float* dev, int32_t stride) {
  if (stride == kAverageStride)
    return SimpleLineAvx2<C, kAverageStride>(bars, count, skip, n, price, prefix, ave, dev, stride);
  if (stride == kIndicatorStride)
    return SimpleLineAvx2<C, kIndicatorStride>(bars, count, skip, n, price, prefix, ave, dev, stride);
  return SimpleLineAvx2<C, 0>(bars, count, skip, n, price, prefix, ave, dev, stride);
}

// The int32 at `column` of each of count bars into price (and as doubles
// into xd when not null), sixteen bars a step as SimpleLineAvx512 reads
// them; whether every bar is dated and none carries a split factor other
// than 0 and 1000.
VELMORA_AVX512 bool ColumnScanAvx512(const KabukaBarRecordType* bars, int32_t count, int32_t column, int32_t* price,
                                     double* xd) {
  const BlockPicks& pk = Picks();
  const BlockPicks::Column& col = pk.column[column];
  const __m512i idx = _mm512_load_si512(col.idx);
  const __m512i words = _mm512_load_si512(pk.wordIdx);
  const uint16_t mask[4] = {col.mask[0], col.mask[1], col.mask[2], col.mask[3]};
  const uint32_t wordMask[4] = {pk.wordMask[0], pk.wordMask[1], pk.wordMask[2], pk.wordMask[3]};
  const __m512i zero = _mm512_setzero_si512();
  const __m512i splitXor = _mm512_set1_epi32(1000 << 16);
  __m512i wordLeast = _mm512_set1_epi32(-1), wordMost = zero;
  for (int32_t j = 0; j < count; j += 16) {
    const int32_t bars16 = std::min(16, count - j);
    __m512i r[8];
    LoadBars(bars + j, bars16, r);
    const __m512i x = PickColumn(r, idx, mask);
    const __m512i w = PickWords(r, words, wordMask);
    const __m512i y = _mm512_min_epu16(w, _mm512_xor_si512(w, splitXor));
    const uint32_t lanes = bars16 == 16 ? ~0u : (1u << (2 * bars16)) - 1u;
    wordLeast = _mm512_mask_min_epu16(wordLeast, lanes, wordLeast, y);
    wordMost = _mm512_mask_max_epu16(wordMost, lanes, wordMost, y);
    const __mmask16 k = static_cast<__mmask16>(LowLanes(bars16));
    _mm512_mask_storeu_epi32(price + j, k, x);
    if (xd) {
      _mm512_mask_storeu_pd(xd + j, static_cast<__mmask8>(k), _mm512_cvtepi32_pd(_mm512_castsi512_si256(x)));
      _mm512_mask_storeu_pd(xd + j + 8, static_cast<__mmask8>(k >> 8),
                            _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(x, 1)));
    }
  }
  return _mm512_mask_cmpeq_epi16_mask(0x55555555u, wordLeast, zero) == 0 &&
         _mm512_mask_cmpneq_epi16_mask(0xAAAAAAAAu, wordMost, zero) == 0;
}

// Rows of a line from its values: ave := v and dev := float ((x - v) / v x
// 100) in double where v is not 0, both 0 where it is. Sixteen rows a step.
template <int32_t Layout>
VELMORA_AVX512 int32_t LineRowsAvx512(const int32_t* price, const float* value, int32_t count, float* ave, float* dev,
                                      int32_t stride) {
  if constexpr (Layout > 0) stride = Layout;
  const __m512d hundred = _mm512_set1_pd(100.0);
  const __m512 zero = _mm512_setzero_ps();
  int32_t t = 0;
  for (; t + 16 <= count; t += 16) {
    const __m512 v = _mm512_loadu_ps(value + t);
    const __mmask16 some = _mm512_cmp_ps_mask(v, zero, _CMP_NEQ_UQ);
    const __m512 a = _mm512_maskz_mov_ps(some, v);
    const __m512i x = _mm512_loadu_si512(price + t);
    const __m256 alo = _mm512_castps512_ps256(v);
    const __m256 ahi = _mm512_extractf32x8_ps(v, 1);
    const __m512d adlo = _mm512_cvtps_pd(alo);
    const __m512d adhi = _mm512_cvtps_pd(ahi);
    const __m512d xlo = _mm512_cvtepi32_pd(_mm512_castsi512_si256(x));
    const __m512d xhi = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(x, 1));
    const __m256 dlo = _mm512_cvtpd_ps(
        _mm512_mul_pd(_mm512_maskz_div_pd(static_cast<__mmask8>(some), _mm512_sub_pd(xlo, adlo), adlo), hundred));
    const __m256 dhi = _mm512_cvtpd_ps(
        _mm512_mul_pd(_mm512_maskz_div_pd(static_cast<__mmask8>(some >> 8), _mm512_sub_pd(xhi, adhi), adhi), hundred));
    const __m256 avlo = _mm512_castps512_ps256(a);
    const __m256 avhi = _mm512_extractf32x8_ps(a, 1);
    float* const pa = ave + t * stride;
    float* const pd = dev + t * stride;
    if constexpr (Layout == kAverageStride) {
      PutSixteen(a, _mm512_insertf32x8(_mm512_castps256_ps512(dlo), dhi, 1), pa);
      continue;
    }
    PutFour<Layout>(_mm256_castps256_ps128(avlo), _mm256_castps256_ps128(dlo), pa, pd, stride);
    PutFour<Layout>(_mm256_extractf128_ps(avlo, 1), _mm256_extractf128_ps(dlo, 1), pa + 4 * stride, pd + 4 * stride,
                    stride);
    PutFour<Layout>(_mm256_castps256_ps128(avhi), _mm256_castps256_ps128(dhi), pa + 8 * stride, pd + 8 * stride,
                    stride);
    PutFour<Layout>(_mm256_extractf128_ps(avhi, 1), _mm256_extractf128_ps(dhi, 1), pa + 12 * stride, pd + 12 * stride,
                    stride);
  }
  return t;
}

__attribute__((target("avx2"))) int32_t LineRowsAvx2(const int32_t* price, const float* value, int32_t count,
                                                     float* ave, float* dev, int32_t stride) {
  const __m256d hundred = _mm256_set1_pd(100.0);
  int32_t t = 0;
  for (; t + 8 <= count; t += 8) {
    const __m256 v = _mm256_loadu_ps(value + t);
    const __m256 some = _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_NEQ_UQ);
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(price + t));
    const __m256d alo = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
    const __m256d ahi = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
    const __m256d xlo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(x));
    const __m256d xhi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1));
    const __m128 dlo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(xlo, alo), alo), hundred));
    const __m128 dhi = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(xhi, ahi), ahi), hundred));
    const __m256 av = _mm256_and_ps(some, v);
    const __m256 dv = _mm256_and_ps(some, _mm256_set_m128(dhi, dlo));
    float* const pa = ave + t * stride;
    float* const pd = dev + t * stride;
    PutFour<0>(_mm256_castps256_ps128(av), _mm256_castps256_ps128(dv), pa, pd, stride);
    PutFour<0>(_mm256_extractf128_ps(av, 1), _mm256_extractf128_ps(dv, 1), pa + 4 * stride, pd + 4 * stride, stride);
  }
  return t;
}
#pragma GCC diagnostic pop
#endif

}  // namespace

void DivideToFloat(const double* num, double den, float* out, int32_t count) {
  int32_t j = 0;
#if defined(__x86_64__)
  if (HasAvx2()) j = DivideToFloatAvx2(num, den, out, count);
  const __m128d d = _mm_set1_pd(den);
  for (; j + 2 <= count; j += 2) {
    const __m128 q = _mm_cvtpd_ps(_mm_div_pd(_mm_loadu_pd(num + j), d));
    _mm_storel_pi(reinterpret_cast<__m64*>(out + j), q);
  }
#endif
  for (; j < count; ++j) out[j] = static_cast<float>(num[j] / den);
}

void RootOfQuotient(const double* x, double den, double* out, int32_t count) {
  int32_t j = 0;
#if defined(__x86_64__)
  if (HasAvx2()) j = RootOfQuotientAvx2(x, den, out, count);
  const __m128d d = _mm_set1_pd(den);
  for (; j + 2 <= count; j += 2) _mm_storeu_pd(out + j, _mm_sqrt_pd(_mm_div_pd(_mm_loadu_pd(x + j), d)));
#endif
  for (; j < count; ++j) out[j] = std::sqrt(x[j] / den);
}

// ---- exponential chains ------------------------------------------------------------------------

namespace {

// Segments side by side: 32 lanes in four 512-bit registers of doubles, or
// 16 in four 256-bit ones. Each lane waits on its own step; four registers
// of independent lanes keep the processor busy meanwhile.
constexpr int32_t kLanes512 = 32;
constexpr int32_t kLanes256 = 16;
// Steps a lane runs at most (its warm-up and its segment, padded to a block).
constexpr int32_t kLaneSteps = 256;

// Warm-up in units of 1 / alpha: after k / alpha steps an error has shrunk
// by e^-k. Each lane starts from the average in exact arithmetic, which lies
// within a unit or two in the last place of the rounded chain: about half
// of the lanes agree at once and nearly all within 3 / alpha steps (the few
// left are carried on step by step, a few steps each).
constexpr double kChainWarm = 3.0;

// Lane k runs rows k len .. k len + warm + len - 1: lane 0 from the true
// start, all its rows its own; lane k > 0 from an estimate, its own rows
// from k len + warm on. Rows past warm + lanes x len are stepped one by one
// after.
struct ChainPlan {
  int32_t lanes = 0, warm = 0, len = 0;
};

// The lanes' starting values: the average in exact arithmetic (double) just
// before row k len, e_k = (1 - alpha)^len e_(k-1) + the len values before
// weighed by alpha (1 - alpha)^i, newest first (wr holds those weights
// oldest first); e_0 is the true start.
// Each block's weighted sum, part[k] for the len values before row k len
// (the estimate's rounding is free: any sum order will do).
void ChainParts(const double* x, int32_t L, int32_t lanes, const double* wr, double* part) {
  for (int32_t k = 1; k < lanes; ++k) {
    const double* const b = x + (k - 1) * L;
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    int32_t j = 0;
    for (; j + 4 <= L; j += 4) {
      a0 += wr[j] * b[j];
      a1 += wr[j + 1] * b[j + 1];
      a2 += wr[j + 2] * b[j + 2];
      a3 += wr[j + 3] * b[j + 3];
    }
    for (; j < L; ++j) a0 += wr[j] * b[j];
    part[k] = (a0 + a1) + (a2 + a3);
  }
}

#if defined(__x86_64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)  // a GCC warning clang does not have
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The same eight values at a time.
__attribute__((target("avx512f"))) void ChainParts512(const double* x, int32_t L, int32_t lanes, const double* wr,
                                                      double* part) {
  const __mmask8 tail = static_cast<__mmask8>((1u << (L % 8)) - 1u);
  for (int32_t k = 1; k < lanes; ++k) {
    const double* const b = x + (k - 1) * L;
    __m512d a = _mm512_setzero_pd();
    int32_t j = 0;
    for (; j + 8 <= L; j += 8) a = _mm512_fmadd_pd(_mm512_loadu_pd(wr + j), _mm512_loadu_pd(b + j), a);
    if (tail) a = _mm512_fmadd_pd(_mm512_maskz_loadu_pd(tail, wr + j), _mm512_maskz_loadu_pd(tail, b + j), a);
    part[k] = _mm512_reduce_add_pd(a);
  }
}
#pragma GCC diagnostic pop
#endif

void ChainStarts(const double* x, const ChainPlan& plan, double alpha, float start, float* begin, bool wide) {
  const int32_t L = plan.len;
  double wr[kLaneSteps];
  double w = alpha;
  for (int32_t i = 0; i < L; ++i) {
    wr[L - 1 - i] = w;
    w *= 1.0 - alpha;
  }
  const double decay = w / alpha;  // (1 - alpha)^len
  double part[kLanes512];
#if defined(__x86_64__)
  if (wide)
    ChainParts512(x, L, plan.lanes, wr, part);
  else
#endif
    ChainParts(x, L, plan.lanes, wr, part);
  (void)wide;
  double e = start;
  begin[0] = start;
  for (int32_t k = 1; k < plan.lanes; ++k) {
    e = decay * e + part[k];
    begin[k] = static_cast<float>(e);
  }
}

// Lanes whose rows reach past the values read zeros there (never kept).
inline uint32_t RowMask(int32_t from, int32_t count, int32_t width) {
  const int32_t left = count - from;
  return left >= width ? (1u << width) - 1u : left <= 0 ? 0u : (1u << left) - 1u;
}

#if defined(__x86_64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)  // a GCC warning clang does not have
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Eight rows of eight doubles turned into eight columns.
VELMORA_AVX512 __attribute__((always_inline)) inline void Transpose8(__m512d r[8]) {
  __m512d u[8], v[8];
#pragma GCC unroll 4
  for (int32_t i = 0; i < 4; ++i) {
    u[2 * i] = _mm512_unpacklo_pd(r[2 * i], r[2 * i + 1]);
    u[2 * i + 1] = _mm512_unpackhi_pd(r[2 * i], r[2 * i + 1]);
  }
  const __m512i lo = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13), hi = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
#pragma GCC unroll 2
  for (int32_t h = 0; h < 2; ++h) {
    v[4 * h + 0] = _mm512_permutex2var_pd(u[4 * h + 0], lo, u[4 * h + 2]);
    v[4 * h + 2] = _mm512_permutex2var_pd(u[4 * h + 0], hi, u[4 * h + 2]);
    v[4 * h + 1] = _mm512_permutex2var_pd(u[4 * h + 1], lo, u[4 * h + 3]);
    v[4 * h + 3] = _mm512_permutex2var_pd(u[4 * h + 1], hi, u[4 * h + 3]);
  }
#pragma GCC unroll 4
  for (int32_t c = 0; c < 4; ++c) {
    r[c] = _mm512_shuffle_f64x2(v[c], v[c + 4], 0x44);
    r[c + 4] = _mm512_shuffle_f64x2(v[c], v[c + 4], 0xEE);
  }
}

// Eight rows of eight floats turned into eight columns.
__attribute__((target("avx2"), always_inline)) inline void Transpose8f(__m256 f[8]) {
  __m256 t[8], q[8];
#pragma GCC unroll 4
  for (int32_t i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_ps(f[2 * i], f[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_ps(f[2 * i], f[2 * i + 1]);
  }
#pragma GCC unroll 2
  for (int32_t h = 0; h < 2; ++h) {
    q[4 * h + 0] = _mm256_shuffle_ps(t[4 * h + 0], t[4 * h + 2], 0x44);
    q[4 * h + 1] = _mm256_shuffle_ps(t[4 * h + 0], t[4 * h + 2], 0xEE);
    q[4 * h + 2] = _mm256_shuffle_ps(t[4 * h + 1], t[4 * h + 3], 0x44);
    q[4 * h + 3] = _mm256_shuffle_ps(t[4 * h + 1], t[4 * h + 3], 0xEE);
  }
#pragma GCC unroll 4
  for (int32_t c = 0; c < 4; ++c) {
    f[c] = _mm256_permute2f128_ps(q[c], q[c + 4], 0x20);
    f[c + 4] = _mm256_permute2f128_ps(q[c], q[c + 4], 0x31);
  }
}

// Every lane over its steps, eight at a time: each lane's next eight values
// read as a row and turned into eight steps of the 32 lanes, the steps run
// (no fused multiply-add: each rounds as the plain step), and each lane's
// eight results turned back into a row of its trajectory, traj[lane x
// kLaneSteps + t].
VELMORA_AVX512 VELMORA_ROUND_EACH_STEP void ChainLanes512(const double* x, int32_t count,
                                                          const ChainPlan& plan, double alpha,
                                                          const float* begin, float* traj) {
  const int32_t L = plan.len, steps = plan.warm + plan.len;
  const __m512d a = _mm512_set1_pd(alpha);
  __m512d p[4];
#pragma GCC unroll 4
  for (int32_t g = 0; g < 4; ++g) p[g] = _mm512_cvtps_pd(_mm256_loadu_ps(begin + 8 * g));
  alignas(64) double in[8][kLanes512];
  alignas(64) float out[8][kLanes512];
  for (int32_t t0 = 0; t0 < steps; t0 += 8) {
#pragma GCC unroll 4
    for (int32_t g = 0; g < 4; ++g) {
      __m512d r[8];
#pragma GCC unroll 8
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t from = (8 * g + i) * L + t0;
        r[i] = _mm512_maskz_loadu_pd(static_cast<__mmask8>(RowMask(from, count, 8)), x + from);
      }
      Transpose8(r);
#pragma GCC unroll 8
      for (int32_t j = 0; j < 8; ++j) _mm512_store_pd(&in[j][8 * g], r[j]);
    }
#pragma GCC unroll 8
    for (int32_t j = 0; j < 8; ++j)
#pragma GCC unroll 4
      for (int32_t g = 0; g < 4; ++g) {
        const __m512d xg = _mm512_load_pd(&in[j][8 * g]);
        const __m256 f = _mm512_cvtpd_ps(_mm512_add_pd(p[g], _mm512_mul_pd(a, _mm512_sub_pd(xg, p[g]))));
        _mm256_store_ps(&out[j][8 * g], f);
        p[g] = _mm512_cvtps_pd(f);
      }
#pragma GCC unroll 4
    for (int32_t g = 0; g < 4; ++g) {
      __m256 f[8];
#pragma GCC unroll 8
      for (int32_t j = 0; j < 8; ++j) f[j] = _mm256_load_ps(&out[j][8 * g]);
      Transpose8f(f);
#pragma GCC unroll 8
      for (int32_t i = 0; i < 8; ++i) _mm256_storeu_ps(traj + (8 * g + i) * kLaneSteps + t0, f[i]);
    }
  }
}

// The same with 16 lanes in four 256-bit registers, four steps at a time.
__attribute__((target("avx2"))) VELMORA_ROUND_EACH_STEP void ChainLanes256(const double* x, int32_t count,
                                                                           const ChainPlan& plan, double alpha,
                                                                           const float* begin, float* traj) {
  const int32_t L = plan.len, steps = plan.warm + plan.len;
  const __m256d a = _mm256_set1_pd(alpha);
  __m256d p[4];
#pragma GCC unroll 4
  for (int32_t g = 0; g < 4; ++g) p[g] = _mm256_cvtps_pd(_mm_loadu_ps(begin + 4 * g));
  alignas(32) double in[4][kLanes256];
  alignas(32) float out[4][kLanes256];
  for (int32_t t0 = 0; t0 < steps; t0 += 4) {
#pragma GCC unroll 4
    for (int32_t g = 0; g < 4; ++g) {
      __m256d r[4];
#pragma GCC unroll 4
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t from = (4 * g + i) * L + t0;
        const uint32_t m = RowMask(from, count, 4);
        const __m256i mask = _mm256_setr_epi64x(m & 1 ? -1 : 0, m & 2 ? -1 : 0, m & 4 ? -1 : 0, m & 8 ? -1 : 0);
        r[i] = _mm256_maskload_pd(x + from, mask);
      }
      const __m256d u0 = _mm256_unpacklo_pd(r[0], r[1]), u1 = _mm256_unpackhi_pd(r[0], r[1]);
      const __m256d u2 = _mm256_unpacklo_pd(r[2], r[3]), u3 = _mm256_unpackhi_pd(r[2], r[3]);
      _mm256_store_pd(&in[0][4 * g], _mm256_permute2f128_pd(u0, u2, 0x20));
      _mm256_store_pd(&in[1][4 * g], _mm256_permute2f128_pd(u1, u3, 0x20));
      _mm256_store_pd(&in[2][4 * g], _mm256_permute2f128_pd(u0, u2, 0x31));
      _mm256_store_pd(&in[3][4 * g], _mm256_permute2f128_pd(u1, u3, 0x31));
    }
#pragma GCC unroll 4
    for (int32_t j = 0; j < 4; ++j)
#pragma GCC unroll 4
      for (int32_t g = 0; g < 4; ++g) {
        const __m256d xg = _mm256_load_pd(&in[j][4 * g]);
        const __m128 f = _mm256_cvtpd_ps(_mm256_add_pd(p[g], _mm256_mul_pd(a, _mm256_sub_pd(xg, p[g]))));
        _mm_store_ps(&out[j][4 * g], f);
        p[g] = _mm256_cvtps_pd(f);
      }
#pragma GCC unroll 4
    for (int32_t g = 0; g < 4; ++g) {
      __m128 f0 = _mm_load_ps(&out[0][4 * g]), f1 = _mm_load_ps(&out[1][4 * g]);
      __m128 f2 = _mm_load_ps(&out[2][4 * g]), f3 = _mm_load_ps(&out[3][4 * g]);
      _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
      _mm_storeu_ps(traj + (4 * g + 0) * kLaneSteps + t0, f0);
      _mm_storeu_ps(traj + (4 * g + 1) * kLaneSteps + t0, f1);
      _mm_storeu_ps(traj + (4 * g + 2) * kLaneSteps + t0, f2);
      _mm_storeu_ps(traj + (4 * g + 3) * kLaneSteps + t0, f3);
    }
  }
}

// The rows each lane owns from its trajectory into v: lane 0's first warm +
// len, lane k's len from k len + warm on (plain copies would go through
// string moves, whose stores the reads of v after them wait for).
VELMORA_AVX512 void LaneRows512(const float* traj, const ChainPlan& plan, float* v) {
  for (int32_t k = 0; k < plan.lanes; ++k) {
    const float* const from = traj + k * kLaneSteps + (k ? plan.warm : 0);
    float* const to = v + (k ? k * plan.len + plan.warm : 0);
    const int32_t n = k ? plan.len : plan.warm + plan.len;
    int32_t j = 0;
    for (; j + 16 <= n; j += 16) _mm512_storeu_ps(to + j, _mm512_loadu_ps(from + j));
    const __mmask16 m = static_cast<__mmask16>(LowLanes(n - j));
    _mm512_mask_storeu_ps(to + j, m, _mm512_maskz_loadu_ps(m, from + j));
  }
}
#pragma GCC diagnostic pop
#endif

bool SameBits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

}  // namespace

void EmaChain(const double* x, int32_t count, double alpha, float start, float* v, int32_t warm) {
  int32_t done = 0;
  float p = start;
#if defined(__x86_64__)
  const int32_t width = KernelVectorWidth();
  ChainPlan plan;
  if (width >= 256 && alpha > 0.0 && alpha < 1.0 && count > 0) {
    plan.lanes = width >= 512 ? kLanes512 : kLanes256;
    plan.warm = warm > 0 ? warm : std::max(1, static_cast<int32_t>(std::ceil(kChainWarm / alpha)));
    plan.len = (count - plan.warm) / plan.lanes;
  }
  // Worth it while a lane's steps are well under the rows, with room for a
  // block past them.
  const int32_t steps = plan.warm + plan.len;
  if (plan.len >= 4 && 2 * steps <= count && steps + 8 <= kLaneSteps) {
    alignas(64) float begin[kLanes512];
    ChainStarts(x, plan, alpha, start, begin, width >= 512);
    alignas(64) float traj[kLanes512 * kLaneSteps];
    if (width >= 512) {
      ChainLanes512(x, count, plan, alpha, begin, traj);
      LaneRows512(traj, plan, v);
    } else {
      ChainLanes256(x, count, plan, alpha, begin, traj);
      std::memcpy(v, traj, sizeof(float) * steps);
      for (int32_t k = 1; k < plan.lanes; ++k)
        std::memcpy(v + k * plan.len + plan.warm, traj + k * kLaneSteps + plan.warm, sizeof(float) * plan.len);
    }
    // Lane 0's rows are all its own; lane k's from where its warm-up ends,
    // once its value there is the one the segment before left. Where it is
    // not, the segment is stepped from the true value until it meets the
    // lane's values (from then on they are the same).
    p = traj[steps - 1];  // the true value at the end of the segment before
    for (int32_t k = 1; k < plan.lanes; ++k) {
      const int32_t first = k * plan.len + plan.warm;
      const float* const lane = traj + k * kLaneSteps + plan.warm;
      float end = lane[plan.len - 1];
      if (!SameBits(p, lane[-1])) {
        bool met = false;
        for (int32_t j = 0; j < plan.len && !met; ++j) {
          v[first + j] = p = EmaStep(p, x[first + j], alpha);
          met = SameBits(p, lane[j]);
        }
        if (!met) end = p;
      }
      p = end;
    }
    done = plan.warm + plan.lanes * plan.len;
  }
#else
  (void)warm;
#endif
  for (int32_t j = done; j < count; ++j) v[j] = p = EmaStep(p, x[j], alpha);
}

int32_t KernelVectorWidth() {
#if defined(__x86_64__)
  static const int32_t have = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
      return 512;
    return __builtin_cpu_supports("avx2") ? 256 : 128;
  }();
  return std::min(have, vectorLimit.load(std::memory_order_relaxed));
#else
  return 0;
#endif
}

void LimitKernelVectorWidth(int32_t bits) { vectorLimit.store(bits, std::memory_order_relaxed); }
int32_t KernelVectorWidthLimit() { return vectorLimit.load(std::memory_order_relaxed); }

LineScan SimpleLine(const KabukaBarRecordType* bars, int32_t count, int32_t skip, int32_t column, int32_t n,
                    int32_t* price, uint32_t* prefix, float* ave, float* dev, int32_t stride) {
#if defined(__x86_64__)
  const int32_t width = KernelVectorWidth();
  if (width >= 512) {
    if (stride == kAverageStride)
      return SimpleLineAvx512<kAverageStride>(bars, count, skip, column, n, price, prefix, ave, dev, stride);
    if (stride == kIndicatorStride)
      return SimpleLineAvx512<kIndicatorStride>(bars, count, skip, column, n, price, prefix, ave, dev, stride);
    return SimpleLineAvx512<0>(bars, count, skip, column, n, price, prefix, ave, dev, stride);
  }
#endif
  // Below AVX-512: eight bars a step with AVX2 (the columns a line takes),
  // else four in the compilers' own vectors, the scan first, then the rows
  // where they are plain.
#if defined(__x86_64__)
  if (width >= 256) {
    constexpr int32_t kHigh = offsetof(KabukaBarRecordType, High) / 4;
    constexpr int32_t kLow = offsetof(KabukaBarRecordType, Low) / 4;
    constexpr int32_t kClose = offsetof(KabukaBarRecordType, Close) / 4;
    if (column == kHigh) return SimpleLineAvx2Of<kHigh>(bars, count, skip, n, price, prefix, ave, dev, stride);
    if (column == kLow) return SimpleLineAvx2Of<kLow>(bars, count, skip, n, price, prefix, ave, dev, stride);
    if (column == kClose) return SimpleLineAvx2Of<kClose>(bars, count, skip, n, price, prefix, ave, dev, stride);
  }
#endif
  constexpr int32_t kAverages = sizeof(AverageRecordType) / sizeof(float);
  constexpr int32_t kIndicators = sizeof(IndicatorRecordType) / sizeof(float);
  if (stride == kAverages) return SimpleLineFour<kAverages>(bars, count, skip, column, n, price, prefix, ave, dev, stride);
  if (stride == kIndicators)
    return SimpleLineFour<kIndicators>(bars, count, skip, column, n, price, prefix, ave, dev, stride);
  return SimpleLineFour<0>(bars, count, skip, column, n, price, prefix, ave, dev, stride);
}

bool ColumnScan(const KabukaBarRecordType* bars, int32_t count, int32_t column, int32_t* price, double* xd) {
#if defined(__x86_64__)
  if (KernelVectorWidth() >= 512) return ColumnScanAvx512(bars, count, column, price, xd);
#endif
  const char* const at = reinterpret_cast<const char*>(bars) + 4 * column;
  uint16_t minDate = UINT16_MAX;
  int32_t oddSplit = 0;
  for (int32_t j = 0; j < count; ++j) {
    int32_t x;
    std::memcpy(&x, at + j * sizeof(KabukaBarRecordType), 4);
    price[j] = x;
    if (xd) xd[j] = x;
    minDate = std::min(minDate, bars[j].Date);
    // A split factor f other than 0 and 1000 makes (f xor 1000) x f non-zero.
    oddSplit |= (bars[j].SplitFactor ^ 1000) * bars[j].SplitFactor;
  }
  return count == 0 || (minDate != 0 && oddSplit == 0);
}

void LineRows(const int32_t* price, const float* value, int32_t count, float* ave, float* dev, int32_t stride) {
  int32_t t = 0;
#if defined(__x86_64__)
  const int32_t width = KernelVectorWidth();
  if (width >= 512) {
    if (stride == kAverageStride)
      t = LineRowsAvx512<kAverageStride>(price, value, count, ave, dev, stride);
    else if (stride == kIndicatorStride)
      t = LineRowsAvx512<kIndicatorStride>(price, value, count, ave, dev, stride);
    else
      t = LineRowsAvx512<0>(price, value, count, ave, dev, stride);
  } else if (width >= 256) {
    t = LineRowsAvx2(price, value, count, ave, dev, stride);
  }
#endif
  for (; t < count; ++t) {
    const float v = value[t];
    const bool some = v != 0.0f;
    ave[t * stride] = some ? v : 0.0f;
    dev[t * stride] = some ? static_cast<float>((price[t] - static_cast<double>(v)) / v * 100.0) : 0.0f;
  }
}

}  // namespace chartcal
