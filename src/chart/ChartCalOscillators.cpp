// Oscillators on window sums: energy ratio, volume ratio, RSI and RCI.
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/ChartCalSimd.h"
#include "chart/ChartCalWork.h"

using namespace chartcal;

namespace {
// Branch-free weights by the direction of the close: fall, unchanged, rise.
constexpr double kUp[3] = {0.0, 0.5, 1.0};
constexpr double kDown[3] = {1.0, 0.5, 0.0};
}  // namespace

// ---- energy ratio ----------------------------------------------------------------------------

void IndicatorKernels::EnergyCalc(int32_t kind, int32_t n) {
  if (n <= 0 || (kind != 1 && kind != 2)) return;
  float IndicatorRecordType::*col =
      kind == 1 ? &IndicatorRecordType::EnergyRatioShort : &IndicatorRecordType::EnergyRatioLong;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n, params_.ViewFirstBar - n));
  IndicatorRecordType* const table = tables_->IndicatorTable;
  // Window sums in double: price change x volume adds and drops out exactly,
  // so a window without a moved, traded bar sums to 0 and gets no value
  // (single-precision sums kept a residue through a trading halt).
  int32_t j = 0, live = 0;
  double s = 0.0, a = 0.0;
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const KabukaBarRecordType& b = Bar(r);
    if (b.Date == 0 || b.Close == 0) continue;
    ++j;
    const double d = static_cast<double>(b.Close) - b.Open;
    s += d * b.Volume;
    a += std::fabs(d) * b.Volume;
    live += d * b.Volume != 0.0;
    if (j > n) {
      const KabukaBarRecordType& o = Bar(r - n);
      const double od = static_cast<double>(o.Close) - o.Open;
      s -= od * o.Volume;
      a -= std::fabs(od) * o.Volume;
      live -= od * o.Volume != 0.0;
      if (live == 0) s = a = 0.0;
      if (a != 0.0) table[r].*col = static_cast<float>(s / a * 100.0);
    }
  }
}

// ---- volume ratio -------------------------------------------------------------------------------

void IndicatorKernels::VrCalc(int32_t n) {
  if (n <= 0) return;
  const int32_t start = std::max(params_.CalcWholeRange != 0 ? 1 : std::max(n, params_.ViewFirstBar - n + 1), 1);
  const int32_t last = std::min(params_.CalcWholeRange != 0 ? series_.LoadedBarCount : params_.ViewLastBar, IndicatorLastRow);
  for (int32_t r = std::max(1, start - n + 1); r <= std::min(start - 1, last); ++r) tables_->IndicatorTable[r].Vr = 0.0f;
  // Rising and falling volume of one bar against the close before it.
  auto part = [this](int32_t q, double& up, double& down, int32_t& falls) {
    up = down = 0.0;
    falls = 0;
    const KabukaBarRecordType& b = Bar(q);
    if (b.Date == 0 || b.Close == 0) return;
    const int32_t pc = Bar(q - 1).Close;
    if (pc == 0) return;  // no earlier price to compare with
    // Branch-free weights by the direction of the close: rise, unchanged, fall.
    const int32_t dir = (b.Close > pc) - (b.Close < pc) + 1;
    up = b.Volume * kUp[dir];
    down = b.Volume * kDown[dir];
    falls = dir < 2 && b.Volume != 0.0f;
  };
  // Window sums kept sliding in double: the same as fresh sums while volumes
  // are whole numbers.
  double up = 0.0, down = 0.0, u, d;
  int32_t fallBars = 0, f;  // bars adding to the falling side: none means no value
  for (int32_t q = start - n + 1; q <= start - 1; ++q) {
    part(q, u, d, f);
    up += u;
    down += d;
    fallBars += f;
  }
  for (int32_t r = start; r <= last; ++r) {
    part(r, u, d, f);
    up += u;
    down += d;
    fallBars += f;
    tables_->IndicatorTable[r].Vr = (fallBars > 0 && down != 0.0) ? static_cast<float>(up / down * 100.0) : 0.0f;
    part(r - n + 1, u, d, f);
    up -= u;
    down -= d;
    fallBars -= f;
  }
}

// ---- RSI ----------------------------------------------------------------------------------------

void IndicatorKernels::RsiCalc(int32_t n) {
  if (n <= 0) return;
  const int32_t start = std::max(params_.CalcWholeRange != 0 ? 1 : std::max(n, params_.ViewFirstBar - n + 1), 1);
  const int32_t last = std::min(params_.CalcWholeRange != 0 ? series_.LoadedBarCount : params_.ViewLastBar, IndicatorLastRow);
  // Integer sums over the window, kept sliding (exact, so the same as fresh sums).
  auto change = [this](int32_t q, int64_t& gain, int64_t& total) {
    gain = 0;
    total = 0;
    const KabukaBarRecordType& b = Bar(q);
    if (b.Date == 0) return;
    const int32_t pc = Bar(q - 1).Close;
    if (pc == 0) return;  // no earlier price to compare with
    const int64_t c = static_cast<int64_t>(b.Close) - pc;
    if (c > 0) gain = c;
    total = c < 0 ? -c : c;
  };
  int64_t gains = 0, total = 0, g, t;
  for (int32_t q = start - n + 1; q <= start - 1; ++q) {
    change(q, g, t);
    gains += g;
    total += t;
  }
  for (int32_t r = start; r <= last; ++r) {
    change(r, g, t);
    gains += g;
    total += t;
    tables_->IndicatorTable[r].Rsi =
        total != 0 ? static_cast<float>(static_cast<double>(gains) / total * 100.0) : 0.0f;
    change(r - n + 1, g, t);
    gains -= g;
    total -= t;
  }
}

// ---- instruction sets ---------------------------------------------------------------------------

int32_t chartcal::OscRangeIsa() {
  const int32_t width = KernelVectorWidth();
  return width >= 512 ? 3 : width >= 256 ? 2 : width >= 128 ? 1 : 0;
}

// ---- RCI ----------------------------------------------------------------------------------------

namespace {

constexpr int32_t kRciMax = 150;

struct RciEntry {
  int32_t close;
  int32_t bar;
};

// Spearman value of a window sorted by close; time rank = bar - base.
double RciValue(const RciEntry* sorted, int32_t n, int32_t base) {
  double d = 0.0;
  int32_t p = 0;
  while (p < n) {
    int32_t q = p;
    while (q + 1 < n && sorted[q + 1].close == sorted[p].close) ++q;
    const double rank = (p + 1 + q + 1) * 0.5;  // equal closes share their mean position
    for (int32_t i = p; i <= q; ++i) {
      const double diff = (sorted[i].bar - base) - rank;
      d += diff * diff;
    }
    p = q + 1;
  }
  const double nn = static_cast<double>(n);
  return (1.0 - 6.0 * d / (nn * nn * nn - nn)) * 100.0;
}

// Comb sort by close, ascending.
void RciCombSort(RciEntry* e, int32_t n) {
  int32_t gap = n;
  bool swapped = true;
  while (gap > 1 || swapped) {
    gap = gap * 3 / 4;
    if (gap == 0) gap = 1;
    if (gap == 9 || gap == 10) gap = 11;
    swapped = false;
    for (int32_t i = 0; i + gap < n; ++i) {
      if (e[i + gap].close < e[i].close) {
        std::swap(e[i], e[i + gap]);
        swapped = true;
      }
    }
  }
}

bool RciSplitActive(int16_t f) { return f != 0 && f != 1000 && f > -30000; }

// Rank sums of a sliding window, kept exact in integers. For entry k (bar b_k)
// with L_k closes below it and E_k equal to it (itself included) its price rank
// is L_k + (E_k + 1) / 2. With A1 = sum b_k L_k, AE = sum b_k E_k and
// Q = sum (t^3 - t) over runs of t equal closes, and base = lo - 1,
// 12 D = 24 sum k^2 - 12 sum k + 12 base n^2 - X where X = 24 A1 + 12 AE + Q.
// Only X is kept.
struct RciWindow {
  int64_t x = 0;
  int64_t n = 0, fixed = 0;  // window length; the part of 12 D fixed by n

  explicit RciWindow(int32_t length) : n(length) {
    const int64_t sk = n * (n + 1) / 2;
    const int64_t sk2 = n * (n + 1) * (2 * n + 1) / 6;
    fixed = 24 * sk2 - 12 * sk;
  }

  // The window lo..lo+n-1 whose closes are all equal: no entry has a close
  // below it (A1 = 0) and every entry has n equal ones.
  void Flat(int32_t lo) {
    const int64_t ae = n * (n * lo + n * (n - 1) / 2);
    x = 12 * ae + n * (n * n - 1);
  }
};

// The change of X when bar lo - 1 (close vo) leaves the window and bar
// lo + n - 1 (close vi) joins it, from sums over the staying bars lo..lo+n-2:
// each bar b adds 65536 + (b - lo) to ltO / leO where its close is below / at
// most vo, and to ltI / leI likewise for vi. One int32 holds a count (high
// half) and a bar sum (low half): windows of at most 150 bars keep bar sums
// below 65536. Rows up to 1016 and windows of at most 150 bars keep every
// term well inside int32 (the change is below 2^25).
inline int32_t RciStep(int32_t lo, int32_t n, int32_t ltO, int32_t leO, int32_t ltI, int32_t leI) {
  const int32_t out = lo - 1, in = lo + n - 1;
  // "At most" holds at least what "below" holds in both halves: no borrow.
  const int32_t nLtO = ltO >> 16, nLeO = leO >> 16, sLeO = leO & 0xFFFF;
  const int32_t nLtI = ltI >> 16, nLeI = leI >> 16, sLeI = leI & 0xFFFF;
  const int32_t nEqO = nLeO - nLtO, sEqO = sLeO - (ltO & 0xFFFF);
  const int32_t nEqI = nLeI - nLtI, sEqI = sLeI - (ltI & 0xFFFF);
  // A bar above v adds its bar number to A1 (its L grows by one); the staying
  // bars' bar numbers sum the same for both values, so only the "at most"
  // parts differ. The entry itself adds bar x L (and bar x E to AE).
  const int32_t a1 = in * nLtI - out * nLtO + (sLeO - sLeI) + (nLeO - nLeI) * lo;
  const int32_t ae = in * (nEqI + 1) - out * (nEqO + 1) + (sEqI - sEqO) + (nEqI - nEqO) * lo;
  const int32_t q = 3 * (nEqI * nEqI + nEqI) - 3 * (nEqO * nEqO + nEqO);
  return 24 * a1 + 12 * ae + q;
}

// The steps of X for the windows ending at rows r0 .. r0 + rows - 1 (rows
// rounded up to the width of a pass: the close buffer and dx reach far
// enough). One lane per row: the t-th staying bar of consecutive rows is the
// next close along, so one load serves every lane.
void RciStepsPlain(const int32_t* close, int32_t r0, int32_t rows, int32_t n, int32_t* dx) {
  for (int32_t j = 0; j < rows; ++j) {
    const int32_t r = r0 + j, vo = close[r - n], vi = close[r];
    int32_t ltO = 0, leO = 0, ltI = 0, leI = 0;
    for (int32_t t = 0; t < n - 1; ++t) {
      const int32_t c = close[r - n + 1 + t], w = 65536 + t;
      ltO += c < vo ? w : 0;
      leO += c <= vo ? w : 0;
      ltI += c < vi ? w : 0;
      leI += c <= vi ? w : 0;
    }
    dx[j] = RciStep(r - n + 1, n, ltO, leO, ltI, leI);
  }
}

#if defined(__SSE2__)
void RciStepsSse2(const int32_t* close, int32_t r0, int32_t rows, int32_t n, int32_t* dx) {
  const __m128i one = _mm_set1_epi32(1);
  alignas(16) int32_t sums[4][4];
  for (int32_t j = 0; j < rows; j += 4) {
    const int32_t r = r0 + j;
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(close + r - n));
    const __m128i i = _mm_loadu_si128(reinterpret_cast<const __m128i*>(close + r));
    const int32_t* const c = close + r - n + 1;
    __m128i w = _mm_set1_epi32(65536);
    __m128i aLtO = _mm_setzero_si128(), aLeO = aLtO, aLtI = aLtO, aLeI = aLtO;
    for (int32_t t = 0; t < n - 1; ++t) {
      const __m128i ct = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + t));
      aLtO = _mm_add_epi32(aLtO, _mm_and_si128(_mm_cmplt_epi32(ct, o), w));
      aLeO = _mm_add_epi32(aLeO, _mm_andnot_si128(_mm_cmpgt_epi32(ct, o), w));
      aLtI = _mm_add_epi32(aLtI, _mm_and_si128(_mm_cmplt_epi32(ct, i), w));
      aLeI = _mm_add_epi32(aLeI, _mm_andnot_si128(_mm_cmpgt_epi32(ct, i), w));
      w = _mm_add_epi32(w, one);
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(sums[0]), aLtO);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums[1]), aLeO);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums[2]), aLtI);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums[3]), aLeI);
    for (int32_t k = 0; k < 4; ++k) dx[j + k] = RciStep(r + k - n + 1, n, sums[0][k], sums[1][k], sums[2][k], sums[3][k]);
  }
}
#endif

#if defined(__x86_64__)
// RciStep on eight lanes.
__attribute__((target("avx2"))) inline __m256i RciStepAvx2(__m256i lo, int32_t n, __m256i ltO, __m256i leO,
                                                           __m256i ltI, __m256i leI) {
  const __m256i one = _mm256_set1_epi32(1), low = _mm256_set1_epi32(0xFFFF);
  const __m256i out = _mm256_sub_epi32(lo, one), in = _mm256_add_epi32(lo, _mm256_set1_epi32(n - 1));
  const __m256i nLtO = _mm256_srai_epi32(ltO, 16), nLeO = _mm256_srai_epi32(leO, 16);
  const __m256i nLtI = _mm256_srai_epi32(ltI, 16), nLeI = _mm256_srai_epi32(leI, 16);
  const __m256i sLeO = _mm256_and_si256(leO, low), sLeI = _mm256_and_si256(leI, low);
  const __m256i nEqO = _mm256_sub_epi32(nLeO, nLtO), sEqO = _mm256_sub_epi32(sLeO, _mm256_and_si256(ltO, low));
  const __m256i nEqI = _mm256_sub_epi32(nLeI, nLtI), sEqI = _mm256_sub_epi32(sLeI, _mm256_and_si256(ltI, low));
  const __m256i a1 = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(in, nLtI), _mm256_mullo_epi32(out, nLtO)),
                       _mm256_sub_epi32(sLeO, sLeI)),
      _mm256_mullo_epi32(_mm256_sub_epi32(nLeO, nLeI), lo));
  const __m256i ae = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(in, _mm256_add_epi32(nEqI, one)),
                                        _mm256_mullo_epi32(out, _mm256_add_epi32(nEqO, one))),
                       _mm256_sub_epi32(sEqI, sEqO)),
      _mm256_mullo_epi32(_mm256_sub_epi32(nEqI, nEqO), lo));
  const __m256i q = _mm256_mullo_epi32(
      _mm256_set1_epi32(3), _mm256_sub_epi32(_mm256_add_epi32(_mm256_mullo_epi32(nEqI, nEqI), nEqI),
                                             _mm256_add_epi32(_mm256_mullo_epi32(nEqO, nEqO), nEqO)));
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(24), a1),
                                           _mm256_mullo_epi32(_mm256_set1_epi32(12), ae)),
                          q);
}

__attribute__((target("avx2"))) void RciStepsAvx2(const int32_t* close, int32_t r0, int32_t rows, int32_t n,
                                                  int32_t* dx) {
  const __m256i one = _mm256_set1_epi32(1), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int32_t j = 0; j < rows; j += 8) {
    const int32_t r = r0 + j;
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(close + r - n));
    const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(close + r));
    const int32_t* const c = close + r - n + 1;
    __m256i w = _mm256_set1_epi32(65536);
    __m256i aLtO = _mm256_setzero_si256(), aLeO = aLtO, aLtI = aLtO, aLeI = aLtO;
    for (int32_t t = 0; t < n - 1; ++t) {
      const __m256i ct = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + t));
      aLtO = _mm256_add_epi32(aLtO, _mm256_and_si256(_mm256_cmpgt_epi32(o, ct), w));
      aLeO = _mm256_add_epi32(aLeO, _mm256_andnot_si256(_mm256_cmpgt_epi32(ct, o), w));
      aLtI = _mm256_add_epi32(aLtI, _mm256_and_si256(_mm256_cmpgt_epi32(i, ct), w));
      aLeI = _mm256_add_epi32(aLeI, _mm256_andnot_si256(_mm256_cmpgt_epi32(ct, i), w));
      w = _mm256_add_epi32(w, one);
    }
    const __m256i lo = _mm256_add_epi32(_mm256_set1_epi32(r - n + 1), lane);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dx + j), RciStepAvx2(lo, n, aLtO, aLeO, aLtI, aLeI));
  }
}

// Sixteen rows a pass; the steps of X in two halves of eight.
__attribute__((target("avx512f,avx2"))) void RciStepsAvx512(const int32_t* close, int32_t r0, int32_t rows,
                                                            int32_t n, int32_t* dx) {
  const __m512i one = _mm512_set1_epi32(1);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  alignas(64) int32_t sums[4][16];
  for (int32_t j = 0; j < rows; j += 16) {
    const int32_t r = r0 + j;
    const __m512i o = _mm512_loadu_si512(close + r - n);
    const __m512i i = _mm512_loadu_si512(close + r);
    const int32_t* const c = close + r - n + 1;
    __m512i w = _mm512_set1_epi32(65536);
    __m512i aLtO = _mm512_setzero_si512(), aLeO = aLtO, aLtI = aLtO, aLeI = aLtO;
    for (int32_t t = 0; t < n - 1; ++t) {
      const __m512i ct = _mm512_loadu_si512(c + t);
      aLtO = _mm512_mask_add_epi32(aLtO, _mm512_cmplt_epi32_mask(ct, o), aLtO, w);
      aLeO = _mm512_mask_add_epi32(aLeO, _mm512_cmple_epi32_mask(ct, o), aLeO, w);
      aLtI = _mm512_mask_add_epi32(aLtI, _mm512_cmplt_epi32_mask(ct, i), aLtI, w);
      aLeI = _mm512_mask_add_epi32(aLeI, _mm512_cmple_epi32_mask(ct, i), aLeI, w);
      w = _mm512_add_epi32(w, one);
    }
    _mm512_store_si512(sums[0], aLtO);
    _mm512_store_si512(sums[1], aLeO);
    _mm512_store_si512(sums[2], aLtI);
    _mm512_store_si512(sums[3], aLeI);
    for (int32_t h = 0; h < 16; h += 8) {
      const __m256i lo = _mm256_add_epi32(_mm256_set1_epi32(r + h - n + 1), lane);
      const __m256i* const half[4] = {
          reinterpret_cast<const __m256i*>(sums[0] + h), reinterpret_cast<const __m256i*>(sums[1] + h),
          reinterpret_cast<const __m256i*>(sums[2] + h), reinterpret_cast<const __m256i*>(sums[3] + h)};
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dx + j + h),
                          RciStepAvx2(lo, n, _mm256_load_si256(half[0]), _mm256_load_si256(half[1]),
                                      _mm256_load_si256(half[2]), _mm256_load_si256(half[3])));
    }
  }
}
#endif

// out[k] = float ((1 - 12D[k] x scale) x 100).
void RciValuesPlain(const int32_t* twelveD, int32_t k0, int32_t count, double scale, float* out) {
  for (int32_t k = k0; k < count; ++k) out[k] = static_cast<float>((1.0 - static_cast<double>(twelveD[k]) * scale) * 100.0);
}

#if defined(__x86_64__)
// Packed conversion, multiplication and subtraction round as the single ones
// do (no multiply-add: the target has none).
__attribute__((target("avx2"))) int32_t RciValuesAvx2(const int32_t* twelveD, int32_t count, double scale, float* out) {
  const __m256d s = _mm256_set1_pd(scale), one = _mm256_set1_pd(1.0), hundred = _mm256_set1_pd(100.0);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d d = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(twelveD + k)));
    _mm_storeu_ps(out + k, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(d, s)), hundred)));
  }
  return k;
}
#endif

void RciValues(const int32_t* twelveD, int32_t count, double scale, float* out) {
  int32_t k = 0;
#if defined(__x86_64__)
  if (OscRangeIsa() >= 2) k = RciValuesAvx2(twelveD, count, scale, out);
#endif
  RciValuesPlain(twelveD, k, count, scale, out);
}

// Rows r0 .. r0 + rows - 1, computed in passes of up to 16.
void RciSteps(const int32_t* close, int32_t r0, int32_t rows, int32_t n, int32_t* dx) {
  switch (OscRangeIsa()) {
#if defined(__x86_64__)
    case 3:
      return RciStepsAvx512(close, r0, rows, n, dx);
    case 2:
      return RciStepsAvx2(close, r0, rows, n, dx);
#endif
#if defined(__SSE2__)
    case 1:
      return RciStepsSse2(close, r0, rows, n, dx);
#endif
    default:
      return RciStepsPlain(close, r0, rows, n, dx);
  }
}

}  // namespace

void IndicatorKernels::RciCalc(int32_t column, int32_t n) {
  if (n == 0 || column < 1 || column > 4) return;
  float RciRecordType::*col = column == 1   ? &RciRecordType::RciLineShort
                              : column == 2 ? &RciRecordType::RciLineMiddle
                              : column == 3 ? &RciRecordType::RciLineLong
                                            : &RciRecordType::RciLineSuper;
  RciRecordType* const table = tables_->RciTable;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, params_.ViewFirstBar);
  const int32_t first = std::max(rg.first, n);
  if (n < 2 || n > kRciMax || first > rg.last) {
    for (int32_t r = 1; r <= IndicatorLastRow; ++r) table[r].*col = 0.0f;
    return;
  }
  // Rows first .. rg.last are written below.
  for (int32_t r = 1; r < first; ++r) table[r].*col = 0.0f;
  for (int32_t r = rg.last + 1; r <= IndicatorLastRow; ++r) table[r].*col = 0.0f;
  const BarArrayType& B = *bars_;
  const int32_t from = first - n + 1;  // bar 1 at the earliest

  // Closes by bar index. The window state starts n rows before the first, on
  // n equal closes before bar "from", and slides from there: every step is
  // exact, so the state at a row is that of its window whatever came before.
  // Rows are computed in whole passes of 16, reading closes past the last row.
  constexpr int32_t kPass = 16;
  constexpr int32_t kFront = 2 * kRciMax;
  constexpr int32_t kSpan = kFront + (IndicatorLastRow - BarArrayFirst + 1) + kPass;
  alignas(64) int32_t buffer[kSpan];
  int32_t* const close = buffer + kFront - BarArrayFirst;
  const int32_t start = first - n;  // the flat window ends here
  const int32_t end = rg.last + kPass;
  for (int32_t i = start - n + 1; i < from; ++i) close[i] = 0;
  // Bars with a date (low half) and bars whose split factor rescales earlier
  // closes (high half) counted from bar "from" up to bar i - 1 at i - from:
  // the counts of a window are a difference.
  alignas(64) int32_t counts[IndicatorLastRow + 2];
  counts[0] = 0;
  for (int32_t i = from; i <= rg.last; ++i) {
    close[i] = B[i].Close;
    counts[i - from + 1] = counts[i - from] + (B[i].Date != 0) + (RciSplitActive(B[i].SplitFactor) << 16);
  }
  for (int32_t i = rg.last + 1; i < end; ++i) close[i] = 0;
  alignas(64) int32_t dx[IndicatorLastRow + kPass];
  RciSteps(close, start + 1, rg.last - start, n, dx);  // rows start + 1 .. rg.last
  RciWindow win(n);
  win.Flat(start - n + 1);
  int64_t x = win.x;
  for (int32_t k = 0; k < n - 1; ++k) x += dx[k];
  // 12 D of the rows first .. rg.last in place of their steps (at most
  // 4 (n^3 - n), so int32), then every row's value.
  const int32_t rows = rg.last - first + 1;
  int32_t* const twelveD = dx + n - 1;
  int64_t fixed = win.fixed + 12 * static_cast<int64_t>(first - n) * n * n;  // with lo - 1 = first - n
  for (int32_t k = 0; k < rows; ++k) {
    x += twelveD[k];
    twelveD[k] = static_cast<int32_t>(fixed - x);
    fixed += 12 * static_cast<int64_t>(n) * n;
  }
  alignas(64) float value[IndicatorLastRow + 1];
  RciValues(twelveD, rows, 1.0 / (2.0 * (static_cast<double>(n) * n * n - n)), value);  // 6D/(n^3-n) = 12D x this

  for (int32_t r = first; r <= rg.last; ++r) {
    const int32_t lo = r - n + 1;
    const int32_t window = counts[r + 1 - from] - counts[lo - from];
    // A window that reaches bars without a date is not a complete period.
    if (B[r].Date == 0 || (window & 0xFFFF) < n) {
      table[r].*col = 0.0f;
      continue;
    }
    const int32_t splits = window >> 16;
    if (splits > 0) {
      // Closes before a split are put on the newest basis, then sorted afresh.
      RciEntry e[kRciMax];
      for (int32_t q = 0; q < n; ++q) e[q] = RciEntry{close[lo + q], lo + q};
      for (int32_t q = 0; q < n; ++q) {
        double sc = 1.0;
        const int16_t f = Bar(lo + q).SplitFactor;
        if (!RciSplitActive(f) || !SplitScale(f, sc)) continue;
        for (int32_t p = 0; p < q; ++p) e[p].close = static_cast<int32_t>(std::trunc(e[p].close * sc));
      }
      RciCombSort(e, n);
      table[r].*col = static_cast<float>(RciValue(e, n, lo - 1));
      continue;
    }
    table[r].*col = value[r - first];
  }
}
