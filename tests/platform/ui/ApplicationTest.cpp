#include <gtest/gtest.h>

#include <stdexcept>

#include "ScriptedDialogs.h"
#include "platform/ui/QtApplication.h"

// An exception out of an event handler is shown as a warning and the program
// goes on.
TEST(ApplicationGuard, ExceptionBecomesAWarning) {
  velmora_test::ScriptedDialogs dialogs;
  EXPECT_FALSE(platform::RunGuarded([]() -> bool { throw std::runtime_error("ファイルを書けません"); }));
  ASSERT_EQ(1u, dialogs.Shown().size());
  EXPECT_EQ("warning", dialogs.Shown()[0].kind);
  EXPECT_EQ("ファイルを書けません", dialogs.Shown()[0].text);
  EXPECT_TRUE(platform::RunGuarded([] { return true; }));
  EXPECT_EQ(1u, dialogs.Shown().size());
}
