#pragma once
// Clicks on the chart: in what-if mode a click sets the entry of the what-if
// marker at the clicked bar, Shift-clicks add up to three add-ons and the
// next click the exit; a Ctrl-click stores the stock's guidance plan. A double
// click deletes free lines while they are drawn, or writes the time counts
// either side of the pointer on the time axis.
#include <cstdint>

#include "platform/Asker.h"

void ChartClick();
// A double click: ends a free line's edit (its save failing is told through `ask`).
void ChartDblClick(platform::Asker& ask);
// One click on the marker: bar index, price in yen, date.
void SikakeMarkClick(int32_t index, int32_t price, int32_t date);
// -1 (sell) when the RSI of the bar is above 50, else 1.
int32_t SikakeDirection(int32_t index);
// Shares of an entry: those worth 390,000 yen in whole hundreds; 0 without a price.
int32_t SikakeShares(int32_t price);
