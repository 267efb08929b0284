#pragma once
// Single commands of the chart's key table: chart styles, the pair's legs and
// its date stamp, the peak/trough percent, the temporary list and Esc.
#include <cstdint>

// PageDown on daily and weekly bars: the brick chart on and off (saved).
void BrickChartToggle();
// R: four-price candles and average bars in turn (saved).
void CandleStyleToggle();
// A on a pair: the legs change places (asks first when the pair's data is fixed).
void PairLegsSwap();
// B on a leg chart: the leg's log multiplier one step up (Shift) or down.
void LegLogMultiplierStep(bool up);
// The leg multiplier ladder alone.
float LegLogMultiplierNext(float m, bool up);
// Shift+Ctrl+Y: asks the reversal percent of the peak/trough detection.
void YamaTaniBairituInput();
// "-" on a pair: the pair's date stamp set, stepped a trading day or cleared.
void PairDateStamp(uint8_t shift);
// The stamp as a date (0 when the value holds none); both the stamp written
// now (YYYYMMDD) and the older year x 1000 + month x 100 + day are read.
int32_t PairStampDate(int32_t v);
int32_t PairStampOf(int32_t date);
// "-": the stocks placed in the temporary list, after a question.
void TempListRecall();
// Esc on the chart: the what-if marker cleared, else back to the spread
// chart or the window that opened the chart.
void ChartEscape();
