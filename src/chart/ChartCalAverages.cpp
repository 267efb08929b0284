// Averaging kernels: power line, S-ROC, moving-average lines, MACD, momentum and ROC.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "chart/ChartCalSimd.h"
#include "chart/ChartCalWork.h"

using namespace chartcal;

// ---- power line --------------------------------------------------------------------

void IndicatorKernels::SeiryokuEmaCalc(int32_t n) {
  if (n <= 0) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n, params_.ViewFirstBar - n));
  IndicatorRecordType* const t = tables_->IndicatorTable;
  SeededEma ema(n);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    if (!Dated(r)) continue;
    t[r].WorkAverage = ema.Step(t[r].SeiryokuRaw);
  }
}

void IndicatorKernels::SeiryokuLineCalc(int32_t s, int32_t l) {
  IndicatorRecordType* const t = tables_->IndicatorTable;
  const int32_t loaded = series_.LoadedBarCount;
  const int32_t viewFirst = params_.ViewFirstBar;
  // SeiryokuRaw of rows 0..1001: the change x volume from the second counted
  // bar of the rows on, else 0 (WorkAverage is written whole below).
  const Rows rg = RowsFrom(params_, loaded, viewFirst - 1);
  int32_t counted = 0;
  for (int32_t r = 0; r <= IndicatorLastRow; ++r) {
    float raw = 0.0f;
    const KabukaBarRecordType& b = Bar(r);
    if (r >= rg.first && r <= rg.last && b.Date != 0 && b.Close != 0 && ++counted >= 2)
      raw = static_cast<float>(static_cast<double>(b.Close - Bar(r - 1).Close) * b.Volume);
    t[r].SeiryokuRaw = raw;
  }
  // The two averages in one pass, as SeiryokuEmaCalc (s) and then (l) would
  // leave them: the short one in SeiryokuLineShort, the long one in
  // WorkAverage (row 1001 keeps the short one's value unless the long one runs there).
  float* const shortAve = work_->shortAve;
  float* const longAve = work_->longAve;
  std::memset(shortAve, 0, sizeof work_->shortAve);
  std::memset(longAve, 0, sizeof work_->longAve);
  const Rows none{1, 0};
  const Rows rs = s > 0 ? RowsFrom(params_, loaded, std::max(s, viewFirst - s)) : none;
  const Rows rl = l > 0 ? RowsFrom(params_, loaded, std::max(l, viewFirst - l)) : none;
  SeededEma es(std::max(s, 1)), el(std::max(l, 1));
  bool longAtLastRow = false;
  for (int32_t r = std::min(rs.first, rl.first); r <= std::max(rs.last, rl.last); ++r) {
    if (!Dated(r)) continue;
    const float x = t[r].SeiryokuRaw;
    if (r >= rs.first && r <= rs.last) shortAve[r] = es.Step(x);
    if (r >= rl.first && r <= rl.last) {
      longAve[r] = el.Step(x);
      longAtLastRow = longAtLastRow || r == IndicatorLastRow;
    }
  }
  for (int32_t r = 0; r <= 1000; ++r) t[r].WorkAverage = longAve[r];
  t[IndicatorLastRow].WorkAverage = longAtLastRow ? longAve[IndicatorLastRow] : shortAve[IndicatorLastRow];
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    t[r].SeiryokuLineShort = shortAve[r];
    t[r].SeiryokuLineLong = t[r].WorkAverage;
  }
}

// ---- S-ROC ----------------------------------------------------------------------------

void IndicatorKernels::SRocCalc(int32_t n, int32_t k) {
  if (n <= 0 || k <= 0) return;
  const int32_t viewFirst = params_.ViewFirstBar;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, viewFirst >= n + k ? viewFirst - n - k : viewFirst);
  IndicatorRecordType* const t = tables_->IndicatorTable;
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
    t[r].WorkAverage = v;
    prev2 = prev;
    prev = v;
    if (i > n + k) {
      const float earlier = t[r - k + 1].WorkAverage;
      if (earlier != 0.0f)
        t[r].SRoc = static_cast<float>((static_cast<double>(v) / earlier - 1.0) * 100.0);
    } else if (i > n) {
      t[r].SRoc = 0.0f;
    }
  }
}

// ---- moving-average lines ------------------------------------------------------------

namespace {

// An exponential line over count bars from bars[0] on, written to its
// columns (ave and dev at stride) when every bar is dated and none split:
// bit for bit what the general loop of QvzLineCalc gives. The counter is
// then the bar's place, the seed the mean of the first n prices (summed in
// single precision as the general loop sums them), the rest one EmaChain,
// and both columns of every row one pass. False (nothing written) for other
// bars.
bool EmaLineRows(const KabukaBarRecordType* bars, int32_t count, int32_t column, int32_t n, IndicatorKernels::Work& w,
                 float* ave, float* dev, int32_t stride) {
  int32_t* const price = w.priceBuf;
  if (!ColumnScan(bars, count, column, price, w.chainX)) return false;
  float* const v = w.chainV;
  float sum = 0.0f;
  for (int32_t t = 0; t < std::min(n, count); ++t) {
    sum = static_cast<float>(sum + w.chainX[t]);
    v[t] = 0.0f;
  }
  if (count >= n) v[n - 1] = static_cast<float>(static_cast<double>(sum) / n);
  if (count > n) EmaChain(w.chainX + n, count - n, 2.0 / (n + 1), v[n - 1], v + n);
  LineRows(price, v, count, ave, dev, stride);
  return true;
}

}  // namespace

void IndicatorKernels::QvzLineCalc(int32_t line, int32_t n, int32_t basis, int32_t exponential) {
  if (line < 1 || line > 7 || n <= 0) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(1, params_.ViewFirstBar - 2 * n - 1));
  if (rg.first > rg.last) return;
  const BarArrayType& B = *bars_;
  float* avg;
  float* dev;
  int32_t stride;
  LineColumns(line, avg, dev, stride);
  // Every row of the range is written once: the line's values, or zeros.
  // Basis prices in a work copy: a split rescales the copy, never the bars.
  int32_t* const price = work_->priceBuf - BarArrayFirst;
  const int32_t copyFrom = std::max(rg.first - n, BarArrayFirst);
  int32_t KabukaBarRecordType::*const col = basis == 1   ? &KabukaBarRecordType::High
                                            : basis == 2 ? &KabukaBarRecordType::Low
                                                         : &KabukaBarRecordType::Close;
  bool exactFloats = true;
  auto priceAt = [&](int32_t i) -> int32_t { return i >= copyFrom ? price[i] : 0; };
  if (exponential && KernelVectorWidthLimit() != 0) {
    const int32_t column = basis == 1   ? offsetof(KabukaBarRecordType, High) / 4
                           : basis == 2 ? offsetof(KabukaBarRecordType, Low) / 4
                                        : offsetof(KabukaBarRecordType, Close) / 4;
    if (EmaLineRows(&B[rg.first], rg.last - rg.first + 1, column, n, *work_, avg + rg.first * stride,
                    dev + rg.first * stride, stride))
      return;
  }
  if (exponential) {
    // Exponential lines over rows with a gap or a split run in the loop
    // below, step by step.
    for (int32_t i = copyFrom; i <= rg.last; ++i) {
      price[i] = B[i].*col;
      exactFloats = exactFloats && price[i] < (1 << 24) && price[i] > -(1 << 24);
    }
  } else {
    // One read of the bars: the prices, their running sums, whether the rows
    // are plain (every bar dated, no split, exact sums) with their largest
    // price, and in the plain case the rows.
    uint32_t* const prefix = work_->linePrefix - BarArrayFirst;
    const int32_t column = basis == 1   ? offsetof(KabukaBarRecordType, High) / 4
                           : basis == 2 ? offsetof(KabukaBarRecordType, Low) / 4
                                        : offsetof(KabukaBarRecordType, Close) / 4;
    const LineScan scan = SimpleLine(&B[copyFrom], rg.last - copyFrom + 1, rg.first - copyFrom, column, n,
                                     price + copyFrom, prefix + copyFrom, avg + rg.first * stride,
                                     dev + rg.first * stride, stride);
    if (scan.plain) return;
    const int64_t most = std::max(scan.most, -scan.least);
    exactFloats = most < (1 << 24);
  }

  int32_t i = 0;
  float sum = 0.0f, v = 0.0f, vPrev = 0.0f, vPrev2 = 0.0f;
  const double alpha = 2.0 / (n + 1);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const KabukaBarRecordType& b = B[r];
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

void IndicatorKernels::LineColumns(int32_t line, float*& avg, float*& dev, int32_t& stride) const {
  // The line's two columns as a base and a stride in floats.
  if (line == 7) {
    avg = &tables_->IndicatorTable[0].ExtraAverage;
    dev = &tables_->IndicatorTable[0].ExtraDeviation;
    stride = static_cast<int32_t>(sizeof(IndicatorRecordType) / sizeof(float));
  } else {
    avg = &tables_->AverageTable[0].Average1 + (line - 1);
    dev = &tables_->AverageTable[0].Deviation1 + (line - 1);
    stride = static_cast<int32_t>(sizeof(AverageRecordType) / sizeof(float));
  }
}

namespace {
// Whether count bars from b on all have a date and none a split to rescale by.
bool PlainSpan(const KabukaBarRecordType* b, int32_t count) {
  for (int32_t r = 0; r < count; ++r) {
    double scale;
    if (b[r].Date == 0 || SplitScale(b[r].SplitFactor, scale)) return false;
  }
  return true;
}
bool PlainBars(const BarArrayType& B, int32_t first, int32_t last) {
  return first > last || PlainSpan(&B[first], last - first + 1);
}

// One exponential line of a stock over plain rows (EmaLinesRun): its rows
// (first + j for j in 0..len-1), their prices, its columns and its chain.
struct EmaLane {
  const KabukaBarRecordType* bar;
  int32_t KabukaBarRecordType::*col;
  float* avg;
  float* dev;
  int32_t stride;
  int32_t len;
  float sum = 0.0f;
  float v = 0.0f;

  // Row j, the operations of the general loop for a dated bar without a
  // split: the seed rows (j < n) and the rows after them.
  void Seed(int32_t j, int32_t n) {
    const int32_t x = bar[j].*col;
    sum = static_cast<float>(sum + static_cast<double>(x));
    v = j == n - 1 ? static_cast<float>(static_cast<double>(sum) / n) : 0.0f;
    Write(j, x);
  }
  void Next(int32_t j, double alpha) {
    const int32_t x = bar[j].*col;
    const double base = v;
    v = static_cast<float>(base + alpha * (x - base));
    Write(j, x);
  }
  // Both columns 0 where the average is 0 (selects, not a branch: the
  // quotient computed then is not used).
  void Write(int32_t j, int32_t x) {
    const bool some = v != 0.0f;
    const float d = static_cast<float>((x - static_cast<double>(v)) / v * 100.0);
    avg[j * stride] = some ? v : 0.0f;
    dev[j * stride] = some ? d : 0.0f;
  }
};

int32_t KabukaBarRecordType::*BasisColumn(int32_t basis) {
  return basis == 1 ? &KabukaBarRecordType::High : basis == 2 ? &KabukaBarRecordType::Low : &KabukaBarRecordType::Close;
}
}  // namespace

bool IndicatorKernels::PlainRows(int32_t first, int32_t last) const { return PlainBars(*bars_, first, last); }

void IndicatorKernels::EmaLinesRun(const EmaLineRun* lines, int32_t count) {
  // One stock's exponential lines over plain rows, each with its own period
  // and rows, run side by side: a line's chain waits on each of its steps,
  // so the steps of the other lines fill the wait. Row j of each lane takes
  // the operations of the general loop for a dated bar without a split
  // (EmaLane::Seed and Next), so every line keeps its bits.
  constexpr int32_t kMost = 7;
  EmaLane lane[kMost];
  int32_t n[kMost];
  double alpha[kMost];
  int32_t longest = 0;
  count = std::min(count, kMost);
  if (count <= 0) return;
  for (int32_t k = 0; k < count; ++k) {
    const EmaLineRun& l = lines[k];
    EmaLane& e = lane[k];
    e = EmaLane{};
    e.bar = &(*bars_)[l.first];
    e.col = BasisColumn(l.basis);
    LineColumns(l.line, e.avg, e.dev, e.stride);
    e.avg += l.first * e.stride;
    e.dev += l.first * e.stride;
    e.len = l.last - l.first + 1;
    n[k] = l.n;
    alpha[k] = 2.0 / (l.n + 1);
    longest = std::max(longest, e.len);
  }
  // Row j of every lane, then row j + 1: a lane's step waits on its
  // previous step only, so the steps of the other lanes fill the wait.
  for (int32_t j = 0; j < longest; ++j) {
    for (int32_t k = 0; k < count; ++k) {
      if (j >= lane[k].len) continue;
      if (j < n[k])
        lane[k].Seed(j, n[k]);
      else
        lane[k].Next(j, alpha[k]);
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

namespace {
// Line k's period, basis and kind in force; false when it has no period.
bool LineOfKind(const KernelParams& p, int32_t k, int32_t& n, int32_t& basis, int32_t& exponential) {
  if (k < 1 || k > 6) return false;
  const uint8_t bit = static_cast<uint8_t>(1u << (k - 1));
  n = p.QvzLinePeriods[k];
  if (p.OwarineChart == 1 && k <= 3) n = k == 1 ? 5 : k == 2 ? 13 : 20;
  if (n == 0) return false;
  exponential = (p.MvaEmaFlags & bit) ? 1 : 0;
  if (k == 1)
    basis = BasisFromBits(p.QvzLineUltraKindFlags, 0);
  else if (k == 6)
    basis = BasisFromBits(p.QvzLineUltraKindFlags, 2);
  else
    basis = BasisFromBits(p.QvzLineKindFlags, 2 * (k - 2));
  return true;
}
}  // namespace

bool IndicatorKernels::QvzLineOfKindCalc(int32_t k) {
  int32_t n = 0, basis = 0, exponential = 0;
  if (!LineOfKind(params_, k, n, basis, exponential)) return false;
  QvzLineCalc(k, n, basis, exponential);
  return true;
}

void IndicatorKernels::QvzLinesCalc() {
  const KernelParams& p = params_;
  if (p.BarKind != KernelBarKind::Year) {
    // Exponential lines over plain rows run side by side (EmaLinesRun), the
    // others one after another; each line's columns are its own, so the
    // order does not change a value.
    EmaLineRun together[6];
    int32_t count = 0;
    for (int32_t k = 1; k <= 6; ++k) {
      const uint8_t bit = static_cast<uint8_t>(1u << (k - 1));
      const bool wanted = (p.QvzLineFlags & bit) || (k >= 2 && k <= 5 && (p.DeviationLineFlags & bit));
      int32_t n = 0, basis = 0, exponential = 0;
      if (!wanted || !LineOfKind(p, k, n, basis, exponential)) continue;
      const Rows rg = RowsFrom(p, series_.LoadedBarCount, std::max(1, p.ViewFirstBar - 2 * n - 1));
      if (exponential && n > 0 && rg.first <= rg.last && KernelVectorWidthLimit() != 0 && PlainRows(rg.first, rg.last))
        together[count++] = EmaLineRun{k, n, basis, rg.first, rg.last};
      else
        QvzLineCalc(k, n, basis, exponential);
    }
    // one chain alone runs faster in the general loop
    if (count == 1)
      QvzLineCalc(together[0].line, together[0].n, together[0].basis, 1);
    else
      EmaLinesRun(together, count);
  } else {
    if ((p.YearLineFlags & 64) && p.MvaYear != 0)
      QvzLineCalc(1, p.MvaYear, BasisFromBits(p.QvzLineKindFlags, 0), (p.QvzLineParam & 1) ? 1 : 0);
  }
}

// ---- MACD ----------------------------------------------------------------------------

namespace {

// The seed of an average of n closes: their sum in single precision (each
// close in units of e), the mean back in yen.
float MacdSeed(const int32_t* close, int32_t n, int32_t e) {
  float sum = 0.0f;
  for (int32_t j = 0; j < n; ++j) sum = static_cast<float>(sum + static_cast<double>(close[j] / e));
  return static_cast<float>(static_cast<double>(sum) / n * e);
}

// The MACD rows from rows[0] on over count closes, every one above 0 and
// count past both periods: bit for bit what the general loop of MacdCalc
// gives. Both averages are one seed and one EmaChain each; the averages'
// columns, the difference, the signal and the histogram's average follow in
// one pass, whose time is the two running sums' adds, each waiting on the
// one before. Those sums take float adds: a sum or quotient of two floats
// rounded once to single precision is the same float as the double one
// rounded back.
void MacdRows(const int32_t* close, const double* x, int32_t count, int32_t s, int32_t l, int32_t g, int32_t h,
              int32_t e, float* aveS, float* aveL, MacdRecordType* rows) {
  // An average is 0 until its seed (the difference reads the short one
  // there when the short period is the longer).
  std::fill(aveS, aveS + s - 1, 0.0f);
  std::fill(aveL, aveL + l - 1, 0.0f);
  aveS[s - 1] = MacdSeed(close, s, e);
  EmaChain(x + s, count - s, 2.0 / (s + 1), aveS[s - 1], aveS + s);
  aveL[l - 1] = MacdSeed(close, l, e);
  EmaChain(x + l, count - l, 2.0 / (l + 1), aveL[l - 1], aveL + l);
  // Rows before the difference's first; from there on the pass below
  // writes both averages (the short one's zeros before its seed are the
  // cleared row's).
  for (int32_t t = s - 1; t < l; ++t) rows[t].MacdShortAverage = aveS[t];
  rows[l - 1].MacdLongAverage = aveL[l - 1];
  const float gs = static_cast<float>(g), hs = static_cast<float>(h);
  float sig = 0.0f, hist = 0.0f;
  int32_t m = 0;
  for (int32_t t = l; t < count; ++t) {
    const int32_t k = t - l + 1;  // the difference's count
    MacdRecordType& row = rows[t];
    row.MacdShortAverage = aveS[t];
    row.MacdLongAverage = aveL[t];
    const float value = aveS[t] - aveL[t];
    row.MacdValue = value;
    float signal = 0.0f;
    if (g > 0) {
      sig += value;
      if (k < g) continue;
      if (k > g) sig -= rows[t - g].MacdValue;
      signal = sig / gs;
      row.MacdSignalLine = signal;
    }
    const float histogram = value - signal;
    row.MacdHistogram = histogram;
    ++m;
    hist += histogram;
    if (h > 0) {
      if (m > h) hist -= rows[t - h].MacdHistogram;
      if (m >= h) row.MacdHistogramAverage = hist / hs;
    }
  }
}

}  // namespace

void IndicatorKernels::MacdCalc(int32_t s, int32_t l) {
  MacdRecordType* const table = tables_->MacdTable;
  const int32_t last = std::min(params_.ViewLastBar, MacdLastRow);
  for (int32_t r = 0; r <= last; ++r) table[r] = MacdRecordType{};
  if (s <= 0 || l <= 0) return;
  const int32_t g = params_.MacdSignal;
  const int32_t h = params_.MacdHistSignal;
  const int32_t first = std::max(1, params_.ViewFirstBar - l - 7 - g - h);
  // Seed sums of very high prices run in hundreds.
  const int32_t e = Bar(first).Close > 1000000 ? 100 : 1;
  if (KernelVectorWidthLimit() != 0 && first <= last) {
    // Closes above 0 from the first row on, none after them: no row is
    // skipped, and the rows run as chains.
    int32_t* const close = work_->priceBuf;
    double* const x = work_->chainX;
    static_assert(MacdLastRow <= BarArrayLast, "the table's rows are bars of the array");
    const KabukaBarRecordType* const bars = &Bar(first);
    const int32_t rows = last - first + 1;
    int32_t count = 0;
    while (count < rows && bars[count].Close > 0) ++count;
    bool rest = false;  // a close above 0 after one that is not
    for (int32_t r = count; r < rows; ++r) rest = rest || bars[r].Close > 0;
    ColumnScan(bars, count, offsetof(KabukaBarRecordType, Close) / 4, close, x);
    if (!rest && count > std::max(s, l)) {
      MacdRows(close, x, count, s, l, g, h, e, work_->chainV, work_->chainW, table + first);
      return;
    }
  }
  int32_t j = 0, k = 0, m = 0;
  float sumS = 0.0f, sumL = 0.0f, aveS = 0.0f, aveL = 0.0f, sig = 0.0f, hist = 0.0f;
  const double alphaS = 2.0 / (s + 1), alphaL = 2.0 / (l + 1);
  for (int32_t r = first; r <= last; ++r) {
    const int32_t c = Bar(r).Close;
    if (c <= 0) continue;
    ++j;
    MacdRecordType& t = table[r];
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
      if (k > g) sig = static_cast<float>(sig - static_cast<double>(table[r - g].MacdValue));
      t.MacdSignalLine = static_cast<float>(static_cast<double>(sig) / g);
    }
    t.MacdHistogram = static_cast<float>(static_cast<double>(value) - t.MacdSignalLine);
    ++m;
    hist = static_cast<float>(hist + static_cast<double>(t.MacdHistogram));
    if (h > 0) {
      if (m > h) hist = static_cast<float>(hist - static_cast<double>(table[r - h].MacdHistogram));
      if (m >= h) t.MacdHistogramAverage = static_cast<float>(static_cast<double>(hist) / h);
    }
  }
}

void IndicatorKernels::MacdRangeGet(float& max, float& min) {
  MacdCalc(params_.MacdShortPeriod, params_.MacdLongPeriod);
  max = 0.0f;
  min = 0.0f;
  const MacdRecordType* const table = tables_->MacdTable;
  const int32_t last = std::min(params_.ViewLastBar, MacdLastRow);
  for (int32_t r = std::max(params_.ViewFirstBar, 0); r <= last; ++r) {
    if (!Dated(r)) continue;
    const MacdRecordType& t = table[r];
    max = std::max({max, t.MacdValue, t.MacdSignalLine});
    if (min == 0.0f) min = t.MacdValue;
    min = std::min({min, t.MacdValue, t.MacdSignalLine});
  }
}

// ---- momentum and ROC -----------------------------------------------------------------

void IndicatorKernels::MomentumRocCalc(int32_t n, int32_t a, int32_t kind) {
  if (n <= 0 || (kind != 1 && kind != 2)) return;
  const Rows rg = RowsFrom(params_, series_.LoadedBarCount, std::max(n, params_.ViewFirstBar - n));
  float IndicatorRecordType::*valCol = kind == 1 ? &IndicatorRecordType::Momentum : &IndicatorRecordType::Roc;
  float IndicatorRecordType::*aveCol =
      kind == 1 ? &IndicatorRecordType::MomentumAverage : &IndicatorRecordType::RocAverage;
  IndicatorRecordType* const table = tables_->IndicatorTable;
  int32_t j = 0;
  float seed = 0.0f, ave = 0.0f;
  const double alpha = a > 0 ? 2.0 / (a + 1) : 0.0;
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    const KabukaBarRecordType& b = Bar(r);
    if (b.Date == 0 || b.Close == 0) continue;
    ++j;
    IndicatorRecordType& t = table[r];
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
