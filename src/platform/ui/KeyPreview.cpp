#include "platform/ui/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"

namespace platform {

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
  // the application sees a key before the control it is sent to does
  qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* control = qobject_cast<QWidget*>(watched);
  // a pop-up or a dialog is a window of its own
  if (!control || control->window() != window_) return false;
  // a pop-up's keys, what they leave behind and a box's typing
  if (!KeyForWindow(watched, event)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::KeyRelease) return taken_.erase(key->key()) != 0;
  // A key not taken goes on to the control (and, when it does not use it,
  // to the controls round it, where it is offered here again: a key not
  // taken changed nothing, so it is not taken then either).
  const int qtKey = key->key();
  const Handler handler = handler_;  // the command may release the window, and this with it
  const QPointer<KeyPreview> alive(this);
  const bool took = handler(QtKeyToVk(*key), ShiftStateOf(key->modifiers()));
  if (alive) {
    if (took)
      taken_.insert(qtKey);
    else
      taken_.erase(qtKey);
  }
  return took;
}

}  // namespace platform
