// Main of the UI test programs: the application object, headless by default.
#include <QApplication>
#include <cstdlib>

#include "TestMain.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return velmora_test::RunAllTests(argc, argv);
}
