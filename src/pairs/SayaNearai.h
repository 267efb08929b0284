#pragma once
// The spread chart's side of the results book that follows it (the menu
// command that opens it: SayaMouse.h): the re-priming when the chart
// steps to another pair, the results path on each reload, and the row of a
// closed trade written when the exit block draws it.
#include <cstdint>

// The chart stepped to another pair: a linked book primed for it.
void SayaSimRecordPairChanged();
// The reload: the book shows the current pair's results path.
void SayaSimRecordReloadPath();
// The exit block drew a closed trade: its row is written while the book is
// linked and a click left the trade pending.
void SayaNearaiRecord();
