#pragma once
// What the stock chart window drew last, taken by each draw: the list
// position, the stock at it and what the shared bars, stock data and trade
// records in memory were read for. The window's commands check it
// (ChartDrawnGate) before they act.
#include <cstdint>

#include "app/Kinds.h"
#include "app/State.h"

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
inline const app::StateReset ChartDrawnReset{"chart/ChartDrawnRecord", [] { app::Renew(ChartDrawn); }, app::AtFolderChange::LetGoAll()};

// Takes the drawn record: called by the draw once the chart is on the canvas.
void ChartDrawnTake();
// Whether the position and the shared arrays are still those drawn (true
// before the first draw and while no chart window is open).
bool ChartDrawnIsCurrent();
// What the window's check compares: the stock the list position names (the
// list entry, or the code itself when the position lies outside the list),
// whose trade records are in memory, and whether the chart window is open.
bool ChartDrawnInList(int32_t index);
int32_t ChartDrawnPositionCode();
int32_t ChartDrawnTradeOwner();
bool ChartDrawnWindowOpen();
