#pragma once
// The chart's indicator kernels: the kernels of ChartCalKernels.h on the bar
// array of the current stock and the chart state, into the chart's tables
// (row r holds the values of bar r). No kernel draws, and no kernel writes
// the bar array, the settings record or the current stock.
#include <cstdint>

#include "app/State.h"
#include "chart/ChartCalKernels.h"

// The chart's tables, under the names the panes, overlays and read-outs use.
extern IndicatorTables ChartTables;
extern IndicatorRecordType (&IndicatorTable)[IndicatorLastRow + 1];
extern AverageRecordType (&AverageTable)[IndicatorLastRow + 1];
extern MacdRecordType (&MacdTable)[MacdLastRow + 1];
extern RciRecordType (&RciTable)[IndicatorLastRow + 1];
extern IchimokuRecordType (&IchimokuTable)[IndicatorLastRow + 1];
extern RatiocatorRecordType (&RatiocatorTable)[IndicatorLastRow + 1];

// Not 0: kernels compute rows 1..LoadedBarCount (1, or the sheet count 1..4 of
// an armed multi-sheet print); 0: the view plus its look-back.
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
void ChartCalFolderLeave();  // the tables cleared
inline const app::StateReset ChartCalStateReset{
    "chart/ChartCal", ChartCalReset,
    app::AtFolderChange::LetGoAllBut("the view and the display values the presets filled from the settings, which "
                                     "go on; the indicator tables computed from the folder's bars go",
                                     ChartCalFolderLeave)};

// The chart's kernel object, bound to the bar array, LoadedBarCount, the
// chart state above and the settings record as they stand at this call.
IndicatorKernels& ChartKernels();

// Zeroes rows start..end of 28 of the 38 indicator columns (a start below 0
// becomes 1, an end above 1000 becomes 1000). Vr, HighLine, LowLine, Dx,
// SeiryokuRaw, SeiryokuLineShort, Mfi, AdPercent, Adx and SafeZone are kept.
void IndicatorTableClear(int32_t start, int32_t end);

// ---- the chart's kernels ------------------------------------------------------------
// The kernels of IndicatorKernels (ChartCalKernels.h, where each is described)
// on ChartKernels (). RatiocatorCalc first loads the market index (code 1001)
// through the bar array and gives the bar array back as it was.
double AdPercentCalc(int32_t a, int32_t n);
double MfiCalc(int32_t a, int32_t n);
double BollingerSigmaCalc(int32_t a, int32_t n, float& mean);
// The same for every bar a0..a1 at once (out[a - a0], bit for bit the values
// of the one-bar forms): what a chart draws over its view.
void AdPercentRun(int32_t a0, int32_t a1, int32_t n, double* out);
void MfiRun(int32_t a0, int32_t a1, int32_t n, double* out);
void BollingerSigmaRun(int32_t a0, int32_t a1, int32_t n, double* sigma, float* mean);
void SeiryokuLineCalc(int32_t s, int32_t l);
void SeiryokuEmaCalc(int32_t n);
void SRocCalc(int32_t n, int32_t k);
void QvzLineCalc(int32_t line, int32_t n, int32_t basis, int32_t exponential);
void QvzLinesCalc();
void QvzLineOfKindCalc(int32_t k);  // line k as shown, whether or not it is shown
void MacdCalc(int32_t s, int32_t l);
void MacdRangeGet(float& max, float& min);
void MomentumRocCalc(int32_t n, int32_t a, int32_t kind);
void ParabolicCalc(int32_t& trend, int32_t& previousTrend);
void ParabolicRun(int32_t a0, int32_t a1, int32_t& trend, int32_t& previousTrend, float* tested, uint8_t* reversed);
void DmiCalc(int32_t n);
void AdxCalc(int32_t kind, int32_t n);
void StochasticsCalc(int32_t kind, int32_t n);
void HighLowCloseCalc(int32_t n);
void IchimokuCalc(int32_t a, int32_t b, int32_t c);
void RatiocatorCalc(float& averageRatio);
void EnergyCalc(int32_t kind, int32_t n);
void VrCalc(int32_t n);
void RsiCalc(int32_t n);
void RciCalc(int32_t column, int32_t n);
