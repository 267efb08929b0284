/*
 * Snapshots the shared globals the chart was drawn from and later compares them with their present
 * values. Taking and comparing derive the stock code and trade owner through the same helpers, so
 * a difference means the globals moved, not that two rules disagree.
 */
#include "chart/ChartDrawnRecord.h"

#include "chart/ChartDrawState.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"

int32_t ChartDrawnPositionCode() {
  return ChartDrawnInList(CurMeigaraIndex) ? MeigaraList[CurMeigaraIndex].Code : CurMeigaraCode;
}

// Read from entry 14 of the block itself, so it follows whatever last filled the block.
int32_t ChartDrawnTradeOwner() { return BaibaiBlock[14].Hizuke; }

// Positions count from 1: with three entries 1 to 3 pass, 0 and 4 do not; an empty list holds
// none.
bool ChartDrawnInList(int32_t index) { return index >= 1 && index <= MeigaraCount; }

// Exists is tested first because calling an empty std::function throws.
bool ChartDrawnWindowOpen() { return ChartWindowLink.Exists && ChartWindowLink.Exists(); }

void ChartDrawnTake() {
  ChartDrawnRecordType& d = ChartDrawn;
  d.Taken = true;
  d.Kind = ChartKind;
  d.Index = CurMeigaraIndex;
  d.Code = ChartDrawnPositionCode();
  d.Slot = ChartDrawnInList(CurMeigaraIndex) ? MeigaraList[CurMeigaraIndex].Slot : CurMeigaraSlot;
  // Copied from the bars' own owner tag, not from Code above, since the two can differ.
  d.BarsCode = BarArray.Owner.Code;
  d.BarsSlot = BarArray.Owner.Slot;
  d.BarsAshi = BarArray.Owner.Ashi;
  d.DataCode = MeigaraData.Code;
  d.TradeOwner = ChartDrawnTradeOwner();
  d.PairIndex = CurSayaIndex;
}

bool ChartDrawnIsCurrent() {
  const ChartDrawnRecordType& d = ChartDrawn;
  if (!d.Taken || !ChartDrawnWindowOpen()) return true;
  // the current code too: a window that makes another code current (the
  // entry window's code prompt) leaves the position where it was
  return CurMeigaraIndex == d.Index && ChartDrawnPositionCode() == d.Code && CurMeigaraCode == d.Code &&
         BarArray.Owner.Code == d.BarsCode &&
         BarArray.Owner.Slot == d.BarsSlot && BarArray.Owner.Ashi == d.BarsAshi && MeigaraData.Code == d.DataCode &&
         ChartDrawnTradeOwner() == d.TradeOwner && (!IsSayaLegKind(d.Kind) || CurSayaIndex == d.PairIndex);
}

