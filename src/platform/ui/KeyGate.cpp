#include "platform/ui/KeyGate.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

#include <map>

namespace platform {
namespace {

bool IsKeyEvent(const QEvent* e) {
  const QEvent::Type t = e->type();
  return t == QEvent::ShortcutOverride || t == QEvent::KeyPress || t == QEvent::KeyRelease;
}

// Whether a key sent to `watched` is a pop-up's: it goes to a pop-up (open,
// or closed by this very key), or one is open and has the keyboard.
bool PopupKey(const QObject* watched) {
  if (QApplication::activePopupWidget()) return true;
  if (const auto* w = qobject_cast<const QWidget*>(watched)) return w->window()->windowType() == Qt::Popup;
  if (const auto* win = qobject_cast<const QWindow*>(watched)) return win->type() == Qt::Popup;
  return false;
}

class KeyGate : public QObject {
 public:
  using QObject::QObject;

  // Whether a key event away from any pop-up is what is left of a key a
  // pop-up had: the press that follows the shortcut check a pop-up closed
  // on, a release, or a repeat of the key held down.
  bool LeftOver(const QKeyEvent& key) const {
    const auto it = rest_.find(key.key());
    if (it == rest_.end()) return false;
    switch (key.type()) {
      case QEvent::KeyRelease: return true;
      case QEvent::KeyPress: return it->second == Rest::Press || key.isAutoRepeat();
      // the check before every press: a fresh press of the key is the user's again
      case QEvent::ShortcutOverride: return key.isAutoRepeat();
      default: return false;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Shortcut) return LeftOverShortcut(*static_cast<QShortcutEvent*>(event));
    // seen by the widgets of the window only (a window's own object forwards
    // the key to one of them); once per widget the key passes on its way up
    if (!IsKeyEvent(event) || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    if (PopupKey(watched)) {
      // the pop-up's own: note what of the key is still to come
      if (event->type() != QEvent::KeyRelease) rest_[k] = event->type() == QEvent::KeyPress ? Rest::Release : Rest::Press;
      else if (!key->isAutoRepeat()) rest_.erase(k);
      return false;
    }
    const bool leftOver = LeftOver(*key);
    if (event->type() == QEvent::KeyPress && leftOver) rest_[k] = Rest::Release;
    else if (!key->isAutoRepeat()) rest_.erase(k);  // the key's end, or a fresh press after one never seen
    if (!leftOver) return false;
    key->accept();
    return true;
  }

 private:
  // A menu shortcut of the window below a pop-up that closed on the key's
  // shortcut check without taking it (a drop-down list on Esc). An open
  // menu's own items keep their shortcuts.
  bool LeftOverShortcut(const QShortcutEvent& shortcut) const {
    if (QApplication::activePopupWidget() || shortcut.key().isEmpty()) return false;
    const auto it = rest_.find(shortcut.key()[0].key());
    return it != rest_.end() && it->second == Rest::Press;
  }

  enum class Rest { Press, Release };  // what of a key a pop-up had is still to come
  std::map<int, Rest> rest_;
};

QPointer<KeyGate> gate;

}  // namespace

bool DatePickerStep(const QEvent* event) {
  if (event->type() == QEvent::Wheel) return true;
  if (event->type() != QEvent::KeyPress) return false;
  switch (static_cast<const QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
  }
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

bool KeyForWindow(const QObject* watched, const QEvent* event) {
  if (!IsKeyEvent(event)) return true;
  if (PopupKey(watched)) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (gate && gate->LeftOver(*key)) return false;
  return event->type() == QEvent::KeyRelease || !BoxTypingKey(qobject_cast<const QWidget*>(watched), *key);
}

void InstallKeyGate() {
  if (gate || !qApp) return;
  gate = new KeyGate(qApp);
  qApp->installEventFilter(gate);
}

}  // namespace platform
