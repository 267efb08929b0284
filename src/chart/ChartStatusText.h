#pragma once
// Status texts written straight onto the chart (they last until the next
// draw, which writes those of the command in hand again), the window's outer
// size and the prompt line where the chart tells the user something.
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

// A status text at (x, y) over the background, in the text colour of the
// settings or the given colour (the font colour goes back to the settings').
// It takes the place of the status texts still shown that it would be
// written over: their areas are cleared to the background first.
void ChartStatusText(int32_t x, int32_t y, const std::string& text);
void ChartStatusText(int32_t x, int32_t y, const std::string& text, platform::Color colour);
// A further part of the message just written (the line thickness beside
// 「任意線：描画・修正」): written over the status texts it meets without taking
// their place, so that both stay shown; only one at its own place goes. A
// redraw writes them again in the order they were written.
void ChartStatusTextBeside(int32_t x, int32_t y, const std::string& text);
// One line for the user on the chart (red, at the prompt position).
void ChartTell(const std::string& line);
// The status texts of the command in hand are written again by every redraw
// of that command, so that a message is still there after the redraw that
// follows it. A key, menu or mouse command starts by forgetting the texts of
// the one before (ChartCommandBegin); ChartStatusTextsReplay is the redraw's part.
void ChartCommandBegin();
void ChartStatusTextsReplay();
// Outer width and height of the chart window (the canvas when there is no window).
int32_t ChartWindowWidth();
int32_t ChartWindowHeight();
// x of the prompt line: Trunc(window width x 0.8 x 0.315).
int32_t ChartPromptX();
