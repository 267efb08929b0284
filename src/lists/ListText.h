#pragma once
// Short status texts of the list commands, written straight onto the chart
// canvas on the window colour; they last until the next repaint.
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

// In the font colour of the settings record (MojiColor).
void ListStatusText(int32_t x, int32_t y, const std::string& text);
// In the given colour; the font colour goes back to MojiColor afterwards.
void ListStatusTextColor(int32_t x, int32_t y, const std::string& text, platform::Color colour);
// Width of the chart window's client area (0 without a canvas).
int32_t ListChartWidth();
// The prompt place of the key prefixes: x = Trunc(width x 0.8 x 0.315), y 0.
int32_t KeyPromptX();
