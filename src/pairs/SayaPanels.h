#pragma once
// The current pair's trade on the spread chart: date lines with arrows at the
// entry and exit, the entry spread, target and stop levels with day ticks,
// profit-goal curves, a cross and profit signs at the exit, and the text
// panel at the right edge (entry, exit or valuation, or the plan panel of a
// pair without entry). Everything draws on ChartCanvas with the spread
// chart's coordinates (SayaGeometry.h).
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

// full 1 from the redraw, 0 from the mouse read-out (the valuation block only).
void SayaPositionBlocks(uint8_t full);

// The entry block of the pair's entry ("仕掛") or provisional entry ("仮仕掛").
void SayaShikakeBlock(const std::string& kind, int32_t direction);
// The exit of an entry or a provisional exit; labels of the kind's panel.
void SayaKessaiBlock(const std::string& kind, int32_t direction);
// The valuation at the marker bar ("値洗").
void SayaNearaiBlock(int32_t direction);
// Chart lines of an open position: entry spread, target and stop levels, day
// ticks, the legs' entry values, the profit-goal curves.
void SayaTargetLines(int32_t entryX, int32_t endX, int64_t entrySpread, int64_t stopStep, int64_t targetStep,
                     int32_t direction);
// A vertical date line with its label and arrows.
void SayaDateMarkLine(int32_t x, int32_t direction, platform::Color colour, const std::string& label);
void SayaCrossMark(int32_t x, int32_t y, platform::Color colour);

// The figures of an entry block from the entry state (SayaShikake*): entry
// spread, average amount, target and stop steps and levels.
struct SayaEntryFigures {
  int64_t entrySpread = 0, average = 0, targetStep = 0, targetSpread = 0, stopStep = 0, stopSpread = 0;
};
SayaEntryFigures SayaEntryFiguresOf(int32_t direction);
// Entry amounts in yen of the entry state (SayaShikakeGakuA/B).
void SayaShikakeGakuSet();

// The position number as shown: "24-005", or the date of a YYYYMMDD stamp.
std::string SayaTamaNoText(int32_t tamaNo);
// Colour of the profit-goal curves for the high four bits of the chart flags.
platform::Color SayaCurveColor(uint8_t flags);
