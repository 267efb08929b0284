#pragma once
// The stock the chart draws. Other windows share the current code and the
// list position with the chart and move them while it stays on the screen
// (the entry window's code prompt makes its code current, a list window
// steps its rows); what the chart writes on its canvas (the caption, the
// panels, the plan) names the stock whose bars it draws, never the one
// another window made current since.
#include <cstdint>

#include "store/ListIO.h"

// Its code: the owner of the bars in memory (the chart reads its stock's bars
// before it draws them), else the stock whose records it read, else the
// current code (nothing read yet).
int32_t ChartShownCode();
// Its place in the list in hand: the list position when the entry there is
// the stock's, else the stock's own entry; 0 when the list does not hold it.
int32_t ChartShownIndex();
// Its entry in the list in hand (nullptr when the list does not hold it).
const MeigaraRecordType* ChartShownEntry();
