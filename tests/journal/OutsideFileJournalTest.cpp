// A save that writes a file of the data folder and a file outside it (a book
// kept elsewhere), cut short. Its journal stands in the data folder; the file
// outside carries a mark naming that journal until the save is over or
// undone, and every other program refuses the file meanwhile. The start on
// the data folder undoes the save, but writes the file outside back only
// while it holds nothing the save did not write: a save made over it since
// is left as it is, and the start says so. Files are read back from the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/CommittedRead.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/SideFolderLock.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::DiskBytes;

const std::string kOwnBefore(40, 'a');
// the file outside: five records of 8 bytes
const std::string kFarBefore =
    "00000000"
    "11111111"
    "22222222"
    "33333333"
    "44444444";
// the save: records 1 and 2 of the file outside rewritten, record 5 added
const std::string kFarAfter =
    "00000000"
    "zzzzzzzz"
    "zzzzzzzz"
    "33333333"
    "44444444"
    "55555555";

class OutsideFileJournal : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    platform::FolderLockRelease();
    own = held / "a.dat";
    far = outside / "book.dat";
    mark = far + ".jnlmark";
    velmora_test::Spit(own, kOwnBefore);
    velmora_test::Spit(far, kFarBefore);
  }
  void TearDown() override {
    platform::FolderLockRelease();
    platform::JournalHomeSet("");
    platform::ResetJournalState();
  }
  // This program on `held`, as a start takes it.
  void Start() {
    platform::ResetJournalState();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(held.path()));
    platform::JournalHomeSet(held.path());
  }
  // The save of both files, cut short as `cut` arranges (the process dies there).
  void CutShort(const std::function<void()>& cut) {
    Start();
    ASSERT_TRUE(platform::SideFolderLockTake(outside.path(), ""));
    platform::RecordFile f(8), g(8);
    ASSERT_TRUE(g.Open(far));
    ASSERT_TRUE(f.Open(own));
    platform::Transaction tx;
    ASSERT_TRUE(g.WriteMany(1, std::string(16, 'z').data(), 2));
    ASSERT_TRUE(g.Write(5, "55555555"));
    ASSERT_TRUE(f.WriteMany(0, std::string(40, 'z').data(), 5));
    cut();
    ASSERT_FALSE(tx.Commit());
  }
  // Another program, holding `folder`: nothing of this one's is left.
  void Another(const std::string& folder) {
    platform::ResetJournalState();
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(folder));
    platform::JournalHomeSet(folder);
  }
  std::string Journal() const {
    const std::vector<std::string> found = platform::FindFiles(held.path(), "*.jnl");
    return found.size() == 1 ? held / found[0] : std::string();
  }

  velmora_test::TempDir held, outside, elsewhere;
  std::string own, far, mark;
};

// While the save is cut short, no other program reads or writes the file
// outside by any road, nor holds its folder; the start on the data folder
// undoes the save whole and takes the mark away with its journal.
TEST_F(OutsideFileJournal, AFileOutsideIsRefusedToEveryOtherProgramUntilItsSaveIsUndone) {
  ASSERT_NO_FATAL_FAILURE(CutShort([] { platform::CrashNextCommitAfterWrites(); }));
  const std::string journal = Journal();
  ASSERT_FALSE(journal.empty());
  ASSERT_TRUE(platform::FileExists(mark)) << "nothing beside the file outside";
  ASSERT_EQ(kFarAfter, DiskBytes(far));
  EXPECT_TRUE(platform::FindFiles(outside.path(), "*.jnl").empty());

  ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
  const struct {
    const char* road;
    std::function<platform::Status()> use;
  } roads[] = {
      {"its folder held beside the data folder (a book loaded)",
       [&] { return platform::SideFolderLockTake(outside.path(), "読み込みません。"); }},
      {"ReadWholeFile",
       [&] {
         std::string b;
         return platform::ReadWholeFile(far, b);
       }},
      {"RecordFile::OpenRead",
       [&] {
         platform::RecordFile f(8);
         return f.OpenRead(far);
       }},
      {"RecordFile::Open",
       [&] {
         platform::RecordFile f(8);
         return f.Open(far);
       }},
      {"CommittedFile::Open",
       [&] {
         platform::CommittedFile f(8);
         return f.Open(far);
       }},
      {"WriteFileAtomic", [&] { return platform::WriteFileAtomic(far, "over"); }},
      {"WriteFileAtomic in a transaction",
       [&] {
         platform::Transaction tx;
         if (platform::Status st = platform::WriteFileAtomic(far, "over"); !st) return st;
         return tx.Commit();
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    const platform::Status st = r.use();
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(far), std::string::npos) << st.Text();
    EXPECT_NE(st.Text().find(journal), std::string::npos) << st.Text();
    EXPECT_EQ(kFarAfter, DiskBytes(far));
    EXPECT_TRUE(platform::FileExists(mark));
  }
  // refused, the folder is not kept: the start on the data folder takes it
  EXPECT_EQ("", platform::FolderLockSideHeld());

  ASSERT_NO_FATAL_FAILURE(Start());
  const platform::Status start = platform::JournalRecoverWithSubfolders(held.path());
  EXPECT_TRUE(start) << start.Text();
  EXPECT_EQ(kFarBefore, DiskBytes(far));
  EXPECT_EQ(kOwnBefore, DiskBytes(own));
  EXPECT_FALSE(platform::FileExists(journal));
  EXPECT_FALSE(platform::FileExists(mark));
  // and the other program uses the file again
  ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
  EXPECT_TRUE(platform::SideFolderLockTake(outside.path(), ""));
  EXPECT_TRUE(platform::WriteFileAtomic(far, "over"));
}

// The undo at the start, with the file outside as the save cut short left
// it, or saved over afterwards by a program that met no mark (one of an
// earlier version; the mark deleted by hand). Only the first are written
// back; the others keep the later save, and the start names the file.
TEST_F(OutsideFileJournal, AnUndoNeverWritesOverASaveMadeAfterIt) {
  struct Case {
    const char* what;
    std::function<void()> cut;                      // where the save stops
    std::function<std::string(std::string)> after;  // the file outside saved again (none: untouched)
    bool undone;
  };
  const auto same = [](std::string b) { return b; };
  const auto crash = [] { platform::CrashNextCommitAfterWrites(); };
  const std::vector<Case> cases = {
      {"the save's writes all made", crash, nullptr, true},
      {"cut inside the first write outside", [] { platform::FailNextCommitApplyAfter(5, true); }, nullptr, true},
      {"cut between the writes outside", [] { platform::FailNextCommitApplyAfter(16, true); }, nullptr, true},
      {"cut inside the last write outside", [] { platform::FailNextCommitApplyAfter(20, true); }, nullptr, true},
      {"cut after the file outside, inside the data folder's", [] { platform::FailNextCommitApplyAfter(30, true); },
       nullptr, true},
      {"put back as it was before the save", crash, [](std::string) { return kFarBefore; }, true},
      {"saved again: a byte the save did not write", crash,
       [](std::string b) {
         b[0] = 'q';
         return b;
       },
       false},
      {"saved again: a byte the save wrote", crash,
       [](std::string b) {
         b[10] = 'q';
         return b;
       },
       false},
      {"saved again: a record added", crash, [](std::string b) { return b + "66666666"; }, false},
      {"saved again: a record taken off", crash, [](std::string b) { return b.substr(0, 32); }, false},
      {"saved again, torn save: a byte before the cut", [] { platform::FailNextCommitApplyAfter(5, true); },
       [](std::string b) {
         b[3] = 'q';
         return b;
       },
       false},
      {"saved again with the save's own bytes", crash, same, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(CutShort(c.cut));
    const std::string journal = Journal();
    ASSERT_FALSE(journal.empty());
    std::string later = DiskBytes(far);
    if (c.after) {
      // another program saves the file: the mark gone, as it would be to a program that knows none
      ASSERT_TRUE(fs::remove(mark));
      later = c.after(later);
      ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
      ASSERT_TRUE(platform::WriteFileAtomic(far, later));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    const platform::Status start = platform::JournalRecoverWithSubfolders(held.path());
    EXPECT_EQ(kOwnBefore, DiskBytes(own)) << "the data folder's own file is undone either way";
    EXPECT_FALSE(platform::FileExists(journal));
    EXPECT_FALSE(platform::FileExists(mark));
    if (c.undone) {
      EXPECT_TRUE(start) << start.Text();
      EXPECT_EQ(kFarBefore, DiskBytes(far));
    } else {
      ASSERT_FALSE(start);
      EXPECT_NE(start.Text().find(far), std::string::npos) << start.Text();
      EXPECT_EQ(later, DiskBytes(far)) << "the later save was undone";
    }
    // the data folder reads and saves again
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(own, bytes));
    EXPECT_TRUE(platform::WriteFileAtomic(own, "next"));
  }
}

// A mark whose journal is gone (the save ended, its mark not removed yet; the
// journal's folder deleted) or is another journal now marks nothing: the
// file is read and written, and the mark goes where this program writes.
TEST_F(OutsideFileJournal, AMarkWhoseJournalIsGoneMarksNothing) {
  const struct {
    const char* what;
    std::function<void(const std::string& journal)> make;
  } cases[] = {
      {"its journal removed", [](const std::string& j) { fs::remove(j); }},
      {"its journal another save's now",
       [](const std::string& j) {
         fs::remove(j);
         velmora_test::Spit(j, "not the journal the mark names, though of its name");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(CutShort([] { platform::CrashNextCommitAfterWrites(); }));
    const std::string journal = Journal();
    ASSERT_TRUE(platform::FileExists(mark));
    c.make(journal);
    ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(far, bytes));
    EXPECT_EQ(kFarAfter, bytes);
    ASSERT_TRUE(platform::SideFolderLockTake(outside.path(), ""));
    EXPECT_FALSE(platform::FileExists(mark));
    EXPECT_TRUE(platform::WriteFileAtomic(far, "over"));
    EXPECT_EQ("over", DiskBytes(far));
    fs::remove(journal);
  }
}

// A save of the file outside that ends, or fails and undoes itself, leaves
// no mark; one whose folder refuses the mark writes nothing.
TEST_F(OutsideFileJournal, ASaveThatEndsLeavesNoMark) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    bool saved;
  } cases[] = {
      {"saved", [] {}, true},
      {"a write fails: undone", [] { platform::FailNextCommitApplyAfter(12); }, false},
      {"a flush fails: undone", [] { platform::FailNextCommitFlush(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(platform::SideFolderLockTake(outside.path(), ""));
    platform::RecordFile f(8), g(8);
    ASSERT_TRUE(g.Open(far));
    ASSERT_TRUE(f.Open(own));
    platform::Transaction tx;
    ASSERT_TRUE(g.WriteMany(1, std::string(16, 'z').data(), 2));
    ASSERT_TRUE(g.Write(5, "55555555"));
    ASSERT_TRUE(f.WriteMany(0, std::string(40, 'z').data(), 5));
    c.arrange();
    EXPECT_EQ(c.saved, tx.Commit().Ok());
    EXPECT_EQ(c.saved ? kFarAfter : kFarBefore, DiskBytes(far));
    EXPECT_FALSE(platform::FileExists(mark));
    EXPECT_TRUE(Journal().empty());
  }
  // a folder outside that takes no new file: nothing is written anywhere
  TearDown();
  SetUp();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(platform::SideFolderLockTake(outside.path(), ""));
  fs::create_directory(mark);  // the mark's name taken by a folder
  {
    platform::RecordFile f(8), g(8);
    ASSERT_TRUE(g.Open(far));
    ASSERT_TRUE(f.Open(own));
    platform::Transaction tx;
    ASSERT_TRUE(g.Write(1, "zzzzzzzz"));
    ASSERT_TRUE(f.Write(0, "zzzzzzzz"));
    const platform::Status st = tx.Commit();
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(mark), std::string::npos) << st.Text();
  }
  EXPECT_EQ(kFarBefore, DiskBytes(far));
  EXPECT_EQ(kOwnBefore, DiskBytes(own));
  EXPECT_TRUE(Journal().empty());
}

}  // namespace
