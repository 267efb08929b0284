#pragma once
// The pointer on the spread chart as the redraw needs it: the window's
// pointer link, the crosshair and read-out last drawn (a redraw wipes them),
// and the pointer put on a point of the chart. The mouse commands
// (SayaMouse.h) draw and erase the crosshair.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"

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
inline const app::StateReset SayaMouseStateReset{
    "pairs/SayaMouse", [] { app::Renew(SayaMouseState); },
    app::AtFolderChange::LetGoAllBut("the spread chart window's links", [] {
      SayaMouseLinkType link = std::move(SayaMouseState.SayaMouseLink);
      app::Renew(SayaMouseState);
      SayaMouseState.SayaMouseLink = std::move(link);
    })};
inline SayaMouseLinkType& SayaMouseLink = SayaMouseState.SayaMouseLink;

// The pointer put on (x, y) of the chart (client coordinates).
void SayaCursorMove(int32_t x, int32_t y);
// A redraw wiped the canvas: no crosshair is on it any more.
void SayaCrosshairForget();
