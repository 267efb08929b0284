#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtPump.h"
#include "platform/VirtualKeys.h"

namespace platform {

QtPump::QtPump() = default;

QtPump::~QtPump() {
  if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void QtPump::InstallFilter() {
  if (installed_ || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
}

void QtPump::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtPump::EscapePressed() {
  bool pressed = escDown_ || escLatched_;
  escLatched_ = false;
  return pressed;
}

bool QtPump::eventFilter(QObject* watched, QEvent* event) {
  // Esc on a pop-up closes it and stops nothing
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && KeyForWindow(watched, event)) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Seen once per widget on the parent chain; setting the state again is harmless.
    if (k->key() == Qt::Key_Escape) {
      if (event->type() == QEvent::KeyPress) {
        escDown_ = true;
        escLatched_ = true;
      } else if (!k->isAutoRepeat()) {
        escDown_ = false;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

namespace {
// Watches key presses on the window and all its children.
class RunFlagKeyFilter : public QObject {
 public:
  explicit RunFlagKeyFilter(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_ && KeyForWindow(watched, event))
      RunFlagKeyCheck(QtKeyToVk(*static_cast<QKeyEvent*>(event)));
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
};
}  // namespace

void WatchRunFlagKeys(QWidget* widget) {
  QWidget* window = widget->window();
  auto* filter = new RunFlagKeyFilter(window);
  if (QCoreApplication::instance())
    QCoreApplication::instance()->installEventFilter(filter);
  else
    window->installEventFilter(filter);
}

}  // namespace platform
