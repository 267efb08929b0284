#pragma once
// The linear correlation method of the list maker: for every stock of a
// universe, how straight its lows rose or fell over the last N bars of a bar
// kind up to a date (the correlation of bar number and low), with a target
// price the chart draws as a line. The stocks go into a target list (group
// Ａ, Ｂ, Ｃ, attention, display, or the rising and falling lists).
#include <cstdint>

#include "lists/ListMaker.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/KabukaIO.h"

struct LinerValue {
  bool passed = false;   // fewer than N nonzero lows: not evaluated
  float r = 0;           // the correlation coefficient
  int32_t target = 0;    // the target price
};
// Over bars e-n+1..e: the bars with a nonzero low numbered 1, 2, ...; the
// coefficient in single precision (0 when a spread is 0) and the target price
// from bar e's harmonic mean h of high and low: trunc(h) when r > 0, else
// trunc(h - 0.5).
LinerValue LinerCorrelation(const BarArrayType& bars, int32_t e, int32_t n);

struct LinerOptions {
  UniverseChoice universe;
  AshiType ashi = AshiType::Month;
  int32_t count = 3;    // N
  int32_t target = 2;   // 0..2 groups, 3 attention, 4 display, 5 rising and falling
  int32_t date = 0;     // the picker's date
};
struct LinerOutcome {
  bool emptyUniverse = false;
  bool stopped = false;
  int32_t referenceDate = 0;  // the date the run took (the picker is set to it)
  int32_t evaluated = 0, rising = 0, falling = 0;
};
void LinerGridSetup(TextGrid& grid);
// The reference date of a picker date: the trading day on or before it, the
// week's or the month's last trading day for those bar kinds.
int32_t LinerReferenceDate(int32_t date, AshiType ashi);
// The run: clears the target over the master list, evaluates the universe on
// every core, lists the evaluated stocks with a totals row, writes back the
// coefficient, the target price and the target bit (nothing else) and makes
// the target list current ("下降銘柄" last for the rising and falling target).
// Esc or Pause stops it before anything but the cleared target is written.
platform::Result<LinerOutcome> LinerRun(const LinerOptions& o, TextGrid& grid);
