#include "WindowsRelease.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace velmora_test {

void WindowsRelease() {
  // pop-ups first, each by its own closing (a combo box's list tells its box)
  for (int n = 0; n < 16; ++n) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) break;
    popup->close();
    if (QApplication::activePopupWidget() == popup) popup->hide();
  }
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->parentWidget()) continue;  // goes with the window it belongs to
    const Qt::WindowType t = w->windowType();
    if (t == Qt::Window || t == Qt::Dialog || t == Qt::Tool) windows.emplace_back(w);
  }
  // hidden while all of it is still there, then released
  for (const QPointer<QWidget>& w : windows)
    if (w) w->hide();
  for (const QPointer<QWidget>& w : windows)
    if (w) w->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace velmora_test
