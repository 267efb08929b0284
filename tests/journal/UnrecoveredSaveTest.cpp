// A posting cut short (the process killed after the book and the pair list
// were written, before the master list) leaves its journal beside the master
// list, at the top of the data folder. The next program on the folder cannot
// read that journal, or list the folder, or undo it. Until it can, no file of
// that save is read or saved, in any folder below the journal's; once a later
// try undoes it, the files are as before the posting. Nothing at the
// journal's name is removed by a save that did not make it. All the same
// when the book folder is a symbolic link to a folder on another disk: a
// folder reached through a link below the journal's is refused with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/ListingFault.h"
#include "platform/SideFolderLock.h"

namespace {

using platform::RecordFile;
using platform::Transaction;
using velmora_test::DiskBytes;

class UnrecoveredSave : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    root = t.path() + "/data";
    if (GetParam()) {
      std::filesystem::create_directories(t.path() + "/otherdisk/玉帳記録");
      std::filesystem::create_directories(root);
      std::filesystem::create_directory_symlink(t.path() + "/otherdisk/玉帳記録", root + "/玉帳記録");
    }
    book = root + "/玉帳記録/book.dat";
    pairs = root + "/鞘/pairs.dat";
    master = root + "/master.dat";
    velmora_test::Spit(book, std::string(16, 'k'));
    velmora_test::Spit(pairs, std::string(16, 'p'));
    velmora_test::Spit(master, std::string(16, 'm'));
  }
  void TearDown() override {
    platform::FailNextOpensOf("");
    platform::FailListingsOf("");
    platform::FailNextJournalUndos(0);
    platform::FolderLockSideRelease();
    platform::FolderLockRelease();
    platform::ResetJournalState();
  }
  // This process as a program freshly started on the data folder (before
  // its start's undo).
  void UnrecTakeFolder() {
    platform::ResetJournalState();
    platform::FolderLockSideRelease();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(root));
    platform::JournalHomeSet(root);
  }
  // The posting, killed after the book and the pair list are written.
  void UnrecCutShortPosting() {
    UnrecTakeFolder();
    RecordFile fb(8), fp(8), fm(8);
    ASSERT_TRUE(fb.Open(book));
    ASSERT_TRUE(fp.Open(pairs));
    ASSERT_TRUE(fm.Open(master));
    {
      Transaction tx;
      ASSERT_TRUE(fb.Write(0, "BBBBBBBB"));
      ASSERT_TRUE(fp.Write(0, "PPPPPPPP"));
      ASSERT_TRUE(fm.Write(0, "MMMMMMMM"));
      platform::FailNextCommitApplyAfter(16, true);
      ASSERT_FALSE(tx.Commit());
    }
    const std::vector<std::string> journals = platform::FindFiles(root, "*.jnl");
    ASSERT_EQ(journals.size(), 1u);
    journal = root + "/" + journals[0];
    journalBytes = DiskBytes(journal);
    ASSERT_EQ(DiskBytes(book), "BBBBBBBB" + std::string(8, 'k'));
    ASSERT_EQ(DiskBytes(pairs), "PPPPPPPP" + std::string(8, 'p'));
    ASSERT_EQ(DiskBytes(master), std::string(16, 'm'));
  }
  void UnrecExpectAsBeforeThePosting() {
    EXPECT_EQ(velmora_test::Slurp(book), std::string(16, 'k'));
    EXPECT_EQ(DiskBytes(book), std::string(16, 'k'));
    EXPECT_EQ(DiskBytes(pairs), std::string(16, 'p'));
    EXPECT_EQ(DiskBytes(master), std::string(16, 'm'));
    EXPECT_FALSE(platform::FileExists(journal));
  }

  velmora_test::DiskTempDir t;
  std::string root, book, pairs, master, journal, journalBytes;
};

// The start meets a fault; while it lasts, every file of the posting, in
// every folder below the journal's, is refused at its open (a load, a save
// of a new file there, the user's save of the book), told, and the journal
// and the files stay as they are. When it ends (or it was one error only),
// the next open undoes the posting first.
TEST_P(UnrecoveredSave, EveryFileOfASaveNotUndoneIsRefusedUntilItIsUndone) {
  const struct {
    const char* what;
    std::function<void(const std::string& journal, const std::string& root)> fault;
    bool lasts;  // else it was one error at the start only
  } rows[] = {
      {"the journal cannot be read", [](const std::string& j, const std::string&) { platform::FailNextOpensOf(j, 1000); },
       true},
      {"the journal cannot be read once", [](const std::string& j, const std::string&) { platform::FailNextOpensOf(j, 1); },
       false},
      {"the data folder cannot be listed", [](const std::string&, const std::string& r) { platform::FailListingsOf(r); },
       true},
      {"the undo fails", [](const std::string&, const std::string&) { platform::FailNextJournalUndos(1000); }, true},
      {"the undo fails once", [](const std::string&, const std::string&) { platform::FailNextJournalUndos(1); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    UnrecCutShortPosting();
    UnrecTakeFolder();
    row.fault(journal, root);
    const platform::Status start = platform::JournalRecoverWithSubfolders(root);
    EXPECT_FALSE(start) << "the start tells it";
    if (row.lasts) {
      for (const std::string& file : {book, pairs, master}) {
        SCOPED_TRACE(file);
        std::string bytes;
        const platform::Status read = platform::ReadWholeFile(file, bytes);
        EXPECT_FALSE(read);
        EXPECT_NE(read.Text().find("元に戻"), std::string::npos) << read.Text();
        RecordFile f(8);
        EXPECT_FALSE(f.Open(file));
      }
      EXPECT_FALSE(platform::WriteFileAtomic(root + "/玉帳記録/new.txt", "new"));
      EXPECT_FALSE(platform::FileExists(root + "/玉帳記録/new.txt"));
      EXPECT_EQ(DiskBytes(journal), journalBytes);
      EXPECT_EQ(DiskBytes(book), "BBBBBBBB" + std::string(8, 'k'));
      EXPECT_EQ(DiskBytes(master), std::string(16, 'm'));
      platform::FailNextOpensOf("");
      platform::FailListingsOf("");
      platform::FailNextJournalUndos(0);
    }
    UnrecExpectAsBeforeThePosting();
  }
}

// A file open before the start met the fault (the book, loaded): its save is
// refused at the commit, and nothing of it reaches the disk; the posting is
// undone by the start after the fault.
TEST_P(UnrecoveredSave, ASaveOfAFileOpenBeforeIsRefusedAtItsCommit) {
  UnrecCutShortPosting();
  UnrecTakeFolder();
  RecordFile fb(8);
  ASSERT_TRUE(fb.Open(book));
  platform::FailNextOpensOf(journal, 1000);
  EXPECT_FALSE(platform::JournalRecoverWithSubfolders(root));
  const platform::Status saved = fb.Write(1, "USERUSER");
  EXPECT_FALSE(saved) << "reported saved, to be undone by a later start";
  EXPECT_NE(saved.Text().find(book), std::string::npos) << saved.Text();
  EXPECT_EQ(DiskBytes(book), "BBBBBBBB" + std::string(8, 'k'));
  EXPECT_EQ(DiskBytes(journal), journalBytes);
  platform::FailNextOpensOf("");
  UnrecTakeFolder();
  EXPECT_TRUE(platform::JournalRecoverWithSubfolders(root));
  UnrecExpectAsBeforeThePosting();
}

// A commit whose journal has the name of one waiting on the disk that
// cannot be opened (an I/O error, not "exists") leaves it where it is: the
// commit fails telling why, the waiting journal refuses every later save
// until it is undone, and it is undone once it can be read.
TEST_P(UnrecoveredSave, ACommitLeavesAWaitingJournalItCannotOpen) {
  UnrecCutShortPosting();
  UnrecTakeFolder();
  // this program's own posting of the book and the pair list, in files it
  // opened before the waiting journal was there to be seen
  RecordFile fb(8), fp(8);
  ASSERT_TRUE(fb.Open(book));
  ASSERT_TRUE(fp.Open(pairs));
  platform::FailNextOpensOf(journal, 1000);
  {
    // refused at the commit, or (the book reached through a link, marked
    // by the posting) at its first write already: nothing of it written
    Transaction tx;
    platform::Status st = fb.Write(1, "cccccccc");
    if (st) st = fp.Write(1, "qqqqqqqq");
    if (st) st = tx.Commit();
    EXPECT_FALSE(st);
    EXPECT_NE(st.Text().find(journal), std::string::npos) << st.Text();
  }
  EXPECT_EQ(DiskBytes(journal), journalBytes) << "the waiting journal is left as it is";
  EXPECT_EQ(DiskBytes(book), "BBBBBBBB" + std::string(8, 'k'));
  EXPECT_FALSE(fb.Write(1, "xxxxxxxx")) << "refused while the waiting journal cannot be read";
  EXPECT_EQ(DiskBytes(journal), journalBytes);
  platform::FailNextOpensOf("");
  EXPECT_TRUE(fb.Write(1, "yyyyyyyy"));
  EXPECT_EQ(DiskBytes(book), std::string(8, 'k') + "yyyyyyyy");
  EXPECT_EQ(DiskBytes(pairs), std::string(16, 'p'));
  EXPECT_EQ(DiskBytes(master), std::string(16, 'm'));
  EXPECT_FALSE(platform::FileExists(journal));
}

INSTANTIATE_TEST_SUITE_P(BookFolder, UnrecoveredSave, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Linked" : "Plain"; });

}  // namespace
