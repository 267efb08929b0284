#include "platform/ui/FolderWindows.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

constexpr const char* kStays = "velmoraStaysOverFolderChange";

// A window the program opened for the user (not a menu, tool tip or splash).
bool FolderWindow(const QWidget* w) {
  if (!w->isWindow() || w->property(kStays).toBool()) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

void DeletePending() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void StayOverFolderChange(QWidget* window) {
  if (window) window->setProperty(kStays, true);
}

std::vector<std::string> CloseFolderWindows() {
  std::vector<std::string> refused;
  std::vector<QPointer<QWidget>> tried;
  // A window's way out may open or show another (it returns to the window it
  // came from): rounds until no window of the folder is left.
  for (int round = 0; round < 16; ++round) {
    DeletePending();
    std::vector<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!FolderWindow(w)) continue;
      if (std::any_of(tried.begin(), tried.end(), [w](const QPointer<QWidget>& t) { return t == w; })) continue;
      open.emplace_back(w);
    }
    if (open.empty()) break;
    for (QPointer<QWidget>& w : open) {
      if (!w) continue;
      tried.push_back(w);
      const QString caption = w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
      if (!w->close()) {
        // a window the program keeps hides itself instead of closing: it is
        // out of the way; one still shown would not let go
        if (w && w->isVisible()) refused.push_back(caption.toStdString());
        continue;
      }
      if (w) w->deleteLater();
    }
  }
  DeletePending();
  return refused;
}

}  // namespace platform
