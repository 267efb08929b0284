// Oscillators on window sums: energy ratio, volume ratio, RSI and RCI.
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  const int32_t start = std::max(params_.CalcWholeRange == 1 ? 1 : std::max(n, params_.ViewFirstBar - n + 1), 1);
  const int32_t last = std::min(params_.CalcWholeRange == 1 ? series_.LoadedBarCount : params_.ViewLastBar, IndicatorLastRow);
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
  const int32_t start = std::max(params_.CalcWholeRange == 1 ? 1 : std::max(n, params_.ViewFirstBar - n + 1), 1);
  const int32_t last = std::min(params_.CalcWholeRange == 1 ? series_.LoadedBarCount : params_.ViewLastBar, IndicatorLastRow);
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
#if defined(__SSE2__)
    // Four bars a step; the last step masks the lanes past the window (the
    // close buffer reaches past the newest row, so the load stays inside it).
    const __m128i o = _mm_set1_epi32(vo), i = _mm_set1_epi32(vi);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3), four = _mm_set1_epi32(4);
    __m128i w = _mm_add_epi32(lane, _mm_set1_epi32(65536));
    __m128i aLtO = _mm_setzero_si128(), aLeO = aLtO, aLtI = aLtO, aLeI = aLtO;
    auto step = [&](int32_t b, __m128i wv) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(close + b));
      aLtO = _mm_add_epi32(aLtO, _mm_and_si128(_mm_cmplt_epi32(c, o), wv));
      aLeO = _mm_add_epi32(aLeO, _mm_andnot_si128(_mm_cmpgt_epi32(c, o), wv));
      aLtI = _mm_add_epi32(aLtI, _mm_and_si128(_mm_cmplt_epi32(c, i), wv));
      aLeI = _mm_add_epi32(aLeI, _mm_andnot_si128(_mm_cmpgt_epi32(c, i), wv));
    };
    int32_t b = lo;
    for (; b + 4 <= in; b += 4) {
      step(b, w);
      w = _mm_add_epi32(w, four);
    }
    if (b < in) step(b, _mm_and_si128(w, _mm_cmpgt_epi32(_mm_set1_epi32(in - b), lane)));
    // The four sums side by side.
    const __m128i s1 = _mm_add_epi32(_mm_unpacklo_epi32(aLtO, aLeO), _mm_unpackhi_epi32(aLtO, aLeO));
    const __m128i s2 = _mm_add_epi32(_mm_unpacklo_epi32(aLtI, aLeI), _mm_unpackhi_epi32(aLtI, aLeI));
    alignas(16) int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums),
                    _mm_add_epi32(_mm_unpacklo_epi64(s1, s2), _mm_unpackhi_epi64(s1, s2)));
    ltO = sums[0];
    leO = sums[1];
    ltI = sums[2];
    leI = sums[3];
#else
    for (int32_t b = lo; b < in; ++b) {
      const int32_t c = close[b];
      const int32_t w = 65536 + (b - lo);
      ltO += w & -static_cast<int32_t>(c < vo);
      leO += w & -static_cast<int32_t>(c <= vo);
      ltI += w & -static_cast<int32_t>(c < vi);
      leI += w & -static_cast<int32_t>(c <= vi);
    }
#endif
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

}  // namespace

void IndicatorKernels::RciCalc(int32_t column, int32_t n) {
  if (n == 0 || column < 1 || column > 4) return;
  float RciRecordType::*col = column == 1   ? &RciRecordType::RciLineShort
                              : column == 2 ? &RciRecordType::RciLineMiddle
                              : column == 3 ? &RciRecordType::RciLineLong
                                            : &RciRecordType::RciLineSuper;
  RciRecordType* const table = tables_->RciTable;
  for (int32_t r = 1; r <= IndicatorLastRow; ++r) table[r].*col = 0.0f;
  if (n < 2 || n > kRciMax) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, params_.ViewFirstBar);
  const BarArrayType& B = *bars_;

  // Closes by bar index (the scan reads them as one run).
  int32_t* const close = work_->priceBuf - BarArrayFirst;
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
        const int16_t f = Bar(lo + k).SplitFactor;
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
