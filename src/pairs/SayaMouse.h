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

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

// The window as the mouse commands see it (empty members: no window).
struct SayaMouseLinkType {
  // Puts the pointer on the chart's client point (x, y); the window then runs
  // a move there, so the read-out follows also where the platform cannot warp
  // the pointer (a virtual pointer).
  std::function<void(int32_t x, int32_t y)> MoveCursor;
  // The questions of the window's commands (null: every question answered No).
  platform::Asker* Asker = nullptr;
};

// One line of the crosshair as drawn (drawing it again erases it).
struct SayaCrossSegment {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct SayaMouseStateType {
  SayaMouseLinkType SayaMouseLink;
  std::vector<SayaCrossSegment> CrossFigure;  // the crosshair on the canvas
  int32_t StockCrossX = -1;  // the stock chart's crosshair line on this chart (-1 none)
  std::vector<platform::Rect> ReadOutRects;   // where the last read-out was written
};
inline SayaMouseStateType SayaMouseState;
inline const app::StateReset SayaMouseStateReset{"pairs/SayaMouse", [] { app::Renew(SayaMouseState); }};
inline SayaMouseLinkType& SayaMouseLink = SayaMouseState.SayaMouseLink;

// ---- the window's mouse events ---------------------------------------------------------------
void SayaMouseDown(int32_t x, int32_t y);
void SayaMouseMove(int32_t x, int32_t y);
void SayaMouseUp(int32_t x, int32_t y);
// A left click (press and release on the chart), before the button-up.
void SayaChartClick();

// The pointer put on (x, y) of the chart (client coordinates).
void SayaCursorMove(int32_t x, int32_t y);

// The crosshair at (x, y) with its ruler, the one shown erased first; and
// the crosshair erased. Both draw with the inverting pen.
void SayaCrosshairDraw(int32_t x, int32_t y);
void SayaCrosshairErase();
// A redraw wiped the canvas: no crosshair is on it any more.
void SayaCrosshairForget();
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

// ---- release commands (each saves the list) ----------------------------------------------------
platform::Status SayaKariDel();
platform::Status SayaKariLastDel();
// Only while the entry form is open; a fixed pair asks first.
platform::Status SayaShikakeAllDel(platform::Asker& asker);
platform::Status SayaShikakeLastDel(platform::Asker& asker);

// Adds the commands of this family to the chart's table and binds the
// navigator keys (SayaKariDel, SayaCrosshairLine).
void RegisterSayaMouseCommands();
