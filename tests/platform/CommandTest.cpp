// The window-command wrapper: what a command's outcome shows the user.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "platform/Dialogs.h"

namespace {

using platform::Result;
using platform::Status;

// Each row passes RunCommand a callable of another outcome (a Status, a Result, nothing, a throw)
// and compares the bool returned and the dialogs recorded with what the row wants.
TEST(RunCommand, EachFailureIsToldOnceAndSuccessIsSilent) {
  struct Case {
    const char* name;
    // Wraps the whole RunCommand call, as the callables inside differ in return type; it runs only
    // in the loop, once the dialogs are scripted.
    std::function<bool()> run;
    bool ok;
    // Compared as a whole list, so a failure told twice fails too; a path follows its message
    // after "\r".
    std::vector<std::string> told;
  } cases[] = {
      {"status ok", [] { return platform::RunCommand([] { return Status(); }); }, true, {}},
      {"status failed",
       [] { return platform::RunCommand([] { return Status::Error("ファイルに書き込めません。", "/d/a.dat"); }); },
       false,
       {"ファイルに書き込めません。\r/d/a.dat"}},
      {"result with value", [] { return platform::RunCommand([] { return Result<int>(7); }); }, true, {}},
      {"result failed",
       [] { return platform::RunCommand([] { return Result<int>(Status::Error("銘柄リストを読めません。")); }); },
       false,
       {"銘柄リストを読めません。"}},
      {"nothing returned", [] { return platform::RunCommand([] {}); }, true, {}},
      {"exception",
       [] { return platform::RunCommand([]() -> Status { throw std::runtime_error("想定外の失敗"); }); },
       false,
       {"想定外の失敗"}},
      {"unknown exception", [] { return platform::RunCommand([] { throw 3; }); }, false, {"処理中にエラーが発生しました。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmora_test::ScriptedDialogs dialogs;
    EXPECT_EQ(c.run(), c.ok);
    EXPECT_EQ(dialogs.Texts(), c.told);
    // A silent row has nothing to check here.
    for (const auto& shown : dialogs.Shown()) EXPECT_EQ(shown.kind, "warning");
  }
}

TEST(RunCommand, ReportStatusTellsOnlyAFailure) {
  velmora_test::ScriptedDialogs dialogs;
  EXPECT_TRUE(platform::ReportStatus(Status()));
  // Looked at before the failing call, which adds to the same record.
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_FALSE(platform::ReportStatus(Status::Error("フォルダーに書き込めません。", "/ro"), "銘柄リスト"));
  // Stops the test here, since Texts()[0] needs an entry.
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Texts()[0], "フォルダーに書き込めません。\r/ro");
}

}  // namespace
