#pragma once
// Peak and trough annual rates: every stock of the current list rated by how
// far its price swung between confirmed peaks and troughs over the bars the
// chart shows, as a yearly rate. A turn is confirmed when the price has moved
// r % measured on the mean of the extreme and the confirmation level (with
// r = 8: 7.7 % below a peak, 8.3 % above a trough). The rates go into the
// list window's rate table (YamaTaniRates), never into the list record.
#include <cstdint>

#include "platform/Status.h"

// Rates the bars now in BarArray and stores the two rates of the list entry
// `index` (x 1000). first 0: bars ViewFirstBar + 1 .. ViewLastBar, the first
// raised to 2 x half + 1; first not 0 rates nothing. r is the chart's
// reversal percent (YamaTaniBairitu; 8 when 0, stored back). A stock whose
// price never turns keeps its former rates. Leaves StopOrderPrice at the
// extreme of the last leg.
void YamaTaniCalc(int32_t first, int32_t half, int32_t index);

// The menu command "山谷年換算利益率". Stock lists: the basic list's rate
// columns; unless the settings show the simulation columns, every stock's
// newest 1000 bars are loaded and rated and MeigaraSortName becomes
// "年利益率順" (the caller shows the basic list again). Pair lists: columns
// 19 to 21 titled, the sort name set; no values.
platform::Status YamaTaniYearRatio();
