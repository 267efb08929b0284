// A run that changes its data folder many times among many folders: every
// change succeeds however many came before, under a low limit of open files
// too, and what the folders left keep open stays bounded. Every folder left
// stays refused (its lock file deleted too, where the file system records a
// folder's birth time); a folder made after one left was deleted, given its
// number by the system, is a folder of its own and is written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

int LeftManyOpenDescriptors() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

// The soft limit of open files lowered while it lives.
struct LeftManyFileLimit {
  rlimit before{};
  bool set = false;
  explicit LeftManyFileLimit(rlim_t n) {
    if (::getrlimit(RLIMIT_NOFILE, &before) != 0) return;
    rlimit lower = before;
    lower.rlim_cur = std::min(n, before.rlim_max);
    set = ::setrlimit(RLIMIT_NOFILE, &lower) == 0;
  }
  ~LeftManyFileLimit() {
    if (set) ::setrlimit(RLIMIT_NOFILE, &before);
  }
};

bool LeftManyBirthKnown(const std::string& folder) {
  struct statx sx{};
  return ::statx(AT_FDCWD, folder.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME);
}

ino_t LeftManyInode(const std::string& folder) {
  struct stat st{};
  return ::stat(folder.c_str(), &st) == 0 ? st.st_ino : 0;
}

class FolderLeftMany : public testing::Test {
 protected:
  void SetUp() override {
    platform::FolderLockRelease();
    ASSERT_FALSE(home.path().empty());
    for (int i = 0; i < 300; ++i) {
      folders.push_back(home.path() + "/Z" + std::to_string(i));
      std::filesystem::create_directories(folders.back());
    }
  }
  void TearDown() override { platform::FolderLockRelease(); }
  // Changes of data folder from the folder held, `held`, through every
  // folder in turn, each as a change of folder does it (the journals of the
  // new folder undone, its master list read and saved); the most descriptors
  // open after a change, -1 when one failed.
  int ChangeThroughAll(const std::string& held) {
    int most = 0;
    for (size_t i = held == folders[0] ? 1 : 0; i < folders.size(); ++i) {
      SCOPED_TRACE("change into " + folders[i]);
      platform::Status st = platform::FolderLockTakeNext(folders[i], "データフォルダーは変更しません。");
      if (st) {
        platform::FolderLockAdvance();
        st = platform::JournalRecoverWithSubfolders(folders[i]);
        std::string list;
        if (st) st = platform::WriteWholeFile(folders[i] + "/銘柄List.dat", "list " + std::to_string(i));
        if (st) st = platform::ReadWholeFile(folders[i] + "/銘柄List.dat", list);
        platform::FolderLockLeftRelease();
      }
      EXPECT_TRUE(st) << st.Text();
      if (!st) return -1;
      EXPECT_FALSE(platform::FolderWriteCheck((i > 0 ? folders[i - 1] : held) + "/a.dat"));
      most = std::max(most, LeftManyOpenDescriptors());
    }
    return most;
  }
  velmora_test::DiskTempDir home;  // a disk, where a deleted folder's number is handed out again at once
  std::vector<std::string> folders;
};

TEST_F(FolderLeftMany, ThreeHundredChangesUnderALowLimitOfOpenFilesAllSucceed) {
  ASSERT_TRUE(platform::FolderLockTake(folders[0]));
  const int start = LeftManyOpenDescriptors();
  int most = 0;
  {
    LeftManyFileLimit limit(48);
    ASSERT_TRUE(limit.set);
    most = ChangeThroughAll(folders[0]);
    ASSERT_GT(most, 0);
    // a save in the folder held, under the same limit
    const platform::Status saved = platform::WriteFileAtomic(folders.back() + "/銘柄List.dat", "held");
    EXPECT_TRUE(saved) << saved.Text();
  }
  std::printf("descriptors: %d at the start, at most %d over 299 changes\n", start, most);
  EXPECT_LE(most, start + 24) << "the folders left keep a bounded number of descriptors open";

  // Every folder left, the first ones 299 changes ago, is still refused: by
  // its lock file, and where the system records birth times without it too.
  const struct {
    size_t folder;
    bool lockFileDeleted;
  } rows[] = {{0, false}, {150, false}, {298, false}, {1, true}, {151, true}, {297, true}};
  for (const auto& row : rows) {
    const std::string left = folders[row.folder];
    SCOPED_TRACE(left + (row.lockFileDeleted ? ", lock file deleted" : ""));
    if (row.lockFileDeleted) {
      ASSERT_TRUE(std::filesystem::remove(left + "/" + platform::FolderLockFileName));
      if (!LeftManyBirthKnown(left)) {
        std::printf("%s: no birth time on this file system; known by its lock file alone\n", left.c_str());
        continue;
      }
    }
    const platform::Status st = platform::WriteFileAtomic(left + "/a.dat", "left");
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(left), std::string::npos) << st.Text();
    EXPECT_EQ("<missing>", velmora_test::DiskBytes(left + "/a.dat"));
  }
}

// A folder left and deleted, then folders made until one is given its number
// (a disk hands it out again soon; a file system that does not meets none):
// the one given it is written, as the first made. Rows: one left 300 changes
// ago (known by its birth time), one left last but one (its descriptor kept).
TEST_F(FolderLeftMany, AFolderGivenTheNumberOfADeletedFolderLeftIsWritten) {
  const std::string first = home.path() + "/X";  // made last: its number is handed out first
  std::filesystem::create_directories(first);
  ASSERT_TRUE(platform::FolderLockTake(first));
  ASSERT_GT(ChangeThroughAll(first), 0);
  for (const std::string& left : {first, folders[folders.size() - 2]}) {
    SCOPED_TRACE(left);
    const ino_t number = LeftManyInode(left);
    ASSERT_FALSE(platform::WriteFileAtomic(left + "/a.dat", "left"));
    std::filesystem::remove_all(left);
    ASSERT_TRUE(platform::FolderWriteCheck(folders.back() + "/a.dat"));  // (a deleted one's descriptor goes)
    std::vector<std::string> made;
    bool reused = false;
    for (int i = 0; i < 200 && !reused; ++i) {
      made.push_back(left + ".new" + std::to_string(i));
      std::filesystem::create_directories(made.back());
      reused = LeftManyInode(made.back()) == number;
    }
    for (const std::string& d : {made.front(), made.back()}) {
      const platform::Status st = platform::WriteFileAtomic(d + "/1301.mem", "memo\r\n");
      EXPECT_TRUE(st) << d << ": " << st.Text();
      EXPECT_EQ("memo\r\n", velmora_test::DiskBytes(d + "/1301.mem")) << d;
    }
    std::printf("%s: %s\n", left.c_str(),
                reused ? ("given its number: " + made.back()).c_str() : "no folder made was given its number");
  }
}

}  // namespace
