#pragma once
// The colours of a pair's legs in the stock charts of the current pair (leg A
// in LegAColor, leg B in LegBColor), shared by the chart and its printout so
// that a leg's bars, its pane lines and its caption take one colour.
#include <cstdint>

#include "platform/Canvas.h"

// The code of a pair record's leg A (or B): the pair's first code unless the
// legs are swapped (flags bit 1).
int32_t SayaLegCodeOf(int32_t pairCode, uint8_t flags, bool legA);
// The colour of `code` as a leg of the current pair: LegAColor for its leg A,
// LegBColor for its leg B; false when no pair is in hand or `code` is neither.
bool SayaLegColourOf(int32_t code, platform::Color& colour);
// The colour every line of the MACD, histogram, stochastics, RCI and RSI
// panes takes in the chart of both legs: that of the leg drawn (SayaLegCode).
// False outside that chart, or for a leg of no pair (the settings' colours).
bool SayaLegPaneColour(platform::Color& colour);
// The colour of the price bars of a leg chart: leg A's chart LegAColor, leg
// B's LegBColor, the chart of both legs that of the leg drawn; false for
// other charts.
bool SayaLegBarColour(platform::Color& colour);
