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
      update(area);
    }
  });
}

void CanvasWidget::Invalidate() {
  needPaint_ = true;
  update();
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  updatePending_ = false;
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
