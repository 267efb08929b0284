// One program per data folder, tried with separate processes: the one that
// holds the folder keeps it, a second is refused with the folder's name, and
// a holder that was killed leaves nothing behind that refuses the next. The
// hold stays when its lock file is deleted or replaced; a change of folder
// takes the new folder before it lets the old one go; a data folder inside
// the one held is not this program's to write or repair. The hold is on the
// folder itself: renamed or moved, it is written where it is now, and never
// by its old name. A folder left is known by a descriptor kept open while it
// is there (the most recent ones; FolderLeftManyTest has the others), so no
// folder made later is taken for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"

namespace {

// A process that takes the folder and says so through the pipe (1 taken,
// 0 refused), then waits until it is killed (a refused one ends at once).
pid_t Holder(const std::string& folder, int& answer) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    platform::FolderLockRelease();  // a fresh program: nothing of the parent's held
    const char taken = platform::FolderLockTake(folder) ? 1 : 0;
    if (::write(fds[1], &taken, 1) != 1) _exit(3);
    if (!taken) _exit(1);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  char c = -1;
  answer = ::read(fds[0], &c, 1) == 1 ? c : -1;
  ::close(fds[0]);
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Kills the holders a test leaves when it ends early.
struct Holders {
  std::vector<pid_t> pids;
  ~Holders() {
    for (pid_t p : pids) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
  }
};

TEST(FolderLock, ASecondProgramOnTheFolderIsRefusedUntilTheFirstIsGone) {
  platform::FolderLockRelease();
  velmora_test::DiskTempDir dir, other;
  Holders holders;

  int first = -1;
  const pid_t a = Holder(dir.path(), first);
  ASSERT_GT(a, 0);
  holders.pids.push_back(a);
  ASSERT_EQ(first, 1);

  // a second process on the same folder (named another way): refused, with the folder
  const platform::Status refused = platform::FolderLockTake(dir.path() + "/./");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.Text().find(dir.path()), std::string::npos) << refused.Text();
  EXPECT_NE(refused.Text().find("別に起動している Velmora が使用中です"), std::string::npos) << refused.Text();
  int second = -1;
  const pid_t b = Holder(dir.path(), second);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(WIFEXITED(Reap(b)));
  // another folder is free
  EXPECT_TRUE(platform::FolderLockTake(other.path()));

  // the first killed (no chance to tidy up): the folder is free at once,
  // though the lock file is still there
  ::kill(a, SIGKILL);
  Reap(a);
  holders.pids.clear();
  EXPECT_TRUE(platform::FileExists(dir / platform::FolderLockFileName));
  ASSERT_TRUE(platform::FolderLockTake(dir.path()));
  EXPECT_TRUE(platform::FolderLockTake(dir.path()));  // the holder again: nothing changes
  const pid_t c = Holder(dir.path(), second);
  EXPECT_EQ(second, 0);
  Reap(c);
  // taking another folder lets this one go
  ASSERT_TRUE(platform::FolderLockTake(other.path()));
  const pid_t d = Holder(dir.path(), second);
  holders.pids.push_back(d);
  EXPECT_EQ(second, 1);
  platform::FolderLockRelease();
}

// Whether a second program (a child process) could take `folder` now.
bool SecondTakes(const std::string& folder) {
  int answer = -1;
  const pid_t pid = Holder(folder, answer);
  if (pid <= 0) return false;
  ::kill(pid, SIGKILL);
  Reap(pid);
  return answer == 1;
}

TEST(FolderLock, TheHoldStaysWhenTheLockFileIsDeletedOrReplaced) {
  const struct {
    const char* what;
    std::function<void(const std::string& lockFile)> touch;
  } cases[] = {
      {"deleted", [](const std::string& f) { std::filesystem::remove(f); }},
      {"replaced by a new file",
       [](const std::string& f) {
         std::filesystem::remove(f);
         ASSERT_TRUE(platform::WriteWholeFile(f, ""));
       }},
      {"moved away and another put in its place",
       [](const std::string& f) {
         std::filesystem::rename(f, f + ".old");
         ASSERT_TRUE(platform::WriteWholeFile(f, ""));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FolderLockRelease();
    velmora_test::DiskTempDir dir;
    ASSERT_TRUE(platform::FolderLockTake(dir.path()));
    c.touch(dir / platform::FolderLockFileName);
    EXPECT_FALSE(SecondTakes(dir.path()));
    EXPECT_TRUE(platform::FolderLockHolds(dir.path()));
    platform::FolderLockRelease();
    EXPECT_TRUE(SecondTakes(dir.path()));
  }
  // a folder held beside the data folder (a book kept elsewhere) is held by
  // the lock on the folder alone: it has no lock file to delete or replace,
  // and one put there while it is held changes nothing
  platform::FolderLockRelease();
  velmora_test::DiskTempDir side;
  ASSERT_TRUE(platform::FolderLockSideTake(side.path(), ""));
  EXPECT_FALSE(std::filesystem::exists(side / platform::FolderLockFileName));
  EXPECT_FALSE(SecondTakes(side.path()));
  ASSERT_TRUE(platform::WriteWholeFile(side / platform::FolderLockFileName, ""));
  EXPECT_FALSE(SecondTakes(side.path()));
  EXPECT_EQ(platform::FolderPathKey(side.path()), platform::FolderLockSideHeld());
  platform::FolderLockSideRelease();
  EXPECT_TRUE(SecondTakes(side.path()));
}

TEST(FolderLock, AChangeOfFolderTakesTheNewOneFirstAndLetsTheOldOneGoLast) {
  platform::FolderLockRelease();
  velmora_test::DiskTempDir x, y, busy;
  Holders holders;
  ASSERT_TRUE(platform::FolderLockTake(x.path()));
  // another program's folder: refused, and this one still holds x alone
  int answer = -1;
  const pid_t other = Holder(busy.path(), answer);
  holders.pids.push_back(other);
  ASSERT_EQ(1, answer);
  const platform::Status refused = platform::FolderLockTakeNext(busy.path(), "変更しません。");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.Text().find(busy.path()), std::string::npos) << refused.Text();
  EXPECT_TRUE(platform::FolderLockHolds(x.path()));

  // taken beside x: no one else gets y, x is still the one written
  ASSERT_TRUE(platform::FolderLockTakeNext(y.path(), "変更しません。"));
  EXPECT_FALSE(SecondTakes(y.path()));
  EXPECT_TRUE(platform::FolderWriteCheck(x / "a.dat"));
  EXPECT_FALSE(platform::FolderWriteCheck(y / "a.dat"));
  // advanced: y is written, x is not, and no other program has x yet
  platform::FolderLockAdvance();
  EXPECT_TRUE(platform::FolderLockHolds(y.path()));
  EXPECT_FALSE(platform::FolderLockHolds(x.path()));
  EXPECT_TRUE(platform::FolderWriteCheck(y / "a.dat"));
  const platform::Status left = platform::FolderWriteCheck(x / "sub/a.dat");
  ASSERT_FALSE(left);
  EXPECT_NE(left.Text().find(x.path()), std::string::npos) << left.Text();
  EXPECT_FALSE(SecondTakes(x.path()));
  // let go: another program may take x, this one still never writes there
  platform::FolderLockLeftRelease();
  EXPECT_TRUE(SecondTakes(x.path()));
  std::filesystem::remove(x / platform::FolderLockFileName);
  EXPECT_FALSE(platform::FolderWriteCheck(x / "a.dat"));
  EXPECT_FALSE(SecondTakes(y.path()));

  // a change given up: the next folder goes back, nothing else changes
  velmora_test::DiskTempDir z;
  ASSERT_TRUE(platform::FolderLockTakeNext(z.path(), "変更しません。"));
  platform::FolderLockNextRelease();
  EXPECT_TRUE(SecondTakes(z.path()));
  EXPECT_TRUE(platform::FolderLockHolds(y.path()));
  EXPECT_FALSE(platform::FolderLockHolds(x.path()));
  platform::FolderLockRelease();
}

TEST(FolderLock, ADataFolderInsideTheHeldOneIsNotThisProgramsToWriteOrRepair) {
  platform::FolderLockRelease();
  velmora_test::DiskTempDir held, plain;
  const std::string inner = held / "inner";          // another data folder
  const std::string sub = held / "株価";              // a folder of the held one
  std::filesystem::create_directories(inner + "/deep");
  std::filesystem::create_directories(sub);
  ASSERT_TRUE(platform::WriteWholeFile(inner + "/" + platform::FolderLockFileName, ""));
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  const struct {
    std::string file;
    bool written;
  } cases[] = {
      {held / "銘柄List070615.dat", true},
      {sub + "/Y231215.csv", true},
      {sub + "/new/x.csv", true},          // a folder not made yet inside the held one
      {plain / "export.csv", true},         // a folder the user chose outside: an export
      {inner + "/銘柄List070615.dat", false},
      {inner + "/deep/x.dat", false},
  };
  for (const auto& c : cases) {
    const platform::Status st = platform::FolderWriteCheck(c.file);
    EXPECT_EQ(c.written, st.Ok()) << c.file << " " << st.Text();
    if (!c.written) {
      EXPECT_NE(st.Text().find(inner), std::string::npos) << st.Text();
    }
    EXPECT_EQ(c.written && c.file.rfind(held.path(), 0) == 0,
              platform::FolderLockCovers(std::filesystem::path(c.file).parent_path().string()))
        << c.file;
  }
  platform::FolderLockRelease();
  // holding nothing (a tool, a test), every folder is written
  EXPECT_TRUE(platform::FolderWriteCheck(inner + "/x.dat"));
}

// The data folder home/A is renamed while this program holds it (a file
// manager; a sync tool; a backup restored under the old name). Whatever has
// the name home/A now is never written by it: another program's folder
// taken there, a plain folder, nothing at all; the refusal says where the
// folder held is now, and the folder is written there. Renamed back, it is
// written by its name again.
TEST(FolderLock, AFolderRenamedWhileHeldIsWrittenOnlyWhereItIsNow) {
  const struct {
    const char* what;
    bool madeAgain;     // a folder home/A made again
    bool otherTakes;    // and another program takes it
  } cases[] = {
      {"another program's data folder by the old name", true, true},
      {"a plain folder by the old name", true, false},
      {"nothing by the old name", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FolderLockRelease();
    velmora_test::DiskTempDir home;
    const std::string a = home / "A", moved = home / "A.moved";
    std::filesystem::create_directories(a);
    velmora_test::Spit(a + "/銘柄List.dat", "held");
    ASSERT_TRUE(platform::FolderLockTake(a));
    std::filesystem::rename(a, moved);
    Holders holders;
    if (c.madeAgain) {
      std::filesystem::create_directories(a);
      if (c.otherTakes) {
        int answer = -1;
        const pid_t other = Holder(a, answer);
        holders.pids.push_back(other);
        ASSERT_EQ(1, answer) << "the new home/A is free: the hold is on the folder that moved";
      }
    }
    EXPECT_FALSE(platform::FolderLockHolds(a));
    EXPECT_TRUE(platform::FolderLockHolds(moved));
    EXPECT_EQ(platform::FolderPathKey(moved), platform::FolderLockHeldPlace());
    const platform::Status at = platform::FolderLockHeldAt(a);
    ASSERT_FALSE(at);
    EXPECT_NE(at.Text().find(platform::FolderPathKey(moved)), std::string::npos) << at.Text();

    for (const std::string& file : {a + "/銘柄List.dat", a + "/株価/Y240105.csv"}) {
      const platform::Status st = platform::WriteFileAtomic(file, "mine");
      ASSERT_FALSE(st) << file;
      EXPECT_NE(st.Text().find(platform::FolderPathKey(moved)), std::string::npos) << st.Text();
      EXPECT_EQ("<missing>", velmora_test::DiskBytes(file));
      EXPECT_FALSE(platform::FolderLockCovers(std::filesystem::path(file).parent_path().string())) << file;
    }
    EXPECT_EQ(c.madeAgain, std::filesystem::exists(a));
    EXPECT_EQ("held", velmora_test::DiskBytes(moved + "/銘柄List.dat"));
    EXPECT_TRUE(platform::WriteFileAtomic(moved + "/銘柄List.dat", "moved"));
    EXPECT_EQ("moved", velmora_test::DiskBytes(moved + "/銘柄List.dat"));
    EXPECT_TRUE(platform::FolderLockCovers(moved));

    if (!c.madeAgain) {
      std::filesystem::rename(moved, a);
      EXPECT_TRUE(platform::FolderLockHeldAt(a));
      EXPECT_TRUE(platform::WriteFileAtomic(a + "/銘柄List.dat", "back"));
      EXPECT_EQ("back", velmora_test::DiskBytes(a + "/銘柄List.dat"));
    }
    platform::FolderLockRelease();
  }
}

// The data folder deleted while it is held: nothing is written by its name
// (a folder of that name made again included), and the refusal says so.
TEST(FolderLock, AFolderDeletedWhileHeldIsNotWrittenByItsName) {
  platform::FolderLockRelease();
  velmora_test::DiskTempDir home;
  const std::string a = home / "A";
  std::filesystem::create_directories(a);
  ASSERT_TRUE(platform::FolderLockTake(a));
  std::filesystem::remove_all(a);
  std::filesystem::create_directories(a);
  const platform::Status st = platform::WriteFileAtomic(a + "/銘柄List.dat", "mine");
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find("削除"), std::string::npos) << st.Text();
  EXPECT_EQ("<missing>", velmora_test::DiskBytes(a + "/銘柄List.dat"));
  EXPECT_EQ("", platform::FolderLockHeldPlace());
  platform::FolderLockRelease();
}

// The data folder changed from X to Y, and X deleted. A folder made after
// that is never taken for X, whatever number the system gives it: a plain
// folder beside (an export the user chose) and a folder inside Y (its memo
// folder made at its first save) are written. Folders are made until one
// takes X's number (at most 50; a file system that never gives a number
// again meets none), before any write and after one was asked for.
TEST(FolderLock, AFolderMadeAfterTheFolderLeftWasDeletedIsWritten) {
  const struct {
    const char* what;
    bool insideY;
    bool checkFirst;  // a write into Y asked for between the deletion and the folders made
  } cases[] = {
      {"a plain folder beside, made at once", false, false},
      {"a folder inside the data folder, made at once", true, false},
      {"a plain folder beside, made after a write was asked for", false, true},
      {"a folder inside the data folder, made after a write was asked for", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FolderLockRelease();
    velmora_test::DiskTempDir t;
    const std::string x = t / "X", y = t / "Y";
    std::filesystem::create_directories(x);
    std::filesystem::create_directories(y);
    ASSERT_TRUE(platform::FolderLockTake(x));
    struct stat xs{};
    ASSERT_EQ(0, ::stat(x.c_str(), &xs));
    ASSERT_TRUE(platform::FolderLockTakeNext(y, ""));
    platform::FolderLockAdvance();
    platform::FolderLockLeftRelease();
    // while it is there, X stays the folder left
    EXPECT_FALSE(platform::WriteFileAtomic(x + "/a.dat", "x"));
    EXPECT_EQ("<missing>", velmora_test::DiskBytes(x + "/a.dat"));
    std::filesystem::remove_all(x);
    // (asked only: a file written could take X's number itself)
    if (c.checkFirst) { ASSERT_TRUE(platform::FolderWriteCheck(y + "/a.dat")); }
    std::vector<std::string> made;
    for (int i = 0; i < 50; ++i) {
      const std::string d = (c.insideY ? y + "/メモ" : t / "exports") + std::to_string(i);
      std::filesystem::create_directories(d);
      made.push_back(d);
      struct stat ds{};
      ASSERT_EQ(0, ::stat(d.c_str(), &ds));
      if (ds.st_ino == xs.st_ino && ds.st_dev == xs.st_dev) {
        std::printf("%s: %s took the number of the folder left\n", c.what, d.c_str());
        break;
      }
    }
    for (const std::string& d : made) {
      const platform::Status st = platform::WriteFileAtomic(d + "/1301.mem", "memo\r\n");
      EXPECT_TRUE(st) << d << ": " << st.Text();
      EXPECT_EQ("memo\r\n", velmora_test::DiskBytes(d + "/1301.mem")) << d;
    }
    platform::FolderLockRelease();
  }
}

// A folder left stays refused while it is there, moved or not; it is known
// by a descriptor kept open, so each change of folder adds at most one, and
// the one of a folder deleted goes.
TEST(FolderLock, AFolderLeftIsRefusedWhereverItIsAndForgottenWhenDeleted) {
  platform::FolderLockRelease();
  velmora_test::DiskTempDir t;
  for (const char* d : {"X", "Y", "Z"}) std::filesystem::create_directories(t / d);
  const auto openDescriptors = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
    return n;
  };
  ASSERT_TRUE(platform::FolderLockTake(t / "X"));
  const auto change = [&](const std::string& to) {
    ASSERT_TRUE(platform::FolderLockTakeNext(to, ""));
    platform::FolderLockAdvance();
    platform::FolderLockLeftRelease();
  };
  ASSERT_NO_FATAL_FAILURE(change(t / "Y"));
  const int withX = openDescriptors();
  // back and forth: X and Y are each held or left, never both remembered twice
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(change(t / (i % 2 == 0 ? "X" : "Y")));
  EXPECT_EQ(withX, openDescriptors());
  ASSERT_NO_FATAL_FAILURE(change(t / "Z"));  // X and Y both left now
  std::filesystem::rename(t / "X", t / "X.moved");
  for (const std::string& left : {t / "X.moved", t / "Y"}) {
    EXPECT_FALSE(platform::WriteFileAtomic(left + "/a.dat", "z")) << left;
    EXPECT_EQ("<missing>", velmora_test::DiskBytes(left + "/a.dat")) << left;
  }
  const int bothLeft = openDescriptors();
  std::filesystem::remove_all(t / "X.moved");
  std::filesystem::remove_all(t / "Y");
  ASSERT_TRUE(platform::WriteFileAtomic(t / "Z/a.dat", "z"));
  EXPECT_EQ(bothLeft - 2, openDescriptors()) << "the descriptors of the folders left and deleted are kept";
  platform::FolderLockRelease();
}

}  // namespace
