// A save's journal is held by its commit from the moment it is made until
// it is removed: another program that meets it (a folder two data folders
// share through links, its start or its first open of a file there) never
// takes a save under way for one cut short, never undoes it, never removes
// it. And the save's own mark on the files it made goes once it is written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/DiskChange.h"
#include "platform/FileLook.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/MadeForSave.h"

namespace {

using platform::disk::Step;
using velmora_test::DiskBytes;

bool JournalLockEnds(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class JournalLock : public testing::Test {
 protected:
  void SetUp() override { platform::ResetJournalState(); }
  void TearDown() override { platform::ResetJournalState(); }
};

// At every step of a commit after its journal is made (under its own name
// first, then at the journal's), a shared lock asked of the journal as a
// start's recovery asks it is refused: the journal is held.
TEST_F(JournalLock, TheJournalIsHeldFromTheMomentItIsMadeUntilItGoes) {
  velmora_test::DiskTempDir d;
  const std::string file = d / "r.dat";
  velmora_test::Spit(file, std::string(32, 'o'));
  platform::RecordFile f(8);
  ASSERT_TRUE(f.Open(file));
  std::mutex m;
  std::string journal;
  std::vector<std::string> free;
  int asked = 0;
  platform::disk::WatchSteps([&](const Step& s) {
    const std::lock_guard<std::mutex> lock(m);
    if (s.kind == Step::Make && s.path.find(".jnl.") != std::string::npos) journal = s.path;
    if (s.kind == Step::Place && JournalLockEnds(s.to, ".jnl")) journal = s.to;
    if (s.kind == Step::Remove && s.path == journal) journal.clear();
    if (journal.empty() || s.kind == Step::Make) return;
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ++asked;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) free.push_back(std::to_string(int(s.kind)) + " " + s.path);
    ::close(fd);
  });
  {
    platform::Transaction tx;
    for (int r = 0; r < 4; ++r) ASSERT_TRUE(f.Write(r, "NNNNNNNN"));
    ASSERT_TRUE(tx.Commit());
  }
  platform::disk::WatchSteps({});
  EXPECT_GE(asked, 6);
  std::string shown;
  for (const std::string& x : free) shown += "\n  at the step " + x;
  EXPECT_TRUE(free.empty()) << "the journal was free to take:" << shown;
  EXPECT_EQ(DiskBytes(file), std::string(32, 'N'));
}

// Another program starts on the folder while the save writes its file:
// its recovery leaves the journal, and the file, to the save.
TEST_F(JournalLock, AnotherProgramsStartLeavesASaveUnderWayAlone) {
  velmora_test::DiskTempDir d;
  const std::string file = d / "r.dat", folder = d.path();
  velmora_test::Spit(file, std::string(32, 'o'));
  platform::RecordFile f(8);
  ASSERT_TRUE(f.Open(file));
  int child = -2;  // the other program's answer: 0 left alone, 1 undone or removed, else killed
  const std::string where = std::filesystem::canonical(file).string();
  platform::disk::WatchSteps([&](const Step& s) {
    if (child != -2 || s.kind != Step::Write || s.path != where) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(20);  // a recovery that waits on the save is killed, and fails the test
      platform::ResetJournalState();
      const platform::Status st = platform::JournalRecover(folder);
      const bool stays = platform::FileExists(platform::JournalPathOf(file));
      ::_exit(!st && stays ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    child = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  });
  platform::Status committed;
  {
    platform::Transaction tx;
    for (int r = 0; r < 4; ++r) ASSERT_TRUE(f.Write(r, "NNNNNNNN"));
    committed = tx.Commit();
  }
  platform::disk::WatchSteps({});
  EXPECT_EQ(child, 0) << "the other program's start took the save under way for one cut short";
  EXPECT_TRUE(committed) << committed.Text();
  EXPECT_EQ(DiskBytes(file), std::string(32, 'N'));
  EXPECT_FALSE(platform::FileExists(platform::JournalPathOf(file)));
}

// ---- the save's mark on the files it made

struct MadeMarkRow {
  const char* name;
  bool records;  // the save writes records of a file that was there as well (a journal)
  // makes the file `path` in the save
  void (*make)(const std::string& path);
};

class MadeMark : public testing::TestWithParam<MadeMarkRow> {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    platform::LooksWithoutBirth(true);
  }
  void TearDown() override { platform::ResetJournalState(); }
};

bool MadeMarkOn(const std::string& path) {
  char buf[64];
  return ::lgetxattr(path.c_str(), "user.velmora.made", buf, sizeof buf) >= 0;
}

// Where the file system keeps no birth time the save marks each file it
// makes, to know it again while the save may still be undone; once the save
// is written the user's file keeps nothing of it.
TEST_P(MadeMark, AFileASaveMadeKeepsNoMarkOnceTheSaveIsWritten) {
  const MadeMarkRow row = GetParam();
  velmora_test::DiskTempDir d;
  const std::string made = d / "made.dat", kept = d / "kept.dat";
  velmora_test::Spit(kept, std::string(8, 'k'));
  platform::RecordFile keep(8);
  ASSERT_TRUE(keep.Open(kept));
  bool markedInTheSave = false;
  {
    platform::Transaction tx;
    row.make(made);
    if (row.records) {
      ASSERT_TRUE(keep.Write(0, "KKKKKKKK"));
    }
    markedInTheSave = MadeMarkOn(made);
    ASSERT_TRUE(tx.Commit());
  }
  if (!markedInTheSave) GTEST_SKIP() << "this file system keeps no marks of a file";
  EXPECT_FALSE(MadeMarkOn(made)) << "the save's mark outlives the save";
  EXPECT_TRUE(platform::FileExists(made));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MadeMark,
    testing::Values(MadeMarkRow{"WholeFile", false, [](const std::string& p) { ASSERT_TRUE(platform::WriteFileAtomic(p, "made")); }},
                    MadeMarkRow{"WholeFileWithRecords", true,
                                [](const std::string& p) { ASSERT_TRUE(platform::WriteFileAtomic(p, "made")); }},
                    MadeMarkRow{"RecordFile", true,
                                [](const std::string& p) {
                                  platform::RecordFile f(8);
                                  ASSERT_TRUE(f.Create(p));
                                  ASSERT_TRUE(f.Write(0, "MMMMMMMM"));
                                }},
                    MadeMarkRow{"CopyForTheSave", true,
                                [](const std::string& p) {
                                  velmora_test::Spit(p, "a copy kept");
                                  platform::MadeForSave(p);
                                }}),
    [](const testing::TestParamInfo<MadeMarkRow>& i) { return std::string(i.param.name); });

}  // namespace
