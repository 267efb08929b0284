#pragma once
// Keys that move the chart's view: one bar, half a year and a year either
// way, the bars per screen ladder of daily and weekly charts, the live quote,
// the bar-kind cycle and the jump to the standby stocks.
#include <cstdint>
#include <string>

// Keeps the visible range inside the bar array: at most the loaded bars (and
// the live-quote bar), a range that would start before bar 1 starts there.
void ViewRangeKeep();

// Shift+Right and Shift+Left: one bar on or back, drawn, with their text.
void OneBarForward();
void OneBarBack();
// Shift/Ctrl+PageUp and PageDown: months on or back from the view's edge.
// They only move the view and return the text the key writes after drawing.
std::string MonthsForward(int32_t months);
std::string MonthsBack(int32_t months);
// Ctrl+"," and Ctrl+".": the daily and weekly ladder of bars per screen.
void BarsPerScreenMore();
void BarsPerScreenFewer();
// The ladders alone (count in, count out; other bar kinds keep the count).
int32_t BarsPerScreenLadder(int32_t count, bool more);
// I: today's live quote on and off.
void LiveQuoteToggle();
// Ctrl+Right: Day -> Year -> Month -> Week -> Day.
void AshiCycle();
// Ctrl+M: from the first stock to the first standby stock, from any other back to the first.
void StandbyJump();
