// The results imports move each file they read into its done folder, over a
// copy kept there: the user's link at the done file's name stays (the file
// goes where it leads), a done folder on another disk gets the file whole
// and nothing beside it, and a move that cannot remove the file from where
// it was leaves the done folder as it was and says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "results/ImportText.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::DiskBytes;

struct ImportMoveRow {
  const char* name;
  bool linkAtTheName;  // the done file's name is the user's link to a file elsewhere
  bool otherDisk;      // the done folder is a link to a folder on another file system
  bool sourceFixed;    // the folder read from may not be changed (chattr +i)
};

class ImportMove : public testing::TestWithParam<ImportMoveRow> {
 protected:
  void TearDown() override {
    if (!fixed_.empty()) (void)std::system(("chattr -i '" + fixed_ + "' 2>/dev/null").c_str());
    std::error_code ec;
    if (!other_.empty()) fs::remove_all(other_, ec);
    platform::FolderLockRelease();
    platform::ResetJournalState();
  }
  std::string fixed_, other_;
};

TEST_P(ImportMove, TheDoneFileIsTheFileReadOrAsItWas) {
  const ImportMoveRow row = GetParam();
  velmora_test::DiskTempDir d, s;
  const std::string data = d / "data";
  std::string elsewhere = s.path();
  if (row.otherDisk) {
    char made[] = "/dev/shm/velmora-done-XXXXXX";
    struct stat a{}, b{};
    if (::stat(d.path().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev || !::mkdtemp(made))
      GTEST_SKIP() << "no other file system here";
    other_ = elsewhere = made;
  }
  velmora_test::Spit(data + "/in/x.txt", "the file read");
  velmora_test::Spit(elsewhere + "/x.txt", "old done copy");
  if (row.linkAtTheName) {
    ASSERT_TRUE(platform::ForceDirectories(data + "/done"));
    fs::create_symlink(elsewhere + "/x.txt", data + "/done/x.txt");
  } else {
    fs::create_directory_symlink(elsewhere, data + "/done");
  }
  ASSERT_TRUE(platform::FolderLockTake(data));
  platform::JournalHomeSet(data);
  if (row.sourceFixed) {
    if (std::system(("chattr +i '" + data + "/in' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "chattr +i refused here";
    fixed_ = data + "/in";
  }
  const platform::Status st = resimport::MoveReplacing(data + "/in/x.txt", data + "/done/x.txt");
  EXPECT_TRUE(fs::is_symlink(row.linkAtTheName ? data + "/done/x.txt" : data + "/done")) << "the user's link was replaced";
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(elsewhere)) beside.push_back(e.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"x.txt"}) << "something left beside the done file";
  if (row.sourceFixed) {
    EXPECT_FALSE(st) << "a file that stays where it was is told moved";
    EXPECT_NE(st.Text().find("x.txt"), std::string::npos) << st.Text();
    EXPECT_EQ(DiskBytes(elsewhere + "/x.txt"), "old done copy");
    EXPECT_EQ(DiskBytes(data + "/in/x.txt"), "the file read");
  } else {
    ASSERT_TRUE(st) << st.Text();
    EXPECT_EQ(DiskBytes(elsewhere + "/x.txt"), "the file read");
    EXPECT_EQ(DiskBytes(data + "/in/x.txt"), "<missing>");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ImportMove,
                         testing::Values(ImportMoveRow{"LinkAtTheName", true, false, false},
                                         ImportMoveRow{"AnotherDisk", false, true, false},
                                         ImportMoveRow{"LinkAtTheNameOnAnotherDisk", true, true, false},
                                         ImportMoveRow{"AnotherDiskTheFileCannotLeave", false, true, true}),
                         [](const testing::TestParamInfo<ImportMoveRow>& i) { return std::string(i.param.name); });

}  // namespace
