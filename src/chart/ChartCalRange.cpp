// Kernels on the extremes of sliding windows: stochastics, the high/low
// lines and Ichimoku.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/ChartCalWork.h"

using namespace chartcal;

namespace chartcal {

void SlideRun(SlideInput& in, int32_t r0, int32_t r1, int32_t n, Extremes& out) {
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
  const int32_t rows = r1 - r0 + 1;
  int32_t k0 = 0;
#if defined(__SSE2__)
  // Four windows a step (the same sums and extremes as the loop below).
  auto load = [](const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto store = [](int32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  const __m128i zero = _mm_setzero_si128();
  for (; k0 + 4 <= rows; k0 += 4) {
    const int32_t e = r0 + k0 - in.from, s0 = e - n + 1;
    const __m128i hc = _mm_sub_epi32(load(in.ch + e + 1), load(in.ch + s0));
    const __m128i lc = _mm_sub_epi32(load(in.cl + e + 1), load(in.cl + s0));
    const __m128i ha = load(hh + s0), hb = load(gh + e);
    const __m128i la = load(hl + s0), lb = load(gl + e);
    const __m128i hGt = _mm_cmpgt_epi32(ha, hb), lLt = _mm_cmplt_epi32(la, lb);
    const __m128i hi = _mm_or_si128(_mm_and_si128(hGt, ha), _mm_andnot_si128(hGt, hb));
    const __m128i lo = _mm_or_si128(_mm_and_si128(lLt, la), _mm_andnot_si128(lLt, lb));
    store(out.hiCount + k0, hc);
    store(out.loCount + k0, lc);
    store(out.hi + k0, _mm_andnot_si128(_mm_cmpeq_epi32(hc, zero), hi));
    store(out.lo + k0, _mm_andnot_si128(_mm_cmpeq_epi32(lc, zero), lo));
  }
#endif
  for (int32_t r = r0 + k0; r <= r1; ++r) {
    const int32_t e = r - in.from, s0 = e - n + 1;
    const int32_t k = r - r0;
    out.hiCount[k] = in.ch[e + 1] - in.ch[s0];
    out.loCount[k] = in.cl[e + 1] - in.cl[s0];
    out.hi[k] = out.hiCount[k] ? std::max(hh[s0], gh[e]) : 0;
    out.lo[k] = out.loCount[k] ? std::min(hl[s0], gl[e]) : 0;
  }
}

}  // namespace chartcal

// ---- stochastics ------------------------------------------------------------------------

void IndicatorKernels::StochasticsCalc(int32_t kind, int32_t n) {
  if (n <= 0 || (kind != 16 && kind != 18)) return;
  float IndicatorRecordType::*fastCol =
      kind == 16 ? &IndicatorRecordType::StcasShortFast : &IndicatorRecordType::StcasLongFast;
  float IndicatorRecordType::*slowCol =
      kind == 16 ? &IndicatorRecordType::StcasShortSlow : &IndicatorRecordType::StcasLongSlow;
  IndicatorRecordType* const table = tables_->IndicatorTable;
  Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n + 4, params_.ViewFirstBar));
  if (params_.CalcWholeRange == 1) {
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
  // Each window's terms once: close at its end - L, and H - L.
  for (int32_t k = 0; k <= rg.last - w0; ++k) {
    w.complete[k] = ex.hiCount[k] == n && Bar(w0 + k).Close != 0;
    w.numTerm[k] = static_cast<int64_t>(Bar(w0 + k).Close) - ex.lo[k];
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
  if (a > 0) SlideRun(w.slide, rg.first, rg.last, std::min(a, kSlideLongest), w.exA);
  if (b > 0) SlideRun(w.slide, rg.first, rg.last, std::min(b, kSlideLongest), w.exB);
  if (c > 0) SlideRun(w.slide, rg.first, rg.last, std::min(c, kSlideLongest), w.exC);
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
