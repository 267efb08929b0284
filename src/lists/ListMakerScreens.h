#pragma once
// The whole-list screens of the list maker: the basic calculation (F3), the
// results grades (F5), the monthly candle evaluation (F6) and the yearly
// 10-year method (F9). Each reloads the master list as the current list, runs
// over every stock, writes its marks into the records and draws its report
// box on the canvas it is given (none: no report). The bars of the stocks are
// evaluated on every core; marks, report lines and saves follow list order.
// Esc or Pause (RunFlag cleared) stops a run before its results are written.
#include <cstdint>

#include "lists/KisoVerdict.h"
#include "platform/Status.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

namespace platform {
class Canvas;
}

struct ScreenRunOutcome {
  bool stopped = false;
  int32_t counted = 0;  // stocks evaluated
};

// ---- basic calculation ------------------------------------------------------------------------
// Evaluates list entry r (its data record in `data`, its results in GyosekiBuf).
KisoVerdict KisoEvaluate(const MeigaraRecordType& r, const MeigaraDataRecordType& data, int32_t lowLimit);
// The ordinary-profit growth of the rule: previous j, current f (j != 0).
double KeijoGrowth(int32_t j, int32_t f);
// Highest close over the lowest nonzero close of the bars dated within the
// last 182.625 days of the newest (the daily bars from 860 on).
float HalfYearRange(const BarArrayType& bars, int32_t loaded);
platform::Result<ScreenRunOutcome> KisoCalcRun(platform::Canvas* canvas);

// ---- results grades ----------------------------------------------------------------------------
// The grade of the current stock's results rows (GyosekiBuf tidied, MeigaraData
// and the entry at CurMeigaraIndex loaded): 0 without a forecast beyond the
// latest settled period, 1 after five periods without dividend, else 2..9.
// The growth rates and the expected price go into MeigaraData, the grade into
// the forecast row; `forecastRow` gets that row (0 when none was graded).
uint8_t SeisekiGrade(int32_t& forecastRow);
platform::Result<ScreenRunOutcome> SeisekiRun(platform::Canvas* canvas);

// ---- monthly candles -----------------------------------------------------------------------------
// The candle marks (FaiFlags3 bits 0-4) of the month bar `last`.
uint8_t TukiashiMarks(const BarArrayType& bars, int32_t last);
// The last complete month: bar 1000 when the newest read day is its month's
// last trading day, else bar 999.
int32_t TukiashiLastBar(int32_t newestDay);
platform::Result<ScreenRunOutcome> TukiashiHyokaRun(platform::Canvas* canvas);

// ---- yearly 10-year method -------------------------------------------------------------------------
// The six prices (前年比 high/low, 当年比 high/low, 最大比 high/low) from the
// yearly bars 90..100; all 0 unless the ten years 90..99 are complete.
void Nenashi10Year(const BarArrayType& bars, int32_t out[6]);
platform::Result<ScreenRunOutcome> Nenashi10YearRun(platform::Canvas* canvas);
