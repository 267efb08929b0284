#include "platform/ui/FolderWindows.h"

#include "platform/Journal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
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

// The window for the user: what it is (when its kind says) and its caption.
std::string Caption(QWidget* w) {
  const FolderWindowKind* k = KindOf(w);
  const std::string what = k ? k->what : std::string();
  const std::string title = w->windowTitle().toStdString();
  if (!what.empty()) {
    if (title.empty()) return what;
    return title.find(what) != std::string::npos ? title : what + " " + title;
  }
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

namespace {

// "「一」" or "「一」と「二」" or "「一」、「二」と「三」".
std::string Names(const std::vector<std::string>& captions) {
  std::string out;
  for (size_t i = 0; i < captions.size(); ++i) {
    if (i > 0) out += i + 1 == captions.size() ? "と" : "、";
    out += "「" + captions[i] + "」";
  }
  return out;
}

// What cannot be saved: each window (or step) by its caption, with why.
struct Refusals {
  std::vector<std::string> captions, whys;
  std::string detail;
  void Add(const std::string& caption, const Status& st) {
    captions.push_back(caption);
    whys.push_back(st.Message());
    if (!st.Detail().empty()) detail += (detail.empty() ? "" : "\n") + st.Detail();
  }
  Status Refused() const {
    std::string text = Names(captions) + "の入力を保存できないため、データフォルダーは変更しません。";
    if (captions.size() == 1) return Status::Error(text + "\n" + whys[0], detail);
    for (size_t i = 0; i < captions.size(); ++i) text += "\n「" + captions[i] + "」: " + whys[i];
    return Status::Error(text, detail);
  }
};

// One thing saved at the change: a window, or a step beside the windows.
struct Saving {
  std::string caption;
  std::function<Status()> check, save;
  std::function<bool()> unsaved;
};

// What is saved at the change, the window opened last first, then `more`.
std::vector<Saving> SavingsNow(const std::vector<QPointer<QWidget>>& open, const std::vector<FolderSaveStep>& more) {
  std::vector<Saving> savings;
  for (const QPointer<QWidget>& w : open) {
    if (!w) continue;
    const FolderWindowKind* k = KindOf(w);
    if (!k || k->does != FolderWindowKind::Does::SavesThenCloses) continue;
    QPointer<QWidget> held = w;
    Saving s{Caption(w), {}, {}, {}};
    if (k->check) s.check = [held, check = k->check]() { return held ? check(held) : Status(); };
    s.save = [held, save = k->save]() { return held ? save(held) : Status(); };
    if (k->unsaved) s.unsaved = [held, unsaved = k->unsaved]() { return held && unsaved(held); };
    savings.push_back(std::move(s));
  }
  for (const FolderSaveStep& step : more) savings.push_back(Saving{step.name, step.check, step.save, step.unsaved});
  return savings;
}

}  // namespace

std::string WindowNamesText(const std::vector<std::string>& names) { return Names(names); }

std::vector<std::string> UnsavedFolderWindows(const std::vector<FolderSaveStep>& more) {
  // a window already let go (its deletion posted) holds nothing any more
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<std::string> names;
  for (const Saving& s : SavingsNow(FolderWindowsNow(), more))
    if (s.unsaved && s.unsaved() && std::find(names.begin(), names.end(), s.caption) == names.end())
      names.push_back(s.caption);
  return names;
}

Status SaveFolderWindows(const std::vector<FolderSaveStep>& more) {
  DeletePending();
  const std::vector<QPointer<QWidget>> open = FolderWindowsNow();
  // a window nobody knows to be safe to close stops the change first
  std::vector<std::string> unknown;
  std::string unknownKinds;
  for (const QPointer<QWidget>& w : open)
    if (w && !KindOf(w) && !QtOwn(w)) {
      unknown.push_back(Caption(w));
      unknownKinds += (unknownKinds.empty() ? "" : ", ") + ClassName(typeid(*w.data()).name());
    }
  if (!unknown.empty())
    return Status::Error(Names(unknown) + "はデータフォルダーの変更で閉じてよいか分からない画面のため、データフォルダーは変更しません。",
                         unknownKinds);
  const std::vector<Saving> savings = SavingsNow(open, more);

  // Decided first: nothing is written unless everything can be.
  Refusals refusals;
  for (const Saving& s : savings)
    if (s.check)
      if (Status st = s.check(); !st) refusals.Add(s.caption, st);
  if (!refusals.captions.empty()) return refusals.Refused();

  // Then written, all or nothing. Each save clears its window's mark only
  // once its writes are on disk (platform::WhenWritten): a commit that fails
  // leaves every mark as it was, and the change asked again saves again.
  std::vector<std::string> done;
  auto undone = [&done](const std::string& failed, const Status& st) {
    std::string text = "「" + failed + "」の入力を保存できないため、データフォルダーは変更しません。\n" + st.Message();
    if (!done.empty()) text += "\n先に保存した" + Names(done) + "の書き込みは取り消しました。";
    return Status::Error(text, st.Detail());
  };
  Transaction tx;
  for (const Saving& s : savings) {
    if (!s.save) continue;
    const int64_t held = tx.PendingBytes();
    const bool typed = s.unsaved && s.unsaved();
    if (Status st = s.save(); !st) {
      tx.Rollback();
      return undone(s.caption, st);
    }
    // it wrote, or it held typing (a save with nothing to save writes nothing)
    if (typed || tx.PendingBytes() != held) done.push_back(s.caption);
  }
  if (Status st = tx.Commit(); !st) {
    std::string text = "入力の保存を書き込めなかったため、データフォルダーは変更しません。\n" + st.Message();
    if (!done.empty()) text += "\n" + Names(done) + "の入力は保存されていません。";
    return Status::Error(text, st.Detail());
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

void WhenWrittenOrDropped(std::function<void()> written, std::function<void()> dropped) {
  // The journal runs the action once the writes are on disk, or lets it go
  // with them: the watch it holds goes then without having run.
  struct Watch {
    std::function<void()> dropped;
    bool ran = false;
    ~Watch() {
      if (ran || !dropped || !QCoreApplication::instance()) return;
      QTimer::singleShot(0, QCoreApplication::instance(), std::move(dropped));
    }
  };
  auto watch = std::make_shared<Watch>();
  watch->dropped = std::move(dropped);
  WhenWritten([watch, written = std::move(written)] {
    watch->ran = true;
    if (written) written();
  });
}

unsigned long long WindowShownOrder(const QWidget* window) {
  return window ? window->property(kShownAt).toULongLong() : 0;
}

}  // namespace platform
