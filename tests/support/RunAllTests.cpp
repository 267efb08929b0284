#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/State.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace velmora_test {
namespace {
// Every test starts from the start values of every area's state, on the
// system clock and in the folder the program started in, holding no data
// folder, with no journal left over and working code-page converters. The
// clock, the current folder, the folder lock, the journals and the
// converters are the process's, not an area's: a test that fixes the day,
// changes the folder, takes a data folder, leaves a journal or breaks the
// converters and does not put it back would otherwise hand them to the next
// test of the same program (ctest may run a whole program at once).
struct StateResetListener : testing::EmptyTestEventListener {
  std::filesystem::path startFolder;
  void (*beforeEach)() = nullptr;
  explicit StateResetListener(void (*before)()) : beforeEach(before) {
    std::error_code ec;
    startFolder = std::filesystem::current_path(ec);
  }
  void OnTestStart(const testing::TestInfo&) override {
    if (beforeEach) beforeEach();
    platform::SetClock(nullptr);
    platform::FolderLockRelease();
    platform::ResetJournalState();
    platform::FailCodePageConverters(false);
    if (!startFolder.empty()) {
      std::error_code ec;
      std::filesystem::current_path(startFolder, ec);
    }
    app::ResetAllState();
  }
};
}  // namespace

int RunAllTests(int argc, char** argv, void (*beforeEach)()) {
  testing::InitGoogleTest(&argc, argv);
  auto& listeners = testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new StateResetListener(beforeEach));
  listeners.Append(new DialogGuardListener);
  return RUN_ALL_TESTS();
}

}  // namespace velmora_test
