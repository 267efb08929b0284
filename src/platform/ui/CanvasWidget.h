#pragma once
// A widget with a back-buffer canvas: drawing goes to the buffer at any time
// and the widget shows it. The buffer follows the widget's size.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/QtCanvas.h"

namespace platform {

class CanvasWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CanvasWidget(QWidget* parent = nullptr, Color background = clBtnFace);

  QtCanvas& Canvas() { return canvas_; }
  // Asks for a full redraw: the paint hook runs before the next show of the buffer.
  void Invalidate();

  // Hooks (a form sets them or overrides the virtuals below).
  // Paint: redraw the whole picture onto Canvas(); also runs after every resize.
  std::function<void()> onPaint;
  std::function<void(int w, int h)> onResize;
  // Keys as virtual-key codes; the handler may set the code to 0 to swallow it.
  std::function<void(int& vk, uint8_t shift)> onKeyDown;
  std::function<void(int& vk, uint8_t shift)> onKeyUp;
  // Mouse: button is ssLeft / ssRight / ssMiddle (0 for moves), shift the state byte.
  std::function<void(int button, uint8_t shift, int x, int y)> onMouseDown;
  std::function<void(int button, uint8_t shift, int x, int y)> onMouseUp;
  std::function<void(uint8_t shift, int x, int y)> onMouseMove;
  // A double click: onDoubleClick, then onMouseDown with ssDouble in the state.
  std::function<void(int x, int y)> onDoubleClick;

 protected:
  virtual void CanvasPaint() {
    if (onPaint) onPaint();
  }
  virtual void CanvasResize(int w, int h) {
    if (onResize) onResize(w, h);
  }

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QtCanvas canvas_;
  bool needPaint_ = true;   // the paint hook must run
  bool painting_ = false;   // the paint hook is running
  bool updatePending_ = false;
  // Areas asked to be shown again since the last paint (see Ask).
  static constexpr int kAskReach = 8;
  static constexpr size_t kAskedMax = 16;
  std::vector<QRect> asked_;
  void Ask(const QRect& area);
};

}  // namespace platform
