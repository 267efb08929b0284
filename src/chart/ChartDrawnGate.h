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
#include <cstdint>

#include "app/Kinds.h"
#include "app/State.h"
#include "platform/Status.h"

// What the chart window drew last: the list position, the stock at it and
// what its bars, stock data and trade records were read for.
struct ChartDrawnRecordType {
  bool Taken = false;  // nothing drawn yet
  ChartKindType Kind = ChartKindType::None;
  int32_t Index = 0;           // CurMeigaraIndex (outside the list: the stock is shown by its code)
  int32_t Code = 0, Slot = 0;  // the stock drawn (a leg's in a leg chart; leg B's for both legs)
  int32_t BarsCode = 0, BarsSlot = 0;
  AshiType BarsAshi = AshiType::Day;
  int32_t DataCode = 0;    // the stock data record in memory
  int32_t TradeOwner = 0;  // the trade-record block in memory
  int32_t PairIndex = 0;   // CurSayaIndex of a leg chart
};
inline ChartDrawnRecordType ChartDrawn;
inline const app::StateReset ChartDrawnReset{"chart/ChartDrawnGate", [] { app::Renew(ChartDrawn); }};

// Takes the drawn record: called by the draw once the chart is on the canvas.
void ChartDrawnTake();
// Whether the position and the shared arrays are still those drawn (true
// before the first draw and while no chart window is open).
bool ChartDrawnIsCurrent();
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
