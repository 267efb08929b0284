/*
 * Runs accepted and refused addresses through OpenWebPage with a recording shell installed,
 * checking the result, the calls that reached the shell and the dialogs shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "platform/Shell.h"

namespace {
struct RecordingShell : platform::ShellService {
  std::vector<std::string> opened;
  bool OpenUrl(const std::string& url) override {
    // Only records, so nothing is launched; the constant true means a refusal can't come from the
    // shell.
    opened.push_back(url);
    return true;
  }
};
}  // namespace

TEST(OpenWebPage, OpensOnlyHttpAndHttpsAddresses) {
  RecordingShell shell;
  platform::SetShellService(&shell);
  struct Case {
    std::string url;
    bool opens;
  } cases[] = {
      {"http://example.com/", true},
      {"https://example.com/q?code=1301&x=%E6", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"file:///etc/passwd", false},
      {"calc.exe", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/a", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http://a b", false},
      {"http://a\nb", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    velmora_test::ScriptedDialogs dialogs;
    // The recorder outlives each case: uncleared, the second accepted address would count 2.
    shell.opened.clear();
    EXPECT_EQ(platform::OpenWebPage(c.url), c.opens);
    EXPECT_EQ(shell.opened.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(dialogs.Shown().size(), c.opens ? 0u : 1u);
    if (!c.opens) {
      EXPECT_EQ(dialogs.Shown()[0].kind, "warning");
    }
  }
  // The registered pointer is to a local, so it must be replaced before the test returns.
  platform::SetShellService(nullptr);
}
