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
#include <QList>
#include <QPointer>

#include <algorithm>

#include "platform/ui/QtApplication.h"

namespace platform {
namespace {

QRect areaForTest;

// Set on a window placed by its frame's corner before the platform had told
// its frame (see PlaceAtCorner): the corner wanted. Cleared once the window
// manager has framed it and the corner is where it was wanted.
constexpr const char* kCornerPending = "velmoraKeptCornerPending";
// the frame reckoned with when it was placed by its corner (its client area
// stands that far inside the corner until it is framed)
constexpr const char* kCornerInset = "velmoraKeptCornerInset";

// The frames the window manager gave the program's windows, one per kind of
// window (plain, dialog, tool): the frame a window not framed yet will get.
QMargins learnedFrame[3];

// The windows placed by a corner and not framed yet.
QList<QPointer<QWidget>> cornerPending;

int FrameKind(const QWidget* window) {
  switch (window->windowType()) {
    case Qt::Dialog: return 1;
    case Qt::Tool: return 2;
    default: return 0;
  }
}

bool Framing() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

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

void Learn(const QWidget* window) {
  if (!window->isVisible()) return;
  if (const QMargins m = KnownFrame(window); !m.isNull()) learnedFrame[FrameKind(window)] = m;
}

// One axis: the client span [pos, pos + len) with `before` and `after` frame
// pixels, inside [lo, lo + room).
void FitAxis(int& pos, int& len, int before, int after, int lo, int room) {
  len = std::max(1, std::min(len, room - before - after));
  const int hi = lo + room;
  if (pos + len + after > hi) pos = hi - after - len;
  if (pos - before < lo) pos = lo + before;
}

bool IsFramedWindow(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return w->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

// A window placed by its corner with a frame it had not been given yet,
// now framed: when the frame differs from the one reckoned with, its client
// area moves so that the frame's corner stands where it was wanted.
void CornerSettle(QWidget* w) {
  const QVariant pending = w->property(kCornerPending);
  if (!pending.isValid()) return;
  const QMargins frame = KnownFrame(w);
  if (frame.isNull()) return;  // not framed yet: the next exposure
  w->setProperty(kCornerPending, QVariant());
  cornerPending.removeAll(w);
  learnedFrame[FrameKind(w)] = frame;
  const QPoint client = pending.toPoint() + QPoint(frame.left(), frame.top());
  if (w->geometry().topLeft() != client) w->setGeometry(QRect(client, w->size()));
}

// A window placed by its corner and moved by the program before it is
// framed: the corner wanted is where the move put it.
void CornerFollow(QWidget* w) {
  if (!w->property(kCornerPending).isValid()) return;
  // by the inset it was placed with: a frame learned since is not the one
  // its client area stands inside yet
  const QVariant inset = w->property(kCornerInset);
  const QMargins frame = FrameOf(w);
  const QPoint in = inset.isValid() ? inset.toPoint() : QPoint(frame.left(), frame.top());
  w->setProperty(kCornerPending, w->geometry().topLeft() - in);
}

// The one fit rule for every window: when a window is shown, or the program
// (not the user) moves or resizes a shown window, and its frame does not lie
// inside the available area, it is fitted there. Menus, tooltips and other
// pop-ups place themselves; tool windows (the key maps) are windows here.
// Besides, it learns the frames the window manager gives, and puts a window
// placed by its corner right once it is framed.
class FitOnShow : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t == QEvent::Expose && o->isWindowType() && !busy_ && !cornerPending.isEmpty()) {
      if (QWidget* w = WidgetOf(static_cast<QWindow*>(o))) {
        busy_ = true;
        CornerSettle(w);
        busy_ = false;
      }
      return false;
    }
    if (t != QEvent::Show && t != QEvent::Resize && t != QEvent::Move) return false;
    if (busy_ || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!IsFramedWindow(w)) return false;
    Learn(w);
    // a frame known when shown (a headless screen's, a window shown again)
    // settles the corner at once; else its first exposure does
    if (!busy_ && w->isVisible()) {
      busy_ = true;
      CornerSettle(w);
      busy_ = false;
    }
    // the program moved a window not framed yet: the corner wanted moves with it
    if (t == QEvent::Move && !e->spontaneous()) CornerFollow(w);
    if (t != QEvent::Show && (e->spontaneous() || !w->isVisible())) return false;
    const QRect area = AvailableArea();
    if (area.isEmpty()) return false;
    const QMargins frame = FrameOf(w);
    const QRect client = w->geometry();
    if (area.contains(client.marginsAdded(frame))) return false;
    busy_ = true;
    w->setGeometry(FitToArea(client, area, frame));
    CornerFollow(w);
    busy_ = false;
    return false;
  }

 private:
  static QWidget* WidgetOf(const QWindow* h) {
    cornerPending.removeAll(nullptr);
    for (QWidget* w : cornerPending)
      if (w->windowHandle() == h) return w;
    return nullptr;
  }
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
  // is not known before the window manager has framed the shown window.
  if (const QMargins m = KnownFrame(window); !m.isNull()) return m;
  // the frame the window manager gave a window of this kind, or of any kind
  if (const QMargins& m = learnedFrame[FrameKind(window)]; !m.isNull()) return m;
  for (const QMargins& m : learnedFrame)
    if (!m.isNull()) return m;
  // none yet: a headless screen draws none worth a guess
  if (!Framing()) return QMargins();
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return QMargins(0, std::max(title, 24), 0, 0);
}

void PlaceWindow(QWidget* window, const QRect& wanted) {
  window->setProperty(kCornerPending, QVariant());  // placed by its client area now
  cornerPending.removeAll(window);
  window->setGeometry(FitToArea(wanted, AvailableArea(), FrameOf(window)));
}

namespace {

// Puts the window's frame corner at `corner` with the client size `size`,
// fitted to the area. The window is placed by its client area, which the
// platform keeps where it is told whatever happens before the window manager
// frames it (a resize after showing, a native window made early): the corner
// plus the frame the window has, or, before it has one, the frame the window
// manager gave windows of its kind. Should the frame it is given differ, the
// window is put right once framed (CornerSettle), so a window comes back to
// its very corner.
void PlaceAtCorner(QWidget* window, const QPoint& corner, const QSize& size) {
  const QMargins known = KnownFrame(window);
  const QMargins frame = known.isNull() ? FrameOf(window) : known;
  const QPoint inset(frame.left(), frame.top());
  const QRect fitted = FitToArea(QRect(corner + inset, size), AvailableArea(), frame);
  window->setGeometry(fitted);
  // also on a headless screen, which never frames it: the corner is kept the
  // same way there, so that its tests go the road a framed window goes
  const bool settle = known.isNull() && window->isWindow();
  window->setProperty(kCornerPending, settle ? QVariant(fitted.topLeft() - inset) : QVariant());
  window->setProperty(kCornerInset, settle ? QVariant(inset) : QVariant());
  cornerPending.removeAll(window);
  if (settle) cornerPending.append(window);
}

}  // namespace

void PlaceWindowFrameAt(QWidget* window, const QPoint& frameTopLeft, const QSize& size) {
  PlaceAtCorner(window, frameTopLeft, size);
}

QRect KeptBounds(const QWidget* window) {
  // a window not framed yet stands where it was placed
  if (const QVariant pending = window->property(kCornerPending); pending.isValid())
    return QRect(pending.toPoint(), window->size());
  const QMargins frame = FrameOf(window);
  return QRect(window->geometry().topLeft() - QPoint(frame.left(), frame.top()), window->size());
}

void PlaceKept(QWidget* window, const QRect& kept) { PlaceAtCorner(window, kept.topLeft(), kept.size()); }

void RefitWindow(QWidget* window) {
  // a window placed by its corner and not framed yet keeps that corner
  if (const QVariant pending = window->property(kCornerPending); pending.isValid())
    PlaceAtCorner(window, pending.toPoint(), window->size());
  else
    PlaceWindow(window, window->geometry());
}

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
