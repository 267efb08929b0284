/*
 * Guards event delivery, sets up what the whole application shares, and answers questions about
 * its windows and screen. Each event passes through notify into RunGuarded, which turns an
 * escaping exception into a warning and a false result. The menu hints and key gate are installed
 * while the application object is being constructed.
 */
#include "platform/ui/QtApplication.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <exception>
#include <string>

#include "platform/Dialogs.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/MenuBarHints.h"

namespace platform {

bool RunGuarded(const std::function<bool()>& handler) {
  std::string message;
  try {
    return handler();
  } catch (const std::exception& ex) {
    message = ex.what();
  } catch (...) {
    message = "予期しないエラーが発生しました。";
  }
  ShowWarning(message, "Velmora");
  return false;
}

bool LoadQtJapanese(QCoreApplication& app) {
  // Set before the catalogue is looked for, so the Japanese locale stays even when this returns
  // false.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* tr = new QTranslator(&app);
  if (!tr->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete tr;
    return false;
  }
  QCoreApplication::installTranslator(tr);
  return true;
}

namespace {
// what every window of the program has, whichever application object runs it
void InstallWindowBehaviours() {
  InstallMenuBarHints();
  InstallKeyGate();
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(InstallWindowBehaviours)

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  return RunGuarded([&] { return QApplication::notify(receiver, event); });
}

}  // namespace platform

bool FormExists(const QWidget* form) {
  if (!form) return false;
  // Only addresses are compared and form is never dereferenced; hidden top-level widgets count
  // too.
  const auto list = QApplication::topLevelWidgets();
  for (const QWidget* w : list)
    if (w == form) return true;
  return false;
}

namespace {
QSize screenForTest;
}  // namespace

void SetScreenSizeForTest(QSize size) { screenForTest = size; }

QSize ScreenSize() {
  // QSize starts as -1 x -1, which is empty, so the real screen applies until a size is set; 800 x
  // 0 is empty too.
  if (!screenForTest.isEmpty()) return screenForTest;
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize(1024, 768);
}
