#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ScriptedDialogs.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new velmora_test::DialogGuardListener);
  return RUN_ALL_TESTS();
}
