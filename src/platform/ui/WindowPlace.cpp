#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "platform/ui/QtApplication.h"

namespace platform {
namespace {

QRect areaForTest;

// One axis: the client span [pos, pos + len) with `before` and `after` frame
// pixels, inside [lo, lo + room).
void FitAxis(int& pos, int& len, int before, int after, int lo, int room) {
  len = std::max(1, std::min(len, room - before - after));
  const int hi = lo + room;
  if (pos + len + after > hi) pos = hi - after - len;
  if (pos - before < lo) pos = lo + before;
}

}  // namespace

QRect FitToArea(const QRect& wanted, const QRect& area, const QMargins& frame) {
  if (area.isEmpty()) return wanted;
  int x = wanted.x(), y = wanted.y(), w = wanted.width(), h = wanted.height();
  FitAxis(x, w, frame.left(), frame.right(), area.x(), area.width());
  FitAxis(y, h, frame.top(), frame.bottom(), area.y(), area.height());
  return QRect(x, y, w, h);
}

void SetAvailableAreaForTest(const QRect& area) { areaForTest = area; }

QRect AvailableArea() {
  if (!areaForTest.isEmpty()) return areaForTest;
  const QSize set = ScreenSize();
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return QRect(QPoint(0, 0), set);
  // a screen size set by a test stands for the whole screen
  if (set != s->geometry().size()) return QRect(QPoint(0, 0), set);
  // a headless screen has no size of its own to fit to
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return QRect();
  return s->availableGeometry();
}

QRect WorkArea() {
  const QRect area = AvailableArea();
  if (!area.isEmpty()) return area;
  return QRect(QPoint(0, 0), ScreenSize());
}

QMargins FrameOf(const QWidget* window) {
  if (window->isVisible()) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    if (!m.isNull()) return m;
  }
  // the frame the platform gives the window (known before it shows on some)
  if (window->isWindow()) {
    const_cast<QWidget*>(window)->winId();
    if (const QWindow* h = window->windowHandle()) {
      const QMargins m = h->frameMargins();
      if (!m.isNull()) return m;
    }
  }
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return QMargins();
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return QMargins(0, std::max(title, 24), 0, 0);
}

void PlaceWindow(QWidget* window, const QRect& wanted) {
  window->setGeometry(FitToArea(wanted, AvailableArea(), FrameOf(window)));
}

void PlaceWindowFrameAt(QWidget* window, const QPoint& frameTopLeft, const QSize& size) {
  const QMargins frame = FrameOf(window);
  PlaceWindow(window, QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size));
}

void RefitWindow(QWidget* window) { PlaceWindow(window, window->geometry()); }

}  // namespace platform
