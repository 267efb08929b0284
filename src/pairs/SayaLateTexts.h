#pragma once
// Texts of the spread chart written after everything else, each on the
// chart's own ground, so that no line drawn after their turn in the redraw
// runs through them: the month labels that stand in the top strip of the
// first pane (the RCI lines rose through them, and touched their digits
// while the ground was only their box: they keep a ring of it now), and the
// Bollinger bands' names, which go where they cover no other text of the
// plot (they were written in the margin over the scale's figures, the
// average's period, 「鞘平均」 and each other).
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

// Forgets what the redraw before kept (SayaChartDraw's start).
void SayaLateTextsForget();
// A text already written in the plot, which a placed label keeps off.
void SayaTextTaken(const platform::Rect& box);
// A month label hung from the pane's line at y, written last at (x, y) on
// its own ground with a margin round its letters (HungLabelsOnGround, as the
// printed pages write theirs), so that no line of a pane comes near them.
void SayaLateMonthLabel(int32_t x, int32_t y, const std::string& text, platform::Color colour);
// A label written last inside `area`, at (x, y) or, when that covers a text
// taken or placed before, at the nearest height from there where it covers
// none (half a line at a time, below first); left out when there is no
// such place.
void SayaLateLabel(int32_t x, int32_t y, const std::string& text, platform::Color colour, const platform::Rect& area);
// Writes them (SayaChartDraw, after the panes).
void SayaLateTextsDraw();
