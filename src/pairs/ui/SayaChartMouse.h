#pragma once
// The spread chart window's mouse: the canvas's press, move and release
// handed to the core (pairs/SayaMouse.h), a left press and release on the
// chart made a click, and the pointer link (moves the pointer and follows
// with a move there, so the read-out keeps up where the platform cannot
// warp the pointer).
#include <functional>

namespace platform {
class CanvasWidget;
}

// Hooks the chart window's canvas; `current` gives the canvas of the chart
// window that is open now (null: none), which the pointer link moves on.
void SayaChartMouseHook(platform::CanvasWidget* canvas, std::function<platform::CanvasWidget*()> current);
