/*
 * Records and moves the chart pointer, and forgets crosshair lines without drawing.
 */
#include "pairs/SayaPointer.h"

#include "app/PairsState.h"

void SayaCursorMove(int32_t x, int32_t y) {
  SayaMousePoint = {x, y};
  if (SayaMouseLink.MoveCursor) SayaMouseLink.MoveCursor(x, y);
}

void SayaCrosshairForget() {
  SayaCrossShown = 0;
  // Segments kept after a wipe would be painted, not erased, when drawn again.
  SayaMouseState.CrossFigure.clear();
  SayaMouseState.StockCrossX = -1;
}
