// The RCI, stochastics, high/low lines and Ichimoku against the forms they
// replaced (kept below as they were: window sorts and sliding rank sums
// rebuilt after each gap for the RCI, block prefix/suffix extremes for the
// others), bit for bit, over awkward series, view ranges and periods, on
// every instruction-set path this processor has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartCalSimd.h"
#include "chart/ChartCalWork.h"

using namespace chartcal;

namespace {

const KabukaBarRecordType& BarAt(const BarArrayType& B, int32_t i) {
  return (i >= BarArrayFirst && i <= BarArrayLast) ? B[i] : kNoKernelBar;
}

// The prepared bars with the block suffix extremes the former window scan kept.
struct OldSlideInput : SlideInput {
  int32_t hh[kWork], hl[kWork];
};

struct OldWork {
  OldSlideInput slide;
  Extremes exA, exB, exC;
  int64_t numTerm[kSlideMax], denTerm[kSlideMax];
  bool complete[kSlideMax];
  bool rowComplete[kSlideMax];
};

// ---- the former kernels -------------------------------------------------------------------------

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
// is L_k + (E_k + 1) / 2. Kept: A1 = sum b_k L_k, AE = sum b_k E_k and
// Q = sum (t^3 - t) over runs of t equal closes. With base = lo - 1,
// 12 D = 24 sum k^2 - 12 sum k + 12 base n^2 - 24 A1 - 12 AE - Q.
struct RciWindow {
  int64_t a1 = 0, ae = 0, q = 0;
  int64_t n = 0, fixed = 0;  // window length; the part of 12 D fixed by n

  explicit RciWindow(int32_t length) : n(length) {
    const int64_t sk = n * (n + 1) / 2;
    const int64_t sk2 = n * (n + 1) * (2 * n + 1) / 6;
    fixed = 24 * sk2 - 12 * sk;
  }

  // Twelve times D = sum (time rank - price rank)^2 for the window lo..lo+n-1.
  int64_t TwelveD(int32_t lo) const {
    return fixed + 12 * static_cast<int64_t>(lo - 1) * n * n - 24 * a1 - 12 * ae - q;
  }

  void Build(const int32_t* close, int32_t lo) {
    a1 = ae = q = 0;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t v = close[lo + k];
      int64_t below = 0, equal = 0;
      for (int32_t j = 0; j < n; ++j) {
        below += close[lo + j] < v;
        equal += close[lo + j] == v;
      }
      a1 += static_cast<int64_t>(lo + k) * below;
      ae += static_cast<int64_t>(lo + k) * equal;
      q += equal * equal - 1;  // summed over the t entries of a run: t^3 - t
    }
  }

  // Bar lo - 1 leaves and bar lo + n - 1 joins; bars lo..lo + n - 2 stay.
  void Slide(const int32_t* close, int32_t lo) {
    const int32_t out = lo - 1, in = lo + static_cast<int32_t>(n) - 1;
    const int32_t vo = close[out], vi = close[in];
    // Each lane adds 65536 + (bar - lo) under a mask, so one int32 sum holds a
    // count (high half) and a bar sum (low half): windows of at most 150 bars
    // keep the bar sums below 65536.
    int32_t ltO = 0, leO = 0, ltI = 0, leI = 0;
    for (int32_t b = lo; b < in; ++b) {
      const int32_t c = close[b];
      const int32_t w = 65536 + (b - lo);
      ltO += w & -static_cast<int32_t>(c < vo);
      leO += w & -static_cast<int32_t>(c <= vo);
      ltI += w & -static_cast<int32_t>(c < vi);
      leI += w & -static_cast<int32_t>(c <= vi);
    }
    // "At most" holds at least what "below" holds in both halves: no borrow.
    const int64_t nLtO = ltO >> 16, nLeO = leO >> 16, sLeO = leO & 0xFFFF;
    const int64_t nLtI = ltI >> 16, nLeI = leI >> 16, sLeI = leI & 0xFFFF;
    const int64_t nEqO = nLeO - nLtO, sEqO = sLeO - (ltO & 0xFFFF);
    const int64_t nEqI = nLeI - nLtI, sEqI = sLeI - (ltI & 0xFFFF);
    // A bar above v adds its bar number to A1 (its L grows by one); the staying
    // bars' bar numbers sum the same for both values, so only the "at most"
    // parts differ. The entry itself adds bar x L (and bar x E to AE).
    a1 += static_cast<int64_t>(in) * nLtI - static_cast<int64_t>(out) * nLtO + (sLeO - sLeI) +
          (nLeO - nLeI) * lo;
    ae += static_cast<int64_t>(in) * (nEqI + 1) - static_cast<int64_t>(out) * (nEqO + 1) +
          (sEqI - sEqO) + (nEqI - nEqO) * lo;
    q += 3 * (nEqI * nEqI + nEqI) - 3 * (nEqO * nEqO + nEqO);
  }
};


void OldRci(const BarArrayType& B, int32_t loaded, const KernelParams& params, IndicatorTables& tables, int32_t column, int32_t n) {
  if (n == 0 || column < 1 || column > 4) return;
  float RciRecordType::*col = column == 1   ? &RciRecordType::RciLineShort
                              : column == 2 ? &RciRecordType::RciLineMiddle
                              : column == 3 ? &RciRecordType::RciLineLong
                                            : &RciRecordType::RciLineSuper;
  RciRecordType* const table = tables.RciTable;
  for (int32_t r = 1; r <= IndicatorLastRow; ++r) table[r].*col = 0.0f;
  if (n < 2 || n > kRciMax) return;
  const Rows rg = RowsFrom(params, loaded, params.ViewFirstBar);

  // Closes by bar index (the scan reads them as one run).
  std::vector<int32_t> closeBuf(BarArrayLast - BarArrayFirst + 1 + 8);
  int32_t* const close = closeBuf.data() - BarArrayFirst;
  const int32_t first = std::max(rg.first, n);
  if (first > rg.last) return;
  const int32_t from = std::max(first - n + 1, BarArrayFirst);
  for (int32_t i = from; i <= rg.last; ++i) close[i] = B[i].Close;
  // Bars with a date and bars whose split factor rescales earlier closes in
  // the window lo..r, kept as running counts.
  int32_t dated = 0, splits = 0;
  for (int32_t i = from; i < first; ++i) {
    dated += B[i].Date != 0;
    splits += RciSplitActive(B[i].SplitFactor);
  }
  const double invScale = 1.0 / (2.0 * (static_cast<double>(n) * n * n - n));  // 6D/(n^3-n) = 12D x this
  RciWindow win(n);
  int32_t winEnd = -1;  // the row the window state belongs to; -1 none
  for (int32_t r = first; r <= rg.last; ++r) {
    const int32_t lo = r - n + 1;
    dated += B[r].Date != 0;
    splits += RciSplitActive(B[r].SplitFactor);
    if (lo - 1 >= from) {
      dated -= B[lo - 1].Date != 0;
      splits -= RciSplitActive(B[lo - 1].SplitFactor);
    }
    if (B[r].Date == 0) continue;
    // A window that reaches bars without a date is not a complete period.
    if (lo < BarArrayFirst || dated < n) continue;
    if (splits > 0) {
      // Closes before a split are put on the newest basis, then sorted afresh.
      RciEntry e[kRciMax];
      for (int32_t k = 0; k < n; ++k) e[k] = RciEntry{close[lo + k], lo + k};
      for (int32_t k = 0; k < n; ++k) {
        double s = 1.0;
        const int16_t f = BarAt(B, lo + k).SplitFactor;
        if (!RciSplitActive(f) || !SplitScale(f, s)) continue;
        for (int32_t q = 0; q < k; ++q) e[q].close = static_cast<int32_t>(std::trunc(e[q].close * s));
      }
      RciCombSort(e, n);
      table[r].*col = static_cast<float>(RciValue(e, n, lo - 1));
      winEnd = -1;
      continue;
    }
    if (winEnd == r - 1)
      win.Slide(close, lo);
    else
      win.Build(close, lo);
    winEnd = r;
    table[r].*col = static_cast<float>((1.0 - static_cast<double>(win.TwelveD(lo)) * invScale) * 100.0);
  }
}

void OldSlideRun(OldSlideInput& in, int32_t r0, int32_t r1, int32_t n, Extremes& out) {
  int32_t* const gh = in.gh;
  int32_t* const gl = in.gl;
  int32_t* const hh = in.hh;
  int32_t* const hl = in.hl;
  const int32_t m = r1 - in.from + 1;
  for (int32_t k0 = 0; k0 < m; k0 += n) {  // blocks of n
    const int32_t k1 = std::min(k0 + n, m) - 1;
    gh[k0] = in.vh[k0];
    gl[k0] = in.vl[k0];
    for (int32_t k = k0 + 1; k <= k1; ++k) {
      gh[k] = std::max(gh[k - 1], in.vh[k]);
      gl[k] = std::min(gl[k - 1], in.vl[k]);
    }
    hh[k1] = in.vh[k1];
    hl[k1] = in.vl[k1];
    for (int32_t k = k1 - 1; k >= k0; --k) {
      hh[k] = std::max(hh[k + 1], in.vh[k]);
      hl[k] = std::min(hl[k + 1], in.vl[k]);
    }
  }
  for (int32_t r = r0; r <= r1; ++r) {
    const int32_t e = r - in.from, s0 = e - n + 1;
    const int32_t k = r - r0;
    out.hiCount[k] = in.ch[e + 1] - in.ch[s0];
    out.loCount[k] = in.cl[e + 1] - in.cl[s0];
    out.hi[k] = out.hiCount[k] ? std::max(hh[s0], gh[e]) : 0;
    out.lo[k] = out.loCount[k] ? std::min(hl[s0], gl[e]) : 0;
  }
}


// ---- stochastics ------------------------------------------------------------------------

void OldStochastics(const BarArrayType& B, int32_t loaded, const KernelParams& params, IndicatorTables& tables, OldWork& w, int32_t kind, int32_t n) {
  if (n <= 0 || (kind != 16 && kind != 18)) return;
  float IndicatorRecordType::*fastCol =
      kind == 16 ? &IndicatorRecordType::StcasShortFast : &IndicatorRecordType::StcasLongFast;
  float IndicatorRecordType::*slowCol =
      kind == 16 ? &IndicatorRecordType::StcasShortSlow : &IndicatorRecordType::StcasLongSlow;
  IndicatorRecordType* const table = tables.IndicatorTable;
  Rows rg = RowsFrom(params, loaded, std::max(n + 4, params.ViewFirstBar));
  if (params.CalcWholeRange == 1) {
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
  // The extremes start beyond every price a bar can hold; only windows whose
  // n bars all have a date and whose last bar has a close give a value, so a
  // close of 0 never enters a sum.
  const int32_t len = std::min(n, kSlideLongest);
  auto dated = [](const KabukaBarRecordType& b) { return b.Date != 0; };
  SlidePrepare(
      B, w0 - len + 1, rg.last, dated, [](const KabukaBarRecordType& b) { return b.High; }, dated,
      [](const KabukaBarRecordType& b) { return b.Low; }, w.slide);
  OldSlideRun(w.slide, w0, rg.last, len, w.exA);
  const Extremes& ex = w.exA;
  // Each window's terms once: close at its end - L, and H - L.
  for (int32_t k = 0; k <= rg.last - w0; ++k) {
    w.complete[k] = ex.hiCount[k] == n && BarAt(B, w0 + k).Close != 0;
    w.numTerm[k] = static_cast<int64_t>(BarAt(B, w0 + k).Close) - ex.lo[k];
    w.denTerm[k] = static_cast<int64_t>(ex.hi[k]) - ex.lo[k];
  }
  // A row has a value when its three windows are complete; the slow line
  // when the rows r - 2, r - 1 and r all have one.
  for (int32_t r = fastFirst; r <= rg.last; ++r) {
    IndicatorRecordType& t = table[r];
    const int32_t k = r - w0;
    const bool complete = w.complete[k] && w.complete[k - 1] && w.complete[k - 2];
    w.rowComplete[k] = complete;
    const int64_t num = w.numTerm[k] + w.numTerm[k - 1] + w.numTerm[k - 2];
    const int64_t den = w.denTerm[k] + w.denTerm[k - 1] + w.denTerm[k - 2];
    t.*fastCol = (complete && den != 0)
                     ? static_cast<float>(static_cast<double>(num) / static_cast<double>(den) * 100.0)
                     : 0.0f;
    if (r < rg.first) continue;
    t.*slowCol = (complete && w.rowComplete[k - 1] && w.rowComplete[k - 2])
                     ? static_cast<float>((static_cast<double>(table[r - 2].*fastCol) + table[r - 1].*fastCol +
                                           t.*fastCol) /
                                          3.0)
                     : 0.0f;
  }
}

// ---- high/low lines -----------------------------------------------------------------------

void OldHighLow(const BarArrayType& B, int32_t loaded, const KernelParams& params, IndicatorTables& tables, OldWork& w, int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(params, loaded, params.ViewFirstBar);
  IndicatorRecordType* const table = tables.IndicatorTable;
  const int32_t first = std::max(rg.first, n + 1);
  for (int32_t r = rg.first; r <= std::min(first - 1, rg.last); ++r) {
    table[r].HighLine = 0.0f;
    table[r].LowLine = 0.0f;
  }
  if (first > rg.last) return;
  // Windows of bars r-n..r-1, i.e. ending at r-1; the lowest close starts
  // above every price a bar can hold.
  const int32_t len = std::min(n, kSlideLongest);
  SlidePrepare(
      B, first - 1 - len + 1, rg.last - 1, [](const KabukaBarRecordType& b) { return b.Date != 0; },
      [](const KabukaBarRecordType& b) { return std::max(b.Close, 0); },
      [](const KabukaBarRecordType& b) { return b.Date != 0 && b.Close != 0; },
      [](const KabukaBarRecordType& b) { return b.Close; }, w.slide);
  OldSlideRun(w.slide, first - 1, rg.last - 1, len, w.exA);
  const Extremes& ex = w.exA;
  for (int32_t r = first; r <= rg.last; ++r) {
    const int32_t k = r - first;
    table[r].HighLine = ex.hiCount[k] ? static_cast<float>(ex.hi[k]) : 0.0f;
    table[r].LowLine = ex.loCount[k] ? static_cast<float>(ex.lo[k]) : 0.0f;
  }
}

// ---- Ichimoku --------------------------------------------------------------------------------

void OldIchimoku(const BarArrayType& B, int32_t loaded, const KernelParams& params, IndicatorTables& tables, OldWork& w, int32_t a, int32_t b, int32_t c) {
  const Rows rg = RowsFrom(params, loaded, std::max(1, params.ViewFirstBar - 50 - c + 1));
  if (rg.first > rg.last) return;
  // One read of the bars serves the three windows; the lowest low starts
  // above every price a bar can hold.
  const int32_t longest = std::min(std::max({a, b, c, 1}), kSlideLongest);
  SlidePrepare(
      B, rg.first - longest + 1, rg.last, [](const KabukaBarRecordType& x) { return x.Date != 0; },
      [](const KabukaBarRecordType& x) { return std::max(x.High, 0); },
      [](const KabukaBarRecordType& x) { return x.Date != 0 && x.Low != 0; },
      [](const KabukaBarRecordType& x) { return x.Low; }, w.slide);
  if (a > 0) OldSlideRun(w.slide, rg.first, rg.last, std::min(a, kSlideLongest), w.exA);
  if (b > 0) OldSlideRun(w.slide, rg.first, rg.last, std::min(b, kSlideLongest), w.exB);
  if (c > 0) OldSlideRun(w.slide, rg.first, rg.last, std::min(c, kSlideLongest), w.exC);
  // Mid value of a window; a window without prices has none.
  auto mid = [](const Extremes& e, int32_t k) -> float {
    if (e.hiCount[k] == 0 || e.loCount[k] == 0) return 0.0f;
    return static_cast<float>((static_cast<double>(e.hi[k]) + e.lo[k]) / 2.0);
  };
  IchimokuRecordType* const table = tables.IchimokuTable;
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

// ---- series ------------------------------------------------------------------------------------

enum BarShape { kRandomWalk, kUndatedRuns, kSplitFactors, kZeroCloses, kTies, kLarge, kSmall, kShort, kNoBars };

struct ShapeCase {
  BarShape shape;
  const char* name;
  int32_t loaded;
};

// A random walk shaped by the case; the same every run.
std::unique_ptr<BarArrayType> MakeShapeBars(BarShape shape, int32_t loaded, uint32_t seed) {
  auto bars = std::make_unique<BarArrayType>();
  *bars = BarArrayType{};
  uint32_t x = seed;
  auto next = [&x]() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int64_t base = shape == kLarge ? 2'000'000'000 : shape == kSmall ? 3 : 2000;
  int64_t step = shape == kLarge ? 40'000'000 : shape == kSmall ? 1 : 30;
  int64_t prev = base;
  const int32_t last = std::min(loaded + 1, BarArrayLast);  // the live quote row too
  for (int32_t i = 1; i <= last; ++i) {
    KabukaBarRecordType& b = (*bars)[i];
    b.Date = static_cast<uint16_t>(40000 + i);
    auto clamp = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, shape == kSmall ? 1 : 0, 2'147'000'000)); };
    int64_t close = prev + static_cast<int64_t>(next() % (2 * step + 1)) - step;
    if (shape == kTies) close = 100 + next() % 3;
    if (next() % 7 == 0) close = prev;  // unchanged closes
    b.Close = clamp(close);
    b.Open = clamp(b.Close + static_cast<int64_t>(next() % (step + 1)) - step / 2);
    b.High = clamp(std::max<int64_t>(b.Open, b.Close) + static_cast<int64_t>(next() % (step + 1)));
    b.Low = clamp(std::min<int64_t>(b.Open, b.Close) - static_cast<int64_t>(next() % (step + 1)));
    b.Volume = static_cast<float>(1000 + next() % 5000);
    prev = b.Close;
    switch (shape) {
      case kUndatedRuns:
        // Runs of bars without a date, some keeping their prices, some not.
        if (next() % 23 == 0 || (i > 400 && i < 420) || i == 1 || i == loaded) {
          b.Date = 0;
          if (next() % 2) b.Close = b.Open = b.High = b.Low = 0;
        }
        break;
      case kSplitFactors: {
        static const int16_t kFactors[] = {500, 2000, -3, 1000, -2, 250, -30001, 3000};
        if (next() % 37 == 0) b.SplitFactor = kFactors[next() % 8];
        break;
      }
      case kZeroCloses:
        if (next() % 19 == 0) b.Close = 0;
        if (next() % 29 == 0) b.Low = 0;
        if (next() % 31 == 0) b.High = 0;
        break;
      case kNoBars:
        b = KabukaBarRecordType{};
        break;
      default:
        break;
    }
  }
  return bars;
}

const ShapeCase kShapeCases[] = {
    {kRandomWalk, "walk", 1000},        {kUndatedRuns, "undated", 1000},        {kSplitFactors, "splits", 1000},
    {kZeroCloses, "zero closes", 1000}, {kTies, "ties", 1000},                  {kLarge, "large prices", 1000},
    {kSmall, "small prices", 1000},     {kShort, "short", 40},                  {kShort, "very short", 3},
    {kNoBars, "no bars", 1000},         {kRandomWalk, "with live quote", 1001},
};

struct View {
  uint8_t whole;
  int32_t first, last;
};
const View kViews[] = {{1, 1, 1000}, {0, 1, 1000}, {0, 300, 700}, {0, 960, 1001}, {0, 2, 60}};

const int32_t kPeriods[] = {1, 2, 9, 26, 52, 150};

// Every vector width this processor has, the plain loops first.
std::vector<int32_t> Caps() {
  std::vector<int32_t> widths;
  LimitKernelVectorWidth(512);
  const int32_t widest = KernelVectorWidth();
  for (int32_t w : {0, 128, 256, 512})
    if (w <= widest) widths.push_back(w);
  return widths;
}

struct CapGuard {
  ~CapGuard() { LimitKernelVectorWidth(512); }
};

class OldFormTest : public ::testing::Test {
 protected:
  std::unique_ptr<IndicatorTables> want = std::make_unique<IndicatorTables>();
  std::unique_ptr<IndicatorTables> got = std::make_unique<IndicatorTables>();
  std::unique_ptr<OldWork> work = std::make_unique<OldWork>();
  IndicatorKernels kernels;
  CapGuard guard;

  // Runs both forms from cleared tables over every case, view and cap, and
  // compares every byte of the tables.
  template <class Old, class New>
  void Compare(const char* what, Old old, New now) {
    int checked = 0;
    for (const ShapeCase& c : kShapeCases) {
      const auto bars = MakeShapeBars(c.shape, c.loaded, 977u + static_cast<uint32_t>(c.shape));
      for (const View& v : kViews) {
        KernelParams p;
        p.CalcWholeRange = v.whole;
        p.ViewFirstBar = v.first;
        p.ViewLastBar = v.last;
        want->Clear();
        old(*bars, c.loaded, p, *want);
        for (int32_t cap : Caps()) {
          LimitKernelVectorWidth(cap);
          got->Clear();
          kernels.Bind(KernelSeries{bars.get(), c.loaded}, p, *got);
          now(kernels);
          ++checked;
          const std::string where = std::string(what) + ", " + c.name + ", view " + std::to_string(v.first) + ".." +
                                    std::to_string(v.last) + (v.whole ? " (whole)" : "") + ", path " +
                                    std::to_string(cap);
          ExpectSame(want->IndicatorTable, got->IndicatorTable, where);
          ExpectSame(want->RciTable, got->RciTable, where);
          ExpectSame(want->IchimokuTable, got->IchimokuTable, where);
          if (HasFailure()) return;
        }
      }
    }
    EXPECT_GT(checked, 0);
  }

  template <class Row, size_t N>
  void ExpectSame(const Row (&a)[N], const Row (&b)[N], const std::string& where) {
    if (std::memcmp(a, b, sizeof a) == 0) return;
    for (size_t r = 0; r < N; ++r) {
      if (std::memcmp(&a[r], &b[r], sizeof(Row)) == 0) continue;
      const float* fa = reinterpret_cast<const float*>(&a[r]);
      const float* fb = reinterpret_cast<const float*>(&b[r]);
      for (size_t k = 0; k < sizeof(Row) / sizeof(float); ++k)
        if (std::memcmp(fa + k, fb + k, sizeof(float)) != 0)
          ADD_FAILURE() << where << ": row " << r << " column " << k << " was " << fa[k] << ", now " << fb[k];
      return;
    }
  }
};

TEST_F(OldFormTest, Rci) {
  for (int32_t n : kPeriods) {
    // The four columns with different periods each, one of them n.
    const int32_t periods[4] = {n, 9, std::min(n + 7, 150), 150};
    Compare(
        ("RCI " + std::to_string(n)).c_str(),
        [&](const BarArrayType& b, int32_t loaded, const KernelParams& p, IndicatorTables& t) {
          for (int32_t col = 1; col <= 4; ++col) OldRci(b, loaded, p, t, col, periods[col - 1]);
        },
        [&](IndicatorKernels& k) {
          for (int32_t col = 1; col <= 4; ++col) k.RciCalc(col, periods[col - 1]);
        });
  }
}

TEST_F(OldFormTest, StochasticsAndHighLow) {
  for (int32_t n : {1, 2, 9, 26, 52, 150, 1200}) {
    Compare(
        ("stochastics and high/low " + std::to_string(n)).c_str(),
        [&](const BarArrayType& b, int32_t loaded, const KernelParams& p, IndicatorTables& t) {
          OldStochastics(b, loaded, p, t, *work, 16, n);
          OldStochastics(b, loaded, p, t, *work, 18, std::max(1, n / 3));
          OldHighLow(b, loaded, p, t, *work, n);
        },
        [&](IndicatorKernels& k) {
          k.StochasticsCalc(16, n);
          k.StochasticsCalc(18, std::max(1, n / 3));
          k.HighLowCloseCalc(n);
        });
  }
}

TEST_F(OldFormTest, Ichimoku) {
  const int32_t kTriples[][3] = {{9, 26, 52}, {1, 2, 150}, {52, 9, 26}, {0, 26, 0}, {150, 150, 1}, {2000, 9, 26}, {0, 0, 0}, {-3, 2, 9}};
  for (const auto& abc : kTriples) {
    Compare(
        ("Ichimoku " + std::to_string(abc[0]) + "/" + std::to_string(abc[1]) + "/" + std::to_string(abc[2])).c_str(),
        [&](const BarArrayType& b, int32_t loaded, const KernelParams& p, IndicatorTables& t) {
          OldIchimoku(b, loaded, p, t, *work, abc[0], abc[1], abc[2]);
        },
        [&](IndicatorKernels& k) { k.IchimokuCalc(abc[0], abc[1], abc[2]); });
  }
}

}  // namespace
