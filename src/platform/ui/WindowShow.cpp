#include "platform/ui/WindowShow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace platform {
namespace {

// Lives with the window shown; gives the keyboard back to its opener when
// the window goes.
class OpenerReturn : public QObject {
 public:
  OpenerReturn(QWidget* window, QWidget* opener) : QObject(window), opener_(opener) {
    window->installEventFilter(this);
  }
  void SetOpener(QWidget* opener) { opener_ = opener; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide && !e->spontaneous()) {
      auto* window = static_cast<QWidget*>(watched);
      // only the window that has (or last had) the keyboard hands it back
      const bool active = QApplication::activeWindow() == window || QApplication::activeWindow() == nullptr;
      if (active && opener_ && opener_->isVisible() && opener_ != window) {
        opener_->raise();
        opener_->activateWindow();
      }
    }
    return false;
  }

 private:
  QPointer<QWidget> opener_;
};

}  // namespace

void ShowActive(QWidget* window) {
  if (!window) return;
  QWidget* opener = QApplication::activeWindow();
  window->show();
  window->raise();
  window->activateWindow();
  if (opener == window || !opener) return;
  for (QObject* child : window->children())
    if (auto* r = dynamic_cast<OpenerReturn*>(child)) {
      r->SetOpener(opener);
      return;
    }
  new OpenerReturn(window, opener);
}

}  // namespace platform
