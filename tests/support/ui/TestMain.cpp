// Main of the UI test programs: the application object, headless by default.
#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "TestMain.h"

namespace {
// A test that ends the program (the end agreed to on the title) leaves the
// application told to quit, and Qt then ends every event loop at once, a
// message box's too, until the application's own loop runs: the next test's
// questions would be answered without being shown. Each test starts with the
// quit taken back: the application's loop entered and left at once (which
// also delivers what the test before left posted, before the state is reset).
void QuitTakenBack() {
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return velmora_test::RunAllTests(argc, argv, QuitTakenBack);
}
