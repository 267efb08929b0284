#pragma once
// The indicator tables: row r holds the values of bar r of one series (row
// 1000 the newest loaded bar, 1001 the live quote). One IndicatorTables
// holds the six tables of one series; the chart owns one, a whole-list run
// one per thread.
#include <cstdint>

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

struct IndicatorTables {
  IndicatorRecordType IndicatorTable[IndicatorLastRow + 1];
  AverageRecordType AverageTable[IndicatorLastRow + 1];
  MacdRecordType MacdTable[MacdLastRow + 1];
  RciRecordType RciTable[IndicatorLastRow + 1];
  IchimokuRecordType IchimokuTable[IndicatorLastRow + 1];
  RatiocatorRecordType RatiocatorTable[IndicatorLastRow + 1];

  // Every cell 0.
  void Clear();
};
