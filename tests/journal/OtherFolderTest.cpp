// Two programs on two data folders. The first is in the middle of a save (its
// journal is on the disk, its file half written); the second, holding its own
// folder, reads a file of the first one's folder. The read leaves the first
// one's journal and bytes alone: only the program holding a folder repairs it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/CommittedRead.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

using velmora_test::DiskBytes;

class OtherFolder : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    platform::FolderLockRelease();
    file = first / "a.dat";
    ASSERT_TRUE(platform::WriteWholeFile(file, std::string(40, 'a')));
    ASSERT_TRUE(platform::WriteWholeFile(second / "own.dat", "own"));
    // The first program's save, stopped half way as another program sees it
    // while it is being made: the journal beside the file, the file torn.
    {
      platform::RecordFile f(8);
      ASSERT_TRUE(f.Open(file));
      platform::Transaction tx;
      ASSERT_TRUE(f.WriteMany(0, std::string(40, 'z').data(), 5));
      platform::FailNextCommitApplyAfter(20, true);
      ASSERT_FALSE(tx.Commit());
    }
    journal = platform::JournalPathOf(file);
    ASSERT_TRUE(platform::FileExists(journal));
    saving = DiskBytes(file);
    ASSERT_EQ(std::string(20, 'z') + std::string(20, 'a'), saving);
    // From here on this process is the second program: nothing of the first's.
    platform::ResetJournalState();
    ASSERT_TRUE(platform::FolderLockTake(second.path()));
  }
  void TearDown() override {
    platform::FolderLockRelease();
    platform::ResetJournalState();
  }
  velmora_test::DiskTempDir first, second;
  std::string file, journal, saving;
};

TEST_F(OtherFolder, ReadingAFileOfAnotherProgramsFolderLeavesItsSaveAlone) {
  const struct {
    const char* road;
    std::function<bool(const std::string&)> read;
  } roads[] = {
      {"ReadWholeFile", [](const std::string& p) { std::string b; return platform::ReadWholeFile(p, b).Ok(); }},
      {"ReadTextLines", [](const std::string& p) { std::vector<std::string> l; return platform::ReadTextLines(p, l).Ok(); }},
      {"RecordFile::OpenRead", [](const std::string& p) { platform::RecordFile f(8); return f.OpenRead(p).Ok(); }},
      {"RecordFile::Open", [](const std::string& p) { platform::RecordFile f(8); return f.Open(p).Ok(); }},
      {"CommittedFile::Open", [](const std::string& p) { platform::CommittedFile f(8); return f.Open(p).Ok(); }},
      {"CopyFile from it", [this](const std::string& p) { return platform::CopyFile(p, second / "copy.dat").Ok(); }},
  };
  for (const auto& r : roads) {
    EXPECT_TRUE(r.read(file)) << r.road;
    EXPECT_TRUE(platform::FileExists(journal)) << r.road;
    EXPECT_EQ(saving, DiskBytes(file)) << r.road;
  }
  // A whole-file save into that folder (a file the user chose to write there) neither.
  EXPECT_TRUE(platform::WriteFileAtomic(first / "export.txt", "x"));
  EXPECT_TRUE(platform::FileExists(journal));
  EXPECT_EQ(saving, DiskBytes(file));
}

// The folder this program holds is still repaired by the first open of one of
// its files (the first program ended; this one starts on its folder).
TEST_F(OtherFolder, TheFolderHeldIsRepairedAtTheFirstOpen) {
  ASSERT_TRUE(platform::FolderLockTake(first.path()));
  platform::RecordFile f(8);
  ASSERT_TRUE(f.OpenRead(file));
  EXPECT_FALSE(platform::FileExists(journal));
  EXPECT_EQ(std::string(40, 'a'), DiskBytes(file));
}

}  // namespace

namespace {

// A save torn half way in `folder`: its journal beside the file, the file
// half written. Made as the folder's own program made it.
std::string TornSave(const std::string& file) {
  EXPECT_TRUE(platform::WriteWholeFile(file, std::string(40, 'a')));
  platform::RecordFile f(8);
  EXPECT_TRUE(f.Open(file));
  platform::Transaction tx;
  EXPECT_TRUE(f.WriteMany(0, std::string(40, 'z').data(), 5));
  platform::FailNextCommitApplyAfter(20, true);
  EXPECT_FALSE(tx.Commit());
  return DiskBytes(file);
}

// A data folder inside the one held is another program's, whose saves in
// progress this one neither undoes at its start nor at the first read, and
// whose temporary files it leaves: marked by its lock file, or held by its
// program (a child process here) whose lock file was deleted while it runs.
TEST(NestedDataFolder, ItsSavesInProgressAreLeftToItsOwnProgram) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "its program running, its lock file deleted" : "its lock file");
    platform::ResetJournalState();
    platform::FolderLockRelease();
    velmora_test::DiskTempDir held;
    const std::string inner = held / "inner";
    const std::string deep = inner + "/玉帳記録/退避";
    ASSERT_TRUE(platform::ForceDirectories(deep));
    ASSERT_TRUE(platform::WriteWholeFile(inner + "/list.dat.tmp~", "saving"));
    ASSERT_TRUE(platform::WriteWholeFile(deep + "/copy.TAM.copy~.tmp~", "saving"));
    if (!running) { ASSERT_TRUE(platform::WriteWholeFile(inner + "/" + platform::FolderLockFileName, "")); }
    const std::string file = inner + "/a.dat";
    const std::string torn = TornSave(file);
    ASSERT_TRUE(platform::FileExists(platform::JournalPathOf(file)));
    platform::ResetJournalState();
    pid_t child = -1;
    if (running) {
      int fds[2];
      ASSERT_EQ(0, ::pipe(fds));
      child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(fds[0]);
        const char taken = platform::FolderLockTake(inner) ? 1 : 0;
        ::unlink((inner + "/" + platform::FolderLockFileName).c_str());
        if (::write(fds[1], &taken, 1) != 1) _exit(3);
        for (;;) ::pause();
      }
      ::close(fds[1]);
      char taken = 0;
      ASSERT_EQ(1, ::read(fds[0], &taken, 1));
      ::close(fds[0]);
      ASSERT_EQ(1, taken);
      ASSERT_FALSE(platform::FileExists(inner + "/" + platform::FolderLockFileName));
    }

    ASSERT_TRUE(platform::FolderLockTake(held.path()));
    EXPECT_FALSE(platform::FolderLockCovers(inner));
    EXPECT_TRUE(platform::JournalRecoverWithSubfolders(held.path()));
    EXPECT_TRUE(platform::RemoveAtomicSaveLeftovers(held.path()));
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(file, bytes));
    EXPECT_EQ(torn, DiskBytes(file));
    EXPECT_TRUE(platform::FileExists(platform::JournalPathOf(file)));
    EXPECT_TRUE(platform::FileExists(inner + "/list.dat.tmp~"));
    EXPECT_TRUE(platform::FileExists(deep + "/copy.TAM.copy~.tmp~"));
    EXPECT_FALSE(platform::WriteFileAtomic(inner + "/b.dat", "x"));
    if (child > 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    platform::FolderLockRelease();
    platform::ResetJournalState();
  }
}

// A save that wrote a file of the data folder and one outside it (a book
// kept elsewhere), cut short. The next start on the data folder takes the
// folder outside before it undoes the journal, and undoes it whole. When
// another program holds that folder, nothing of the journal is written: it
// stays, the start says which file and why, and no file of the save is read
// or saved over until it is undone, once that folder is free.
TEST(JournalOutsideTheFolderHeld, IsUndoneWhenItsFolderIsFreeAndOtherwiseStays) {
  for (const bool otherHolds : {false, true}) {
    SCOPED_TRACE(otherHolds ? "another program holds the folder outside" : "the folder outside is free");
    platform::ResetJournalState();
    platform::FolderLockRelease();
    velmora_test::DiskTempDir held, outside;
    const std::string own = held / "a.dat", far = outside / "book.dat";
    ASSERT_TRUE(platform::WriteWholeFile(own, std::string(40, 'a')));
    ASSERT_TRUE(platform::WriteWholeFile(far, std::string(40, 'b')));
    ASSERT_TRUE(platform::FolderLockTake(held.path()));
    platform::JournalHomeSet(held.path());
    ASSERT_TRUE(platform::FolderLockSideTake(outside.path(), ""));
    {
      platform::RecordFile f(8), g(8);
      ASSERT_TRUE(g.Open(far));
      ASSERT_TRUE(f.Open(own));
      platform::Transaction tx;
      ASSERT_TRUE(g.WriteMany(0, std::string(40, 'z').data(), 5));
      ASSERT_TRUE(f.WriteMany(0, std::string(40, 'z').data(), 5));
      platform::FailNextCommitApplyAfter(20, true);
      ASSERT_FALSE(tx.Commit());
    }
    const std::string journal = platform::JournalPathOf(own);
    ASSERT_TRUE(platform::FileExists(journal));
    const std::string farTorn = DiskBytes(far), ownBytes = DiskBytes(own);
    ASSERT_EQ(std::string(20, 'z') + std::string(20, 'b'), farTorn);

    // the next start on the data folder
    platform::ResetJournalState();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(held.path()));
    int other = -1;
    if (otherHolds) {
      other = ::open(outside.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));
    }
    const platform::Status st = platform::JournalRecoverWithSubfolders(held.path());
    if (!otherHolds) {
      EXPECT_TRUE(st) << st.Text();
      EXPECT_EQ(std::string(40, 'b'), DiskBytes(far));
      EXPECT_EQ(std::string(40, 'a'), DiskBytes(own));
      EXPECT_FALSE(platform::FileExists(journal));
      EXPECT_EQ(platform::FolderPathKey(outside.path()), platform::FolderLockSideHeld());
    } else {
      ASSERT_FALSE(st);
      EXPECT_NE(st.Text().find(far), std::string::npos) << st.Text();
      EXPECT_EQ(farTorn, DiskBytes(far));
      EXPECT_EQ(ownBytes, DiskBytes(own));
      EXPECT_TRUE(platform::FileExists(journal));
      std::string bytes;
      EXPECT_FALSE(platform::ReadWholeFile(own, bytes));
      EXPECT_FALSE(platform::WriteFileAtomic(own, "new"));
      // the other program ends: the next open undoes the save first
      ::close(other);
      ASSERT_TRUE(platform::ReadWholeFile(own, bytes));
      EXPECT_EQ(std::string(40, 'a'), bytes);
      EXPECT_EQ(std::string(40, 'b'), DiskBytes(far));
      EXPECT_FALSE(platform::FileExists(journal));
    }
    platform::FolderLockRelease();
    platform::JournalHomeSet("");
    platform::ResetJournalState();
  }
}

}  // namespace
