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

// ---- parabolic, many stocks side by side ---------------------------------------------------
// Sixteen stocks' chains run in the lanes of vectors (two of eight doubles
// with AVX-512, four of four with AVX2): each lane takes exactly the steps of
// SarChain::Row, as selects between the same IEEE results (packed operations
// round as the single ones do; no fused multiply-add), so every lane gives
// its stock's bits. Each step loads the lanes' High and Low straight from
// their bars (one 64-bit load a lane: cheaper than a gather of them) and
// stores each lane's stop straight to its table row, so nothing is copied by
// step. The splits are found before the chain, in one pass over each lane's
// bars, so the chain reads no split factor. While every lane has rows left
// the loads and stores go unchecked; past the shortest lane each store checks
// its lane, and a lane whose rows have ended runs on over its last bar, its
// state read at its own last step. A call of fewer than sixteen stocks fills
// the other lanes with copies of its first.

namespace {

constexpr int32_t kSarLanes = SarLanes::kLanes;
// Step and limit (in thousandths) the lanes take: every product of the
// acceleration test is then exact in double, as it is in int32.
constexpr int32_t kSarLargestUnits = 1 << 20;

// Where each lane's bars come from and its stops go: its first bar, its
// rows (at least one), and the place of its first stop.
struct SarFeed {
  const KabukaBarRecordType* bar[kSarLanes];
  int32_t readLeft[kSarLanes];
  float* out[kSarLanes];
};

// The steps below `steps` where a lane meets a split (w.split) and those
// splits in the order of their steps (w.splits), each lane's bars read
// once, four at a time.
void SarSplitsFind(SarLanes& w, const SarFeed& f, int32_t steps) {
  std::memset(w.split, 0, static_cast<size_t>(steps));
  w.splits.clear();
  for (int32_t l = 0; l < kSarLanes; ++l) {
    const KabukaBarRecordType* const b = f.bar[l];
    const int32_t n = f.readLeft[l];
    for (int32_t t0 = 0; t0 < n; t0 += 4) {
      const int32_t t1 = std::min(n, t0 + 4);
      if (t1 - t0 == 4 && (b[t0].SplitFactor | b[t0 + 1].SplitFactor | b[t0 + 2].SplitFactor |
                           b[t0 + 3].SplitFactor) == 0) [[likely]]
        continue;
      for (int32_t t = t0; t < t1; ++t)
        if (b[t].SplitFactor != 0) {
          w.split[t] = 1;
          w.splits.push_back({t, l, b[t].SplitFactor});
        }
    }
  }
  std::stable_sort(w.splits.begin(), w.splits.end(),
                   [](const SarLanes::Split& a, const SarLanes::Split& b) { return a.step < b.step; });
}

// The lanes' divisors at step t, a split step: f / 1000 for a positive
// factor f, -f for a negative one, 1 (x / 1.0 is x) without. `next` is the
// first split not yet taken, and moves past those of step t.
void SarDivisors(const SarLanes& w, int32_t t, size_t& next, double* div) {
  for (int32_t l = 0; l < kSarLanes; ++l) div[l] = 1.0;
  for (; next < w.splits.size() && w.splits[next].step == t; ++next) {
    const SarLanes::Split& e = w.splits[next];
    div[e.lane] = e.factor > 0 ? e.factor / 1000.0 : -static_cast<double>(e.factor);
  }
}

#if defined(__x86_64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Steps 0..steps-1 of the lanes in w, G vectors of eight; every lane has
// rows left before step allLive.
template <int G>
__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw"), optimize("fp-contract=off"))) void SarLanesRun512(
    SarLanes& w, const SarFeed& f, int32_t steps, int32_t allLive) {
  static_assert(8 * G == kSarLanes);
  __m512d ep[G], af[G];
  __m256 next[G];
  __mmask8 up[G];
  int64_t barAt[kSarLanes];
  int64_t left[kSarLanes], lastAt[kSarLanes];
  float* out[kSarLanes];
  for (int32_t l = 0; l < kSarLanes; ++l) {
    out[l] = f.out[l];
    barAt[l] = reinterpret_cast<int64_t>(&f.bar[l]->High);
    left[l] = f.readLeft[l];
    lastAt[l] = (left[l] - 1) * static_cast<int64_t>(sizeof(KabukaBarRecordType));
  }
  const __m512d one = _mm512_set1_pd(1.0);
#pragma GCC unroll 2
  for (int32_t g = 0; g < G; ++g) {
    ep[g] = _mm512_loadu_pd(w.ep + 8 * g);
    af[g] = _mm512_loadu_pd(w.af + 8 * g);
    next[g] = _mm256_loadu_ps(w.next0 + 8 * g);
    up[g] = 0xFF;
  }
  constexpr size_t kRow = sizeof(IndicatorRecordType) / sizeof(float);
  size_t splitAt = 0;
  for (int32_t t = 0; t < steps; ++t) {
    const size_t row = static_cast<size_t>(t) * kRow;
    const int64_t off = static_cast<int64_t>(t) * static_cast<int64_t>(sizeof(KabukaBarRecordType));
    const bool tail = t >= allLive;
    __m512d sar[G], hi[G], lo[G];
#pragma GCC unroll 2
    for (int32_t g = 0; g < G; ++g) {
      __m512i hl;
      if (!tail) [[likely]] {
        int64_t v[8];
        for (int32_t k = 0; k < 8; ++k) std::memcpy(&v[k], reinterpret_cast<const char*>(barAt[8 * g + k]) + off, 8);
        const __m256i a = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(v[0]), v[1], 1)),
            _mm_insert_epi64(_mm_cvtsi64_si128(v[2]), v[3], 1), 1);
        const __m256i b = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(v[4]), v[5], 1)),
            _mm_insert_epi64(_mm_cvtsi64_si128(v[6]), v[7], 1), 1);
        hl = _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1);
      } else {
        // A lane past its rows reads its last bar again.
        int64_t v[8];
        for (int32_t k = 0; k < 8; ++k)
          std::memcpy(&v[k], reinterpret_cast<const char*>(barAt[8 * g + k]) + std::min(off, lastAt[8 * g + k]), 8);
        const __m256i a = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(v[0]), v[1], 1)),
            _mm_insert_epi64(_mm_cvtsi64_si128(v[2]), v[3], 1), 1);
        const __m256i b = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(v[4]), v[5], 1)),
            _mm_insert_epi64(_mm_cvtsi64_si128(v[6]), v[7], 1), 1);
        hl = _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1);
      }
      hi[g] = _mm512_cvtepi32_pd(_mm512_cvtepi64_epi32(hl));
      lo[g] = _mm512_cvtepi32_pd(_mm512_cvtepi64_epi32(_mm512_srli_epi64(hl, 32)));
      sar[g] = _mm512_cvtps_pd(next[g]);
    }
    if (w.split[t]) [[unlikely]] {
      alignas(64) double div[kSarLanes];
      SarDivisors(w, t, splitAt, div);
#pragma GCC unroll 2
      for (int32_t g = 0; g < G; ++g) {
        const __m512d d = _mm512_load_pd(div + 8 * g);
        sar[g] = _mm512_div_pd(sar[g], d);
        ep[g] = _mm512_div_pd(ep[g], d);
      }
    }
    uint32_t upBits = 0;
    __m256 stop[G];
#pragma GCC unroll 2
    for (int32_t g = 0; g < G; ++g) {
      const __mmask8 dn = static_cast<__mmask8>(~up[g]);
      // Up: a low under the stop turns the trend; else a high above the extreme extends it.
      const __mmask8 fu = _mm512_mask_cmp_pd_mask(up[g], lo[g], sar[g], _CMP_LT_OQ);
      const __mmask8 eu = _mm512_mask_cmp_pd_mask(static_cast<__mmask8>(up[g] & ~fu), hi[g], ep[g], _CMP_GT_OQ);
      // Down: the same the other way round.
      const __mmask8 fd = _mm512_mask_cmp_pd_mask(dn, hi[g], sar[g], _CMP_GT_OQ);
      const __mmask8 ed = _mm512_mask_cmp_pd_mask(static_cast<__mmask8>(dn & ~fd), lo[g], ep[g], _CMP_LT_OQ);
      const __mmask8 flip = static_cast<__mmask8>(fu | fd), ext = static_cast<__mmask8>(eu | ed);
      const __mmask8 grow = _mm512_mask_cmp_pd_mask(ext, af[g], _mm512_loadu_pd(w.cap + 8 * g), _CMP_LT_OQ);
      const __m512d s = _mm512_mask_blend_pd(flip, sar[g], ep[g]);
      ep[g] = _mm512_mask_blend_pd(static_cast<__mmask8>(fd | eu),
                                   _mm512_mask_blend_pd(static_cast<__mmask8>(fu | ed), ep[g], lo[g]), hi[g]);
      af[g] = _mm512_mask_blend_pd(flip, _mm512_mask_add_pd(af[g], grow, af[g], one), one);
      up[g] = static_cast<__mmask8>(up[g] ^ flip);
      next[g] = _mm512_cvtpd_ps(_mm512_add_pd(
          s, _mm512_mul_pd(_mm512_mul_pd(af[g], _mm512_loadu_pd(w.step + 8 * g)), _mm512_sub_pd(ep[g], s))));
      stop[g] = _mm512_cvtpd_ps(s);
      upBits |= static_cast<uint32_t>(up[g]) << (8 * g);
    }
    w.up[t] = static_cast<uint16_t>(upBits);
    if (!tail) [[likely]] {
#pragma GCC unroll 2
      for (int32_t g = 0; g < G; ++g) {
        const __m128 a = _mm256_castps256_ps128(stop[g]), b = _mm256_extractf128_ps(stop[g], 1);
        float* const* const o = out + 8 * g;
        _mm_store_ss(o[0] + row, a);
        _mm_store_ss(o[1] + row, _mm_movehdup_ps(a));
        _mm_store_ss(o[2] + row, _mm_movehl_ps(a, a));
        _mm_store_ss(o[3] + row, _mm_shuffle_ps(a, a, 3));
        _mm_store_ss(o[4] + row, b);
        _mm_store_ss(o[5] + row, _mm_movehdup_ps(b));
        _mm_store_ss(o[6] + row, _mm_movehl_ps(b, b));
        _mm_store_ss(o[7] + row, _mm_shuffle_ps(b, b, 3));
      }
    } else {
      alignas(32) float s[kSarLanes];
#pragma GCC unroll 2
      for (int32_t g = 0; g < G; ++g) _mm256_store_ps(s + 8 * g, stop[g]);
      for (int32_t l = 0; l < kSarLanes; ++l)
        if (t < left[l]) out[l][row] = s[l];
    }
    // The forecasts from the shortest lane's last step on, where a lane may end.
    if (t + 1 >= allLive) {
#pragma GCC unroll 2
      for (int32_t g = 0; g < G; ++g) _mm256_storeu_ps(w.next + t * kSarLanes + 8 * g, next[g]);
    }
  }
}

// The same, G vectors of four.
template <int G>
__attribute__((target("avx2"), optimize("fp-contract=off"))) void SarLanesRun256(SarLanes& w, const SarFeed& f,
                                                                                 int32_t steps, int32_t allLive) {
  static_assert(4 * G == kSarLanes);
  __m256d ep[G], af[G], up[G];
  __m128 next[G];
  int64_t barAt[kSarLanes];
  int64_t left[kSarLanes], lastAt[kSarLanes];
  float* out[kSarLanes];
  for (int32_t l = 0; l < kSarLanes; ++l) {
    out[l] = f.out[l];
    barAt[l] = reinterpret_cast<int64_t>(&f.bar[l]->High);
    left[l] = f.readLeft[l];
    lastAt[l] = (left[l] - 1) * static_cast<int64_t>(sizeof(KabukaBarRecordType));
  }
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256i evenOdd = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
#pragma GCC unroll 4
  for (int32_t g = 0; g < G; ++g) {
    ep[g] = _mm256_loadu_pd(w.ep + 4 * g);
    af[g] = _mm256_loadu_pd(w.af + 4 * g);
    next[g] = _mm_loadu_ps(w.next0 + 4 * g);
    up[g] = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  }
  constexpr size_t kRow = sizeof(IndicatorRecordType) / sizeof(float);
  size_t splitAt = 0;
  for (int32_t t = 0; t < steps; ++t) {
    const size_t row = static_cast<size_t>(t) * kRow;
    const int64_t off = static_cast<int64_t>(t) * static_cast<int64_t>(sizeof(KabukaBarRecordType));
    const bool tail = t >= allLive;
    __m256d sar[G], hi[G], lo[G];
#pragma GCC unroll 4
    for (int32_t g = 0; g < G; ++g) {
      __m256i hl;
      if (!tail) [[likely]] {
        int64_t v[4];
        for (int32_t k = 0; k < 4; ++k) std::memcpy(&v[k], reinterpret_cast<const char*>(barAt[4 * g + k]) + off, 8);
        hl = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(v[0]), v[1], 1)),
                                     _mm_insert_epi64(_mm_cvtsi64_si128(v[2]), v[3], 1), 1);
      } else {
        // A lane past its rows reads its last bar again.
        int64_t v[4];
        for (int32_t k = 0; k < 4; ++k)
          std::memcpy(&v[k], reinterpret_cast<const char*>(barAt[4 * g + k]) + std::min(off, lastAt[4 * g + k]), 8);
        hl = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(v[0]), v[1], 1)),
                                     _mm_insert_epi64(_mm_cvtsi64_si128(v[2]), v[3], 1), 1);
      }
      // The Highs (low halves) to the lower 128 bits, the Lows to the upper.
      hl = _mm256_permutevar8x32_epi32(hl, evenOdd);
      hi[g] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(hl));
      lo[g] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(hl, 1));
      sar[g] = _mm256_cvtps_pd(next[g]);
    }
    if (w.split[t]) [[unlikely]] {
      alignas(32) double div[kSarLanes];
      SarDivisors(w, t, splitAt, div);
#pragma GCC unroll 4
      for (int32_t g = 0; g < G; ++g) {
        const __m256d d = _mm256_load_pd(div + 4 * g);
        sar[g] = _mm256_div_pd(sar[g], d);
        ep[g] = _mm256_div_pd(ep[g], d);
      }
    }
    uint32_t upBits = 0;
    __m128 stop[G];
#pragma GCC unroll 4
    for (int32_t g = 0; g < G; ++g) {
      const __m256d fu = _mm256_and_pd(up[g], _mm256_cmp_pd(lo[g], sar[g], _CMP_LT_OQ));
      const __m256d eu = _mm256_andnot_pd(fu, _mm256_and_pd(up[g], _mm256_cmp_pd(hi[g], ep[g], _CMP_GT_OQ)));
      const __m256d fd = _mm256_andnot_pd(up[g], _mm256_cmp_pd(hi[g], sar[g], _CMP_GT_OQ));
      const __m256d ed = _mm256_andnot_pd(fd, _mm256_andnot_pd(up[g], _mm256_cmp_pd(lo[g], ep[g], _CMP_LT_OQ)));
      const __m256d flip = _mm256_or_pd(fu, fd), ext = _mm256_or_pd(eu, ed);
      const __m256d grow = _mm256_and_pd(ext, _mm256_cmp_pd(af[g], _mm256_loadu_pd(w.cap + 4 * g), _CMP_LT_OQ));
      const __m256d s = _mm256_blendv_pd(sar[g], ep[g], flip);
      ep[g] = _mm256_blendv_pd(_mm256_blendv_pd(ep[g], lo[g], _mm256_or_pd(fu, ed)), hi[g], _mm256_or_pd(fd, eu));
      af[g] = _mm256_blendv_pd(_mm256_add_pd(af[g], _mm256_and_pd(grow, one)), one, flip);
      up[g] = _mm256_xor_pd(up[g], flip);
      next[g] = _mm256_cvtpd_ps(_mm256_add_pd(
          s, _mm256_mul_pd(_mm256_mul_pd(af[g], _mm256_loadu_pd(w.step + 4 * g)), _mm256_sub_pd(ep[g], s))));
      stop[g] = _mm256_cvtpd_ps(s);
      upBits |= static_cast<uint32_t>(_mm256_movemask_pd(up[g])) << (4 * g);
    }
    w.up[t] = static_cast<uint16_t>(upBits);
    if (!tail) [[likely]] {
#pragma GCC unroll 4
      for (int32_t g = 0; g < G; ++g) {
        float* const* const o = out + 4 * g;
        _mm_store_ss(o[0] + row, stop[g]);
        _mm_store_ss(o[1] + row, _mm_movehdup_ps(stop[g]));
        _mm_store_ss(o[2] + row, _mm_movehl_ps(stop[g], stop[g]));
        _mm_store_ss(o[3] + row, _mm_shuffle_ps(stop[g], stop[g], 3));
      }
    } else {
      alignas(16) float s[kSarLanes];
#pragma GCC unroll 4
      for (int32_t g = 0; g < G; ++g) _mm_store_ps(s + 4 * g, stop[g]);
      for (int32_t l = 0; l < kSarLanes; ++l)
        if (t < left[l]) out[l][row] = s[l];
    }
    // The forecasts from the shortest lane's last step on, where a lane may end.
    if (t + 1 >= allLive) {
#pragma GCC unroll 4
      for (int32_t g = 0; g < G; ++g) _mm_storeu_ps(w.next + t * kSarLanes + 4 * g, next[g]);
    }
  }
}

#pragma GCC diagnostic pop
#endif

}  // namespace

void IndicatorKernels::ParabolicCalcBatch(IndicatorKernels* const* kernels, int32_t count, int32_t* trend,
                                          int32_t* previousTrend) {
  if (count <= 0) return;
  const int32_t width = KernelVectorWidth();
  if (width < 256) {
    for (int32_t s = 0; s < count; ++s) kernels[s]->ParabolicCalc(trend[s], previousTrend[s]);
    return;
  }
#if defined(__x86_64__)
  // The lanes' states by step live with the first kernel of the call.
  std::unique_ptr<SarLanes>& space = kernels[0]->work_->sarLanes;
  if (!space) space = std::make_unique<SarLanes>();
  SarLanes& w = *space;
  SarFeed f;
  struct Lane {
    int32_t stock = 0, len = 0, last = 0;
    IndicatorRecordType* table = nullptr;
  };
  Lane lane[kSarLanes];
  int32_t lanes = 0;
  auto run = [&] {
    // Steps: the longest lane's rows after its first.
    int32_t steps = 0;
    for (int32_t l = 0; l < lanes; ++l) steps = std::max(steps, lane[l].len);
    int32_t allLive = steps;
    for (int32_t l = 0; l < lanes; ++l) allLive = std::min(allLive, lane[l].len);
    // Lanes without a stock of their own run lane 0's chain again: the same
    // bits to the same rows.
    for (int32_t l = lanes; l < kSarLanes; ++l) {
      w.ep[l] = w.ep[0];
      w.af[l] = w.af[0];
      w.step[l] = w.step[0];
      w.cap[l] = w.cap[0];
      w.next0[l] = w.next0[0];
      f.bar[l] = f.bar[0];
      f.readLeft[l] = f.readLeft[0];
      f.out[l] = f.out[0];
    }
    SarSplitsFind(w, f, steps);
    if (width >= 512) {
      SarLanesRun512<2>(w, f, steps, allLive);
    } else {
      SarLanesRun256<4>(w, f, steps, allLive);
    }
    // Each lane's forecast of the row after its rows and its trends at its last step.
    for (int32_t l = 0; l < lanes; ++l) {
      const Lane& e = lane[l];
      if (e.last + 1 <= IndicatorLastRow) e.table[e.last + 1].ParabolicSar = w.next[(e.len - 1) * kSarLanes + l];
      trend[e.stock] = (w.up[e.len - 1] >> l) & 1;
      previousTrend[e.stock] = e.len >= 2 ? (w.up[e.len - 2] >> l) & 1 : 1;
    }
    lanes = 0;
  };
  for (int32_t s = 0; s < count; ++s) {
    IndicatorKernels& k = *kernels[s];
    const int32_t su = k.params_.ParabolicStep, lu = k.params_.ParabolicLimit;
    if (su < 0 || su > kSarLargestUnits || lu < 0 || lu > kSarLargestUnits / 10) {
      k.ParabolicCalc(trend[s], previousTrend[s]);
      continue;
    }
    trend[s] = previousTrend[s] = 1;
    int32_t first = 0, last = 0;
    if (!k.ParabolicRows(first, last)) continue;
    // The first row as the one-stock chain starts it; the lane takes its state.
    SarChain c;
    c.bars = k.bars_;
    c.table = k.tables_->IndicatorTable;
    c.stepUnits = su;
    c.limitUnits = lu * 10;
    c.step = su * 0.001;
    c.Start(first);
    if (first == last) continue;
    const int32_t l = lanes;
    Lane& e = lane[l];
    e.stock = s;
    e.last = last;
    e.len = last - first;
    e.table = c.table;
    w.ep[l] = c.ep;
    w.af[l] = c.afSteps;
    w.step[l] = c.step;
    // The acceleration test (afSteps + 1) x step <= limit, in integers, as
    // af < cap: af + 1 <= limit / step; with step 0 every extension grows af.
    w.cap[l] = su > 0 ? static_cast<double>((lu * 10) / su) : HUGE_VAL;
    w.next0[l] = c.next;
    f.bar[l] = &(*k.bars_)[first + 1];
    f.readLeft[l] = e.len;
    f.out[l] = &c.table[first + 1].ParabolicSar;
    if (++lanes == kSarLanes) run();
  }
  if (lanes > 0) run();
#endif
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
