// Two programs on two data folders. The first is in the middle of a save (its
// journal is on the disk, its file half written); the second, holding its own
// folder, reads a file of the first one's folder. The read leaves the first
// one's journal and bytes alone: only the program holding a folder repairs it.
#include <gtest/gtest.h>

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
  velmora_test::TempDir first, second;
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

// A data folder inside the one held has its own lock file: it is another
// program's, whose saves in progress this one neither undoes at its start
// nor at the first read, and whose temporary files it leaves.
TEST(NestedDataFolder, ItsSavesInProgressAreLeftToItsOwnProgram) {
  platform::ResetJournalState();
  platform::FolderLockRelease();
  velmora_test::TempDir held;
  const std::string inner = held / "inner";
  ASSERT_TRUE(platform::ForceDirectories(inner));
  ASSERT_TRUE(platform::WriteWholeFile(inner + "/" + platform::FolderLockFileName, ""));
  const std::string file = inner + "/a.dat";
  const std::string torn = TornSave(file);
  ASSERT_TRUE(platform::FileExists(platform::JournalPathOf(file)));
  ASSERT_TRUE(platform::WriteWholeFile(inner + "/list.dat.tmp~", "saving"));
  platform::ResetJournalState();

  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  EXPECT_FALSE(platform::FolderLockCovers(inner));
  EXPECT_TRUE(platform::JournalRecoverWithSubfolders(held.path()));
  EXPECT_TRUE(platform::RemoveAtomicSaveLeftovers(held.path()));
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(file, bytes));
  EXPECT_EQ(torn, DiskBytes(file));
  EXPECT_TRUE(platform::FileExists(platform::JournalPathOf(file)));
  EXPECT_TRUE(platform::FileExists(inner + "/list.dat.tmp~"));
  platform::FolderLockRelease();
  platform::ResetJournalState();
}

// A save that wrote a file of the data folder and one outside it (a book
// kept in a folder left behind), cut short: the next start on the data folder
// does not write the file outside back, nor any file of that journal; the
// journal stays for the user, who is told which file it names.
TEST(JournalOutsideTheFolderHeld, IsNotAppliedAndStays) {
  platform::ResetJournalState();
  platform::FolderLockRelease();
  velmora_test::TempDir held, outside;
  const std::string own = held / "a.dat", far = outside / "book.dat";
  ASSERT_TRUE(platform::WriteWholeFile(own, std::string(40, 'a')));
  ASSERT_TRUE(platform::WriteWholeFile(far, std::string(40, 'b')));
  ASSERT_TRUE(platform::FolderLockTake(held.path()));
  platform::JournalHomeSet(held.path());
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
  const platform::Status st = platform::JournalRecoverWithSubfolders(held.path());
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(far), std::string::npos) << st.Text();
  EXPECT_EQ(farTorn, DiskBytes(far));
  EXPECT_EQ(ownBytes, DiskBytes(own));
  EXPECT_TRUE(platform::FileExists(journal));
  platform::FolderLockRelease();
  platform::JournalHomeSet("");
  platform::ResetJournalState();
}

}  // namespace
