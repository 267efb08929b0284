// A file of data folder X that data folder Z reaches by a name of its own,
// though no name leads out of X: a second name (a hard link), or a folder of
// X bound at a place in Z (both folders bindings of one folder elsewhere).
// A save on X that writes it and a file of X's own is cut short; the program
// on Z then saves the file by its name; then X starts again. The file is
// sealed and marked as one outside the data folder is: Z meets the mark and
// is refused where it stands beside Z's name too; where it does not (a
// second name), X's start never writes back over Z's save, and says so. A
// file of X's alone is neither sealed nor marked. Files are read back from
// the disk.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace shared_file_journal {

namespace fs = std::filesystem;
using velmora_test::DiskBytes;

enum class Reach { OwnOnly, SecondName, BoundFolders };

struct ReachRow {
  const char* name;
  Reach reach;
  bool zRefused;  // Z meets X's mark by its own name of the file
};

const std::string kOwnBefore(40, 'a'), kSharedBefore(40, 'b');

class SharedFileJournal : public testing::TestWithParam<ReachRow> {
 protected:
  void TearDown() override {
    for (const std::string& m : mounts) ::umount2(m.c_str(), MNT_DETACH);
    platform::FolderLockRelease();
    platform::JournalHomeSet("");
    platform::ResetJournalState();
  }
  // This program on data folder `root`, as a start takes it.
  void StartOn(const std::string& root) {
    platform::ResetJournalState();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(root));
    platform::JournalHomeSet(root);
  }
  // The file "sub/file.dat" of data folder `root`, reached as the row says;
  // false when the row cannot be made here (a binding refused).
  bool Reached(const std::string& root, Reach reach) {
    const std::string sub = root + "/sub";
    if (reach == Reach::BoundFolders) {
      fs::create_directories(sub);
      if (::mount(elsewhere.path().c_str(), sub.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
      mounts.push_back(sub);
      return true;
    }
    fs::create_directories(sub);
    if (reach == Reach::SecondName) {
      fs::create_hard_link(elsewhere / "file.dat", sub + "/file.dat");
    } else {
      velmora_test::Spit(sub + "/file.dat", kSharedBefore);
    }
    return true;
  }

  velmora_test::DiskTempDir x, z, elsewhere;
  std::vector<std::string> mounts;
};

TEST_P(SharedFileJournal, AFileReachedByAnotherDataFolderIsSealedAndMarked) {
  const ReachRow row = GetParam();
  velmora_test::Spit(elsewhere / "file.dat", kSharedBefore);
  const std::string own = x / "a.dat", inX = x / "sub/file.dat", inZ = z / "sub/file.dat";
  velmora_test::Spit(own, kOwnBefore);
  if (!Reached(x.path(), row.reach)) GTEST_SKIP() << "a binding is refused here";
  if (row.reach != Reach::OwnOnly) {
    ASSERT_TRUE(Reached(z.path(), row.reach));
  }

  // X's save, cut short after its writes
  ASSERT_NO_FATAL_FAILURE(StartOn(x.path()));
  {
    platform::RecordFile f(8), g(8);
    ASSERT_TRUE(f.Open(own));
    ASSERT_TRUE(g.Open(inX));
    platform::Transaction tx;
    ASSERT_TRUE(f.WriteMany(0, std::string(16, 'x').data(), 2));
    ASSERT_TRUE(g.WriteMany(1, std::string(16, 'x').data(), 2));
    platform::CrashNextCommitAfterWrites();
    ASSERT_FALSE(tx.Commit());
  }
  const std::string sharedAfterX = DiskBytes(inX);
  ASSERT_NE(kSharedBefore, sharedAfterX);
  // the journal stands in X's own folder, never in the one another folder reaches
  EXPECT_EQ(1u, platform::FindFiles(x.path(), "*.jnl").size());
  EXPECT_TRUE(platform::FindFiles(x / "sub", "*.jnl").empty());
  EXPECT_EQ(row.reach != Reach::OwnOnly, platform::FileExists(inX + ".jnlmark")) << "the mark beside X's name";
  if (row.reach == Reach::OwnOnly) {
    ASSERT_NO_FATAL_FAILURE(StartOn(x.path()));
    EXPECT_TRUE(platform::JournalRecoverWithSubfolders(x.path()));
    EXPECT_EQ(kOwnBefore, DiskBytes(own));
    EXPECT_EQ(kSharedBefore, DiskBytes(inX));
    return;
  }

  // Z saves the file by its own name of it
  ASSERT_NO_FATAL_FAILURE(StartOn(z.path()));
  const std::string zBytes(40, 'z');
  platform::Status zSave;
  {
    platform::RecordFile g(8);
    zSave = g.Open(inZ);
    platform::Transaction tx;
    if (zSave) zSave = g.WriteMany(0, zBytes.data(), 5);
    if (zSave) zSave = tx.Commit();
  }
  EXPECT_EQ(row.zRefused, !zSave) << zSave.Text();
  const std::string sharedAfterZ = DiskBytes(inX);
  EXPECT_EQ(row.zRefused ? sharedAfterX : zBytes, sharedAfterZ);

  // X starts again: its own file undone; the shared one undone only while it
  // holds what X's save left, else Z's save kept and the file named
  ASSERT_NO_FATAL_FAILURE(StartOn(x.path()));
  const platform::Status start = platform::JournalRecoverWithSubfolders(x.path());
  EXPECT_EQ(kOwnBefore, DiskBytes(own));
  EXPECT_TRUE(platform::FindFiles(x.path(), "*.jnl").empty());
  EXPECT_FALSE(platform::FileExists(inX + ".jnlmark"));
  if (row.zRefused) {
    EXPECT_TRUE(start) << start.Text();
    EXPECT_EQ(kSharedBefore, DiskBytes(inX));
  } else {
    ASSERT_FALSE(start) << "X's start left Z's save without saying so";
    EXPECT_NE(start.Text().find(inX), std::string::npos) << start.Text();
    EXPECT_EQ(zBytes, DiskBytes(inX)) << "Z's save was undone by X's start";
  }
}

// A whole file saved over a file with a second name, in a save of its own and
// in a transaction's: written into the file, so that every name of it shows
// the bytes saved (a new file put at the one name would leave the other name
// with the old bytes, and the two folders apart without a word).
TEST(SharedFileWholeSave, AWholeSaveOfAFileWithASecondNameWritesTheFileEveryNameShows) {
  velmora_test::DiskTempDir x, elsewhere;
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "a save of its own");
    const std::string other = elsewhere / "file.dat", inX = x / "file.dat";
    std::error_code ec;
    fs::remove(inX, ec);
    velmora_test::Spit(other, kSharedBefore);
    fs::create_hard_link(other, inX);
    platform::ResetJournalState();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(x.path()));
    platform::JournalHomeSet(x.path());
    const std::string saved = "saved over both names";
    if (inTransaction) {
      platform::Transaction tx;
      ASSERT_TRUE(platform::WriteFileAtomic(inX, saved));
      ASSERT_TRUE(tx.Commit());
    } else {
      ASSERT_TRUE(platform::WriteFileAtomic(inX, saved));
    }
    EXPECT_EQ(saved, DiskBytes(inX));
    EXPECT_EQ(saved, DiskBytes(other)) << "the other name kept the old bytes";
    EXPECT_EQ(2u, fs::hard_link_count(inX));
    EXPECT_TRUE(platform::FindFiles(x.path(), "*.jnl").empty());
    EXPECT_FALSE(platform::FileExists(inX + ".jnlmark"));
    platform::FolderLockRelease();
    platform::JournalHomeSet("");
    platform::ResetJournalState();
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedFileJournal,
                         testing::Values(ReachRow{"OwnOnly", Reach::OwnOnly, false},
                                         ReachRow{"SecondName", Reach::SecondName, false},
                                         ReachRow{"BoundFolders", Reach::BoundFolders, true}),
                         [](const testing::TestParamInfo<ReachRow>& i) { return std::string(i.param.name); });

}  // namespace shared_file_journal
