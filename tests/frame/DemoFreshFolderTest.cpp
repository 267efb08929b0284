// The demo tool writes its distribution into a fresh folder only: a folder
// that holds a data folder's files or the tool's own, or whose files cannot
// be looked at, is refused with nothing written (a user's settings would
// otherwise be replaced by the demo's at the next start).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/State.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "util/DateCalc.h"

#define main DemoToolIntoFolder
#include "../../tools/velmora_demo.cpp"
#undef main

namespace demo_fresh_folder {

// Every file and folder under `dir`, by its path there.
std::vector<std::string> EntriesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir))
    out.push_back(std::filesystem::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

int Demo(const std::string& folder) {
  std::string arg0 = "velmora_demo", arg1 = folder;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const int code = DemoToolIntoFolder(2, argv);
  app::ResetAllState();
  return code;
}

TEST(DemoTool, WritesOnlyIntoAFreshFolder) {
  velmora_test::TempDir dir;
  // a day whose read asks for a few day files only
  platform::SetFixedClock(EncodeDay(2024, 1, 12), 16, 0);
  ASSERT_EQ(0, Demo(dir / "fresh"));
  EXPECT_TRUE(platform::LookAt(dir / "fresh/銘柄New.dat").Value().IsFile());

  struct Case {
    const char* what;
    const char* file;  // there before the tool runs
    int failing;       // the look at it fails with this error (0: none)
  };
  const Case cases[] = {
      {"a data folder's settings", "定数List141129.Dat", 0},
      {"a delivered list not taken over yet", "銘柄New.dat", 0},
      {"a master list that cannot be looked at", "銘柄List070615.dat", EIO},
      {"one of its day files", "株価/Y240112.csv", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir / (std::string("used") + std::to_string(&c - cases)) + "/";
    velmora_test::Spit(folder + c.file, "the user's own");
    if (c.failing) platform::FailLooksAt(folder + c.file, 1, c.failing);
    EXPECT_NE(0, Demo(folder));
    platform::ResetLookFailures();
    // the file and the folders it stands in, nothing else: no file, no folder made
    std::vector<std::string> there;
    for (std::string::size_type at = 0; (at = std::string(c.file).find('/', at)) != std::string::npos; ++at)
      there.push_back(std::string(c.file).substr(0, at));
    there.push_back(c.file);
    EXPECT_EQ(EntriesUnder(folder), there) << "nothing else is written";
    EXPECT_EQ(velmora_test::Slurp(folder + c.file), "the user's own");
  }
  platform::SetClock(nullptr);
}

}  // namespace demo_fresh_folder
