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

  velmora_test::DiskTempDir held, outside, elsewhere;
  std::string own, far, mark;
};

// While the save is cut short, no other program reads or writes the file
// outside by any road, nor keeps its folder once it has met the file; the
// start on the data folder undoes the save whole and takes the mark away
// with its journal.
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
  // its folder is held (a book of it loaded): the file itself is refused
  ASSERT_TRUE(platform::SideFolderLockTake(outside.path(), "読み込みません。"));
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
      // another program saves the file: the marks gone, as they would be to a program that knows none
      ASSERT_TRUE(platform::FileExists(mark));
      velmora_test::ForgetMarks(far);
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

// A mark (beside the file, or on it), or the journal it names, that cannot
// be read is no stale mark: the file is refused (naming what cannot be read)
// by every road, the commit's own check of a file opened before the save was
// cut short among them; the mark stays, and once it reads again the file is
// refused as marked. The start whose journal cannot be read leaves the save
// as it is and tells so; the next start undoes it.
TEST_F(OutsideFileJournal, AMarkOrAJournalThatCannotBeReadRefusesTheFile) {
  enum Fails { MarkBeside, MarkOnTheFile, TheJournal };
  for (const Fails fails : {MarkBeside, MarkOnTheFile, TheJournal}) {
    SCOPED_TRACE(fails == MarkBeside      ? "the mark beside the file cannot be read"
                 : fails == MarkOnTheFile ? "the mark on the file cannot be read (none beside it)"
                                          : "the journal the mark names cannot be read");
    TearDown();
    SetUp();
    if (fails == MarkOnTheFile && !velmora_test::KeepsAttributes(outside.path())) continue;
    // the other program opens the file before the save is cut short
    ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
    ASSERT_TRUE(platform::SideFolderLockTake(outside.path(), ""));
    platform::RecordFile opened(8);
    ASSERT_TRUE(opened.Open(far));
    ASSERT_NO_FATAL_FAILURE(CutShort([] { platform::CrashNextCommitAfterWrites(); }));
    const std::string journal = Journal();
    ASSERT_FALSE(journal.empty());
    const std::string unreadable = fails == MarkBeside ? mark : fails == MarkOnTheFile ? far : journal;
    if (fails == MarkOnTheFile) {
      ASSERT_TRUE(fs::remove(mark));
    }
    // the save's mark, where it stands
    const auto marked = [&] {
      return fails == MarkOnTheFile ? velmora_test::HasFileMark(far) : platform::FileExists(mark);
    };

    ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
    const struct {
      const char* road;
      std::function<platform::Status()> use;
    } roads[] = {
        {"ReadWholeFile",
         [&] {
           std::string b;
           return platform::ReadWholeFile(far, b);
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
        {"the commit of a file opened before",
         [&] {
           platform::Transaction tx;
           if (platform::Status st = opened.Write(0, "qqqqqqqq"); !st) return st;
           platform::FailNextOpensOf(unreadable);
           return tx.Commit();
         }},
    };
    for (const auto& r : roads) {
      SCOPED_TRACE(r.road);
      platform::FailNextOpensOf(unreadable);
      const platform::Status st = r.use();
      platform::FailNextOpensOf("");
      ASSERT_FALSE(st);
      EXPECT_NE(st.Text().find(far), std::string::npos) << st.Text();
      EXPECT_NE(st.Text().find(unreadable), std::string::npos) << st.Text();
      EXPECT_EQ(kFarAfter, DiskBytes(far));
      EXPECT_TRUE(marked()) << "the mark was taken for a stale one";
      // read again: refused as marked
      std::string b;
      const platform::Status again = platform::ReadWholeFile(far, b);
      ASSERT_FALSE(again);
      EXPECT_NE(again.Text().find(journal), std::string::npos) << again.Text();
    }

    // the start that cannot read its journal leaves everything as it is
    ASSERT_NO_FATAL_FAILURE(Start());
    platform::FailNextOpensOf(journal);
    const platform::Status cannot = platform::JournalRecoverWithSubfolders(held.path());
    platform::FailNextOpensOf("");
    ASSERT_FALSE(cannot);
    EXPECT_NE(cannot.Text().find(journal), std::string::npos) << cannot.Text();
    EXPECT_TRUE(platform::FileExists(journal));
    EXPECT_TRUE(marked());
    EXPECT_EQ(kFarAfter, DiskBytes(far));
    ASSERT_NO_FATAL_FAILURE(Start());
    const platform::Status start = platform::JournalRecoverWithSubfolders(held.path());
    EXPECT_TRUE(start) << start.Text();
    EXPECT_EQ(kFarBefore, DiskBytes(far));
    EXPECT_EQ(kOwnBefore, DiskBytes(own));
    EXPECT_FALSE(platform::FileExists(mark));
    EXPECT_FALSE(velmora_test::HasFileMark(far));
  }
}

// A mark refuses the file it marks and no other: another file of its folder
// is held, read and saved by another program while the save stays cut short.
TEST_F(OutsideFileJournal, AMarkRefusesOnlyTheFileItMarks) {
  const std::string other = outside / "book2.dat";
  velmora_test::Spit(other, "other book");
  ASSERT_NO_FATAL_FAILURE(CutShort([] { platform::CrashNextCommitAfterWrites(); }));
  ASSERT_TRUE(platform::FileExists(mark));
  ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
  const platform::Status taken = platform::SideFolderLockTake(outside.path(), "");
  ASSERT_TRUE(taken) << taken.Text();
  std::string bytes;
  const platform::Status read = platform::ReadWholeFile(other, bytes);
  ASSERT_TRUE(read) << read.Text();
  EXPECT_EQ("other book", bytes);
  {
    platform::Transaction tx;
    ASSERT_TRUE(platform::WriteFileAtomic(other, "other book, saved"));
    const platform::Status saved = tx.Commit();
    EXPECT_TRUE(saved) << saved.Text();
  }
  EXPECT_EQ("other book, saved", DiskBytes(other));
  EXPECT_FALSE(platform::ReadWholeFile(far, bytes));
  EXPECT_EQ(kFarAfter, DiskBytes(far));
  platform::FolderLockSideRelease();
  ASSERT_NO_FATAL_FAILURE(Start());
  const platform::Status start = platform::JournalRecoverWithSubfolders(held.path());
  EXPECT_TRUE(start) << start.Text();
  EXPECT_EQ(kFarBefore, DiskBytes(far));
  EXPECT_EQ("other book, saved", DiskBytes(other));
}

// A save that makes the file outside shorter, cut short; the file then saved
// again by a program that met no mark (or not). The undo compares the whole
// file its seal covers: a later save no longer than the file was, whose
// first bytes are the cut save's, is left as it is.
TEST_F(OutsideFileJournal, AnUndoOfAShorteningNeverWritesOverALaterSave) {
  const std::string shorter = "00000000zzzzzzzz";  // of the 40 bytes, 16 kept, one record changed
  struct Case {
    std::string what;
    std::function<void()> cut;
    std::string later;  // "": not saved again
  };
  std::vector<Case> cases = {
      {"the save's writes all made", [] { platform::CrashNextCommitAfterWrites(); }, ""},
      {"saved again: longer, the save's bytes first", [] { platform::CrashNextCommitAfterWrites(); },
       shorter + "qqqqqqqqqqqqqqqq"},
      {"saved again: as long as before, the save's bytes first", [] { platform::CrashNextCommitAfterWrites(); },
       shorter + kFarBefore.substr(16)},
      {"saved again: one byte longer", [] { platform::CrashNextCommitAfterWrites(); }, shorter + std::string(1, '\0')},
  };
  // killed after the file outside is cut to its new end, at every byte of
  // its write, and inside the data folder's file written after it
  for (int64_t after : {0, 1, 3, 7, 8, 9, 20}) {
    cases.push_back({"killed after " + std::to_string(after) + " bytes written",
                     [after] { platform::FailNextCommitApplyAfter(after, true); }, ""});
    cases.push_back({"killed after " + std::to_string(after) + " bytes written, then saved again longer",
                     [after] { platform::FailNextCommitApplyAfter(after, true); }, shorter + "qqqqqqqq"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(platform::SideFolderLockTake(outside.path(), ""));
    {
      platform::Transaction tx;
      ASSERT_TRUE(platform::WriteFileAtomic(far, shorter));
      ASSERT_TRUE(platform::WriteFileAtomic(own, std::string(40, 'z')));
      c.cut();
      ASSERT_FALSE(tx.Commit());
    }
    ASSERT_TRUE(platform::FileExists(mark));
    const std::string journal = Journal();
    ASSERT_FALSE(journal.empty());
    if (!c.later.empty()) {
      velmora_test::ForgetMarks(far);
      ASSERT_NO_FATAL_FAILURE(Another(elsewhere.path()));
      ASSERT_TRUE(platform::WriteFileAtomic(far, c.later));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    const platform::Status start = platform::JournalRecoverWithSubfolders(held.path());
    EXPECT_EQ(kOwnBefore, DiskBytes(own));
    EXPECT_FALSE(platform::FileExists(journal));
    if (c.later.empty()) {
      EXPECT_TRUE(start) << start.Text();
      EXPECT_EQ(kFarBefore, DiskBytes(far));
    } else {
      ASSERT_FALSE(start);
      EXPECT_NE(start.Text().find(far), std::string::npos) << start.Text();
      EXPECT_EQ(c.later, DiskBytes(far)) << "the later save was undone";
    }
  }
}

}  // namespace
