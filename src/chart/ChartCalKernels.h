#pragma once
// Indicator kernels on objects: a series of bars in, tables out. An
// IndicatorKernels object reads only the series, index series and parameters
// bound to it and writes only the tables bound to it; its work space is its
// own. One object per thread computes many stocks at once (see
// ChartCalParallel.h); the chart's own object is behind ChartCal.h.
//
// Which path computes what (the rule for every new screen and window):
// - A chart computes one stock's series with the series paths: a table
//   kernel over its rows, and for the per-bar values the runs over the view
//   (BollingerSigmaRun, MfiRun, AdPercentRun), never the one-bar forms in a
//   loop over bars.
// - A whole-list run (the list makers' screens, simulations, value screens)
//   computes through these objects on every core with oneTBB, one stock at a
//   time with the one-stock kernels (ForEachStockParallel, ChartCalParallel.h);
//   it never computes an indicator of its own. Each thread binds its one
//   object to a stock after another and calls the kernels the screen needs.
// Every path gives the same bits: the chart's tables for a stock equal those
// the same kernels give on an object bound to its bars.
#include <cstdint>
#include <memory>

#include "app/Kinds.h"
#include "chart/ChartCalTables.h"
#include "store/KabukaIO.h"

struct TeisuRecordType;

// One stock's bars as a load leaves them in the bar array: bar i at
// (*Bars)[i] for i in BarArrayFirst..BarArrayLast, the newest stored bar at
// 1000 (years 100), the live quote at 1001. No bars: every bar is empty.
struct KernelSeries {
  const BarArrayType* Bars = nullptr;
  int32_t LoadedBarCount = 0;
};

// The bar kinds (Day, Week, Month, Year).
using KernelBarKind = AshiType;

// The chart state and settings the kernels read.
struct KernelParams {
  // Not 0: kernels compute rows 1..LoadedBarCount; 0: the view plus each kernel's look-back.
  uint8_t CalcWholeRange = 1;
  int32_t ViewFirstBar = 1;
  int32_t ViewLastBar = 1000;
  KernelBarKind BarKind = KernelBarKind::Day;
  // Moving-average lines of the bar kind (QvzLinesCalc): periods of lines
  // 1..6, lines shown, deviation lines shown, price bases of lines 2..5 and 1/6.
  int32_t QvzLinePeriods[7] = {};
  uint8_t QvzLineFlags = 0;
  uint8_t DeviationLineFlags = 0;
  uint8_t QvzLineKindFlags = 0;
  uint8_t QvzLineUltraKindFlags = 0;
  uint8_t OwarineChart = 0;     // 1: close-line chart (lines 1..3 use 5, 13, 20)
  uint8_t MvaEmaFlags = 0;      // bit k-1: line k exponential
  uint8_t YearLineFlags = 0;    // oscillator flags of the monthly block: 64 the yearly line
  uint8_t QvzLineParam = 0;     // 1: the yearly line exponential
  int32_t MvaYear = 0;          // period of the yearly line
  // MACD
  uint8_t MacdShortPeriod = 12;
  uint8_t MacdLongPeriod = 26;
  int32_t MacdSignal = 9;
  int32_t MacdHistSignal = 9;
  // parabolic (thousandths and hundredths)
  int32_t ParabolicStep = 20;
  int32_t ParabolicLimit = 20;
};

// The parameters the display preset gives the chart for a bar kind, for a
// whole-series run (CalcWholeRange 1, rows 1..1000).
KernelParams KernelParamsFromSettings(const TeisuRecordType& t, KernelBarKind kind);

class IndicatorKernels {
 public:
  IndicatorKernels();
  ~IndicatorKernels();
  IndicatorKernels(const IndicatorKernels&) = delete;
  IndicatorKernels& operator=(const IndicatorKernels&) = delete;

  // What the next calls read and write. The series and the tables must
  // outlive the calls; the tables are not cleared here.
  void Bind(const KernelSeries& series, const KernelParams& params, IndicatorTables& tables);
  // The market index (code 1001) for RatiocatorCalc; no bars: no index closes.
  void BindIndex(const KernelSeries& index);

  const KernelSeries& Series() const { return series_; }
  KernelParams& Params() { return params_; }
  const KernelParams& Params() const { return params_; }
  IndicatorTables& Tables() { return *tables_; }

  // ---- single-bar kernels --------------------------------------------------------------
  // AD% over the n bars ending at a: sum of (close-open)/(high-low) x volume over
  // the sum of volumes; a bar with high = low adds nothing; a close of 0 gives 0.
  double AdPercentCalc(int32_t a, int32_t n) const;
  // Money flow index over the n bars ending at a (0 when there is no falling flow).
  double MfiCalc(int32_t a, int32_t n) const;
  // Population standard deviation of the close over the n bars ending at a; the
  // mean (single precision) in `mean`.
  double BollingerSigmaCalc(int32_t a, int32_t n, float& mean) const;
  // AdPercentCalc (a, n) for every a in a0..a1, each bar's term computed once:
  // out[a - a0], bit for bit the same.
  void AdPercentRun(int32_t a0, int32_t a1, int32_t n, double* out);
  // MfiCalc (a, n) for every a in a0..a1 in one sliding pass: out[a - a0],
  // bit for bit the same.
  void MfiRun(int32_t a0, int32_t a1, int32_t n, double* out);
  // BollingerSigmaCalc (a, n) for every a in a0..a1, windows side by side in
  // SIMD lanes or in one sliding pass: sigma[a - a0] and mean[a - a0], bit for
  // bit the same.
  void BollingerSigmaRun(int32_t a0, int32_t a1, int32_t n, double* sigma, float* mean);

  // ---- table kernels ---------------------------------------------------------------------
  void SeiryokuLineCalc(int32_t s, int32_t l);     // SeiryokuRaw, SeiryokuLineShort/Long
  void SeiryokuEmaCalc(int32_t n);                 // SeiryokuRaw -> WorkAverage
  void SRocCalc(int32_t n, int32_t k);             // SRoc (WorkAverage as work column)
  // Moving-average line 1..6 (AverageN/DeviationN) or 7 (ExtraAverage/ExtraDeviation);
  // basis 0 close, 1 high, 2 low; exponential 1 or simple 0.
  void QvzLineCalc(int32_t line, int32_t n, int32_t basis, int32_t exponential);
  void QvzLinesCalc();                             // the lines the parameters ask for
  // Line k (days, weeks, months) with its period, basis and kind in force,
  // whether or not it is shown; true when it has a period.
  bool QvzLineOfKindCalc(int32_t k);
  void MacdCalc(int32_t s, int32_t l);             // all MacdTable columns (view rows)
  void MacdRangeGet(float& max, float& min);
  void MomentumRocCalc(int32_t n, int32_t a, int32_t kind);  // kind 1 momentum, 2 ROC
  // trend 1 up / 0 down at the last bar, previousTrend the one before it.
  void ParabolicCalc(int32_t& trend, int32_t& previousTrend);
  // The same chain over rows a0..a1 whatever the range setting (rows before
  // the first dated one 0, the forecast written to row a1 + 1), and when not
  // null, for each row r from the first dated one to a1: tested[r], the stop
  // its bar was tested against (after a split's rescaling; at the first
  // dated row 0), and reversed[r], 1 when the bar turned the trend. What a
  // chart draws the line from.
  void ParabolicRun(int32_t a0, int32_t a1, int32_t& trend, int32_t& previousTrend, float* tested,
                    uint8_t* reversed);
  void DmiCalc(int32_t n);                         // ratios, DI+, DI-, DX, ADX, ADXR
  void AdxCalc(int32_t kind, int32_t n);           // 1: Dx -> Adx, 2: Adx -> Adxr
  void StochasticsCalc(int32_t kind, int32_t n);   // kind 16 short, 18 long
  void HighLowCloseCalc(int32_t n);
  void IchimokuCalc(int32_t a, int32_t b, int32_t c);
  // RatiocatorTable against the bound index; averageRatio := the mean RelativeRatio.
  void RatiocatorCalc(float& averageRatio);
  void EnergyCalc(int32_t kind, int32_t n);        // kind 1 short, 2 long
  void VrCalc(int32_t n);
  void RsiCalc(int32_t n);
  void RciCalc(int32_t column, int32_t n);         // column 1..4, n <= 150
  // The last year of the series up to its newest loaded bar (by the bar
  // kind: 365 days, 56 weeks, 16 months; years from bar 80), bars dated more
  // than a year before it passed over: among the bars that traded, the bars
  // of the highest high, the lowest non-zero low, the largest and the
  // smallest volume; and the count of bars without trades, scaled up over
  // the undated bars (all undated: their count). highBar and lowBar keep
  // their values when no bar traded; the other three start at 0.
  void YearHighLowCalc(int32_t& highBar, int32_t& lowBar, int32_t& volMaxBar, int32_t& volMinBar,
                       int32_t& noTradeDays) const;

  struct Work;

 private:
  template <float IndicatorRecordType::*fastCol, float IndicatorRecordType::*slowCol>
  void StochasticsInto(int32_t n);
  const KabukaBarRecordType& Bar(int32_t i) const;
  // Column bases and stride (in floats) of moving-average line 1..7.
  void LineColumns(int32_t line, float*& avg, float*& dev, int32_t& stride) const;
  // True when every row first..last is dated and none carries a split.
  bool PlainRows(int32_t first, int32_t last) const;
  // An exponential moving-average line over plain rows.
  struct EmaLineRun {
    int32_t line, n, basis, first, last;  // rows first..last
  };
  // Lines of this stock (count at most 7) computed side by side, bit for bit
  // what QvzLineCalc gives each.
  void EmaLinesRun(const EmaLineRun* lines, int32_t count);
  void BollingerSigmaLanes(int32_t lo, int32_t hi, int32_t n, int32_t lanes, double* sig, float* mu);
  bool Dated(int32_t i) const { return Bar(i).Date != 0; }

  KernelSeries series_;
  KernelSeries index_;
  const BarArrayType* bars_;    // never null (an empty array when the series has none)
  KernelParams params_;
  IndicatorTables* tables_ = nullptr;
  std::unique_ptr<Work> work_;
};

// What a kernel reads for a bar outside the bar array.
inline constexpr KabukaBarRecordType kNoKernelBar{};

inline const KabukaBarRecordType& IndicatorKernels::Bar(int32_t i) const {
  return (i >= BarArrayFirst && i <= BarArrayLast) ? (*bars_)[i] : kNoKernelBar;
}
