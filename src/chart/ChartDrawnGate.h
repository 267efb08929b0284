#pragma once
// The one check every command of the stock chart window passes before it
// runs. Other windows share the list position and the arrays of the current
// stock (bars, stock data, trade records) with the chart and may move or
// refill them while the chart stays on the screen unchanged: the portfolio
// values each held stock through them, the order window puts its return
// position back, a list window steps through its rows. A key, menu item or
// click on the chart means the stock the chart shows, so the chart's drawn
// record (ChartDrawn, taken by each draw) is put back first: the position of
// that stock, its records and its bars read again. When that cannot be done
// (its records cannot be read, or the pair of a leg chart is no longer at its
// row) the command is refused and nothing is written.
#include "chart/ChartDrawnRecord.h"
#include "platform/Status.h"

// Puts the drawn record back when another window moved it; fails, with the
// reason for the user, when it cannot. Every command of the chart window runs
// only after this passed.
platform::Status ChartDrawnGate();
// The same for a command that has no status of its own (a click, a command
// run by name): false when refused, the user told why.
bool ChartDrawnGatePass();
// The put-back alone, told to nobody: for a window that moved the position
// or the bars while the chart stayed open and now closes, and for the chart
// taking the keyboard back. Nothing while the chart is being drawn.
void ChartDrawnRestore();
