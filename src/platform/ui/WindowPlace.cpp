#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QEvent>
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

// Set on a window whose frame corner was placed before the platform had made
// it a native window (see PlaceFrameCorner); cleared when it shows.
constexpr const char* kFramePending = "velmoraFrameCornerPending";

// The frame the platform has given the window, when it is known.
QMargins KnownFrame(const QWidget* window) {
  if (window->isVisible()) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    if (!m.isNull()) return m;
  }
  if (window->isWindow())
    if (const QWindow* h = window->windowHandle()) return h->frameMargins();
  return {};
}

// One axis: the client span [pos, pos + len) with `before` and `after` frame
// pixels, inside [lo, lo + room).
void FitAxis(int& pos, int& len, int before, int after, int lo, int room) {
  len = std::max(1, std::min(len, room - before - after));
  const int hi = lo + room;
  if (pos + len + after > hi) pos = hi - after - len;
  if (pos - before < lo) pos = lo + before;
}

// The one fit rule for every window: when a window is shown, or the program
// (not the user) moves or resizes a shown window, and its frame does not lie
// inside the available area, it is fitted there. Menus, tooltips and other
// pop-ups place themselves; tool windows (the key maps) are windows here.
class FitOnShow : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::Show && t != QEvent::Resize && t != QEvent::Move) return false;
    if (busy_ || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    const Qt::WindowType type = w->windowType();
    if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)) return false;
    if (t != QEvent::Show && (e->spontaneous() || !w->isVisible())) return false;
    // A window placed by its frame's corner before its first showing: until
    // the window manager has framed it, its position is that corner.
    const bool corner = t == QEvent::Show && w->property(kFramePending).toBool();
    if (corner) w->setProperty(kFramePending, QVariant());
    const QRect area = AvailableArea();
    if (area.isEmpty()) return false;
    const QMargins frame = FrameOf(w);
    const QPoint inset = corner ? QPoint(frame.left(), frame.top()) : QPoint();
    const QRect client = w->geometry().translated(inset);
    if (area.contains(client.marginsAdded(frame))) return false;
    busy_ = true;
    w->setGeometry(FitToArea(client, area, frame));
    busy_ = false;
    return false;
  }

 private:
  bool busy_ = false;
};

void InstallFitOnShow() {
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(new FitOnShow(app));
}
Q_COREAPP_STARTUP_FUNCTION(InstallFitOnShow)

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
  // The native window is not made here to ask for its frame: on X11 its frame
  // is not known before the window manager has framed the shown window, and a
  // window made early loses the frame-corner placing of PlaceFrameCorner.
  if (const QMargins m = KnownFrame(window); !m.isNull()) return m;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return QMargins();
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return QMargins(0, std::max(title, 24), 0, 0);
}

void PlaceWindow(QWidget* window, const QRect& wanted) {
  window->setProperty(kFramePending, QVariant());  // placed by its client area now
  window->setGeometry(FitToArea(wanted, AvailableArea(), FrameOf(window)));
}

namespace {

// Puts the window's frame corner at `corner` with the client size `size`,
// fitted to the area. The corner is handed to QWidget::move, which places
// the frame's corner itself (with the window manager's help where the frame
// is not known yet): a window kept by its corner comes back to that very
// corner whatever frame the platform draws. Only the fit uses the frame, and
// a guessed one where the platform has not told it yet. A native window that
// exists unshown and unframed cannot be placed by its corner: it is placed by
// its client area with the guessed frame.
void PlaceFrameCorner(QWidget* window, const QPoint& corner, const QSize& size) {
  const QMargins frame = FrameOf(window);
  const QPoint inset(frame.left(), frame.top());
  const QRect fitted = FitToArea(QRect(corner + inset, size), AvailableArea(), frame);
  const bool known = !KnownFrame(window).isNull();
  if (!known && window->testAttribute(Qt::WA_WState_Created)) {
    window->setGeometry(fitted);
    return;
  }
  window->resize(fitted.size());
  window->move(fitted.topLeft() - inset);
  if (!known && !window->isVisible()) window->setProperty(kFramePending, true);
}

}  // namespace

void PlaceWindowFrameAt(QWidget* window, const QPoint& frameTopLeft, const QSize& size) {
  PlaceFrameCorner(window, frameTopLeft, size);
}

QRect KeptBounds(const QWidget* window) { return QRect(window->pos(), window->size()); }

void PlaceKept(QWidget* window, const QRect& kept) { PlaceFrameCorner(window, kept.topLeft(), kept.size()); }

void RefitWindow(QWidget* window) { PlaceWindow(window, window->geometry()); }

int BoxWidthFor(const QWidget* box, const QString& widest) {
  constexpr int kSideMargin = 2;  // QLineEdit keeps this much inside its contents on either side
  const int text = box->fontMetrics().horizontalAdvance(widest) + 1;
  if (auto* e = qobject_cast<const QLineEdit*>(box)) {
    const QMargins m = e->textMargins();
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QSize inner(text + 2 * kSideMargin + m.left() + m.right(), e->fontMetrics().height());
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, inner, e).width();
  }
  if (auto* c = qobject_cast<const QComboBox*>(box)) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    const QSize inner(text, c->fontMetrics().height());
    return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, inner, c).width();
  }
  return text + 2 * (box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + kSideMargin);
}

}  // namespace platform
