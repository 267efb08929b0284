#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "TestMain.h"

namespace velmora_test {

int RunAllTests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new DialogGuardListener);
  return RUN_ALL_TESTS();
}

}  // namespace velmora_test
