#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/State.h"

namespace velmora_test {
namespace {
// Every test starts from the start values of every area's state.
struct StateResetListener : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { app::ResetAllState(); }
};
}  // namespace

int RunAllTests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto& listeners = testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new StateResetListener);
  listeners.Append(new DialogGuardListener);
  return RUN_ALL_TESTS();
}

}  // namespace velmora_test
