#pragma once
// A window that sees every key first, whichever of its controls has the
// focus: a key pressed anywhere in the window (a tab bar, a button, a date
// picker, a box or the window itself) goes to the window's key handler before
// the control sees it. A key the handler takes never reaches the control, nor
// does its release (a button clicks on the release of Space). A key it leaves
// goes on to the control as usual.
//
// A box typed into (a line edit that is not read-only, other than the text of
// a spin box or date picker) keeps what typing needs: digits and signs, the
// caret and deletion keys, and the standard edit shortcuts (select all, copy,
// cut, paste, undo, redo). Every other key of the box goes to the handler
// first, as from any other control.
//
// Keys of other windows (dialogs the window opens) are left alone, and so is
// every key the key gate keeps from the window (platform/ui/KeyGate.h): the
// keys of an open drop-down list or calendar and what they leave behind.
#include <QObject>

#include <cstdint>
#include <functional>
#include <set>

class QWidget;

namespace platform {

class KeyPreview : public QObject {
 public:
  // True when the key (virtual-key code, shift-state byte) was taken.
  using Handler = std::function<bool(int vk, uint8_t shift)>;
  // Watches the keys of `window` for as long as the window lives.
  KeyPreview(QWidget* window, Handler handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  Handler handler_;
  std::set<int> taken_;  // keys whose press was taken: their release is not passed on
};

}  // namespace platform
