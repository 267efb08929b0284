#pragma once
// The mouse on the spread chart: a move reads out every value of the bar
// under the pointer and draws an inverting crosshair with a tick ruler (and
// the valuation block at that bar); the button-up centres the view on the
// pointed bar in crossing mode; a click sets the current pair's entry, exit,
// provisional entry or provisional exit at the pointed bar with the prices
// of the bar the trade takes. The release commands undo such settings, and
// SayaHoukouJudge decides the aim of a new entry from the chart's indicators.
//
// The trade of a click on bar b takes the prices of one bar and its date:
// the next bar's opens for b below 1000, bar 1000's own opens, the live bar
// 1001's closes. Prices are handed in shown order (leg A first) and stored in
// first-code order (swapped legs: shown A goes to the B field).
#include <cstdint>
#include <functional>
#include <vector>

#include "pairs/SayaPointer.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

// ---- the window's mouse events ---------------------------------------------------------------
void SayaMouseDown(int32_t x, int32_t y);
void SayaMouseMove(int32_t x, int32_t y);
void SayaMouseUp(int32_t x, int32_t y);
// A left click (press and release on the chart), before the button-up.
void SayaChartClick();

// The stock chart's crosshair line at x on this chart: drawn, or erased when
// it is the one shown (the stock chart calls it at both).
void SayaStockCrosshairLine(int32_t x, int32_t bottom);
// The lines of the crosshair at (x, y) with the present ruler step.
std::vector<SayaCrossSegment> SayaCrosshairFigure(int32_t x, int32_t y);

// ---- click entries ---------------------------------------------------------------------------
// Aim of a new entry at bar a: -1 falling (leg A sold), +1 rising, 0 none.
int32_t SayaHoukouJudge(int32_t bar);
// The bar whose prices and date a click on `bar` takes.
int32_t SayaClickTradeBar(int32_t bar);
// The prices (shown order) a click on `bar` takes; false when that bar is empty.
bool SayaClickPrices(int32_t bar, int32_t& pa, int32_t& pb);
// The entry form's entry or exit tab: sets the entry or the exit (saved).
platform::Status SayaShikakeClickSet(int32_t bar, int32_t pa, int32_t pb, platform::Asker& asker);
// A provisional entry or exit (in memory; a release saves).
platform::Status SayaKariClickSet(int32_t bar, int32_t pa, int32_t pb);

// "シミュレーション成績表表示" (F2): the book opened for the current pair and
// following the chart; the chart moves to the left edge.
void SayaSimRecordMenuOpen();

// ---- release commands (each saves the list) ----------------------------------------------------
platform::Status SayaKariDel();
platform::Status SayaKariLastDel();
// Only while the entry form is open; a fixed pair asks first.
platform::Status SayaShikakeAllDel(platform::Asker& asker);
platform::Status SayaShikakeLastDel(platform::Asker& asker);

// Adds the commands of this family to the chart's table and binds the
// navigator keys (SayaKariDel, SayaCrosshairLine).
void RegisterSayaMouseCommands();
