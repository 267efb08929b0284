#include "platform/ui/KeyPreview.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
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

bool BoxTypingKey(const QWidget* control, const QKeyEvent& key) {
  const auto* box = qobject_cast<const QLineEdit*>(control);
  if (!box || box->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(box->parentWidget())) return false;
  for (QKeySequence::StandardKey edit : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                         QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
    if (key.matches(edit)) return true;
  // Shift selects with the caret keys; any other modifier makes a command
  if ((key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier) return false;
  switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: break;
  }
  const QString text = key.text();
  if (text.size() != 1) return false;
  const QChar c = text.front();
  return c.isDigit() || c == u'.' || c == u',' || c == u'-' || c == u'+';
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
