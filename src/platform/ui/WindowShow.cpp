#include "platform/ui/WindowShow.h"

#include "platform/ui/FolderWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Watches every window of the program: remembers the order in which they had
// the keyboard or were meant to have it (activated, shown, or given it by the
// program), and after the program hid one, makes sure a window on the screen
// has the keyboard, or tells the frame that none is left. The system hands
// the keyboard over later than the program asks for it, so what the program
// asked for last counts, not only what the system has done so far.
class KeyboardKeeper : public QObject {
 public:
  using QObject::QObject;
  std::function<void()> noWindowLeft;

  void Touch(QWidget* w) {
    std::erase_if(order_, [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
    order_.emplace_back(w);
  }

  // The window system may drop a hand-over asked for while windows were
  // shown and hidden in one go (a window asked for the keyboard and hidden
  // before it had it): a moment later, when none of the program's windows
  // has the keyboard, it is asked for again, so that keys never go nowhere.
  void Confirm(QWidget* w) {
    const QPointer<QWidget> wanted(w);
    for (int ms : {150, 600})
      QTimer::singleShot(ms, this, [this, wanted] {
        // only the window asked for last, and only when none has the keyboard
        if (!wanted || order_.empty() || order_.back() != wanted) return;
        if (!IsShownWindow(wanted) || QApplication::activeWindow()) return;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
        wanted->raise();
        wanted->activateWindow();
      });
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if ((t != QEvent::WindowActivate && t != QEvent::Show && t != QEvent::Hide) || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow()) return false;
    if (t == QEvent::Hide) {
      if (!e->spontaneous()) Schedule();
    } else if (IsShownWindow(w)) {
      Touch(w);
    }
    return false;
  }

 private:
  // After the command that hid the window: it may open the next one itself.
  void Schedule() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
  }

  void Check() {
    pending_ = false;
    // a box or menu that is up has the keyboard; its own closing looks again
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
      if (*it && IsShownWindow(*it)) {
        if (QApplication::activeWindow() != *it) GiveKeyboard(*it);
        return;
      }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (IsShownWindow(w)) return GiveKeyboard(w);
    if (noWindowLeft) {
      const std::function<void()> run = noWindowLeft;  // the handler may set another
      run();
    }
  }

  std::vector<QPointer<QWidget>> order_;  // oldest first
  bool pending_ = false;
};

KeyboardKeeper* keeper = nullptr;

void InstallKeyboardKeeper() {
  if (auto* app = QCoreApplication::instance()) {
    keeper = new KeyboardKeeper(app);
    app->installEventFilter(keeper);
  }
}
Q_COREAPP_STARTUP_FUNCTION(InstallKeyboardKeeper)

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
      if (active && opener_ && opener_->isVisible() && opener_ != window) GiveKeyboard(opener_);
    }
    return false;
  }

 private:
  QPointer<QWidget> opener_;
};

}  // namespace

bool IsShownWindow(const QWidget* w) {
  if (!w || !w->isWindow() || !w->isVisible() || w->isMinimized()) return false;
  const Qt::WindowType t = w->windowType();
  return t == Qt::Window || t == Qt::Dialog || t == Qt::Tool;
}

void GiveKeyboard(QWidget* window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
  if (keeper && IsShownWindow(window)) {
    keeper->Touch(window);
    keeper->Confirm(window);
  }
}

void WhenNoWindowLeft(std::function<void()> handler) {
  if (keeper) keeper->noWindowLeft = std::move(handler);
}

void ShowActive(QWidget* window) {
  if (!window) return;
  QWidget* opener = QApplication::activeWindow();
  window->show();
  GiveKeyboard(window);
  if (opener == window || !opener) return;
  for (QObject* child : window->children())
    if (auto* r = dynamic_cast<OpenerReturn*>(child)) {
      r->SetOpener(opener);
      return;
    }
  new OpenerReturn(window, opener);
}

void RaiseUnderWorkingWindow(QWidget* window) {
  if (!window) return;
  const QPointer<QWidget> working = QApplication::activeWindow();
  window->show();
  window->raise();
  if (!working || working == window || !IsShownWindow(working)) return;
  if (WindowShownOrder(working) > WindowShownOrder(window)) working->raise();
}

}  // namespace platform
