// A file of data folder X that data folder Z reaches by a name of its own,
// though no name leads out of X: a second name (a hard link), a folder of X
// bound at a place in Z (both folders bindings of one folder elsewhere), or
// the file itself bound at its name in each. A save on X that writes it and
// a file of X's own is cut short; the program on Z then saves the file by
// its name; then X starts again, and Z saves once more. The file is sealed
// and marked as one outside the data folder is, beside X's name and on the
// file itself: Z meets the mark by whatever name it opens the file and is
// refused, nothing written, until X's start undoes the save. On a file
// system that keeps no attributes only the mark beside X's name stands: Z
// meets it where that name and its own share a folder (the bound folders);
// where they do not, Z's save goes, and X's start never writes back over it,
// and says so. A file of X's alone is neither sealed nor marked. Files are
// read back from the disk.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/DiskChange.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace shared_file_journal {

namespace fs = std::filesystem;
using velmora_test::DiskBytes;

enum class Reach { OwnOnly, SecondName, BoundFolders, BoundFile };

struct ReachRow {
  const char* name;
  Reach reach;
  bool attributes;  // the file system keeps the marks set on files
  int64_t cut;      // X's save killed after so many bytes of its writes (-1: after them all)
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
  // This program on data folder `root`, as a start takes it, on a file
  // system that keeps attributes or not as the row says.
  void StartOn(const std::string& root) {
    platform::ResetJournalState();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(root));
    platform::JournalHomeSet(root);
    platform::disk::MarksRefused(!GetParam().attributes);
  }
  // The file "sub/file.dat" of data folder `root`, reached as the row says;
  // false when the row cannot be made here (a binding refused).
  bool Reached(const std::string& root, Reach reach) {
    const std::string sub = root + "/sub";
    fs::create_directories(sub);
    if (reach == Reach::BoundFolders) {
      if (::mount(elsewhere.path().c_str(), sub.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
      mounts.push_back(sub);
      return true;
    }
    if (reach == Reach::BoundFile) {
      velmora_test::Spit(sub + "/file.dat", "");
      if (::mount((elsewhere / "file.dat").c_str(), (sub + "/file.dat").c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
      mounts.push_back(sub + "/file.dat");
      return true;
    }
    if (reach == Reach::SecondName) {
      fs::create_hard_link(elsewhere / "file.dat", sub + "/file.dat");
    } else {
      velmora_test::Spit(sub + "/file.dat", kSharedBefore);
    }
    return true;
  }
  // Z's save of the file by its own name: records 0-4 written.
  platform::Status SaveOnZ(const std::string& inZ, const std::string& bytes) {
    platform::RecordFile g(8);
    platform::Status st = g.Open(inZ);
    platform::Transaction tx;
    if (st) st = g.WriteMany(0, bytes.data(), 5);
    if (st) st = tx.Commit();
    return st;
  }

  velmora_test::DiskTempDir x, z, elsewhere;
  std::vector<std::string> mounts;
};

TEST_P(SharedFileJournal, AFileReachedByAnotherDataFolderIsSealedAndMarkedOnEveryName) {
  const ReachRow row = GetParam();
  velmora_test::Spit(elsewhere / "file.dat", kSharedBefore);
  const std::string own = x / "a.dat", inX = x / "sub/file.dat", inZ = z / "sub/file.dat";
  velmora_test::Spit(own, kOwnBefore);
  if (!Reached(x.path(), row.reach)) GTEST_SKIP() << "a binding is refused here";
  if (row.reach != Reach::OwnOnly) {
    ASSERT_TRUE(Reached(z.path(), row.reach));
  }
  // the mark on the file stands where the file system keeps it
  const bool onFile = row.attributes && velmora_test::KeepsAttributes(elsewhere.path());
  // Z meets X's mark: on the file, or beside X's name in the folder Z's name shares
  const bool zRefused = row.reach != Reach::OwnOnly && (onFile || row.reach == Reach::BoundFolders);

  // X's save, cut short after its marks
  ASSERT_NO_FATAL_FAILURE(StartOn(x.path()));
  {
    platform::RecordFile f(8), g(8);
    ASSERT_TRUE(f.Open(own));
    ASSERT_TRUE(g.Open(inX));
    platform::Transaction tx;
    ASSERT_TRUE(f.WriteMany(0, std::string(16, 'x').data(), 2));
    ASSERT_TRUE(g.WriteMany(1, std::string(16, 'x').data(), 2));
    if (row.cut < 0) platform::CrashNextCommitAfterWrites();
    else platform::FailNextCommitApplyAfter(row.cut, true);
    ASSERT_FALSE(tx.Commit());
  }
  const std::string sharedAfterX = DiskBytes(inX);
  ASSERT_EQ(row.cut == 0, kSharedBefore == sharedAfterX);
  // the journal stands in X's own folder, never in the one another folder reaches
  EXPECT_EQ(1u, platform::FindFiles(x.path(), "*.jnl").size());
  EXPECT_TRUE(platform::FindFiles(x / "sub", "*.jnl").empty());
  EXPECT_EQ(row.reach != Reach::OwnOnly, platform::FileExists(inX + ".jnlmark")) << "the mark beside X's name";
  EXPECT_EQ(row.reach != Reach::OwnOnly && onFile, velmora_test::HasFileMark(inX))
      << "the mark on the file";
  EXPECT_FALSE(velmora_test::HasFileMark(own)) << "a file of X's alone is marked";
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
  const platform::Status zSave = SaveOnZ(inZ, zBytes);
  EXPECT_EQ(zRefused, !zSave) << zSave.Text();
  if (!zSave) {
    EXPECT_NE(zSave.Text().find(inZ), std::string::npos) << "the refusal names the file: " << zSave.Text();
  }
  const std::string sharedAfterZ = DiskBytes(inX);
  EXPECT_EQ(zRefused ? sharedAfterX : zBytes, sharedAfterZ);
  EXPECT_TRUE(platform::FindFiles(z.path(), "*.jnl").empty());

  // X starts again: its own file undone; the shared one undone only while it
  // holds what X's save left, else Z's save kept and the file named
  ASSERT_NO_FATAL_FAILURE(StartOn(x.path()));
  const platform::Status start = platform::JournalRecoverWithSubfolders(x.path());
  EXPECT_EQ(kOwnBefore, DiskBytes(own));
  EXPECT_TRUE(platform::FindFiles(x.path(), "*.jnl").empty());
  EXPECT_FALSE(platform::FileExists(inX + ".jnlmark"));
  EXPECT_FALSE(velmora_test::HasFileMark(inX)) << "the mark on the file outlives the undo";
  if (zRefused) {
    EXPECT_TRUE(start) << start.Text();
    EXPECT_EQ(kSharedBefore, DiskBytes(inX));
  } else {
    ASSERT_FALSE(start) << "X's start left Z's save without saying so";
    EXPECT_NE(start.Text().find(inX), std::string::npos) << start.Text();
    EXPECT_EQ(zBytes, DiskBytes(inX)) << "Z's save was undone by X's start";
  }

  // the save undone, Z's save goes, and leaves no mark
  ASSERT_NO_FATAL_FAILURE(StartOn(z.path()));
  const std::string zAgain(40, 'y');
  const platform::Status again = SaveOnZ(inZ, zAgain);
  EXPECT_TRUE(again) << again.Text();
  EXPECT_EQ(zAgain, DiskBytes(inX));
  EXPECT_FALSE(platform::FileExists(inZ + ".jnlmark"));
  EXPECT_FALSE(velmora_test::HasFileMark(inZ));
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
                         testing::Values(ReachRow{"OwnOnly", Reach::OwnOnly, true, -1},
                                         ReachRow{"SecondName", Reach::SecondName, true, -1},
                                         ReachRow{"SecondNameKilledBeforeAnyWrite", Reach::SecondName, true, 0},
                                         ReachRow{"SecondNameNoAttributes", Reach::SecondName, false, -1},
                                         ReachRow{"BoundFolders", Reach::BoundFolders, true, -1},
                                         ReachRow{"BoundFoldersNoAttributes", Reach::BoundFolders, false, -1},
                                         ReachRow{"BoundFile", Reach::BoundFile, true, -1},
                                         ReachRow{"BoundFileNoAttributes", Reach::BoundFile, false, -1}),
                         [](const testing::TestParamInfo<ReachRow>& i) { return std::string(i.param.name); });

}  // namespace shared_file_journal
