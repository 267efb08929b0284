#include "platform/ui/FolderWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace platform {
namespace {

std::map<std::type_index, FolderWindowKind>& Kinds() {
  static std::map<std::type_index, FolderWindowKind> kinds;
  return kinds;
}

std::string ClassName(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

// The order windows were shown in: each window shown is stamped with the
// next number, so the window opened (or brought back) last has the highest.
constexpr const char* kShownAt = "velmoraShownAt";
qulonglong g_shown = 0;

class ShowStamp : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::Show && obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow())
      obj->setProperty(kShownAt, ++g_shown);
    return false;
  }
};

void ShowStampInstall() {
  static ShowStamp* stamp = nullptr;
  if (stamp) return;
  stamp = new ShowStamp;
  QCoreApplication::instance()->installEventFilter(stamp);
}
Q_COREAPP_STARTUP_FUNCTION(ShowStampInstall)

// A window the program opened for the user (not a menu, tool tip or splash).
bool TopWindow(const QWidget* w) {
  if (!w->isWindow()) return false;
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

const FolderWindowKind* KindOf(QWidget* w) {
  const auto it = Kinds().find(std::type_index(typeid(*w)));
  return it == Kinds().end() ? nullptr : &it->second;
}

bool Stays(QWidget* w) {
  const FolderWindowKind* k = KindOf(w);
  return k && k->does == FolderWindowKind::Does::Stays && (!k->staysNow || k->staysNow(w));
}

// A window of Qt's own (a message box or file dialog of the platform's
// dialogs) holds nothing of a folder; one of the program's own classes does
// unless its kind says otherwise.
bool QtOwn(QWidget* w) { return ClassName(typeid(*w).name()).rfind("Q", 0) == 0; }

std::string Caption(QWidget* w) {
  const QString c = w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
  return c.isEmpty() ? ClassName(typeid(*w).name()) : c.toStdString();
}

// The windows of the folder: every top window not staying, the one shown
// last first (a window never shown last of all).
std::vector<QPointer<QWidget>> FolderWindowsNow() {
  std::vector<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (TopWindow(w) && !Stays(w)) found.push_back(w);
  std::stable_sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) {
    return a->property(kShownAt).toULongLong() > b->property(kShownAt).toULongLong();
  });
  return std::vector<QPointer<QWidget>>(found.begin(), found.end());
}

void DeletePending() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

FolderWindowRule::FolderWindowRule(FolderWindowKind kind) { Kinds()[kind.type] = std::move(kind); }

std::vector<std::string> FolderWindowKindNames() {
  std::vector<std::string> names;
  for (const auto& entry : Kinds()) names.push_back(ClassName(entry.first.name()));
  std::sort(names.begin(), names.end());
  return names;
}

Status SaveFolderWindows() {
  DeletePending();
  const std::vector<QPointer<QWidget>> open = FolderWindowsNow();
  // a window nobody knows to be safe to close stops the change first
  for (const QPointer<QWidget>& w : open)
    if (w && !KindOf(w) && !QtOwn(w))
      return Status::Error(
          "「" + Caption(w) +
              "」はデータフォルダーの変更で閉じてよいか分からない画面のため、データフォルダーは変更しません。",
          ClassName(typeid(*w.data()).name()));
  for (const QPointer<QWidget>& w : open) {
    if (!w) continue;
    const FolderWindowKind* k = KindOf(w);
    if (!k || k->does != FolderWindowKind::Does::SavesThenCloses) continue;
    if (Status st = k->save(w); !st)
      return Status::Error(
          "「" + Caption(w) + "」の入力を保存できないため、データフォルダーは変更しません。\n" + st.Message(),
          st.Detail());
  }
  return {};
}

namespace {
std::vector<std::string> g_forcedLast;
}  // namespace

const std::vector<std::string>& FolderWindowsForcedLast() { return g_forcedLast; }

std::vector<std::string> CloseFolderWindows() {
  std::vector<std::string>& forced = g_forcedLast;
  forced.clear();
  // A window's way out may show another window of the folder (it returns to
  // the window it came from), or close a window opened over it first (the
  // spread chart its entry form): rounds until none is left.
  for (int round = 0; round < 8; ++round) {
    DeletePending();
    const std::vector<QPointer<QWidget>> open = FolderWindowsNow();
    if (open.empty()) return forced;
    for (const QPointer<QWidget>& w : open) {
      if (!w || Stays(w)) continue;
      if (w->close() || !w || !w->isVisible())
        if (w) w->deleteLater();
    }
  }
  // still shown after every round: its edits were saved, it goes all the same
  DeletePending();
  for (const QPointer<QWidget>& w : FolderWindowsNow()) {
    if (!w) continue;
    forced.push_back(Caption(w));
    w->hide();
    w->deleteLater();
  }
  DeletePending();
  return forced;
}

}  // namespace platform
