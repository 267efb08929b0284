// The locks around an account's book kept in a folder outside the data
// folder, at the level the windows call them: TamaBookHold (the book window
// loading a book file), FolderChangeTake/Drop and the lock's change steps
// (F2Dir設定), and the file helpers' writes, which pass FolderWriteCheck. A
// folder tree `home` in a temporary folder stands for the user's home. Files
// are read back from the disk. Another program is a child process where it
// is killed, or holds a book of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "frame/FolderChange.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

namespace fs = std::filesystem;

// Another running program holding a folder, as its start holds it: the
// folder itself and its lock file, each through a descriptor of its own.
struct OtherProgram {
  int dirFd = -1, fileFd = -1;
  void Take(const std::string& folder) {
    dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    ASSERT_EQ(0, ::flock(dirFd, LOCK_EX | LOCK_NB));
    fileFd = ::open((folder + "/" + platform::FolderLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fileFd, 0);
    ASSERT_EQ(0, ::flock(fileFd, LOCK_EX | LOCK_NB));
  }
  void End() {
    for (int* fd : {&dirFd, &fileFd})
      if (*fd >= 0) ::close(*fd);
    dirFd = fileFd = -1;
  }
  ~OtherProgram() { End(); }
  // Whether a program could take `folder` now (its folder lock).
  static bool Free(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
  }
};

class OutsideBookFolder : public ::testing::Test {
 public:
  void SetUp() override {
    platform::ResetJournalState();
    home_ = dir_.path() + "/home" + std::to_string(++round_);  // a fresh tree per case
    for (const char* d : {"/data/玉帳記録", "/A", "/B", "/C", "/exports", "/Books"}) fs::create_directories(home_ + d);
    oldFolder_ = DataFolder;
  }
  void TearDown() override {
    other_.End();
    FolderChangeDrop();
    platform::FolderLockSideRelease();
    platform::FolderLockRelease();
    platform::ResetJournalState();
    SetDataFolder(oldFolder_);
  }
  // `folder` the data folder this program holds, as a start takes it.
  void Enter(const std::string& folder) {
    SetDataFolder(folder + "/");
    ASSERT_TRUE(platform::FolderLockTake(folder).Ok());
  }
  // An account's book kept in `folder`, outside the data folder, loaded.
  void OutsideBook(const std::string& folder) {
    ASSERT_TRUE(platform::WriteFileAtomic(folder + "/口座2.TAM", std::string(64, '\0')).Ok());
    const platform::Status st = TamaBookHold(folder + "/口座2.TAM");
    ASSERT_TRUE(st) << st.Text();
  }
  // What a write to `path` did: "written" or the refusal.
  static std::string Write(const std::string& path) {
    const platform::Status st = platform::WriteFileAtomic(path, "x");
    if (!st) return "refused: " + st.Message();
    return velmora_test::DiskBytes(path) == "x" ? "written" : "not on disk";
  }
  static bool Refused(const std::string& what) { return what.rfind("refused", 0) == 0; }

  velmora_test::DiskTempDir dir_;
  std::string home_, oldFolder_;
  OtherProgram other_;
  int round_ = 0;
};

// While the book of account 2 is kept in `home`, a data folder below `home`
// that this program does not hold is refused as it is without that book:
// another program's, one whose program deleted its lock file, and the folder
// a change of data folder just left.
TEST_F(OutsideBookFolder, OpensNoDataFolderBelowItsFolder) {
  struct Case {
    const char* what;
    std::function<void(OutsideBookFolder&)> road;  // ends holding the data folder it uses
    const char* file;                              // in a data folder this program does not hold
    bool refusedWithout = true;                    // refused before the book is kept there
  };
  const std::vector<Case> cases = {
      {"another program's data folder home/C",
       [](OutsideBookFolder& t) {
         t.Enter(t.home_ + "/data");
         t.other_.Take(t.home_ + "/C");
       },
       "/C/銘柄List.dat"},
      // (outside every folder this program holds, a folder without a lock file is a plain one)
      {"another program's data folder home/C, its lock file deleted",
       [](OutsideBookFolder& t) {
         t.Enter(t.home_ + "/data");
         t.other_.Take(t.home_ + "/C");
         fs::remove(t.home_ + "/C/" + platform::FolderLockFileName);
       },
       "/C/銘柄List.dat", false},
      {"home/A, left by a change of data folder to home/B",
       [](OutsideBookFolder& t) {
         t.Enter(t.home_ + "/A");
         ASSERT_TRUE(platform::FolderLockTakeNext(t.home_ + "/B", "").Ok());
         platform::FolderLockAdvance();
         platform::FolderLockLeftRelease();
         SetDataFolder(t.home_ + "/B/");
       },
       "/A/銘柄List.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(c.road(*this));
    const std::string path = home_ + c.file;
    if (c.refusedWithout) {
      const std::string before = Write(path);
      EXPECT_TRUE(Refused(before)) << "without the outside book: " << before;
    }
    ASSERT_NO_FATAL_FAILURE(OutsideBook(home_));
    const std::string after = Write(path);
    EXPECT_TRUE(Refused(after)) << "the outside book in home opened " << c.file << ": " << after;
    EXPECT_FALSE(platform::FolderLockCovers(fs::path(path).parent_path().string())) << "nor is it repaired";
    // the outside folder's own files are written
    EXPECT_EQ("written", Write(home_ + "/口座2.TAM"));
  }
}

// A hold let go leaves no data folder behind: the outside book's folder,
// let go when the book moves back into the data folder, is a plain folder
// again (an export there is written, no lock file stays); so is a folder a
// change of data folder took and gave back.
TEST_F(OutsideBookFolder, AHoldLetGoLeavesAPlainFolder) {
  struct Case {
    const char* what;
    std::function<void(OutsideBookFolder&)> road;
    const char* plain;  // the folder the road held and let go
  };
  const std::vector<Case> cases = {
      {"the outside book's folder home, the book moved back",
       [](OutsideBookFolder& t) {
         t.OutsideBook(t.home_);
         ASSERT_TRUE(TamaBookHold(t.home_ + "/data/玉帳記録/口座2.TAM").Ok());
       },
       ""},
      {"the outside book's folder home, its book window's state renewed",
       [](OutsideBookFolder& t) {
         t.OutsideBook(t.home_);
         platform::FolderLockSideRelease();
       },
       ""},
      {"home/B, a change of data folder into it given up",
       [](OutsideBookFolder& t) {
         ASSERT_TRUE(FolderChangeTake(t.home_ + "/B"));
         FolderChangeDrop();
       },
       "/B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(Enter(home_ + "/data"));
    ASSERT_NO_FATAL_FAILURE(c.road(*this));
    const std::string folder = home_ + c.plain;
    EXPECT_FALSE(fs::exists(folder + "/" + platform::FolderLockFileName)) << "its lock file stays";
    EXPECT_EQ("written", Write(folder + "/b.csv"));
    EXPECT_EQ("written", Write(home_ + "/exports/b.csv"));
    EXPECT_TRUE(OtherProgram::Free(folder));
  }
  // a lock file this program did not make stays: it marks another program's data folder
  TearDown();
  SetUp();
  ASSERT_NO_FATAL_FAILURE(Enter(home_ + "/data"));
  velmora_test::Spit(home_ + "/Books/口座2.TAM", std::string(64, '\0'));
  velmora_test::Spit(home_ + "/Books/" + platform::FolderLockFileName, "");
  ASSERT_TRUE(TamaBookHold(home_ + "/Books/口座2.TAM"));
  platform::FolderLockSideRelease();
  EXPECT_TRUE(fs::exists(home_ + "/Books/" + platform::FolderLockFileName));
  EXPECT_TRUE(Refused(Write(home_ + "/Books/b.csv")));
}

// F2Dir設定 into the data folder in use or a folder inside it (a file picked
// in its own 玉帳記録) is refused, saying why; nothing of it is marked, so
// its books are written and its saves repaired as before.
TEST_F(OutsideBookFolder, AChangeIntoOrInsideTheDataFolderInUseIsRefusedWithTheReason) {
  ASSERT_NO_FATAL_FAILURE(Enter(home_ + "/data"));
  for (const std::string& folder : {home_ + "/data", home_ + "/data/", home_ + "/data/玉帳記録", home_ + "/data/./玉帳記録/"}) {
    SCOPED_TRACE(folder);
    const platform::Status st = FolderChangeTake(folder);
    FolderChangeDrop();
    ASSERT_FALSE(st);
    EXPECT_EQ(std::string::npos, st.Text().find("別に起動している")) << st.Text();
    EXPECT_NE(std::string::npos, st.Text().find("使用中のデータフォルダー")) << st.Text();
    EXPECT_FALSE(fs::exists(home_ + "/data/玉帳記録/" + platform::FolderLockFileName));
    EXPECT_EQ("written", Write(home_ + "/data/玉帳記録/口座1.TAM"));
    EXPECT_TRUE(platform::FolderLockCovers(home_ + "/data/玉帳記録"));
    EXPECT_TRUE(platform::FolderLockHolds(home_ + "/data"));
  }
}

// F2Dir設定 into the folder that holds this program's own outside book
// (account 2's book kept in home/Books) takes that hold over: no other
// program gets the folder at any step, the book stays written while the
// windows close, and the folder is the data folder afterwards. Given up,
// the book keeps its hold.
TEST_F(OutsideBookFolder, AChangeIntoTheOutsideBooksFolderTakesItsHoldOver) {
  const std::string books = home_ + "/Books";
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "entered" : "given up");
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(Enter(home_ + "/data"));
    ASSERT_NO_FATAL_FAILURE(OutsideBook(books));
    const platform::Status st = FolderChangeTake(books);
    ASSERT_TRUE(st) << st.Text();
    EXPECT_FALSE(OtherProgram::Free(books));
    EXPECT_EQ("written", Write(books + "/口座2.TAM"));  // the book window closing saves its book
    if (!enter) {
      FolderChangeDrop();
      EXPECT_FALSE(OtherProgram::Free(books));
      EXPECT_EQ("written", Write(books + "/口座2.TAM"));
      EXPECT_TRUE(platform::FolderLockHolds(home_ + "/data"));
      platform::FolderLockSideRelease();
      EXPECT_TRUE(OtherProgram::Free(books));
      continue;
    }
    platform::FolderLockAdvance();
    platform::FolderLockSideRelease();  // the book's state lets go of the folder left
    platform::FolderLockLeftRelease();
    SetDataFolder(books + "/");
    EXPECT_TRUE(platform::FolderLockHolds(books));
    EXPECT_FALSE(OtherProgram::Free(books));
    EXPECT_EQ("written", Write(books + "/銘柄List.dat"));
    EXPECT_TRUE(Refused(Write(home_ + "/data/銘柄List.dat")));
  }
}

// Another program (a child process): its data folder `data`, the book of an
// account kept at `book`, outside it, loaded as the book window loads it.
// Answers 1 when it holds both; runs until it is killed.
struct BookProgram {
  pid_t pid = -1;
  int answer = -1;
  BookProgram(const std::string& data, const std::string& book) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      platform::FolderLockRelease();  // a fresh program: nothing of the parent's held
      SetDataFolder(data + "/");
      const char c = platform::FolderLockTake(data).Ok() && TamaBookHold(book).Ok() ? 1 : 0;
      if (::write(fds[1], &c, 1) != 1) _exit(3);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    char c = -1;
    answer = ::read(fds[0], &c, 1) == 1 ? c : -1;
    ::close(fds[0]);
  }
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~BookProgram() { Kill(); }
};

// Another program keeps an account's book in `home`, outside its data folder
// home/data. To no program is `home` a data folder because of it, while that
// program runs or after it was killed: an export of this program (on
// home/B) into home or below is written, and no lock file is left in home.
// A lock file an earlier version's hold left there (killed), saying what it
// was, is no data folder's either, and goes when home is held for a book
// again. A data folder's own lock file still refuses.
TEST_F(OutsideBookFolder, AFolderHeldForABookIsNoDataFolderToAnyProgram) {
  enum class Other { Runs, Killed, EarlierVersionKilled };
  const struct {
    const char* what;
    Other other;
  } cases[] = {
      {"while the other program holds its book in home", Other::Runs},
      {"after the other program was killed holding it", Other::Killed},
      {"the lock file of an earlier version's hold, killed, in home", Other::EarlierVersionKilled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::string lockFile = home_ + "/" + platform::FolderLockFileName;
    velmora_test::Spit(home_ + "/口座2.TAM", std::string(64, '\0'));
    BookProgram first(home_ + "/data", home_ + "/口座2.TAM");
    ASSERT_EQ(1, first.answer);
    EXPECT_FALSE(OtherProgram::Free(home_)) << "the book's folder is held";
    EXPECT_FALSE(fs::exists(lockFile)) << "a lock file in the book's folder";
    if (c.other != Other::Runs) first.Kill();
    if (c.other == Other::EarlierVersionKilled) velmora_test::Spit(lockFile, "beside\n");
    // this program, on home/B, exports into home and below
    ASSERT_NO_FATAL_FAILURE(Enter(home_ + "/B"));
    for (const char* file : {"/exports/b.csv", "/b.pdf"})
      EXPECT_EQ("written", Write(home_ + file)) << file;
    EXPECT_FALSE(platform::FolderLockCovers(home_)) << "nor is home this program's to repair";
    if (c.other == Other::Runs) continue;
    // its own book kept in home, now the other program is gone
    ASSERT_TRUE(TamaBookHold(home_ + "/口座2.TAM").Ok());
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_EQ("written", Write(home_ + "/口座2.TAM"));
    platform::FolderLockSideRelease();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_EQ("written", Write(home_ + "/exports/b.csv"));
  }
  // a data folder's lock file in home/C (no program running there) still refuses
  TearDown();
  SetUp();
  velmora_test::Spit(home_ + "/C/" + platform::FolderLockFileName, "");
  ASSERT_NO_FATAL_FAILURE(Enter(home_ + "/B"));
  EXPECT_TRUE(Refused(Write(home_ + "/C/b.csv")));
  EXPECT_EQ("written", Write(home_ + "/exports/b.csv"));
}

}  // namespace
