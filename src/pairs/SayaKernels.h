#pragma once
// Spread indicator kernels on objects: one series in, its tables out. A
// SayaKernels object reads only the series and parameters bound to it and
// writes only the tables bound to it; its work space is its own, so one
// object per thread computes many pairs at once (the pair ranking of
// pairs/SayaRanking.h). The chart's own object works on the current pair
// (SayaSeries, SayaTables) through the process forms at the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/PairsState.h"

struct SayaTeisuRecordType;

// What the kernels read besides the series.
struct SayaKernelParams {
  // Not 0: RCI, stochastics and MACD run over rows 1..LoadedBarCount; 0: the view.
  uint8_t CalcWholeRange = 0;
  int32_t LoadedBarCount = 1000;
  int32_t ViewFirstBar = 1;
  int32_t ViewLastBar = 1000;
  int32_t BlindBar = 0;        // not 0: rows from it on are hidden (blind mode)
  int32_t HeikinKikan = 0;     // moving-average period
  int32_t BollingerShort = 0;  // band periods (capped at 260 where used)
  int32_t BollingerLong = 0;
  int32_t RciShort = 7, RciLong = 65;      // up to 255
  int32_t StcasShort = 7, StcasLong = 65;
  int32_t MacdShort = 12, MacdLong = 26, MacdSignal = 9;
  int32_t ParabolicStep = 20;   // thousandths
  int32_t ParabolicLimit = 20;  // hundredths
};

// The periods of the pair settings with their replacements (RCI and
// stochastics periods of 0 become 7 and 65, written back to the record; a
// short stochastics period above the view's last row becomes 7), the average
// picked by HeikinSelect, and the view given.
SayaKernelParams SayaKernelParamsFromTeisu(SayaTeisuRecordType& teisu, int32_t viewFirstBar, int32_t viewLastBar);
// The period of the average HeikinSelect picks (bits 1, 2, 4, 8, 16: short,
// medium, long, ultra-short, ultra-long); 0 when none.
int32_t SayaHeikinKikanOf(const SayaTeisuRecordType& teisu);

// Band period capped at 260.
constexpr int32_t SayaBandPeriodCap = 260;

// One swing turn met by the scan (SayaYamaTaniScan).
struct SayaSwingEvent {
  int32_t Kind = 0;         // 1 a peak confirmed, -1 a trough confirmed
  int32_t Row = 0;          // confirming row
  int32_t TurnRow = 0;      // row of the peak (trough); 0 none
  int64_t Level = 0;        // the peak (trough)
  int64_t CrossLevel = 0;   // peak drop (trough rise): where the turn was confirmed
  bool Completes = false;   // a swing is complete at this row
  // The completed swing (Completes only):
  int64_t Gain = 0;         // G = peak - trough
  int64_t ExceedGain = 0;   // E = peak drop - trough rise
  float Ratio = 0;          // G / M
  float ExceedRatio = 0;    // E / M
  int32_t Days = 0;         // turn row to turn row
  int32_t ConfirmDays = 0;  // confirmation row to confirmation row
};

// What the swing scan gives back for the marks and the summary.
struct SayaSwingResult {
  int32_t Rate = 8;          // the rate used (0 became 8)
  int64_t MeanValue = 0;     // M
  int64_t Distance = 0;      // T
  int32_t FirstRow = 0;      // s (the scan covers s + 1 .. view's last row)
  std::vector<SayaSwingEvent> Events;
  // Sums and averages over the completed swings.
  int32_t Count = 0;
  int64_t SumGain = 0, SumExceedGain = 0;
  int64_t SumDays = 0, SumConfirmDays = 0;
  float SumRatio = 0, SumExceedRatio = 0;
  int64_t AverageGain = 0, AverageExceedGain = 0;  // whole yen (x 0.01), rounded
  int32_t AverageDays = 0, AverageConfirmDays = 0;
  float AverageRatio = 0, AverageExceedRatio = 0;
};

class SayaKernels {
 public:
  SayaKernels();
  ~SayaKernels();
  SayaKernels(const SayaKernels&) = delete;
  SayaKernels& operator=(const SayaKernels&) = delete;

  // What the next calls read and write; the series and the tables must
  // outlive the calls.
  void Bind(const SayaSeriesType& series, const SayaKernelParams& params, SayaTablesType& tables);
  SayaKernelParams& Params() { return params_; }
  const SayaSeriesType& Series() const { return *series_; }
  SayaTablesType& Tables() { return *tables_; }

  // Moving average over HeikinKikan positions: Heikin of the rows up to the
  // view's last row.
  void HeikinCalc();
  // Band k (1 short, 2 long; period capped at 260): BollingerMean, BollingerSq,
  // BollingerSigma. Any other k or a period of 0 does nothing.
  void BollingerCalc(int32_t k);
  // RCI k (1 short, 2 long) over period n (1..255; 0 does nothing; above 255 refused).
  void RciCalc(int32_t k, int32_t n);
  // Stochastics kind 16 (short, with its slow line 17) or 18 (long, with 19)
  // over rows first..last with period n.
  void StcasCalc(int32_t kind, int32_t first, int32_t last, int32_t n);
  // MACD with its plain-mean signal and histogram.
  void MacdCalc();
  // Parabolic stop-and-reverse of the closing spread; an empty row carries
  // the level on to the next dated row.
  void ParabolicCalc();
  // Swing scan over rows s + 1 .. ViewLastBar (s = ViewFirstBar, raised to
  // 2n when below), with the legs' mean values and the rate in percent (0: 8).
  SayaSwingResult YamaTaniScan(int32_t n, int32_t legAAverage, int32_t legBAverage, int32_t rate) const;

  struct Work;

 private:
  const SayaBarRecordType& Row(int32_t i) const;
  const SayaSeriesType* series_ = nullptr;
  SayaKernelParams params_;
  SayaTablesType* tables_ = nullptr;
  std::unique_ptr<Work> work_;
};

// ---- the current pair (the chart's kernels) ------------------------------------------------

// The chart's object, bound to SayaSeries, SayaTables and the parameters of
// the pair settings (SayaTeisu) and the view (ViewFirstBar, ViewLastBar,
// CalcWholeRange, LoadedBarCount, SayaBlindBar when SayaBlindMode is 1,
// SayaHeikinKikan) as they stand at this call.
SayaKernels& SayaChartKernels();

void SayaHeikinCalc();
void SayaBollingerCalc(int32_t k);
void SayaRciCalc(int32_t k, int32_t n);
void SayaStcasCalc(int32_t kind, int32_t first, int32_t last, int32_t n);
void SayaMacdCalc();
void SayaParabolicCalc();
// The swing scan of the chart: the rate SayaYamaTaniRate (0 stored back as 8),
// the legs' averages LegAAverage/LegBAverage; StopOrderPrice is cleared.
SayaSwingResult SayaYamaTaniCalc(int32_t n);
