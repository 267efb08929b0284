#pragma once
// Where a window opens: its stored or default bounds fitted to the screen's
// free area (without task bars), so that no window opens with its title bar
// above the screen or an edge off it. Every window's restore goes through
// PlaceWindow; besides, every window is fitted when it is shown and when the
// program moves or resizes it past the area's edge (a filter the application
// installs at start), so a window taller than the area keeps its controls in
// a scroll area.
#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// `wanted` is the client area (as QWidget::setGeometry takes it), `frame`
// the window frame around it. The result is as large as `wanted` where the
// area allows, moved (then shrunk) until frame and client lie inside `area`.
QRect FitToArea(const QRect& wanted, const QRect& area, const QMargins& frame);

// The free area of the primary screen (a test may set one; a set screen size
// gives that size at 0, 0). Empty on a headless screen without either:
// windows keep their bounds there.
QRect AvailableArea();
// The area default bounds are computed from: AvailableArea, or the whole
// screen where that is empty.
QRect WorkArea();
// Tests: the area windows are fitted to (an empty rectangle: the real one).
void SetAvailableAreaForTest(const QRect& area);

// The frame a top-level window has; before the window manager has framed
// it, the frame it gave windows of the same kind (or a title bar's height
// when it has framed none yet).
QMargins FrameOf(const QWidget* window);

// Sets the window's bounds to `wanted` fitted to the available area.
void PlaceWindow(QWidget* window, const QRect& wanted);
// The same with the window's outer top-left corner at `frameTopLeft` and
// `size` its client size.
void PlaceWindowFrameAt(QWidget* window, const QPoint& frameTopLeft, const QSize& size);
// The bounds a window keeps from one opening to the next: where its frame's
// top-left corner stands and its client size. PlaceKept puts a window back at
// such bounds: by its client area (where the platform keeps a window whatever
// is done to it before it is framed), the corner plus its frame, and put right
// once it is framed should the frame differ from the one reckoned with. So
// kept and placed agree whatever frame the platform draws: a window opened and
// closed again, moved or not, opens where it was left. Every window that keeps
// its place takes and restores it through these two.
QRect KeptBounds(const QWidget* window);
void PlaceKept(QWidget* window, const QRect& kept);
// Fits the window where it is now (after a resize).
void RefitWindow(QWidget* window);

// The width a one-line box (a QLineEdit, a combo box) needs to show `widest`
// whole in its own font, frame and margins included.
int BoxWidthFor(const QWidget* box, const QString& widest);

}  // namespace platform
