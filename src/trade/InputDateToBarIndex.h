#pragma once
// A date asked of the user, as a position in the current stock's bar array.
#include <cstdint>
#include <string>

#include "platform/Asker.h"

// The first bar 1..lastBar dated on or after `day` (a day after the last
// bar's counts as that bar's date); lastBar when none is; defaultBar when
// lastBar is 0 or below.
int32_t BarIndexOfDay(int32_t day, int32_t defaultBar, int32_t lastBar);

// Asks a date ("YY/MM/DD") with the date of bar defaultBar proposed, and
// gives its bar by BarIndexOfDay. A cancelled or empty prompt keeps the
// proposed date; a date that cannot be read or does not exist is refused,
// naming it, and keeps defaultBar.
int32_t InputDateToBarIndex(platform::Asker& ask, const std::string& caption, int32_t defaultBar, int32_t lastBar);
