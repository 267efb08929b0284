#pragma once
// The rules of the simulations, one stock at a time: the bar analysis signs,
// the three-point charge verdict, the QVZ indicator method and the
// point-and-figure signal. Each reads indicator tables the kernels filled (or
// the bars) and gives the values the runs store in the stock's list record.
#include <array>
#include <cstdint>
#include <string>

#include "app/Kinds.h"
#include "chart/ChartCalTables.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"

struct TeisuRecordType;

// ---- bar analysis --------------------------------------------------------------------------

// Direction (1 rising, 255 falling, 0) and turn (1 turned up, 255 turned down,
// 0) of a line from its value a at the bar and p1, p2, p3 at the three bars
// before it, compared exactly.
void HeikinLineTurnCheck(float a, float p1, float p2, float p3, uint8_t& direction, uint8_t& turn);
// The same for average line 2..5 (short .. super-long) of the tables at bar b.
void HeikinLineTurnCheck(const IndicatorTables& t, int32_t line, int32_t b, uint8_t& direction, uint8_t& turn);

// The signs of one stock at one bar, field by field as the list record keeps
// them. Deviation holds every band (256..2048 too); a daily record keeps its low byte.
struct AshiSigns {
  uint8_t Direction = 0;
  uint8_t Turn = 0;
  uint8_t HighLow = 0;
  uint8_t PlusMinus = 0;
  uint16_t Kairi = 0;
  uint8_t Parabolic = 0;  // 1 turned to buy, 2 turned to sell
};

// The signs at bar b from the four average lines and their deviations, the
// stochastics, the short RCI, the energy ratios and the parabolic's trend
// after b (trend) and after b - 1 (previousTrend), 1 rising, 0 falling.
AshiSigns AshiSignsEval(const IndicatorTables& t, int32_t b, int32_t trend, int32_t previousTrend);

// The counters of the window's summary block: row r (1..25), left (0) or
// right (1) at (r - 1) x 2 + side. Rows 21 and 23 stay 0.
constexpr int32_t kAshiRows = 25;
using AshiCounts = std::array<int32_t, 2 * kAshiRows>;
void AshiSignsCount(const AshiSigns& s, AshiCounts& counts);
// The summary labels: row r (1..25), side 0 or 1.
const char* AshiLabel(int32_t row, int32_t side);

// The list record's result fields of a bar kind (Day, Week, Month).
void AshiFieldsClear(MeigaraRecordType& r, AshiType kind);
void AshiFieldsStore(MeigaraRecordType& r, AshiType kind, const AshiSigns& s);
// The five fields as stored (the daily deviation cut to its byte); the
// stock gets a row and a date only when one of them is not 0.
struct AshiStored {
  uint32_t Direction, Turn, Kairi, HighLow, PlusMinus;
  bool Any() const { return Direction || Turn || Kairi || HighLow || PlusMinus; }
};
AshiStored AshiFieldsOf(const AshiSigns& s, AshiType kind);

// ---- three-point charge --------------------------------------------------------------------

// Flags93 from the deviation d, the RSI R and the volume ratio V: 1 charge,
// 2 semi-charge, 4 fever, 8 semi-fever, 0 none.
uint8_t SantenChrgEval(float d, float rsi, float vr, const TeisuRecordType& t);
const char* SantenLabel(uint8_t verdict);  // "買いチャージ" .. "売りセミフィーバー", "" for 0

// ---- QVZ indicator method ------------------------------------------------------------------

// The marks of the bar kind's run (daily 1, 2, 4, 8; weekly 16, 32, 64, 128)
// from the MACD histogram, the middle line's deviation, the short RCI and the
// short stochastics over bars first..last (not beyond loaded); only the last
// bar marks.
uint8_t QVZSihyoEval(const IndicatorTables& t, int32_t first, int32_t last, int32_t loaded, bool weekly);
// The byte a run leaves: the other bar kind's values kept, its own replaced.
uint8_t QvzSihyoMerge(uint8_t before, uint8_t marks, bool weekly);
// The verdict of a run's own marks: 0 buy on the histogram, 1 buy, 2 sell on
// the histogram, 3 sell; -1 when there is no single verdict.
int32_t QvzVerdictOf(uint8_t marks, bool weekly);
const char* QvzLabel(int32_t verdict);  // "買ＱＶＺヒストグラム" .. "売ＱＶＺ"

// ---- point and figure ----------------------------------------------------------------------

// Box size of a price (the fixed table, or with percentBox one percent of it).
int32_t PnFBox(int32_t price, bool percentBox);
// The price raised to the next multiple of its box.
int32_t PnFUp(int32_t price, bool percentBox);
struct PnFResult {
  uint8_t Flags = 0;  // 1 reversal up, 2 double top, 4 reversal down, 8 double bottom
  int32_t Box = 0;    // box size of the last level computed
};
// The chart of closes of bars 800..1000 (not beyond loaded), three-box
// reversal; only bar a marks, and only the signals set in `wanted`.
PnFResult PointFigureEval(const BarArrayType& bars, int32_t loaded, int32_t a, uint8_t wanted, bool percentBox);
const char* PnFLabel(uint8_t flags);  // "買い反転上昇" .. "売りダブルボトム", "" otherwise

// ---- TK method -----------------------------------------------------------------------------

struct TKhouResult {
  bool Tested = false;   // bar b and the nine bars before it have dates
  bool Hit = false;      // close above High9 and volume above twice VolumeAvg
  int32_t High9 = 0;     // highest high of bars b-9 .. b-1
  double VolumeAvg = 0;  // their average volume
};
// Bar b against the nine bars before it (none beyond `loaded`).
TKhouResult TKhouEval(const BarArrayType& bars, int32_t loaded, int32_t b);
