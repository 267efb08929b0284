#pragma once
// Shared pieces of the kernel files: row ranges, the seeded exponential
// average, split scales, sliding window extremes and the work space of one
// IndicatorKernels object. Only the ChartCal*.cpp files include this.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "chart/ChartCalKernels.h"

// A vector function whose products and sums must round one by one, as the
// plain steps do (no fused multiply-add). GCC fuses them across statements
// (its -ffp-contract=fast) unless told not to; clang fuses only within one
// expression (-ffp-contract=on), and each intrinsic is one of its own.
#if defined(__clang__)
#define VELMORA_ROUND_EACH_STEP
#else
#define VELMORA_ROUND_EACH_STEP __attribute__((optimize("fp-contract=off")))
#endif

namespace chartcal {

struct Rows {
  int32_t first;
  int32_t last;
};

// Rows of a kernel: all loaded bars when CalcWholeRange is set (1, or the
// sheet count 2..4 of a multi-sheet print), else from the
// kernel's view start to the last bar in view.
inline Rows RowsFrom(const KernelParams& p, int32_t loaded, int32_t viewStart) {
  Rows r{};
  if (p.CalcWholeRange != 0) {
    r.first = 1;
    r.last = loaded;
  } else {
    r.first = viewStart;
    r.last = p.ViewLastBar;
  }
  r.first = std::max(r.first, 1);
  r.last = std::min(r.last, IndicatorLastRow);
  return r;
}

// Scale of a split factor: old prices times this give prices on the new basis.
// The 1000 that split-adjusted loads leave at a split changes nothing.
inline bool SplitScale(int16_t f, double& s) {
  if (f == 0 || f == 1000) return false;
  s = f > 0 ? 1.0 / (f / 1000.0) : 1.0 / -f;
  return true;
}

// Seeded exponential average: 0 for the first n-1 values, the mean of the
// first n at the n-th, then prev + 2/(n+1) x (x - prev).
struct SeededEma {
  int32_t n;
  double alpha;
  int32_t i = 0;
  float sum = 0.0f;
  float prev = 0.0f;
  explicit SeededEma(int32_t period) : n(period), alpha(2.0 / (period + 1)) {}
  float Step(double x) {
    ++i;
    if (i < n) {
      sum = static_cast<float>(sum + x);
      return 0.0f;
    }
    if (i == n) {
      sum = static_cast<float>(sum + x);
      prev = static_cast<float>(static_cast<double>(sum) / n);
      return prev;
    }
    prev = static_cast<float>(prev + alpha * (x - prev));
    return prev;
  }
};

// ---- sliding window extremes ---------------------------------------------------------------
// Over windows of n bars ending at r, for r in [r0, r1]: the largest hiOf(i)
// over bars with useHi(i), the smallest loOf(i) over bars with useLo(i), and
// how many bars each saw. Results are indexed r - r0. Extremes of spans
// doubled in place (log2 n vector passes), a window being two spans.
constexpr int32_t kSlideMax = 1100;
// Windows longer than this see nothing more: bars outside the array are empty.
constexpr int32_t kSlideLongest = 1010;

struct Extremes {
  int32_t hi[kSlideMax];
  int32_t lo[kSlideMax];
  int32_t hiCount[kSlideMax];
  int32_t loCount[kSlideMax];
};

// The bars of the windows, read once: values (or "none") and running counts,
// with the doubled spans of the last run (gh, gl).
struct SlideInput {
  static constexpr int32_t kWork = 2 * kSlideMax + 32;
  int32_t from = 0;  // bar of work index 0
  int32_t m = 0;
  int32_t vh[kWork], vl[kWork];
  int32_t ch[kWork + 1], cl[kWork + 1];
  int32_t gh[kWork], gl[kWork];
};

template <class Bars, class UseHi, class HiOf, class UseLo, class LoOf>
void SlidePrepare(const Bars& bars, int32_t from, int32_t last, UseHi useHi, HiOf hiOf, UseLo useLo,
                  LoOf loOf, SlideInput& in) {
  in.from = from;
  in.m = last - from + 1;
  in.ch[0] = in.cl[0] = 0;
  // The running counts stay in registers (a store to vh may alias ch).
  int32_t nh = 0, nl = 0;
  for (int32_t k = 0; k < in.m; ++k) {
    const int32_t i = from + k;
    const bool inArray = i >= BarArrayFirst && i <= BarArrayLast;
    const KabukaBarRecordType& b = inArray ? bars[i] : kNoKernelBar;
    const bool uh = inArray && useHi(b), ul = inArray && useLo(b);
    in.vh[k] = uh ? hiOf(b) : INT32_MIN;
    in.vl[k] = ul ? loOf(b) : INT32_MAX;
    nh += uh;
    nl += ul;
    in.ch[k + 1] = nh;
    in.cl[k + 1] = nl;
  }
}

// Windows of n bars ending at r0..r1 (r0 - n + 1 must not lie before in.from).
void SlideRun(SlideInput& in, int32_t r0, int32_t r1, int32_t n, Extremes& out);

// ---- element-wise passes (ChartCalSimd.cpp) -----------------------------------------------------
// out[j] = float (num[j] / den)
void DivideToFloat(const double* num, double den, float* out, int32_t count);
// A simple moving-average line over bars[skip..count-1], the bars from
// bars[0] on read once: price[j] := the int32 at `column` (in int32s) of
// bars[j] and prefix[j] := the wrapping sum of price[0..j] for every j. When
// the rows are plain (every bar dated, no split, window sums of at most n + 1
// prices below 2^24) they are written: row t (bar skip + t) gets
// ave[t x stride] := s / n, s the sum of the n prices ending at it, and
// dev[t x stride] := float ((price - ave) / ave x 100) in double; both 0 for
// t < n and where s is 0. Otherwise the rows may hold anything.
struct LineScan {
  int64_t most = 0, least = 0;  // largest and smallest price, 0 counted (at least where not plain)
  bool plain = false;           // the rows are written
};
LineScan SimpleLine(const KabukaBarRecordType* bars, int32_t count, int32_t skip, int32_t column, int32_t n,
                    int32_t* price, uint32_t* prefix, float* ave, float* dev, int32_t stride);
// The int32 at `column` (in int32s) of bars[0..count-1] into price, and as
// doubles into xd when it is not null; true when every bar is dated and
// none carries a split factor other than 0 and 1000 (the rows are plain).
bool ColumnScan(const KabukaBarRecordType* bars, int32_t count, int32_t column, int32_t* price, double* xd);
// The rows of a moving-average line from its values: ave[t x stride] :=
// value[t] and dev[t x stride] := float ((price[t] - value[t]) / value[t] x
// 100) in double where the value is not 0; both 0 where it is.
void LineRows(const int32_t* price, const float* value, int32_t count, float* ave, float* dev, int32_t stride);
// out[j] = sqrt (x[j] / den)
void RootOfQuotient(const double* x, double den, double* out, int32_t count);

// ---- exponential chains (ChartCalSimd.cpp) ------------------------------------------------------
// One step of an exponential average as every kernel takes it: the previous
// value p and the next value x in double, the result in single precision.
inline float EmaStep(float p, double x, double alpha) {
  const double base = p;
  return static_cast<float>(base + alpha * (x - base));
}
// v[j] := EmaStep (p, x[j], alpha) for j in 0..count-1, p the value before
// (v[j - 1], `start` for j = 0): the values of the loop step by step, bit for
// bit. Each step waits on the one before, so a long chain runs as segments
// side by side in vector lanes: every segment but the first starts `warm`
// steps before its first row from an estimate of the value there (the
// average in exact arithmetic over the values before it), and the rounded
// steps over those rows bring it onto the values of the segment before
// (two chains that once agree agree from then on). Where a segment's
// warm-up ends off the value the segment before left, that segment is
// carried on step by step from the true value until it meets its lane's
// values. warm 0: a warm-up for alpha that nearly always meets.
void EmaChain(const double* x, int32_t count, double alpha, float start, float* v, int32_t warm = 0);

// ---- instruction sets of the RCI and window-extreme kernels -------------------------------------
// The widest path those kernels take: 3 AVX-512, 2 AVX2, 1 SSE2, 0 plain C++,
// from KernelVectorWidth (ChartCalSimd.h). Every path gives the same bits.
int32_t OscRangeIsa();

// ---- work space ------------------------------------------------------------------------------

}  // namespace chartcal

struct IndicatorKernels::Work {
  chartcal::SlideInput slide;
  chartcal::Extremes exA, exB, exC;
  // stochastics: each window's terms and whether its n bars all have a date
  double numTerm[chartcal::kSlideMax], denTerm[chartcal::kSlideMax];
  float stochQuot[chartcal::kSlideMax], stochFast[chartcal::kSlideMax];  // quotients and means; fast line
  bool complete[chartcal::kSlideMax];
  bool rowComplete[chartcal::kSlideMax];
  // prices of a moving-average line, by bar index
  int32_t priceBuf[BarArrayLast - BarArrayFirst + 1];
  // the two power-line averages
  float shortAve[IndicatorLastRow + 1], longAve[IndicatorLastRow + 1];
  // sliding Bollinger sums by window end, and the exact squared deviations
  int64_t bollSum[chartcal::kSlideMax];
  double bollSumD[chartcal::kSlideMax];
  uint64_t bollSq[chartcal::kSlideMax];
  int32_t bollZeros[chartcal::kSlideMax];
  double bollDev[chartcal::kSlideMax];
  // the lane form's closes from the first window's first bar, as doubles, and
  // their running sums
  double bollClose[BarArrayLast - BarArrayFirst + 1];
  double bollClosePre[BarArrayLast - BarArrayFirst + 2];
  // a moving-average line's running price sums, by bar index
  uint32_t linePrefix[BarArrayLast - BarArrayFirst + 1];
  // an exponential chain's inputs and values (EmaChain), by counted row
  double chainX[BarArrayLast - BarArrayFirst + 1];
  float chainV[BarArrayLast - BarArrayFirst + 1];
  // a second chain's values (the MACD's long average beside its short one)
  float chainW[BarArrayLast - BarArrayFirst + 1];
  // AD% terms by bar: (close - open) / (high - low) x volume, the volume, and
  // 1 for a close of 0, 2 for a bar without range
  double adTerm[BarArrayLast - BarArrayFirst + 1], adVol[BarArrayLast - BarArrayFirst + 1];
  uint8_t adKind[BarArrayLast - BarArrayFirst + 1];
  // money flows by bar: rising, falling, not exact
  int64_t mfiUp[BarArrayLast - BarArrayFirst + 1], mfiDown[BarArrayLast - BarArrayFirst + 1];
  int32_t mfiOdd[BarArrayLast - BarArrayFirst + 1];
  // the ratiocator's index closes and dates by row
  int32_t indexClose[IndicatorLastRow + 1];
  uint16_t indexDate[IndicatorLastRow + 1];
};
