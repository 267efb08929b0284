#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/ui/CanvasWidget.h"
#include "platform/ui/Keys.h"
#include "platform/VirtualKeys.h"

namespace platform {

CanvasWidget::CanvasWidget(QWidget* parent, Color background)
    : QWidget(parent), canvas_(1, 1, background) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  canvas_.SetBrushColor(background);
  // Only what changed is shown again: a long run that writes a line of text
  // at a time does not send the whole picture to the screen each time.
  canvas_.SetChangedCallback([this](const QRect& area) {
    if (updatePending_) return;
    if (area.isNull()) {
      updatePending_ = true;
      update();
    } else {
      Ask(area);
    }
  });
}

void CanvasWidget::Invalidate() {
  needPaint_ = true;
  update();
}

// A run's status texts are drawn over and over at the same few places
// between two turns of the loop. The areas asked for since the last paint are
// kept as a few rectangles: an area inside one of them asks for nothing more,
// one that meets or nearly meets one of them widens it. Asking Qt for every
// area (a dirty region grown by each rectangle) cost more than drawing the
// texts; a single rectangle around all of them would send most of the picture
// to the screen at each turn.
void CanvasWidget::Ask(const QRect& area) {
  for (const QRect& r : asked_)
    if (r.contains(area)) return;
  for (QRect& r : asked_) {
    if (r.adjusted(-kAskReach, -kAskReach, kAskReach, kAskReach).intersects(area)) {
      r |= area;
      update(r);
      return;
    }
  }
  if (asked_.size() < kAskedMax) {
    asked_.push_back(area);
    update(area);
    return;
  }
  QRect all = area;
  for (const QRect& r : asked_) all |= r;
  asked_.assign(1, all);
  update(all);
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  updatePending_ = false;
  asked_.clear();  // everything asked for so far is in this paint
  if (needPaint_ && !painting_) {
    needPaint_ = false;
    painting_ = true;
    CanvasPaint();
    painting_ = false;
    updatePending_ = false;
  }
  QPainter p(this);
  p.drawImage(e->rect(), canvas_.Image(), e->rect());
}

void CanvasWidget::resizeEvent(QResizeEvent* e) {
  canvas_.Resize(e->size().width(), e->size().height());
  CanvasResize(e->size().width(), e->size().height());
  needPaint_ = true;
  QWidget::resizeEvent(e);
}

void CanvasWidget::keyPressEvent(QKeyEvent* e) {
  int vk = QtKeyToVk(*e);
  if (vk == 0 || !onKeyDown) {
    QWidget::keyPressEvent(e);
    return;
  }
  onKeyDown(vk, ShiftStateOf(e->modifiers()));
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* e) {
  int vk = QtKeyToVk(*e);
  if (vk == 0 || !onKeyUp || e->isAutoRepeat()) {
    QWidget::keyReleaseEvent(e);
    return;
  }
  onKeyUp(vk, ShiftStateOf(e->modifiers()));
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  if (onMouseDown)
    onMouseDown(MouseButtonBit(e->button()), ShiftStateOf(e->modifiers(), e->buttons()),
                static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (onMouseUp)
    onMouseUp(MouseButtonBit(e->button()), ShiftStateOf(e->modifiers(), e->buttons()),
              static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  if (onMouseMove)
    onMouseMove(ShiftStateOf(e->modifiers(), e->buttons()), static_cast<int>(e->position().x()),
                static_cast<int>(e->position().y()));
}

// The second press of a double click: the double-click hook first, then a
// mouse-down carrying ssDouble, as the forms expect.
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  if (onDoubleClick) onDoubleClick(x, y);
  if (onMouseDown)
    onMouseDown(MouseButtonBit(e->button()), ShiftStateOf(e->modifiers(), e->buttons()) | ssDouble, x, y);
}

}  // namespace platform
