// A file reached through a symbolic link (the user's own: a file or a folder
// moved to another disk and linked back) is the file it is, wherever it is:
// a save of it is journalled, sealed and marked where it is, so another
// program reaching the same file by any name meets the mark; the start walks
// into a linked folder once and undoes a save cut short there before any of
// its files is read; the undo never writes through a link put at a file's
// name since; a name with ".." after a link is written where it is read; a
// rename keeps a link at its new name.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/SideFolderLock.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::DiskBytes;

class LinkedFiles : public testing::Test {
 protected:
  void TearDown() override {
    platform::ResetJournalState();
    platform::FolderLockSideRelease();
    platform::FolderLockRelease();
    platform::JournalHomeSet("");
  }
  // This process as a program started on `data`; what the start told.
  platform::Status LinkedStartOn(const std::string& data) {
    platform::ResetJournalState();
    platform::FolderLockSideRelease();
    platform::FolderLockRelease();
    if (platform::Status st = platform::FolderLockTake(data); !st) return st;
    platform::JournalHomeSet(data);
    return platform::JournalRecoverWithSubfolders(data);
  }
  // A save of `list` and of `file` (through its link), cut short after its writes.
  void LinkedCutShort(const std::string& list, const std::string& file) {
    platform::RecordFile l(4), f(4);
    platform::Transaction tx;
    platform::CrashNextCommitAfterWrites();
    ASSERT_TRUE(l.Open(list));
    ASSERT_TRUE(l.Write(0, "LIST"));
    ASSERT_TRUE(f.Open(file));
    ASSERT_TRUE(f.Write(0, "NEW1"));
    EXPECT_FALSE(tx.Commit());
  }
  velmora_test::DiskTempDir t;
};

// Two data folders reach one file through links (at the file's name, or a
// linked folder). A's save of it is cut short; B's save of the same file, by
// its own name or through B's link, is refused while A's save is not undone;
// A's next start undoes its save. Had B been told saved, A's start would
// have written A's old bytes over B's save.
TEST_F(LinkedFiles, AFileTwoFoldersLinkIsRefusedToTheOtherUntilTheSaveCutShortIsUndone) {
  for (const bool folderLink : {false, true}) {
    SCOPED_TRACE(folderLink ? "a linked folder" : "a link at the file's name");
    const std::string k = folderLink ? "f" : "l";
    const std::string A = t / ("A" + k), B = t / ("B" + k), S = t / ("S" + k);
    velmora_test::Spit(A + "/list.dat", "list");
    velmora_test::Spit(B + "/list.dat", "list");
    velmora_test::Spit(S + "/x.dat", "old0");
    std::string inA = A + "/x.dat", inB = B + "/x.dat";
    if (folderLink) {
      fs::create_directory_symlink(S, A + "/玉帳記録");
      fs::create_directory_symlink(S, B + "/玉帳記録");
      inA = A + "/玉帳記録/x.dat";
      inB = B + "/玉帳記録/x.dat";
    } else {
      fs::create_symlink(S + "/x.dat", inA);
      fs::create_symlink(S + "/x.dat", inB);
    }
    ASSERT_TRUE(LinkedStartOn(A));
    ASSERT_NO_FATAL_FAILURE(LinkedCutShort(A + "/list.dat", inA));
    ASSERT_EQ(DiskBytes(S + "/x.dat"), "NEW1");
    EXPECT_TRUE(fs::exists(S + "/x.dat.jnlmark")) << "marked where the file is";

    ASSERT_TRUE(LinkedStartOn(B));
    for (const std::string& name : {S + "/x.dat", inB}) {
      const platform::Status st = platform::WriteFileAtomic(name, "B's save");
      EXPECT_FALSE(st) << name;
      std::string bytes;
      EXPECT_FALSE(platform::ReadWholeFile(name, bytes)) << "read torn: " << bytes;
    }
    EXPECT_EQ(DiskBytes(S + "/x.dat"), "NEW1");

    ASSERT_TRUE(LinkedStartOn(A));
    EXPECT_EQ(DiskBytes(S + "/x.dat"), "old0");
    EXPECT_EQ(DiskBytes(A + "/list.dat"), "list");
    EXPECT_FALSE(fs::exists(S + "/x.dat.jnlmark"));
    EXPECT_TRUE(fs::is_symlink(folderLink ? A + "/玉帳記録" : inA)) << "the link stays";
  }
}

// A link at the file's name changed after the save was cut short, to lead
// into another data folder: the undo writes the file the save wrote, where
// it is, and nothing through the link.
TEST_F(LinkedFiles, TheUndoNeverWritesThroughALinkIntoAnotherDataFolder) {
  const std::string A = t / "A", S = t / "S", C = t / "C";
  velmora_test::Spit(A + "/list.dat", "list");
  velmora_test::Spit(S + "/x.dat", "old0");
  velmora_test::Spit(C + "/x.dat", "C's file");
  velmora_test::Spit(C + "/" + platform::FolderLockFileName, "");
  fs::create_symlink(S + "/x.dat", A + "/x.dat");
  ASSERT_TRUE(LinkedStartOn(A));
  ASSERT_NO_FATAL_FAILURE(LinkedCutShort(A + "/list.dat", A + "/x.dat"));
  fs::remove(A + "/x.dat");
  fs::create_symlink(C + "/x.dat", A + "/x.dat");
  const platform::Status start = LinkedStartOn(A);
  EXPECT_EQ(DiskBytes(C + "/x.dat"), "C's file");
  EXPECT_EQ(DiskBytes(S + "/x.dat"), "old0");
  EXPECT_EQ(DiskBytes(A + "/list.dat"), "list");
}

// A save cut short whose files all lie in a linked folder (its journal there)
// is undone by the start, which walks into the link, before any of its files
// is read; a later open does not undo it again over a save made since.
TEST_F(LinkedFiles, TheStartUndoesASaveCutShortInALinkedFolder) {
  const std::string data = t / "data", disk = t / "disk";
  velmora_test::Spit(data + "/list.dat", "list");
  velmora_test::Spit(disk + "/a/Y1.dat", "bbbb");
  velmora_test::Spit(disk + "/b/Y2.dat", "cccc");
  velmora_test::Spit(disk + "/top.dat", "tttt");
  fs::create_directory_symlink(disk, data + "/L");
  ASSERT_TRUE(LinkedStartOn(data));
  {
    platform::RecordFile y1(4), y2(4), made(4);
    platform::Transaction tx;
    platform::CrashNextCommitAfterWrites();
    ASSERT_TRUE(y1.Open(data + "/L/a/Y1.dat"));
    ASSERT_TRUE(y1.Write(0, "BBBB"));
    ASSERT_TRUE(y2.Open(data + "/L/b/Y2.dat"));
    ASSERT_TRUE(y2.Write(0, "CCCC"));
    ASSERT_TRUE(made.OpenOrCreate(data + "/L/a/new.dat"));
    ASSERT_TRUE(made.Write(0, "NNNN"));
    EXPECT_FALSE(tx.Commit());
  }
  ASSERT_FALSE(platform::FindFiles(disk, "*.jnl").empty());
  ASSERT_TRUE(LinkedStartOn(data));
  EXPECT_EQ(velmora_test::Slurp(data + "/L/a/Y1.dat"), "bbbb");
  EXPECT_EQ(velmora_test::Slurp(data + "/L/b/Y2.dat"), "cccc");
  EXPECT_FALSE(fs::exists(disk + "/a/new.dat"));
  EXPECT_TRUE(platform::FindFiles(disk, "*.jnl").empty());
  ASSERT_TRUE(platform::WriteFileAtomic(data + "/L/a/new.dat", "made since"));
  std::string top;
  ASSERT_TRUE(platform::ReadWholeFile(data + "/L/top.dat", top));
  EXPECT_EQ(DiskBytes(disk + "/a/new.dat"), "made since");
}

// The start's sweep of leftovers of saves cut short walks into a linked
// folder; a name with ".." after a link is written where the same name is read.
TEST_F(LinkedFiles, SweepsAndNamesGoWhereTheLinkLeads) {
  const std::string data = t / "data", other = t / "other/玉帳記録";
  velmora_test::Spit(data + "/list.dat", "list");
  velmora_test::Spit(other + "/玉帳List.TAM.tmp~", "cut");
  fs::create_directory_symlink(other, data + "/玉帳記録");
  ASSERT_TRUE(LinkedStartOn(data));
  EXPECT_TRUE(platform::RemoveAtomicSaveLeftovers(data));
  EXPECT_FALSE(fs::exists(other + "/玉帳List.TAM.tmp~"));

  const std::string name = data + "/玉帳記録/../out.txt";
  ASSERT_TRUE(platform::WriteFileAtomic(name, "written"));
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(name, bytes));
  EXPECT_EQ(bytes, "written");
  EXPECT_FALSE(fs::exists(data + "/out.txt"));
}

// A rename into the place of a link (the master list linked to another
// disk) puts the file where the link leads and keeps the link; onto another
// file system the file is copied, flushed and put in place whole.
TEST_F(LinkedFiles, ARenameKeepsTheLinkAtItsNewName) {
  const std::string data = t / "data", disk = t / "disk";
  velmora_test::Spit(disk + "/master.dat", "old master");
  velmora_test::Spit(data + "/master.new", "new master");
  fs::create_symlink(disk + "/master.dat", data + "/master.dat");
  ASSERT_TRUE(LinkedStartOn(data));
  ASSERT_TRUE(platform::RenameFile(data + "/master.new", data + "/master.dat"));
  EXPECT_TRUE(fs::is_symlink(data + "/master.dat"));
  EXPECT_EQ(DiskBytes(disk + "/master.dat"), "new master");
  EXPECT_FALSE(fs::exists(data + "/master.new"));

  // another file system, where there is one to try
  struct stat here{}, shm{};
  if (::stat(data.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) return;
  char made[] = "/dev/shm/velmora-linked-XXXXXX";
  if (!::mkdtemp(made)) return;
  const std::string elsewhere = made;
  velmora_test::Spit(elsewhere + "/day.csv", "day file");
  const platform::Status moved = platform::RenameFile(elsewhere + "/day.csv", data + "/kept.csv");
  EXPECT_TRUE(moved) << moved.Text();
  EXPECT_EQ(DiskBytes(data + "/kept.csv"), "day file");
  EXPECT_FALSE(fs::exists(elsewhere + "/day.csv"));
  EXPECT_FALSE(fs::exists(data + "/kept.csv.tmp~"));
  fs::remove_all(elsewhere);
}

}  // namespace
