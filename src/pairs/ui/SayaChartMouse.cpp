/*
 * Feeds the chart canvas's mouse events to the core and lets the core move the pointer. A press
 * sets leftPressed, and the release makes a click of it when it falls inside the canvas.
 */
#include "pairs/ui/SayaChartMouse.h"

#include <QCursor>
#include <QPointer>
#include <QTimer>

#include "pairs/SayaChartCmd.h"
#include "pairs/SayaMouse.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/CanvasWidget.h"
#include "platform/ui/DialogAsker.h"

namespace {
bool leftPressed = false;
platform::DialogAsker asker;
}  // namespace

void SayaChartMouseHook(platform::CanvasWidget* canvas, std::function<platform::CanvasWidget*()> current) {
  canvas->onMouseDown = [](int button, uint8_t shift, int x, int y) {
    // the second press of a double click makes no click of its own
    leftPressed = button == platform::ssLeft && !(shift & platform::ssDouble);
    SayaMouseDown(x, y);
  };
  canvas->onMouseUp = [canvas, current](int button, uint8_t, int x, int y) {
    QPointer<QWidget> self(canvas);
    if (button == platform::ssLeft && leftPressed && canvas->rect().contains(x, y)) {
      leftPressed = false;
      SayaChartClick();
      // The click may have closed or replaced the chart window; the rest of the release then has
      // no chart to go to.
      if (!self || !current()) return;
    }
    SayaMouseUp(x, y);
  };
  canvas->onMouseMove = [](uint8_t, int x, int y) { SayaMouseMove(x, y); };
  SayaMouseLink.Asker = &asker;
  SayaMouseLink.MoveCursor = [current](int32_t x, int32_t y) {
    platform::CanvasWidget* surface = current();
    if (!surface) return;
    QCursor::setPos(surface->mapToGlobal(QPoint(x, y)));
    // the read-out at the new place, whether the pointer could be moved or not
    QPointer<platform::CanvasWidget> target(surface);
    // Runs at the next turn of the event loop, when the window may be gone or another open, hence
    // both checks.
    QTimer::singleShot(0, surface, [target, current, x, y] {
      if (target && current() == target) SayaMouseMove(x, y);
    });
  };
}
