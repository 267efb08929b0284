#pragma once
// The user's free lines (任意線) of a stock drawn on the chart, with their
// projections past the newest bar.
#include <cstdint>

// x of a bar index for the free lines and the chart's line tools (volume
// spacing extrapolates past bar 1001 with the even bar width).
int32_t FreeLineBarToX(int32_t index);
// Price of the line through bars iQ (price pQ) and iP (pP) at bar k.
int32_t FreeLineProjection(int32_t iQ, int32_t pQ, int32_t iP, int32_t pP, int32_t k);
// Draws the stored lines of `code`; a line whose dates cannot be mapped to
// the bar kind is deleted and the code's lines saved.
void FreeLineDraw(int32_t code);
