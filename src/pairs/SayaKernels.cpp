// Spread indicator kernels: moving average, bands, RCI, stochastics, MACD,
// parabolic, swings and correlation of one series.
#include "pairs/SayaKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartSystemLines.h"
#include "pairs/SayaSeries.h"
#include "store/Saya_IO.h"

namespace {
// Also the bound of the rank arrays in Work: RciCalc refuses a longer period, so its positions
// 0..n-1 stay inside them.
constexpr int32_t kRciMax = 255;
// Handed out by reference for positions outside the series, so a window reaching past either end
// needs no bounds test of its own.
const SayaBarRecordType kNoRow{};

// Row() checks its index, but the kernels write the Indicator and Osc tables by plain index, so
// the upper end of their loops is capped here first.
int32_t LastRow(int32_t last) { return std::min(last, SayaRowLast); }
}  // namespace

// Own work space: the rank work of the RCI.
struct SayaKernels::Work {
  std::array<int32_t, kRciMax + 1> order{};
  std::array<double, kRciMax + 1> value{};
  std::array<double, kRciMax + 1> rank{};
};

// Constructor and destructor stand after Work is defined: the header only declares it, and the
// unique_ptr needs the complete type to create and delete it.
SayaKernels::SayaKernels() : work_(std::make_unique<Work>()) {}
SayaKernels::~SayaKernels() = default;

// Must come before any calculation, since both pointers start null. The series and tables are held
// by address, while the parameters are copied: a later change to the caller's parameters has no
// effect until the next Bind.
void SayaKernels::Bind(const SayaSeriesType& series, const SayaKernelParams& params, SayaTablesType& tables) {
  series_ = &series;
  params_ = params;
  tables_ = &tables;
}

const SayaBarRecordType& SayaKernels::Row(int32_t i) const {
  return (i >= SayaRowFirst && i <= SayaRowLast) ? series_->Bars[i] : kNoRow;
}

// ---- moving average and bands ---------------------------------------------------------------

void SayaKernels::HeikinCalc() {
  // A running sum: each row adds its close and takes off the close p positions back. The column is
  // cleared before the period is tested, so a period of 0 leaves it blank.
  const int32_t p = params_.HeikinKikan;
  const int32_t last = LastRow(params_.ViewLastBar);
  for (int32_t i = 1; i <= last; ++i) tables_->Indicator[i].Heikin = 0;
  if (p <= 0) return;
  // The run-up fills the window before the view begins. With p = 5 and a view from row 100 the sum
  // starts at row 92, and if all rows are dated the first average falls on row 96.
  const int32_t start = std::max(1, params_.ViewFirstBar - p - 3);
  // The window spans p positions; empty rows in it add nothing.
  float sum = 0;
  int32_t count = 0;
  for (int32_t i = start; i <= last; ++i) {
    const SayaBarRecordType& r = Row(i);
    // Done before the empty-row test: the row leaving the window must go even when row i is empty,
    // or its close would stay in the sum for good. Rows before start were not added, so they are
    // not taken off.
    if (i - p >= start && Row(i - p).Date > 0) sum -= float(Row(i - p).SayaClose);
    if (r.Date <= 0) continue;
    sum += float(r.SayaClose);
    ++count;
    if (count >= p) tables_->Indicator[i].Heikin = sum / float(p);
  }
}

void SayaKernels::BollingerCalc(int32_t k) {
  // Both bands write the same three columns, so the results of one must be used before the other
  // is calculated. A period of 0 returns before the clearing and leaves the columns as they were.
  int32_t n = k == 1 ? params_.BollingerShort : (k == 2 ? params_.BollingerLong : 0);
  if (n <= 0) return;
  n = std::min(n, SayaBandPeriodCap);
  const int32_t last = LastRow(params_.ViewLastBar);
  // Two periods of run-up: one for the first mean, one for the squares built on the means. With n
  // = 20 and a view from row 100, s is 59; with every row dated the first mean falls on row 78 and
  // the first sigma on row 98.
  const int32_t s = std::max(1, params_.ViewFirstBar - 2 * n - 1);
  for (int32_t i = 1; i <= last; ++i) {
    SayaIndicatorRecordType& r = tables_->Indicator[i];
    r.BollingerMean = r.BollingerSq = r.BollingerSigma = 0;
  }
  // Means over the n positions up to the row; sigma from the squared
  // deviations of the n + 1 positions from n back to the row (each against
  // its own row's mean), divided by n.
  long double sum = 0, sumSq = 0;
  int32_t c = 0;
  for (int32_t i = s; i <= last; ++i) {
    if (i - n >= s && Row(i - n).Date != 0) sum -= Row(i - n).SayaClose;
    // Reads the square stored by an earlier pass of this loop, so the rows must run upwards. An
    // empty row's square is still 0 from the clearing, so taking it off changes nothing.
    if (i - n - 1 >= s) sumSq -= tables_->Indicator[i - n - 1].BollingerSq;
    const SayaBarRecordType& r = Row(i);
    if (r.Date == 0) continue;
    sum += r.SayaClose;
    ++c;
    if (c < n) continue;
    SayaIndicatorRecordType& out = tables_->Indicator[i];
    const long double mean = sum / n;
    const long double d = (long double)r.SayaClose - mean;
    out.BollingerMean = float(mean);
    out.BollingerSq = float(d * d);
    // Adds the stored float, not the wider d * d, so that the later subtraction takes off the same
    // value that went in.
    sumSq += out.BollingerSq;
    // By 2n dated rows, with no gaps, all n + 1 squares exist. The floor of 0 keeps a rounding
    // remainder in the running sum from reaching the square root as a negative number.
    if (c >= 2 * n) out.BollingerSigma = float(std::sqrt(std::max<long double>(sumSq, 0) / n));
  }
}

// ---- oscillators ----------------------------------------------------------------------------------

void SayaKernels::RciCalc(int32_t k, int32_t n) {
  if (k != 1 && k != 2) return;
  auto column = [&](int32_t i) -> float& {
    return k == 1 ? tables_->Osc[i].RciShort : tables_->Osc[i].RciLong;
  };
  // The whole column is cleared, not just the rows calculated, so a refused period or a narrower
  // range leaves no old values behind.
  for (int32_t i = 0; i < SayaTableRows; ++i) column(i) = 0;
  // A period of 1 would make the denominator n * n * n - n zero.
  if (n <= 1 || n > kRciMax) return;
  int32_t first = params_.ViewFirstBar, last = params_.ViewLastBar;
  if (params_.CalcWholeRange != 0) first = 1, last = params_.LoadedBarCount;
  // The window reaches back to row i - n + 1, which must not fall below row 1.
  first = std::max(first, n);
  last = LastRow(last);
  Work& w = *work_;
  const double denominator = double(n) * n * n - n;
  for (int32_t i = first; i <= last; ++i) {
    if (series_->LegDateB[i] == 0) continue;
    // Time numbers 1 (oldest) .. n; price numbers by rising spread, ties sharing their mean.
    for (int32_t j = 0; j < n; ++j) {
      w.order[j] = j;
      w.value[j] = double(Row(i - n + 1 + j).SayaClose);
    }
    std::stable_sort(w.order.begin(), w.order.begin() + n,
                     [&](int32_t a, int32_t b) { return w.value[a] < w.value[b]; });
    // Walks the sorted order in runs a..b of equal closes. Ties at sorted positions 1 and 2
    // (counted from 0) both get rank 2.5, so their order within the run does not matter.
    for (int32_t a = 0; a < n;) {
      int32_t b = a;
      while (b + 1 < n && w.value[w.order[b + 1]] == w.value[w.order[a]]) ++b;
      const double shared = (a + b) / 2.0 + 1;
      for (int32_t t = a; t <= b; ++t) w.rank[w.order[t]] = shared;
      a = b + 1;
    }
    double d = 0;
    for (int32_t j = 0; j < n; ++j) {
      const double diff = (j + 1) - w.rank[j];
      d += diff * diff;
    }
    // Runs from 100 (spread rising throughout) to -100 (falling throughout). For n = 3 the
    // denominator is 24; a steady fall gives rank differences -2, 0, 2, so d = 8 and 1 - 48 / 24 =
    // -1.
    column(i) = float((1 - 6 * d / denominator) * 100);
  }
}

// The fast line is smoothed over three windows of n positions, ending at i, i - 1 and i - 2: the
// distances of the closes above their lows are summed and divided by the summed ranges. Distances
// 3, 2, 1 over ranges of 4 each give 6 / 12, or 50.
void SayaKernels::StcasCalc(int32_t kind, int32_t first, int32_t last, int32_t n) {
  if ((kind != 16 && kind != 18) || n <= 0) return;
  const bool shortKind = kind == 16;
  auto fast = [&](int32_t i) -> float& {
    return shortKind ? tables_->Osc[i].StcasShortFast : tables_->Osc[i].StcasLongFast;
  };
  // The slow lines look back up to four rows, which near row 1 would fall outside the table; such
  // positions count as 0.
  auto fastAt = [&](int32_t i) -> float { return (i >= 0 && i < SayaTableRows) ? fast(i) : 0.0f; };
  int32_t start = params_.CalcWholeRange != 0 ? 1 : std::max(first, n + 4);
  start = std::max(start, 1);
  last = LastRow(last);
  for (int32_t i = start; i <= last; ++i) {
    if (Row(i).Date == 0) continue;
    double numerator = 0, denominator = 0;
    for (int32_t k = 0; k <= 2; ++k) {
      bool any = false;
      int64_t high = 0, low = 0;
      // With the whole range calculated, start can be 1, so the window is cut off at the first row
      // of the series.
      for (int32_t j = std::max(i - k - n + 1, SayaRowFirst); j <= i - k; ++j) {
        const SayaBarRecordType& r = Row(j);
        if (r.Date == 0) continue;
        if (!any) {
          high = low = r.SayaClose;
          any = true;
        } else {
          high = std::max(high, r.SayaClose);
          low = std::min(low, r.SayaClose);
        }
      }
      if (!any) continue;
      numerator += double(Row(i - k).SayaClose - low);
      denominator += double(high - low);
    }
    // When all the windows are flat there is no range to divide by, and the value is 0.
    fast(i) = denominator != 0 ? float(numerator / denominator * 100) : 0.0f;
    if (shortKind) {
      // Averages fast values already written by earlier passes, so row i must be stored first and
      // the rows must run upwards.
      tables_->Osc[i].StcasShortSlow = (fastAt(i - 2) + fastAt(i - 1) + fastAt(i)) / 3;
    } else {
      tables_->Osc[i].StcasLongSlow =
          (fastAt(i - 4) + fastAt(i - 3) + fastAt(i - 2) + fastAt(i - 1) + fastAt(i)) * 0.2f;
    }
  }
}

void SayaKernels::MacdCalc() {
  const int32_t S = params_.MacdShort, L = params_.MacdLong, G = params_.MacdSignal;
  const int32_t viewLast = LastRow(params_.ViewLastBar);
  for (int32_t i = 1; i <= viewLast; ++i) {
    SayaOscRecordType& r = tables_->Osc[i];
    r.MacdShortAverage = r.MacdLongAverage = r.MacdValue = r.MacdSignalLine = r.MacdHistogram = 0;
  }
  if (S <= 0 || L <= 0) return;
  // The run-up lets the averages and the signal settle before the view. With 12, 26, 9 and a view
  // from row 100 it starts at row 58; if all rows are dated the first MACD falls on row 84 and the
  // first signal on row 92.
  int32_t from = params_.ViewFirstBar > S + L ? params_.ViewFirstBar - L - G - 7 : params_.ViewFirstBar;
  from = std::max(from, 1);
  const int32_t to = LastRow(params_.CalcWholeRange != 0 ? params_.LoadedBarCount : params_.ViewLastBar);
  double sumShort = 0, sumLong = 0, shortAverage = 0, longAverage = 0, sumMacd = 0;
  std::vector<double> recent(size_t(std::max(G, 1)), 0.0);  // the last G MACD values
  int32_t c = 0, m = 0;
  for (int32_t i = from; i <= to; ++i) {
    // Hidden rows must not feed the averages; those within the view keep the zeros set above.
    if (params_.BlindBar != 0 && i >= params_.BlindBar) break;
    const SayaBarRecordType& r = Row(i);
    if (r.Date == 0) continue;
    ++c;
    const double close = double(r.SayaClose);
    // Each average is seeded with the plain mean of its first S (or L) closes and reads 0 until
    // then. After that it is exponential, with weight 2 / (S + 1): 2 / 13 for a period of 12.
    if (c <= S) {
      sumShort += close;
      shortAverage = c < S ? 0 : sumShort / S;
    } else {
      shortAverage = shortAverage + (close - shortAverage) * 2 / (S + 1);
    }
    if (c <= L) {
      sumLong += close;
      longAverage = c < L ? 0 : sumLong / L;
    } else {
      longAverage = longAverage + (close - longAverage) * 2 / (L + 1);
    }
    SayaOscRecordType& out = tables_->Osc[i];
    out.MacdShortAverage = float(shortAverage);
    out.MacdLongAverage = float(longAverage);
    // Row L just seeds the long average; MACD values begin on the dated row after it.
    if (c <= L) continue;
    ++m;
    const double macd = shortAverage - longAverage;
    out.MacdValue = float(macd);
    if (G <= 0) continue;
    // Plain mean of the last G MACD values.
    double& slot = recent[size_t((m - 1) % G)];
    // The buffer is a ring: once it is full, the slot about to be overwritten holds the value from
    // G steps back. With G = 9 the tenth value goes into slot 0, where the first one was.
    if (m > G) sumMacd -= slot;
    slot = macd;
    sumMacd += macd;
    if (m >= G) {
      const double signal = sumMacd / G;
      out.MacdSignalLine = float(signal);
      out.MacdHistogram = float(macd - signal);
    }
  }
}

void SayaKernels::ParabolicCalc() {
  const int32_t last = LastRow(params_.ViewLastBar);
  for (int32_t i = 0; i <= last; ++i) tables_->Osc[i].Parabolic = 0;
  // The limit comes in hundredths and the step in thousandths, so the limit is scaled to match: 20
  // becomes 200.
  const int32_t step = params_.ParabolicStep, limit = params_.ParabolicLimit * 10;  // thousandths
  int32_t factor = step;
  bool rising = true, first = true;
  double stop = 0, extreme = 0, next = 0;
  for (int32_t i = 1; i <= last; ++i) {
    if (params_.BlindBar != 0 && i >= params_.BlindBar) break;
    const SayaBarRecordType& r = Row(i);
    if (r.Date <= 0) continue;  // an empty row: the level goes on to the next dated row
    const double close = double(r.SayaClose);
    // The first dated row starts a rising run with stop and extreme both at its close, so its
    // level is that close.
    if (first) {
      stop = extreme = close;
      first = false;
    } else {
      stop = next;
    }
    // Taken from the extreme and factor as they stood before this row's close is judged. Stop
    // 1000, extreme 1100 and factor 20 give 1002.
    next = stop + (extreme - stop) * factor * 0.001;
    if (rising) {
      if (close >= stop) {
        if (close > extreme) {
          extreme = close;
          // The factor grows on a new extreme alone, and a step that would pass the limit is left
          // out rather than cut to fit: step 30 under limit 200 ends at 180.
          if (factor + step <= limit) factor += step;
        }
      } else {
        rising = false;
        factor = step;
        stop = extreme;
        extreme = close;
      }
    } else {
      if (close <= stop) {
        if (close < extreme) {
          extreme = close;
          if (factor + step <= limit) factor += step;
        }
      } else {
        rising = true;
        factor = step;
        stop = extreme;
        extreme = close;
      }
    }
    tables_->Osc[i].Parabolic = float(stop);
  }
}

// ---- swings ----------------------------------------------------------------------------------------

SayaSwingResult SayaKernels::YamaTaniScan(int32_t n, int32_t legAAverage, int32_t legBAverage, int32_t rate) const {
  SayaSwingResult out;
  out.Rate = rate == 0 ? 8 : rate;
  // Widened before adding, since two int32 averages could overflow. Averages 1000 and 1400 at rate
  // 8 give a mean of 1200 and a turn distance of 96.
  const int64_t both = int64_t(legAAverage) + legBAverage;
  out.MeanValue = int64_t(double(both) * 0.5);
  out.Distance = int64_t(double(both) * 0.5 * out.Rate * 0.01 + 0.5);
  const int64_t M = out.MeanValue, T = out.Distance;
  int32_t s = params_.ViewFirstBar;
  if (s < 2 * n) s = 2 * n;
  out.FirstRow = s;
  const int32_t last = LastRow(params_.ViewLastBar);

  int64_t peak = 0, peakDrop = 0, trough = 0, troughRise = 0;
  bool havePeak = false, haveTrough = false;  // none until one is set (0 is a real level)
  int32_t peakRow = 0, troughRow = 0, direction = 0, peakConfirm = 0, troughConfirm = 0;
  auto ratio = [&](int64_t v) -> float { return M != 0 ? float(v) / float(M) : 0.0f; };
  // Reads the peak, trough and confirmation levels of the enclosing scan, so it must run before
  // the caller starts the next leg. Peak 1300, trough 1000 and distance 96 give a gain of 300 and
  // an exceed gain of 1204 - 1096 = 108.
  auto record = [&](SayaSwingEvent& e, int32_t days, int32_t confirmDays) {
    e.Completes = true;
    e.Gain = peak - trough;
    e.ExceedGain = peakDrop - troughRise;
    e.Ratio = ratio(e.Gain);
    e.ExceedRatio = ratio(e.ExceedGain);
    e.Days = days;
    e.ConfirmDays = confirmDays;
    out.SumGain += e.Gain;
    out.SumExceedGain += e.ExceedGain;
    out.SumRatio += e.Ratio;
    out.SumExceedRatio += e.ExceedRatio;
    out.SumDays += days;
    out.SumConfirmDays += confirmDays;
    ++out.Count;
  };

  for (int32_t i = s + 1; i <= last; ++i) {
    const SayaBarRecordType& r = Row(i);
    if (r.Date <= 0) continue;
    if (r.Split != 0 && r.Split != 1000) {
      // A positive split is in thousandths and a negative one is a plain divisor: 2000 gives a
      // factor of 0.5, -4 gives 0.25.
      const float f = r.Split > 0 ? 1.0f / (float(r.Split) * 0.001f) : 1.0f / float(std::abs(int32_t(r.Split)));
      peak = int64_t(double(peak) * f);
      if (haveTrough) trough = int64_t(double(trough) * f);
    }
    // The swing is judged on the open and close, not on the row's extremes.
    const int64_t hi = std::max(r.SayaOpen, r.SayaClose), lo = std::min(r.SayaOpen, r.SayaClose);
    // Direction 0 is the undecided start and is handled like a rise. A spread that starts below
    // zero can therefore confirm a peak that was not set, with turn row 0; no swing is recorded
    // for it because there is no trough yet.
    if (direction >= 0) {
      if (hi > peak) {
        // A row that makes a new high is not tested for a turn as well. An equal high keeps the
        // earlier peak row.
        peak = hi, peakDrop = hi - T, peakRow = i, direction = 1, havePeak = true;
      } else if (lo < peakDrop) {
        direction = -1;
        peakConfirm = i;
        SayaSwingEvent e;
        e.Kind = 1, e.Row = i, e.TurnRow = peakRow, e.Level = peak, e.CrossLevel = peakDrop;
        if (haveTrough) record(e, peakRow - troughRow, std::abs(peakConfirm - troughConfirm));
        out.Events.push_back(e);
        // The new trough starts at the confirming row. This comes after record, which still needs
        // the old trough.
        trough = lo, troughRow = i, troughRise = lo + T, haveTrough = true;
      }
    } else {
      if (lo < trough) {
        trough = lo, troughRise = lo + T, troughRow = i;
      } else if (hi > troughRise) {
        // The mirror of the peak turn: the rise past the trough confirms it, the swing is recorded
        // if a peak exists, and the new peak starts at this row.
        direction = 1;
        troughConfirm = i;
        SayaSwingEvent e;
        e.Kind = -1, e.Row = i, e.TurnRow = troughRow, e.Level = trough, e.CrossLevel = troughRise;
        if (havePeak) record(e, troughRow - peakRow, std::abs(troughConfirm - peakConfirm));
        out.Events.push_back(e);
        peak = hi, peakRow = i, peakDrop = hi - T, havePeak = true;
      }
    }
  }
  // Without a completed swing the averages keep their zeros and nothing is divided by 0.
  if (out.Count > 0) {
    const double c = out.Count;
    out.AverageGain = int64_t(double(out.SumGain) * 0.01 / c + 0.5);
    out.AverageExceedGain = int64_t(double(out.SumExceedGain) * 0.01 / c + 0.5);
    out.AverageDays = int32_t(double(out.SumDays) / c + 0.5);
    out.AverageConfirmDays = int32_t(double(out.SumConfirmDays) / c + 0.5);
    out.AverageRatio = out.SumRatio / float(out.Count);
    out.AverageExceedRatio = out.SumExceedRatio / float(out.Count);
  }
  return out;
}

// ---- parameters ------------------------------------------------------------------------------------

int32_t SayaHeikinKikanOf(const SayaTeisuRecordType& t) {
  // The lowest of the five bits wins when several are set: 6 (bits 2 and 4) picks the medium
  // period.
  const uint8_t s = t.HeikinSelect;
  if (s & 1) return t.QvzShort;
  if (s & 2) return t.QvzMedium;
  if (s & 4) return t.QvzLong;
  if (s & 8) return t.QvzUltraShort;
  if (s & 16) return t.QvzUltraLong;
  return 0;
}

// The record is changed as well as read: the default periods are stored in it. CalcWholeRange,
// LoadedBarCount and BlindBar keep the struct's defaults, and a caller that needs others sets them
// afterwards, as SayaChartKernels does.
SayaKernelParams SayaKernelParamsFromTeisu(SayaTeisuRecordType& t, int32_t viewFirstBar, int32_t viewLastBar) {
  if (t.RciShort == 0) t.RciShort = 7;
  if (t.RciLong == 0) t.RciLong = 65;
  if (t.StcasShort == 0) t.StcasShort = 7;
  if (t.StcasLong == 0) t.StcasLong = 65;
  SayaKernelParams p;
  p.ViewFirstBar = viewFirstBar;
  p.ViewLastBar = viewLastBar;
  p.HeikinKikan = SayaHeikinKikanOf(t);
  p.BollingerShort = t.BollingerShort;
  p.BollingerLong = t.BollingerLong;
  p.RciShort = t.RciShort;
  p.RciLong = t.RciLong;
  // This replacement goes into the parameters alone; the record keeps its own period, which
  // applies again once the view reaches far enough.
  p.StcasShort = t.StcasShort > viewLastBar ? 7 : t.StcasShort;
  p.StcasLong = t.StcasLong;
  p.MacdShort = t.MacdShort;
  p.MacdLong = t.MacdLong;
  p.MacdSignal = t.MacdSignal;
  p.ParabolicStep = t.ParabolicStep;
  p.ParabolicLimit = t.ParabolicLimit;
  return p;
}

// ---- the current pair --------------------------------------------------------------------------------

SayaKernels& SayaChartKernels() {
  // One object for the whole process, bound anew on each call. A reference kept from an earlier
  // call sees the new binding too, so it is not for use from several threads.
  static SayaKernels kernels;
  SayaKernelParams p = SayaKernelParamsFromTeisu(SayaTeisu, ViewFirstBar, ViewLastBar);
  p.CalcWholeRange = CalcWholeRange;
  p.LoadedBarCount = SayaSeries.LoadedRows;
  p.BlindBar = SayaBlindMode == 1 ? SayaBlindBar : 0;
  // A period set here overrides the one picked by HeikinSelect.
  if (SayaHeikinKikan > 0) p.HeikinKikan = SayaHeikinKikan;
  kernels.Bind(SayaSeries, p, PairsState.SayaTables);
  return kernels;
}

// Each of these forms binds again before calculating, so a change of view, pair or settings takes
// effect on the next call.
void SayaHeikinCalc() { SayaChartKernels().HeikinCalc(); }
void SayaBollingerCalc(int32_t k) { SayaChartKernels().BollingerCalc(k); }
void SayaRciCalc(int32_t k, int32_t n) { SayaChartKernels().RciCalc(k, n); }
void SayaStcasCalc(int32_t kind, int32_t first, int32_t last, int32_t n) {
  SayaChartKernels().StcasCalc(kind, first, last, n);
}
void SayaMacdCalc() { SayaChartKernels().MacdCalc(); }
void SayaParabolicCalc() { SayaChartKernels().ParabolicCalc(); }

// The scan writes no table; the events and sums come back in the result.
SayaSwingResult SayaYamaTaniCalc(int32_t n) {
  StopOrderPrice = 0;
  if (SayaYamaTaniRate == 0) SayaYamaTaniRate = 8;
  return SayaChartKernels().YamaTaniScan(n, LegAAverage, LegBAverage, SayaYamaTaniRate);
}
