#include "chart/ChartCal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

IndicatorRecordType IndicatorTable[IndicatorLastRow + 1];
AverageRecordType AverageTable[IndicatorLastRow + 1];
MacdRecordType MacdTable[MacdLastRow + 1];
RciRecordType RciTable[IndicatorLastRow + 1];
IchimokuRecordType IchimokuTable[IndicatorLastRow + 1];
RatiocatorRecordType RatiocatorTable[IndicatorLastRow + 1];
uint8_t CalcWholeRange = 0;

int32_t ViewFirstBar = 1;
int32_t ViewLastBar = 1000;
int32_t QvzLinePeriods[7] = {};
uint8_t QvzLineFlags = 0;
uint8_t DeviationLineFlags = 0;
uint8_t QvzLineKindFlags = 0;
uint8_t QvzLineUltraKindFlags = 0;
uint8_t MacdShortPeriod = 12;
uint8_t MacdLongPeriod = 26;

namespace {

const KabukaBarRecordType kNoBar{};

// Bars outside the array read as empty bars.
inline const KabukaBarRecordType& Bar(int32_t i) {
  return (i >= BarArrayFirst && i <= BarArrayLast) ? BarArray[i] : kNoBar;
}
inline bool Dated(int32_t i) { return Bar(i).Date != 0; }

struct Rows {
  int32_t first;
  int32_t last;
};

// Rows of a kernel: all loaded bars when CalcWholeRange is 1, else from the
// kernel's view start to the last bar in view.
Rows RowsFrom(int32_t viewStart) {
  Rows r{};
  if (CalcWholeRange == 1) {
    r.first = 1;
    r.last = LoadedBarCount;
  } else {
    r.first = viewStart;
    r.last = ViewLastBar;
  }
  r.first = std::max(r.first, 1);
  r.last = std::min(r.last, IndicatorLastRow);
  return r;
}

// Scale of a split factor: old prices times this give prices on the new basis.
// The 1000 that split-adjusted loads leave at a split changes nothing.
bool SplitScale(int16_t f, double& s) {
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

// Sliding extremes over windows of n bars ending at r, for r in [r0, r1]:
// the largest hiOf(i) over bars with useHi(i), the smallest loOf(i) over bars
// with useLo(i), and how many bars each saw. Results are indexed r - r0.
// Block prefix/suffix extremes: three comparisons per bar whatever n is.
constexpr int32_t kSlideMax = 1100;
struct Extremes {
  int32_t hi[kSlideMax];
  int32_t lo[kSlideMax];
  int32_t hiCount[kSlideMax];
  int32_t loCount[kSlideMax];
};

// The bars of the windows, read once: values (or "none") and running counts.
struct SlideInput {
  static constexpr int32_t kWork = 2 * kSlideMax + 32;
  int32_t from = 0;  // bar of work index 0
  int32_t m = 0;
  int32_t vh[kWork], vl[kWork];
  int32_t ch[kWork + 1], cl[kWork + 1];
};

template <class UseHi, class HiOf, class UseLo, class LoOf>
void SlidePrepare(int32_t from, int32_t last, UseHi useHi, HiOf hiOf, UseLo useLo, LoOf loOf,
                  SlideInput& in) {
  in.from = from;
  in.m = last - from + 1;
  in.ch[0] = in.cl[0] = 0;
  for (int32_t k = 0; k < in.m; ++k) {
    const int32_t i = from + k;
    const bool inArray = i >= BarArrayFirst && i <= BarArrayLast;
    const bool uh = inArray && useHi(i), ul = inArray && useLo(i);
    in.vh[k] = uh ? hiOf(i) : INT32_MIN;
    in.vl[k] = ul ? loOf(i) : INT32_MAX;
    in.ch[k + 1] = in.ch[k] + uh;
    in.cl[k + 1] = in.cl[k] + ul;
  }
}

// Windows of n bars ending at r0..r1 (r0 - n + 1 must not lie before in.from).
void SlideRun(const SlideInput& in, int32_t r0, int32_t r1, int32_t n, Extremes& out) {
  static int32_t gh[SlideInput::kWork], gl[SlideInput::kWork], hh[SlideInput::kWork],
      hl[SlideInput::kWork];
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

template <class UseHi, class HiOf, class UseLo, class LoOf>
void SlideExtremes(int32_t r0, int32_t r1, int32_t n, UseHi useHi, HiOf hiOf, UseLo useLo,
                   LoOf loOf, Extremes& out) {
  static SlideInput in;
  // Bars outside the array are empty, so a longer window sees nothing more.
  n = std::min(n, 1010);
  SlidePrepare(r0 - n + 1, r1, useHi, hiOf, useLo, loOf, in);
  SlideRun(in, r0, r1, n, out);
}

float* AverageCell(int32_t line, int32_t r) {
  AverageRecordType& a = AverageTable[r];
  switch (line) {
    case 1: return &a.Average1;
    case 2: return &a.Average2;
    case 3: return &a.Average3;
    case 4: return &a.Average4;
    case 5: return &a.Average5;
    case 6: return &a.Average6;
    default: return &IndicatorTable[r].ExtraAverage;
  }
}

float* DeviationCell(int32_t line, int32_t r) {
  AverageRecordType& a = AverageTable[r];
  switch (line) {
    case 1: return &a.Deviation1;
    case 2: return &a.Deviation2;
    case 3: return &a.Deviation3;
    case 4: return &a.Deviation4;
    case 5: return &a.Deviation5;
    case 6: return &a.Deviation6;
    default: return &IndicatorTable[r].ExtraDeviation;
  }
}

int32_t BasisPrice(int32_t i, int32_t basis) {
  const KabukaBarRecordType& b = Bar(i);
  return basis == 1 ? b.High : basis == 2 ? b.Low : b.Close;
}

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

void ChartCalReset() {
  std::memset(IndicatorTable, 0, sizeof IndicatorTable);
  std::memset(AverageTable, 0, sizeof AverageTable);
  std::memset(MacdTable, 0, sizeof MacdTable);
  std::memset(RciTable, 0, sizeof RciTable);
  std::memset(IchimokuTable, 0, sizeof IchimokuTable);
  std::memset(RatiocatorTable, 0, sizeof RatiocatorTable);
  CalcWholeRange = 0;
  ViewFirstBar = 1;
  ViewLastBar = 1000;
  std::memset(QvzLinePeriods, 0, sizeof QvzLinePeriods);
  QvzLineFlags = 0;
  DeviationLineFlags = 0;
  QvzLineKindFlags = 0;
  QvzLineUltraKindFlags = 0;
  MacdShortPeriod = 12;
  MacdLongPeriod = 26;
}

void IndicatorTableClear(int32_t start, int32_t end) {
  if (start < 0) start = 1;
  if (end > 1000) end = 1000;
  for (int32_t r = start; r <= end; ++r) {
    IndicatorRecordType& t = IndicatorTable[r];
    const IndicatorRecordType keep = t;
    t = IndicatorRecordType{};
    t.Vr = keep.Vr;
    t.HighLine = keep.HighLine;
    t.LowLine = keep.LowLine;
    t.Dx = keep.Dx;
    t.SeiryokuRaw = keep.SeiryokuRaw;
    t.SeiryokuLineShort = keep.SeiryokuLineShort;
    t.Mfi = keep.Mfi;
    t.AdPercent = keep.AdPercent;
    t.Adx = keep.Adx;
    t.SafeZone = keep.SafeZone;
  }
}

// ---- single-bar kernels ----------------------------------------------------------

// The three single-bar kernels run once per bar of a pane, so they are kept
// to plain double arithmetic: sums of closes are exact integers, and the other
// sums are exact in double while price x volume stays below 2^53.

namespace {
// The n bars ending at a as one run of the bar array, or null when the
// window leaves the array (those windows go the slow way through Bar()).
inline const KabukaBarRecordType* Window(int32_t a, int32_t n) {
  if (n <= 0 || a - n + 1 < BarArrayFirst || a > BarArrayLast) return nullptr;
  return &BarArray[a - n + 1];
}
}  // namespace

double AdPercentCalc(int32_t a, int32_t n) {
  static KabukaBarRecordType copy[2048];
  const KabukaBarRecordType* w = Window(a, n);
  if (!w) {
    if (n <= 0 || n > 2048) return 0.0;
    for (int32_t k = 0; k < n; ++k) copy[k] = Bar(a - n + 1 + k);
    w = copy;
  }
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

double MfiCalc(int32_t a, int32_t n) {
  static KabukaBarRecordType copy[2048];
  const KabukaBarRecordType* w = Window(a, n);
  if (!w) {
    if (n <= 0 || n > 2048) return 0.0;
    for (int32_t k = 0; k < n; ++k) copy[k] = Bar(a - n + 1 + k);
    w = copy;
  }
  // Typical price p = (high + low + close) / 3; the sums run on 3p, which
  // orders the same and leaves P / N unchanged.
  double pos = 0.0, neg = 0.0;
  if (w[0].Close == 0) return 0.0;
  int64_t prevP3 = static_cast<int64_t>(w[0].High) + w[0].Low + w[0].Close;
  for (int32_t k = 1; k < n; ++k) {
    const KabukaBarRecordType& b = w[k];
    if (b.Close == 0) return 0.0;
    const int64_t p3 = static_cast<int64_t>(b.High) + b.Low + b.Close;
    // Branch-free (the direction is a coin toss on real prices): weights by
    // the sign of the change; an equal p adds nothing.
    static constexpr double kRise[3] = {0.0, 0.0, 1.0};
    static constexpr double kFall[3] = {1.0, 0.0, 0.0};
    const int32_t dir = (p3 > prevP3) - (p3 < prevP3) + 1;
    const double flow = static_cast<double>(p3) * b.Volume;
    pos += flow * kRise[dir];
    neg += flow * kFall[dir];
    prevP3 = p3;
  }
  if (neg == 0.0) return 0.0;
  return 100.0 - 100.0 / (1.0 + pos / neg);
}

double BollingerSigmaCalc(int32_t a, int32_t n, float& mean) {
  mean = 0.0f;
  if (n <= 0) return 0.0;
  static KabukaBarRecordType copy[2048];
  const KabukaBarRecordType* w = Window(a, n);
  if (!w) {
    if (n > 2048) return 0.0;
    for (int32_t k = 0; k < n; ++k) copy[k] = Bar(a - n + 1 + k);
    w = copy;
  }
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

// ---- power line --------------------------------------------------------------------

void SeiryokuEmaCalc(int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(std::max(n, ViewFirstBar - n));
  SeededEma ema(n);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    if (!Dated(r)) continue;
    IndicatorTable[r].WorkAverage = ema.Step(IndicatorTable[r].SeiryokuRaw);
  }
}

void SeiryokuLineCalc(int32_t s, int32_t l) {
  // SeiryokuRaw of rows 0..1001: the change x volume from the second counted
  // bar of the rows on, else 0 (WorkAverage is written whole below).
  const Rows rg = RowsFrom(ViewFirstBar - 1);
  int32_t counted = 0;
  for (int32_t r = 0; r <= IndicatorLastRow; ++r) {
    float raw = 0.0f;
    const KabukaBarRecordType& b = Bar(r);
    if (r >= rg.first && r <= rg.last && b.Date != 0 && b.Close != 0 && ++counted >= 2)
      raw = static_cast<float>(static_cast<double>(b.Close - Bar(r - 1).Close) * b.Volume);
    IndicatorTable[r].SeiryokuRaw = raw;
  }
  // The two averages in one pass, as SeiryokuEmaCalc (s) and then (l) would
  // leave them: the short one in SeiryokuLineShort, the long one in
  // WorkAverage (row 1001 keeps the short one's value unless the long one runs there).
  static float shortAve[IndicatorLastRow + 1], longAve[IndicatorLastRow + 1];
  std::memset(shortAve, 0, sizeof shortAve);
  std::memset(longAve, 0, sizeof longAve);
  const Rows none{1, 0};
  const Rows rs = s > 0 ? RowsFrom(std::max(s, ViewFirstBar - s)) : none;
  const Rows rl = l > 0 ? RowsFrom(std::max(l, ViewFirstBar - l)) : none;
  SeededEma es(std::max(s, 1)), el(std::max(l, 1));
  bool longAtLastRow = false;
  for (int32_t r = std::min(rs.first, rl.first); r <= std::max(rs.last, rl.last); ++r) {
    if (!Dated(r)) continue;
    const float x = IndicatorTable[r].SeiryokuRaw;
    if (r >= rs.first && r <= rs.last) shortAve[r] = es.Step(x);
    if (r >= rl.first && r <= rl.last) {
      longAve[r] = el.Step(x);
      longAtLastRow = longAtLastRow || r == IndicatorLastRow;
    }
  }
  for (int32_t r = 0; r <= 1000; ++r) IndicatorTable[r].WorkAverage = longAve[r];
  IndicatorTable[IndicatorLastRow].WorkAverage =
      longAtLastRow ? longAve[IndicatorLastRow] : shortAve[IndicatorLastRow];
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    IndicatorTable[r].SeiryokuLineShort = shortAve[r];
    IndicatorTable[r].SeiryokuLineLong = IndicatorTable[r].WorkAverage;
  }
}

// ---- S-ROC ----------------------------------------------------------------------------

void SRocCalc(int32_t n, int32_t k) {
  if (n <= 0 || k <= 0) return;
  const Rows rg = RowsFrom(ViewFirstBar >= n + k ? ViewFirstBar - n - k : ViewFirstBar);
  int32_t i = 0;
  float sum = 0.0f, prev = 0.0f, prev2 = 0.0f;
  const double alpha = 2.0 / (n + 1);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const KabukaBarRecordType& b = Bar(r);
    if (b.Date == 0) continue;
    ++i;
    double s = 1.0;
    const bool split = SplitScale(b.SplitFactor, s);
    float v;
    if (i <= n) {
      if (split) sum = static_cast<float>(sum * s);
      sum = static_cast<float>(sum + static_cast<double>(b.Close));
      v = i == n ? static_cast<float>(static_cast<double>(sum) / n) : 0.0f;
    } else {
      const double base = split ? prev2 * s : prev;
      v = static_cast<float>(base + alpha * (b.Close - base));
    }
    IndicatorTable[r].WorkAverage = v;
    prev2 = prev;
    prev = v;
    if (i > n + k) {
      const float earlier = IndicatorTable[r - k + 1].WorkAverage;
      if (earlier != 0.0f)
        IndicatorTable[r].SRoc = static_cast<float>((static_cast<double>(v) / earlier - 1.0) * 100.0);
    } else if (i > n) {
      IndicatorTable[r].SRoc = 0.0f;
    }
  }
}

// ---- moving-average lines ------------------------------------------------------------

void QvzLineCalc(int32_t line, int32_t n, int32_t basis, int32_t exponential) {
  if (line < 1 || line > 7 || n <= 0) return;
  const Rows rg = RowsFrom(std::max(1, ViewFirstBar - 2 * n - 1));
  if (rg.first > rg.last) return;
  // The line's two columns as a base and a stride in floats.
  float* avg = AverageCell(line, 0);
  float* dev = DeviationCell(line, 0);
  const int32_t stride = line == 7 ? static_cast<int32_t>(sizeof(IndicatorRecordType) / sizeof(float))
                                   : static_cast<int32_t>(sizeof(AverageRecordType) / sizeof(float));
  // Every row of the range is written once: the line's values, or zeros.
  // Basis prices in a work copy: a split rescales the copy, never the bars.
  static int32_t priceBuf[BarArrayLast - BarArrayFirst + 1];
  int32_t* const price = priceBuf - BarArrayFirst;
  const int32_t copyFrom = std::max(rg.first - n, BarArrayFirst);
  bool exactFloats = true;
  for (int32_t i = copyFrom; i <= rg.last; ++i) {
    price[i] = BasisPrice(i, basis);
    exactFloats = exactFloats && price[i] < (1 << 24) && price[i] > -(1 << 24);
  }
  auto priceAt = [&](int32_t i) -> int32_t { return i >= copyFrom ? price[i] : 0; };

  int32_t i = 0;
  float sum = 0.0f, v = 0.0f, vPrev = 0.0f, vPrev2 = 0.0f;
  const double alpha = 2.0 / (n + 1);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const KabukaBarRecordType& b = BarArray[r];
    if (b.Date == 0) {
      sum = 0.0f;
      i = 0;
      avg[r * stride] = 0.0f;
      dev[r * stride] = 0.0f;
      continue;
    }
    ++i;
    double s = 1.0;
    const bool split = b.SplitFactor != 0 && SplitScale(b.SplitFactor, s);
    const int32_t x = price[r];
    if (exponential) {
      if (i <= n) {
        if (split) sum = static_cast<float>(sum * s);
        sum = static_cast<float>(sum + static_cast<double>(x));
        v = i == n ? static_cast<float>(static_cast<double>(sum) / n) : 0.0f;
      } else {
        const double base = split ? vPrev2 * s : vPrev;
        v = static_cast<float>(base + alpha * (x - base));
      }
      vPrev2 = vPrev;
      vPrev = v;
    } else {
      if (split) {
        sum = static_cast<float>(sum * s);
        for (int32_t q = std::max(r - n, std::max(1, copyFrom)); q <= r - 1; ++q) {
          price[q] = static_cast<int32_t>(std::trunc(price[q] * s));
          exactFloats = exactFloats && price[q] < (1 << 24) && price[q] > -(1 << 24);
        }
      }
      // Prices below 2^24 are exact floats, so float adds round the same as
      // double adds stored back to single precision.
      if (exactFloats) {
        sum += static_cast<float>(x);
        if (i > n) {
          sum -= static_cast<float>(priceAt(r - n));
          v = static_cast<float>(static_cast<double>(sum) / n);
        }
      } else {
        sum = static_cast<float>(sum + static_cast<double>(x));
        if (i > n) {
          sum = static_cast<float>(sum - static_cast<double>(priceAt(r - n)));
          v = static_cast<float>(static_cast<double>(sum) / n);
        }
      }
    }
    if (v != 0.0f) {
      avg[r * stride] = v;
      dev[r * stride] = static_cast<float>((x - static_cast<double>(v)) / v * 100.0);
    } else {
      avg[r * stride] = 0.0f;
      dev[r * stride] = 0.0f;
    }
  }
}

namespace {
// Price basis from a pair of bits: the first gives highs, else the second lows, else closes.
int32_t BasisFromBits(uint8_t flags, int32_t pairShift) {
  if (flags & (1u << pairShift)) return 1;
  if (flags & (2u << pairShift)) return 2;
  return 0;
}
}  // namespace

void QvzLinesCalc() {
  if (CurAshi == AshiType::Day || CurAshi == AshiType::Week || CurAshi == AshiType::Month) {
    for (int32_t k = 1; k <= 6; ++k) {
      const uint8_t bit = static_cast<uint8_t>(1u << (k - 1));
      const bool wanted = (QvzLineFlags & bit) || (k >= 2 && k <= 5 && (DeviationLineFlags & bit));
      if (!wanted) continue;
      int32_t n = QvzLinePeriods[k];
      if (TeisuRec.OwarineChart == 1 && k <= 3) n = k == 1 ? 5 : k == 2 ? 13 : 20;
      if (n == 0) continue;
      const int32_t exponential = (TeisuRec.MvaEmaFlags & bit) ? 1 : 0;
      int32_t basis;
      if (k == 1)
        basis = BasisFromBits(QvzLineUltraKindFlags, 0);
      else if (k == 6)
        basis = BasisFromBits(QvzLineUltraKindFlags, 2);
      else
        basis = BasisFromBits(QvzLineKindFlags, 2 * (k - 2));
      QvzLineCalc(k, n, basis, exponential);
    }
  } else if (CurAshi == AshiType::Year) {
    if ((TeisuRec.Ashi[2].OscFlags & 64) && TeisuRec.MvaYear != 0)
      QvzLineCalc(1, TeisuRec.MvaYear, BasisFromBits(QvzLineKindFlags, 0),
                  (TeisuRec.QvzLineParam & 1) ? 1 : 0);
  }
}

// ---- MACD ----------------------------------------------------------------------------

void MacdCalc(int32_t s, int32_t l) {
  const int32_t last = std::min(ViewLastBar, MacdLastRow);
  for (int32_t r = 0; r <= last; ++r) MacdTable[r] = MacdRecordType{};
  if (s <= 0 || l <= 0) return;
  const int32_t g = TeisuRec.MacdSignal;
  const int32_t h = TeisuRec.MacdHistSignal;
  const int32_t first = std::max(1, ViewFirstBar - l - 7 - g - h);
  // Seed sums of very high prices run in hundreds.
  const int32_t e = Bar(first).Close > 1000000 ? 100 : 1;
  int32_t j = 0, k = 0, m = 0;
  float sumS = 0.0f, sumL = 0.0f, aveS = 0.0f, aveL = 0.0f, sig = 0.0f, hist = 0.0f;
  const double alphaS = 2.0 / (s + 1), alphaL = 2.0 / (l + 1);
  for (int32_t r = first; r <= last; ++r) {
    const int32_t c = Bar(r).Close;
    if (c <= 0) continue;
    ++j;
    MacdRecordType& t = MacdTable[r];
    if (j <= s) {
      sumS = static_cast<float>(sumS + static_cast<double>(c / e));
      if (j == s) aveS = static_cast<float>(static_cast<double>(sumS) / s * e);
    } else {
      aveS = static_cast<float>(aveS + alphaS * (c - static_cast<double>(aveS)));
    }
    if (j >= s) t.MacdShortAverage = aveS;
    if (j <= l) {
      sumL = static_cast<float>(sumL + static_cast<double>(c / e));
      if (j == l) aveL = static_cast<float>(static_cast<double>(sumL) / l * e);
    } else {
      aveL = static_cast<float>(aveL + alphaL * (c - static_cast<double>(aveL)));
    }
    if (j >= l) t.MacdLongAverage = aveL;
    if (j <= l) continue;
    ++k;
    const float value = static_cast<float>(static_cast<double>(aveS) - aveL);
    t.MacdValue = value;
    if (g <= 0) {
      t.MacdSignalLine = 0.0f;
    } else {
      sig = static_cast<float>(sig + static_cast<double>(value));
      if (k < g) continue;
      if (k > g) sig = static_cast<float>(sig - static_cast<double>(MacdTable[r - g].MacdValue));
      t.MacdSignalLine = static_cast<float>(static_cast<double>(sig) / g);
    }
    t.MacdHistogram = static_cast<float>(static_cast<double>(value) - t.MacdSignalLine);
    ++m;
    hist = static_cast<float>(hist + static_cast<double>(t.MacdHistogram));
    if (h > 0) {
      if (m > h) hist = static_cast<float>(hist - static_cast<double>(MacdTable[r - h].MacdHistogram));
      if (m >= h) t.MacdHistogramAverage = static_cast<float>(static_cast<double>(hist) / h);
    }
  }
}

void MacdRangeGet(float& max, float& min) {
  MacdCalc(MacdShortPeriod, MacdLongPeriod);
  max = 0.0f;
  min = 0.0f;
  const int32_t last = std::min(ViewLastBar, MacdLastRow);
  for (int32_t r = std::max(ViewFirstBar, 0); r <= last; ++r) {
    if (!Dated(r)) continue;
    const MacdRecordType& t = MacdTable[r];
    max = std::max({max, t.MacdValue, t.MacdSignalLine});
    if (min == 0.0f) min = t.MacdValue;
    min = std::min({min, t.MacdValue, t.MacdSignalLine});
  }
}

// ---- momentum and ROC -----------------------------------------------------------------

void MomentumRocCalc(int32_t n, int32_t a, int32_t kind) {
  if (n <= 0 || (kind != 1 && kind != 2)) return;
  const Rows rg = RowsFrom(std::max(n, ViewFirstBar - n));
  float IndicatorRecordType::*valCol =
      kind == 1 ? &IndicatorRecordType::Momentum : &IndicatorRecordType::Roc;
  float IndicatorRecordType::*aveCol =
      kind == 1 ? &IndicatorRecordType::MomentumAverage : &IndicatorRecordType::RocAverage;
  int32_t j = 0;
  float seed = 0.0f, ave = 0.0f;
  const double alpha = a > 0 ? 2.0 / (a + 1) : 0.0;
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const KabukaBarRecordType& b = Bar(r);
    if (b.Date == 0 || b.Close == 0) continue;
    ++j;
    IndicatorRecordType& t = IndicatorTable[r];
    if (j < n) {
      t.*valCol = 0.0f;
      t.*aveCol = 0.0f;
      continue;
    }
    const int32_t ref = Bar(r - n + 1).Close;
    if (kind == 1)
      t.*valCol = static_cast<float>(b.Close - ref);
    else if (ref != 0)
      t.*valCol = static_cast<float>((static_cast<double>(b.Close) / ref - 1.0) * 100.0);
    const float v = t.*valCol;
    if (a <= 0) {
      t.*aveCol = 0.0f;
      continue;
    }
    // The seed is the mean of the a values ending at the (n+a)-th counted bar.
    if (j < n + a) {
      if (j > n) seed = static_cast<float>(seed + static_cast<double>(v));
      ave = 0.0f;
    } else if (j == n + a) {
      seed = static_cast<float>(seed + static_cast<double>(v));
      ave = static_cast<float>(static_cast<double>(seed) / a);
    } else {
      ave = static_cast<float>(ave + alpha * (static_cast<double>(v) - ave));
    }
    t.*aveCol = ave;
  }
}

// ---- parabolic --------------------------------------------------------------------------

void ParabolicCalc(int32_t& trend, int32_t& previousTrend) {
  trend = 1;
  previousTrend = 1;
  const Rows rg = RowsFrom(ViewFirstBar);
  // Leading bars without a date have no price to start from; every row from
  // the first dated one on is written below.
  int32_t f = rg.first;
  while (f <= rg.last && !Dated(f)) ++f;
  for (int32_t r = rg.first; r < f; ++r) IndicatorTable[r].ParabolicSar = 0.0f;
  if (f > rg.last) return;
  const int32_t stepUnits = TeisuRec.ParabolicStep;        // thousandths
  const int32_t limitUnits = TeisuRec.ParabolicLimit * 10;  // thousandths
  const double step = stepUnits * 0.001;
  int32_t afSteps = 1;  // af = afSteps x step
  bool up = true, prevUp = true;
  double sar = Bar(f).Low;
  double ep = Bar(f).Low;
  IndicatorTable[f].ParabolicSar = static_cast<float>(sar);
  float next = static_cast<float>(sar + afSteps * step * (ep - sar));
  if (f + 1 <= IndicatorLastRow) IndicatorTable[f + 1].ParabolicSar = next;
  for (int32_t r = f + 1; r <= rg.last; ++r) {
    const KabukaBarRecordType& b = Bar(r);
    sar = next;
    if (b.SplitFactor != 0) {
      const double div = b.SplitFactor > 0 ? b.SplitFactor / 1000.0 : -b.SplitFactor;
      sar /= div;
      ep /= div;
    }
    prevUp = up;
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
    IndicatorTable[r].ParabolicSar = static_cast<float>(sar);
    next = static_cast<float>(sar + afSteps * step * (ep - sar));
    if (r + 1 <= IndicatorLastRow) IndicatorTable[r + 1].ParabolicSar = next;
  }
  trend = up ? 1 : 0;
  previousTrend = prevUp ? 1 : 0;
}

// ---- DMI ------------------------------------------------------------------------------

void AdxCalc(int32_t kind, int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(std::max(n, ViewFirstBar - n));
  SeededEma ema(n);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    IndicatorRecordType& t = IndicatorTable[r];
    if (kind == 1)
      t.Adx = ema.Step(t.Dx);
    else
      t.Adxr = ema.Step(t.Adx);
  }
}

void DmiCalc(int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(std::max(n, ViewFirstBar - n));
  int32_t j = 0;
  // Window sums in double, where the float ratios add and drop out exactly:
  // single-precision sums would keep a residue once the moves leave the
  // window (a trading halt gave DX far outside 0..100). A side whose window
  // holds no non-zero ratio sums to exactly 0.
  double sumP = 0.0, sumM = 0.0;
  int32_t liveP = 0, liveM = 0;
  // ADX and ADXR run over the same rows: their averages step along here
  // (as AdxCalc (1, n) and AdxCalc (2, n) would after the loop).
  SeededEma adx(n), adxr(n);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    IndicatorRecordType& t = IndicatorTable[r];
    const KabukaBarRecordType& b = Bar(r);
    if (b.Date == 0) {
      // No bar: no value (the ADX counts this row).
      t.DiPlus = t.DiMinus = t.Dx = 0.0f;
      t.Adx = adx.Step(t.Dx);
      t.Adxr = adxr.Step(t.Adx);
      continue;
    }
    ++j;
    const KabukaBarRecordType& p = Bar(r - 1);
    if (p.Date == 0) {
      // Nothing before this bar to move from.
      t.DmPlusRatio = t.DmMinusRatio = 0.0f;
    } else {
      int64_t plus = static_cast<int64_t>(b.High) - p.High;
      int64_t minus = static_cast<int64_t>(p.Low) - b.Low;
      // Only the larger move counts; both negative or equal: neither
      // (written without branches: the larger one is a coin toss).
      const bool none = (plus < 0 && minus < 0) || plus == minus;
      const bool plusWins = !none && plus > minus;
      const bool minusWins = !none && minus > plus;
      plus = plusWins ? plus : 0;
      minus = minusWins ? minus : 0;
      const int64_t tr = std::max({std::llabs(static_cast<int64_t>(b.High) - b.Low),
                                   std::llabs(static_cast<int64_t>(b.High) - p.Close),
                                   std::llabs(static_cast<int64_t>(p.Close) - b.Low)});
      if (tr != 0) {
        // At most one side is non-zero, and 0 / tr is +0: one division serves both.
        const float ratio = static_cast<float>(static_cast<double>(plus + minus) / tr);
        t.DmPlusRatio = plusWins ? ratio : 0.0f;
        t.DmMinusRatio = minusWins ? ratio : 0.0f;
      }
    }
    sumP += t.DmPlusRatio;
    sumM += t.DmMinusRatio;
    liveP += t.DmPlusRatio != 0.0f;
    liveM += t.DmMinusRatio != 0.0f;
    if (j > n) {
      const IndicatorRecordType& o = IndicatorTable[r - n];
      sumP -= o.DmPlusRatio;
      sumM -= o.DmMinusRatio;
      liveP -= o.DmPlusRatio != 0.0f;
      liveM -= o.DmMinusRatio != 0.0f;
    }
    if (liveP == 0) sumP = 0.0;
    if (liveM == 0) sumM = 0.0;
    if (j < n) {
      t.DiPlus = t.DiMinus = t.Dx = 0.0f;
    } else {
      t.DiPlus = static_cast<float>(static_cast<double>(sumP) / n);
      t.DiMinus = static_cast<float>(static_cast<double>(sumM) / n);
      const double total = static_cast<double>(t.DiPlus) + t.DiMinus;
      t.Dx = total != 0.0
                 ? static_cast<float>(std::fabs(static_cast<double>(t.DiPlus) - t.DiMinus) / total * 100.0)
                 : 0.0f;
    }
    t.Adx = adx.Step(t.Dx);
    t.Adxr = adxr.Step(t.Adx);
  }
}

// ---- stochastics ------------------------------------------------------------------------

void StochasticsCalc(int32_t kind, int32_t n) {
  if (n <= 0 || (kind != 16 && kind != 18)) return;
  float IndicatorRecordType::*fastCol =
      kind == 16 ? &IndicatorRecordType::StcasShortFast : &IndicatorRecordType::StcasLongFast;
  float IndicatorRecordType::*slowCol =
      kind == 16 ? &IndicatorRecordType::StcasShortSlow : &IndicatorRecordType::StcasLongSlow;
  Rows rg = RowsFrom(std::max(n + 4, ViewFirstBar));
  if (CalcWholeRange == 1) {
    // Rows whose three windows do not all lie within the bars hold no value.
    const int32_t upto = std::min(n + 3, rg.last);
    for (int32_t r = rg.first; r <= upto; ++r) {
      IndicatorTable[r].*fastCol = 0.0f;
      IndicatorTable[r].*slowCol = 0.0f;
    }
    rg.first = std::max(rg.first, n + 4);
  }
  if (rg.first > rg.last) return;
  // Fast values of the two rows before the first are computed too, so the
  // first slow values do not depend on earlier calls.
  const int32_t fastFirst = std::max(rg.first - 2, n + 2);
  const int32_t w0 = fastFirst - 2;  // first window end needed
  static Extremes ex;
  SlideExtremes(
      w0, rg.last, n, [](int32_t i) { return Dated(i); },
      [](int32_t i) { return std::max(Bar(i).High, -1000000); }, [](int32_t i) { return Dated(i); },
      [](int32_t i) { return std::min(Bar(i).Low, 1000000); }, ex);
  // Each window's terms once: close at its end - L, and H - L.
  static int64_t numTerm[kSlideMax], denTerm[kSlideMax];
  static bool hasBars[kSlideMax];
  for (int32_t k = 0; k <= rg.last - w0; ++k) {
    const int64_t hi = std::max(ex.hi[k], -1000000);
    const int64_t lo = std::min(ex.lo[k], 1000000);
    hasBars[k] = ex.hiCount[k] != 0;
    numTerm[k] = Bar(w0 + k).Close - lo;
    denTerm[k] = hi - lo;
  }
  for (int32_t r = fastFirst; r <= rg.last; ++r) {
    IndicatorRecordType& t = IndicatorTable[r];
    if (!Dated(r)) {
      t.*fastCol = 0.0f;
      if (r >= rg.first) t.*slowCol = 0.0f;
      continue;
    }
    // The windows ending at r, r - 1 and r - 2.
    const int32_t k = r - w0;
    const bool empty = !(hasBars[k] && hasBars[k - 1] && hasBars[k - 2]);
    const int64_t num = numTerm[k] + numTerm[k - 1] + numTerm[k - 2];
    const int64_t den = denTerm[k] + denTerm[k - 1] + denTerm[k - 2];
    t.*fastCol = (!empty && den != 0)
                     ? static_cast<float>(static_cast<double>(num) / static_cast<double>(den) * 100.0)
                     : 0.0f;
    if (r >= rg.first)
      t.*slowCol = static_cast<float>(
          (static_cast<double>(IndicatorTable[r - 2].*fastCol) + IndicatorTable[r - 1].*fastCol +
           t.*fastCol) /
          3.0);
  }
}

// ---- high/low lines -----------------------------------------------------------------------

void HighLowCloseCalc(int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(ViewFirstBar);
  const int32_t first = std::max(rg.first, n + 1);
  for (int32_t r = rg.first; r <= std::min(first - 1, rg.last); ++r) {
    IndicatorTable[r].HighLine = 0.0f;
    IndicatorTable[r].LowLine = 0.0f;
  }
  if (first > rg.last) return;
  static Extremes ex;
  // Windows of bars r-n..r-1, i.e. ending at r-1.
  SlideExtremes(
      first - 1, rg.last - 1, n, [](int32_t i) { return Dated(i); },
      [](int32_t i) { return std::max(Bar(i).Close, 0); },
      [](int32_t i) { return Dated(i) && Bar(i).Close != 0; },
      [](int32_t i) { return std::min(Bar(i).Close, 1000000); }, ex);
  for (int32_t r = first; r <= rg.last; ++r) {
    const int32_t k = r - first;
    IndicatorTable[r].HighLine = ex.hiCount[k] ? static_cast<float>(ex.hi[k]) : 0.0f;
    IndicatorTable[r].LowLine = ex.loCount[k] ? static_cast<float>(ex.lo[k]) : 0.0f;
  }
}

// ---- Ichimoku --------------------------------------------------------------------------------

void IchimokuCalc(int32_t a, int32_t b, int32_t c) {
  const Rows rg = RowsFrom(std::max(1, ViewFirstBar - 50 - c + 1));
  if (rg.first > rg.last) return;
  static Extremes exA, exB, exC;
  auto useHi = [](int32_t i) { return Dated(i); };
  auto hiOf = [](int32_t i) { return std::max(Bar(i).High, 0); };
  auto useLo = [](int32_t i) { return Dated(i) && Bar(i).Low != 0; };
  auto loOf = [](int32_t i) { return std::min(Bar(i).Low, 1000000); };
  // One read of the bars serves the three windows.
  static SlideInput in;
  const int32_t longest = std::min(std::max({a, b, c, 1}), 1010);
  SlidePrepare(rg.first - longest + 1, rg.last, useHi, hiOf, useLo, loOf, in);
  if (a > 0) SlideRun(in, rg.first, rg.last, std::min(a, 1010), exA);
  if (b > 0) SlideRun(in, rg.first, rg.last, std::min(b, 1010), exB);
  if (c > 0) SlideRun(in, rg.first, rg.last, std::min(c, 1010), exC);
  // Mid value of a window; a window without prices has none.
  auto mid = [](const Extremes& e, int32_t k) -> float {
    if (e.hiCount[k] == 0 || e.loCount[k] == 0) return 0.0f;
    return static_cast<float>((static_cast<double>(e.hi[k]) + e.lo[k]) / 2.0);
  };
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const int32_t k = r - rg.first;
    IchimokuRecordType& t = IchimokuTable[r];
    t.IchimokuConversion = (a > 0 && r >= a) ? mid(exA, k) : 0.0f;
    if (b > 0 && r >= b) {
      t.IchimokuBase = mid(exB, k);
      t.IchimokuSpanA = (t.IchimokuConversion != 0.0f && t.IchimokuBase != 0.0f)
                            ? static_cast<float>((static_cast<double>(t.IchimokuConversion) +
                                                  t.IchimokuBase) /
                                                 2.0)
                            : 0.0f;
    } else {
      t.IchimokuBase = 0.0f;
      t.IchimokuSpanA = 0.0f;
    }
    t.IchimokuSpanB = (c > 0 && r >= c) ? mid(exC, k) : 0.0f;
  }
}

// ---- ratiocator -------------------------------------------------------------------------------

void RatiocatorCalc(float& averageRatio) {
  averageRatio = 0.0f;
  int32_t first = ViewFirstBar, last = ViewLastBar;
  if (CalcWholeRange == 1) {
    first = 1;
    last = LoadedBarCount;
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

  // The index's closes, read without disturbing the current stock's bars.
  static BarArrayType savedBars;
  static SplitEventRecordType savedEvents[SplitEventMax + 1];
  static int32_t indexClose[IndicatorLastRow + 1];
  static uint16_t indexDate[IndicatorLastRow + 1];
  savedBars = BarArray;
  std::memcpy(savedEvents, SplitEventTable, sizeof savedEvents);
  const int32_t savedLoaded = LoadedBarCount, savedValid = ValidBarCount,
                savedEventCount = SplitEventCount;
  KabukaLoad(1001, 1, 1000, 1000);
  for (int32_t r = 0; r <= IndicatorLastRow; ++r) {
    const bool loaded = r >= 1 && r <= LoadedBarCount;
    indexClose[r] = loaded ? BarArray[r].Close : 0;
    indexDate[r] = loaded ? BarArray[r].Date : 0;
  }
  BarArray = savedBars;
  std::memcpy(SplitEventTable, savedEvents, sizeof savedEvents);
  LoadedBarCount = savedLoaded;
  ValidBarCount = savedValid;
  SplitEventCount = savedEventCount;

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
  for (int32_t r = writeFrom; r <= last; ++r) {
    RatiocatorRecordType& t = RatiocatorTable[r];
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

// ---- energy ratio ----------------------------------------------------------------------------

void EnergyCalc(int32_t kind, int32_t n) {
  if (n <= 0 || (kind != 1 && kind != 2)) return;
  float IndicatorRecordType::*col =
      kind == 1 ? &IndicatorRecordType::EnergyRatioShort : &IndicatorRecordType::EnergyRatioLong;
  const Rows rg = RowsFrom(std::max(n, ViewFirstBar - n));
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
      if (a != 0.0) IndicatorTable[r].*col = static_cast<float>(s / a * 100.0);
    }
  }
}

// ---- volume ratio -------------------------------------------------------------------------------

void VrCalc(int32_t n) {
  if (n <= 0) return;
  const int32_t start = std::max(CalcWholeRange == 1 ? 1 : std::max(n, ViewFirstBar - n + 1), 1);
  const int32_t last = std::min(CalcWholeRange == 1 ? LoadedBarCount : ViewLastBar, IndicatorLastRow);
  for (int32_t r = std::max(1, start - n + 1); r <= std::min(start - 1, last); ++r) IndicatorTable[r].Vr = 0.0f;
  // Rising and falling volume of one bar against the close before it.
  auto part = [](int32_t q, double& up, double& down, int32_t& falls) {
    up = down = 0.0;
    falls = 0;
    const KabukaBarRecordType& b = Bar(q);
    if (b.Date == 0 || b.Close == 0) return;
    const int32_t pc = Bar(q - 1).Close;
    if (pc == 0) return;  // no earlier price to compare with
    // Branch-free weights by the direction of the close: rise, unchanged, fall.
    static constexpr double kUp[3] = {0.0, 0.5, 1.0};
    static constexpr double kDown[3] = {1.0, 0.5, 0.0};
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
    IndicatorTable[r].Vr = (fallBars > 0 && down != 0.0) ? static_cast<float>(up / down * 100.0) : 0.0f;
    part(r - n + 1, u, d, f);
    up -= u;
    down -= d;
    fallBars -= f;
  }
}

// ---- RSI ----------------------------------------------------------------------------------------

void RsiCalc(int32_t n) {
  if (n <= 0) return;
  const int32_t start = std::max(CalcWholeRange == 1 ? 1 : std::max(n, ViewFirstBar - n + 1), 1);
  const int32_t last = std::min(CalcWholeRange == 1 ? LoadedBarCount : ViewLastBar, IndicatorLastRow);
  // Integer sums over the window, kept sliding (exact, so the same as fresh sums).
  auto change = [](int32_t q, int64_t& gain, int64_t& total) {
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
    IndicatorTable[r].Rsi =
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

void RciCalc(int32_t column, int32_t n) {
  if (n == 0 || column < 1 || column > 4) return;
  float RciRecordType::*col = column == 1   ? &RciRecordType::RciLineShort
                              : column == 2 ? &RciRecordType::RciLineMiddle
                              : column == 3 ? &RciRecordType::RciLineLong
                                            : &RciRecordType::RciLineSuper;
  for (int32_t r = 1; r <= IndicatorLastRow; ++r) RciTable[r].*col = 0.0f;
  if (n < 2 || n > kRciMax) return;
  const Rows rg = RowsFrom(ViewFirstBar);

  // Closes by bar index (the scan reads them as one run).
  static int32_t closeBuf[BarArrayLast - BarArrayFirst + 1];
  int32_t* const close = closeBuf - BarArrayFirst;
  const int32_t first = std::max(rg.first, n);
  if (first > rg.last) return;
  const int32_t from = std::max(first - n + 1, BarArrayFirst);
  for (int32_t i = from; i <= rg.last; ++i) close[i] = BarArray[i].Close;
  // Bars with a date and bars whose split factor rescales earlier closes in
  // the window lo..r, kept as running counts.
  int32_t dated = 0, splits = 0;
  for (int32_t i = from; i < first; ++i) {
    dated += BarArray[i].Date != 0;
    splits += RciSplitActive(BarArray[i].SplitFactor);
  }
  const double invScale = 1.0 / (2.0 * (static_cast<double>(n) * n * n - n));  // 6D/(n^3-n) = 12D x this
  RciWindow win(n);
  int32_t winEnd = -1;  // the row the window state belongs to; -1 none
  for (int32_t r = first; r <= rg.last; ++r) {
    const int32_t lo = r - n + 1;
    dated += BarArray[r].Date != 0;
    splits += RciSplitActive(BarArray[r].SplitFactor);
    if (lo - 1 >= from) {
      dated -= BarArray[lo - 1].Date != 0;
      splits -= RciSplitActive(BarArray[lo - 1].SplitFactor);
    }
    if (BarArray[r].Date == 0) continue;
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
      RciTable[r].*col = static_cast<float>(RciValue(e, n, lo - 1));
      winEnd = -1;
      continue;
    }
    if (winEnd == r - 1)
      win.Slide(close, lo);
    else
      win.Build(close, lo);
    winEnd = r;
    RciTable[r].*col = static_cast<float>((1.0 - static_cast<double>(win.TwelveD(lo)) * invScale) * 100.0);
  }
}
