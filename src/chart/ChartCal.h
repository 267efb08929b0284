#pragma once
// Indicator kernels of the stock chart: they compute from the bar array of
// the current stock into process-wide tables indexed like the bar array
// (row r holds the values of bar r). No kernel draws, and no kernel writes
// the bar array, the settings record or the current stock.
#include <cstdint>

#include "app/State.h"

// ---- tables ------------------------------------------------------------------

struct IndicatorRecordType {
  float EnergyRatioShort;    // 1  percent -100..100
  float EnergyRatioLong;     // 2
  float StcasShortFast;      // 3  stochastics %D, short period
  float StcasShortSlow;      // 4  mean of the last three StcasShortFast
  float StcasLongFast;       // 5
  float StcasLongSlow;       // 6
  float Vr;                  // 7  volume ratio, percent
  float Rsi;                 // 8  percent
  float HighLine;            // 9  highest close of the n bars before
  float LowLine;             // 10 lowest non-zero close of the n bars before
  float VolumeAverage;       // 11 written by the volume-average line
  float ExtraAverage;        // 12 moving-average line 7
  float ParabolicSar;        // 13
  float Dx;                  // 14 percent
  float WorkAverage;         // 15 work column of the power line and S-ROC
  float SeiryokuRaw;         // 16 close change x volume
  float DmPlusRatio;         // 17 +DM / true range
  float DmMinusRatio;        // 18 -DM / true range
  float SeiryokuLineShort;   // 19
  float SeiryokuLineLong;    // 20
  float RsiBandUpper;        // 21 written by the RSI pane
  float RsiBandLower;        // 22
  float RsiPercentB;         // 23
  float BollPercentB;        // 24 written by the Bollinger overlay
  float Mfi;                 // 25
  float BollBandWidth;       // 26
  float AdPercent;           // 27
  float Momentum;            // 28
  float MomentumAverage;     // 29
  float Roc;                 // 30 percent
  float RocAverage;          // 31
  float SRoc;                // 32 percent
  float DiPlus;              // 33 fraction 0..1
  float DiMinus;             // 34
  float Adx;                 // 35 percent
  float Adxr;                // 36
  float SafeZone;            // 37 written by the safe-zone stop
  float ExtraDeviation;      // 38 deviation from ExtraAverage, percent
};
static_assert(sizeof(IndicatorRecordType) == 38 * 4);

struct AverageRecordType {
  float Average1, Average2, Average3, Average4, Average5, Average6;
  float Deviation1, Deviation2, Deviation3, Deviation4, Deviation5, Deviation6;
};
static_assert(sizeof(AverageRecordType) == 12 * 4);

struct MacdRecordType {
  float MacdShortAverage;
  float MacdLongAverage;
  float MacdValue;
  float MacdSignalLine;
  float MacdHistogram;
  float MacdHistogramAverage;
};
static_assert(sizeof(MacdRecordType) == 6 * 4);

struct RciRecordType {
  float RciLineShort, RciLineMiddle, RciLineLong, RciLineSuper;  // percent -100..100
};
static_assert(sizeof(RciRecordType) == 4 * 4);

// Every line at the row of the bar it was computed for (shifts are the drawing's).
struct IchimokuRecordType {
  float IchimokuConversion, IchimokuBase, IchimokuSpanA, IchimokuSpanB;
};
static_assert(sizeof(IchimokuRecordType) == 4 * 4);

struct RatiocatorRecordType {
  float IndexRelative;   // index close / its base average
  float StockRelative;   // stock close / its base average
  float RelativeRatio;   // StockRelative / IndexRelative
};
static_assert(sizeof(RatiocatorRecordType) == 3 * 4);

constexpr int32_t IndicatorLastRow = 1001;
constexpr int32_t MacdLastRow = 1002;

extern IndicatorRecordType IndicatorTable[IndicatorLastRow + 1];
extern AverageRecordType AverageTable[IndicatorLastRow + 1];
extern MacdRecordType MacdTable[MacdLastRow + 1];
extern RciRecordType RciTable[IndicatorLastRow + 1];
extern IchimokuRecordType IchimokuTable[IndicatorLastRow + 1];
extern RatiocatorRecordType RatiocatorTable[IndicatorLastRow + 1];

// 1: kernels compute rows 1..LoadedBarCount; 0: the view plus its look-back.
extern uint8_t CalcWholeRange;

// ---- chart state read by the kernels ---------------------------------------------
// The view (first and last bar index shown; newest bar 1000, live quote 1001).
extern int32_t ViewFirstBar;
extern int32_t ViewLastBar;
// Display values of the current bar kind, filled from the settings by the display preset.
extern int32_t QvzLinePeriods[7];       // 1..6: ultra-short .. ultra-long
extern uint8_t QvzLineFlags;            // bit k-1: line k shown
extern uint8_t DeviationLineFlags;      // bit k-1: deviation of line k shown
extern uint8_t QvzLineKindFlags;        // price basis of lines 2..5 (pairs 1/2, 4/8, 16/32, 64/128)
extern uint8_t QvzLineUltraKindFlags;   // price basis of lines 1 and 6 (pairs 1/2, 4/8)
extern uint8_t MacdShortPeriod;
extern uint8_t MacdLongPeriod;

// Tables zeroed and chart state back to its start values (tests).
void ChartCalReset();
inline const app::StateReset ChartCalStateReset{"chart/ChartCal", ChartCalReset};

// Zeroes rows start..end of 28 of the 38 indicator columns (a start below 0
// becomes 1, an end above 1000 becomes 1000). Vr, HighLine, LowLine, Dx,
// SeiryokuRaw, SeiryokuLineShort, Mfi, AdPercent, Adx and SafeZone are kept.
void IndicatorTableClear(int32_t start, int32_t end);

// ---- single-bar kernels ----------------------------------------------------------
// AD% over the n bars ending at a: sum of (close-open)/(high-low) x volume over
// the sum of volumes; a bar with high = low adds nothing; a close of 0 gives 0.
double AdPercentCalc(int32_t a, int32_t n);
// Money flow index over the n bars ending at a (0 when there is no falling flow).
double MfiCalc(int32_t a, int32_t n);
// Population standard deviation of the close over the n bars ending at a; the
// mean (single precision) in `mean`.
double BollingerSigmaCalc(int32_t a, int32_t n, float& mean);

// ---- table kernels ----------------------------------------------------------------
void SeiryokuLineCalc(int32_t s, int32_t l);     // SeiryokuRaw, SeiryokuLineShort/Long
void SeiryokuEmaCalc(int32_t n);                 // SeiryokuRaw -> WorkAverage
void SRocCalc(int32_t n, int32_t k);             // SRoc (WorkAverage as work column)
// Moving-average line 1..6 (AverageN/DeviationN) or 7 (ExtraAverage/ExtraDeviation);
// basis 0 close, 1 high, 2 low; exponential 1 or simple 0.
void QvzLineCalc(int32_t line, int32_t n, int32_t basis, int32_t exponential);
void QvzLinesCalc();                             // the lines the display needs
void MacdCalc(int32_t s, int32_t l);             // all MacdTable columns (view rows)
void MacdRangeGet(float& max, float& min);
void MomentumRocCalc(int32_t n, int32_t a, int32_t kind);  // kind 1 momentum, 2 ROC
// trend 1 up / 0 down at the last bar, previousTrend the one before it.
void ParabolicCalc(int32_t& trend, int32_t& previousTrend);
void DmiCalc(int32_t n);                         // ratios, DI+, DI-, DX, ADX, ADXR
void AdxCalc(int32_t kind, int32_t n);           // 1: Dx -> Adx, 2: Adx -> Adxr
void StochasticsCalc(int32_t kind, int32_t n);   // kind 16 short, 18 long
void HighLowCloseCalc(int32_t n);
void IchimokuCalc(int32_t a, int32_t b, int32_t c);
// RatiocatorTable against the market index (code 1001); averageRatio := the
// mean RelativeRatio. The bar array is the same after the call as before it.
void RatiocatorCalc(float& averageRatio);
void EnergyCalc(int32_t kind, int32_t n);        // kind 1 short, 2 long
void VrCalc(int32_t n);
void RsiCalc(int32_t n);
void RciCalc(int32_t column, int32_t n);         // column 1..4, n <= 150
