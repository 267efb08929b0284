// The rollback journal: held writes, commit, rollback of a journal left by a
// process that died, nested transactions and failures of the journal itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/DiskChange.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/ListingFault.h"

namespace {

using velmora_test::DiskBytes;

using platform::RecordFile;
using platform::Transaction;

std::string Bytes(const std::string& path) {
  std::string b;
  EXPECT_TRUE(platform::ReadWholeFile(path, b)) << path;
  return b;
}

class JournalTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    ASSERT_TRUE(platform::ForceDirectories(dir / "sub"));
    a = dir / "a.dat";
    b = dir / "sub/b.dat";
    ASSERT_TRUE(platform::WriteWholeFile(a, std::string(40, 'a')));
    ASSERT_TRUE(platform::WriteWholeFile(b, std::string(24, 'b')));
  }
  void TearDown() override { platform::ResetJournalState(); }

  // Writes 8-byte records into both files: a's record 1 and 2, b's record 1
  // and a new record 5 (b grows).
  void WriteBoth(RecordFile& fa, RecordFile& fb) {
    EXPECT_TRUE(fa.WriteMany(1, "AAAAAAAAAAAAAAAA", 2));
    EXPECT_TRUE(fb.Write(1, "BBBBBBBB"));
    EXPECT_TRUE(fb.Write(5, "CCCCCCCC"));
  }
  static std::string NewB() {
    std::string s(8, 'b');
    s.append("BBBBBBBB").append(8, 'b').append(16, '\0').append("CCCCCCCC");
    return s;
  }
  static std::string NewA() {
    std::string s(8, 'a');
    s.append(16, 'A').append(16, 'a');
    return s;
  }

  velmora_test::DiskTempDir dir;
  std::string a, b;
};

TEST_F(JournalTest, HeldWritesAreSeenInsideAndReachTheFilesAtCommit) {
  RecordFile fa(8), fb(8);
  ASSERT_TRUE(fa.Open(a));
  ASSERT_TRUE(fb.Open(b));
  {
    Transaction tx;
    WriteBoth(fa, fb);
    // Inside: the new view, through every reader; on disk: nothing yet.
    char rec[8];
    ASSERT_TRUE(velmora_test::ReadRecord(fb, 5, rec));
    EXPECT_EQ(std::string(rec, 8), "CCCCCCCC");
    EXPECT_EQ(fb.RecordCount().Value(), 6);
    EXPECT_EQ(Bytes(b), NewB());
    EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
    EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));
    ASSERT_TRUE(tx.Commit());
  }
  EXPECT_EQ(DiskBytes(a), NewA());
  EXPECT_EQ(DiskBytes(b), NewB());
  EXPECT_FALSE(platform::FileExists(platform::JournalPathOf(a)));
}

TEST_F(JournalTest, UncommittedWritesAreDropped) {
  RecordFile fa(8), fb(8);
  ASSERT_TRUE(fa.Open(a));
  ASSERT_TRUE(fb.Open(b));
  {
    Transaction tx;
    WriteBoth(fa, fb);
  }
  EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));
  EXPECT_EQ(fb.RecordCount().Value(), 3);
}

// A failed journal write stops the commit before any file is touched.
TEST_F(JournalTest, JournalWriteFailureLeavesTheFilesUntouched) {
  for (int64_t cut : {0, 5, 40}) {
    RecordFile fa(8), fb(8);
    ASSERT_TRUE(fa.Open(a));
    ASSERT_TRUE(fb.Open(b));
    Transaction tx;
    WriteBoth(fa, fb);
    platform::FailNextJournalWriteAfter(cut);
    const platform::Status st = tx.Commit();
    EXPECT_FALSE(st) << cut;
    EXPECT_NE(st.Message().find("保存は行われませんでした"), std::string::npos) << st.Text();
    EXPECT_NE(st.Detail().find("ディスクの空きがありません"), std::string::npos) << st.Text();
    EXPECT_EQ(DiskBytes(a), std::string(40, 'a')) << cut;
    EXPECT_EQ(DiskBytes(b), std::string(24, 'b')) << cut;
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty()) << cut;
    // nor the journal as it was made, under a name of its own
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*~").empty()) << cut;
    // The held writes are gone with the failed commit.
    EXPECT_EQ(fb.RecordCount().Value(), 3);
  }
}

// The journal is made under a name of its own and put at its name once it
// is whole; a commit that stops before (its lock on it not told, its name
// taken meanwhile) removes it again, and leaves what stands at the name.
TEST_F(JournalTest, AJournalNeverPutAtItsNameGoesWithTheCommit) {
  enum class Stop { LockNotTold, NameTaken };
  for (const Stop stop : {Stop::LockNotTold, Stop::NameTaken}) {
    const char* row = stop == Stop::LockNotTold ? "lock not told" : "name taken";
    std::string taken;
    platform::disk::WatchSteps([&](const platform::disk::Step& s) {
      const size_t at = s.path.find(".jnl.");
      if (stop != Stop::NameTaken || !taken.empty() || s.kind != platform::disk::Step::Make || at == std::string::npos)
        return;
      taken = s.path.substr(0, at + 4);
      velmora_test::Spit(taken, "standing");
    });
    {
      RecordFile fa(8), fb(8);
      ASSERT_TRUE(fa.Open(a));
      ASSERT_TRUE(fb.Open(b));
      Transaction tx;
      WriteBoth(fa, fb);
      if (stop == Stop::LockNotTold) platform::disk::FailNextLocks(1);
      EXPECT_FALSE(tx.Commit()) << row;
    }
    platform::disk::WatchSteps({});
    platform::disk::FailNextLocks(0);
    EXPECT_EQ(DiskBytes(a), std::string(40, 'a')) << row;
    EXPECT_EQ(DiskBytes(b), std::string(24, 'b')) << row;
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*~").empty()) << row << ": the journal made under its own name was left";
    if (stop == Stop::NameTaken) {
      ASSERT_FALSE(taken.empty()) << "no journal was made";
      EXPECT_EQ("standing", DiskBytes(taken));
      std::filesystem::remove(taken);
    }
    platform::ResetJournalState();
  }
}

// A process that dies while the files are written leaves a journal; the next
// start (or the first open of a file of the folder) writes the old bytes back,
// in every file of the save and with every file's old length.
TEST_F(JournalTest, JournalLeftByACrashIsRolledBack) {
  for (int64_t written : {0, 3, 8, 17, 24, 31}) {
    SCOPED_TRACE(written);
    {
      RecordFile fa(8), fb(8);
      ASSERT_TRUE(fa.Open(a));
      ASSERT_TRUE(fb.Open(b));
      Transaction tx;
      WriteBoth(fa, fb);
      platform::FailNextCommitApplyAfter(written, true);
      EXPECT_FALSE(tx.Commit());
    }
    ASSERT_TRUE(platform::FileExists(platform::JournalPathOf(a)));
    if (written >= 24) {
      EXPECT_NE(DiskBytes(b), std::string(24, 'b'));  // torn on disk
    }
    // As at a new start: the folder is checked at its first use.
    platform::ResetJournalState();
    RecordFile fb(8);
    ASSERT_TRUE(fb.Open(b));  // a file of another folder than the journal's
    EXPECT_TRUE(platform::FileExists(platform::JournalPathOf(a)));
    ASSERT_TRUE(platform::JournalRecoverWithSubfolders(dir.path()));
    EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
    EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));
    EXPECT_FALSE(platform::FileExists(platform::JournalPathOf(a)));
  }
}

TEST_F(JournalTest, FirstOpenOfAFileOfTheFolderRollsBack) {
  {
    RecordFile fa(8);
    ASSERT_TRUE(fa.Open(a));
    Transaction tx;
    EXPECT_TRUE(fa.WriteMany(0, std::string(40, 'z').data(), 5));
    platform::FailNextCommitApplyAfter(20, true);
    EXPECT_FALSE(tx.Commit());
  }
  EXPECT_EQ(DiskBytes(a), std::string(20, 'z') + std::string(20, 'a'));
  platform::ResetJournalState();
  RecordFile fa(8);
  ASSERT_TRUE(fa.OpenRead(a));
  char rec[8];
  ASSERT_TRUE(velmora_test::ReadRecord(fa, 0, rec));
  EXPECT_EQ(std::string(rec, 8), "aaaaaaaa");
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
}

// A write error while the files are written: the commit puts the old bytes
// back itself and fails.
TEST_F(JournalTest, WriteErrorDuringCommitWritesTheOldBytesBack) {
  RecordFile fa(8), fb(8);
  ASSERT_TRUE(fa.Open(a));
  ASSERT_TRUE(fb.Open(b));
  Transaction tx;
  WriteBoth(fa, fb);
  platform::FailNextCommitApplyAfter(20, false);
  const platform::Status st = tx.Commit();
  EXPECT_FALSE(st);
  EXPECT_EQ(st.Message(), "ファイルに書き込めません。保存は行われませんでした。");
  EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
}

// Journals that were never completed were written before any file changed:
// they are removed without touching a file.
TEST_F(JournalTest, IncompleteOrForeignJournalIsRemovedWithoutEffect) {
  for (const std::string& junk : {std::string(), std::string("VMRJNL01"), std::string("VMRJNL01\1\0\0\0garbage", 19),
                                  std::string(200, 'x')}) {
    ASSERT_TRUE(platform::WriteWholeFile(platform::JournalPathOf(a), junk));
    ASSERT_TRUE(platform::JournalRecover(dir.path()));
    EXPECT_FALSE(platform::FileExists(platform::JournalPathOf(a)));
    EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  }
}

// The journal's trailer and checksum put on `b` (the trailer there already
// dropped).
std::string Sealed(std::string b) {
  if (b.size() >= 16 && b.compare(b.size() - 16, 8, "VMRJEND!") == 0) b.resize(b.size() - 16);
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : b) {
    h ^= c;
    h *= 1099511628211ull;
  }
  b.append("VMRJEND!", 8);
  b.append(reinterpret_cast<const char*>(&h), 8);
  return b;
}

// A journal as the first form wrote it: its files by the names given (a file
// outside the journal's folder by its absolute path), the old bytes of each
// file's regions, no record of where it was written.
std::string FirstFormJournal(const std::vector<std::pair<std::string, int64_t>>& files,
                             const std::vector<std::tuple<uint32_t, int64_t, std::string>>& regions) {
  std::string b("VMRJNL01", 8);
  auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto i64 = [&](int64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); };
  u32(uint32_t(files.size()));
  for (const auto& [path, size] : files) {
    u32(uint32_t(path.size()));
    b += path;
    i64(size);
  }
  u32(uint32_t(regions.size()));
  for (const auto& [file, off, bytes] : regions) {
    u32(file);
    i64(off);
    u32(uint32_t(bytes.size()));
    b += bytes;
  }
  return Sealed(std::move(b));
}

// What a journal of the current form seals of a file outside its folder.
struct Seal {
  uint32_t file;
  int64_t newSize;
  uint64_t oldSum, newSum;
  std::vector<std::pair<int64_t, std::string>> writes;
};

// A journal of the current form, written in `origin`.
std::string CurrentFormJournal(const std::string& origin, const std::vector<std::pair<std::string, int64_t>>& files,
                               const std::vector<Seal>& seals,
                               const std::vector<std::tuple<uint32_t, int64_t, std::string>>& regions) {
  std::string b("VMRJNL03", 8);
  auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto i64 = [&](int64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); };
  u32(uint32_t(origin.size()));
  b += origin;
  u32(uint32_t(files.size()));
  for (const auto& [path, size] : files) {
    u32(uint32_t(path.size()));
    b += path;
    i64(size);
  }
  u32(uint32_t(seals.size()));
  for (const Seal& s : seals) {
    u32(s.file);
    i64(s.newSize);
    b.append(reinterpret_cast<const char*>(&s.oldSum), 8);
    b.append(reinterpret_cast<const char*>(&s.newSum), 8);
    u32(uint32_t(s.writes.size()));
    for (const auto& [off, bytes] : s.writes) {
      i64(off);
      u32(uint32_t(bytes.size()));
      b += bytes;
    }
  }
  u32(uint32_t(regions.size()));
  for (const auto& [file, off, bytes] : regions) {
    u32(file);
    i64(off);
    u32(uint32_t(bytes.size()));
    b += bytes;
  }
  return Sealed(b);
}

// Journals of the first form named a file outside their folder by its
// absolute path. One inside the folder being recovered (it was not moved) is
// written back; one outside it (the folder was moved or copied since) is not,
// and nothing of that journal is: it stays, and the reason names it.
TEST_F(JournalTest, AFirstFormJournalWritesOnlyInsideTheFolderItRecovers) {
  // a crash in a save of b (first, in sub/) and a: the journal in sub/
  auto crashed = [&](const std::string& root) {
    ASSERT_TRUE(platform::WriteWholeFile(root + "/a.dat", std::string(40, 'A')));
    ASSERT_TRUE(platform::WriteWholeFile(root + "/sub/b.dat", std::string(24, 'B')));
    ASSERT_TRUE(platform::WriteWholeFile(
        root + "/sub/b.dat.jnl",
        FirstFormJournal({{"b.dat", 24}, {root + "/a.dat", 40}},
                         {{0, 0, std::string(24, 'b')}, {1, 0, std::string(40, 'a')}})));
  };
  crashed(dir.path());
  ASSERT_TRUE(platform::JournalRecoverWithSubfolders(dir.path()));
  EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));
  EXPECT_TRUE(platform::FindFiles(dir / "sub", "*.jnl").empty());

  // the same crash, then the folder moved
  crashed(dir.path());
  velmora_test::DiskTempDir place;
  const std::string moved = place / "moved";
  std::filesystem::rename(dir.path(), moved);
  platform::ResetJournalState();
  const platform::Status refused = platform::JournalRecoverWithSubfolders(moved);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Text().find(dir.path() + "/a.dat"), std::string::npos) << refused.Text();
  EXPECT_NE(refused.Text().find(moved + "/sub/b.dat.jnl"), std::string::npos) << refused.Text();
  EXPECT_EQ(DiskBytes(moved + "/a.dat"), std::string(40, 'A'));
  EXPECT_EQ(DiskBytes(moved + "/sub/b.dat"), std::string(24, 'B'));
  EXPECT_TRUE(platform::FileExists(moved + "/sub/b.dat.jnl"));
  EXPECT_FALSE(std::filesystem::exists(dir.path()));
  RecordFile fb(8);
  EXPECT_FALSE(fb.OpenRead(moved + "/sub/b.dat"));  // torn: its folder does not open
  std::filesystem::rename(moved, dir.path());
}

// A save of files in the data folder and one outside it: the journal stands
// in the data folder. A copy of the data folder puts back its own files and
// says which file outside it leaves; the folder where the save was made puts
// back the file outside as well.
TEST_F(JournalTest, AFileOutsideTheDataFolderIsPutBackOnlyWhereTheSaveWasMade) {
  const std::string data = dir / "data", outside = dir / "outside", copy = dir / "copy";
  ASSERT_TRUE(platform::ForceDirectories(data + "/book"));
  ASSERT_TRUE(platform::ForceDirectories(outside));
  const std::string x = data + "/book/x.dat", y = data + "/y.dat", z = outside + "/z.dat";
  for (const std::string& p : {x, y, z}) ASSERT_TRUE(platform::WriteWholeFile(p, std::string(16, 'o')));
  platform::JournalHomeSet(data);
  {
    RecordFile fz(8), fx(8), fy(8);
    ASSERT_TRUE(fz.Open(z));
    ASSERT_TRUE(fx.Open(x));
    ASSERT_TRUE(fy.Open(y));
    Transaction tx;
    EXPECT_TRUE(fz.Write(1, "nnnnnnnn"));  // the file outside first
    EXPECT_TRUE(fx.Write(1, "nnnnnnnn"));
    EXPECT_TRUE(fy.Write(1, "nnnnnnnn"));
    platform::CrashNextCommitAfterWrites();
    EXPECT_FALSE(tx.Commit());
  }
  platform::JournalHomeSet("");
  EXPECT_TRUE(platform::FindFiles(outside, "*.jnl").empty());
  ASSERT_EQ(platform::FindFiles(data + "/book", "*.jnl").size() + platform::FindFiles(data, "*.jnl").size(), 1u);
  std::filesystem::copy(data, copy, std::filesystem::copy_options::recursive);
  const std::string fresh = std::string(8, 'o') + std::string(8, 'n');

  platform::ResetJournalState();
  const platform::Status st = platform::JournalRecoverWithSubfolders(copy);
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find(z), std::string::npos) << st.Text();
  EXPECT_EQ(DiskBytes(copy + "/book/x.dat"), std::string(16, 'o'));
  EXPECT_EQ(DiskBytes(copy + "/y.dat"), std::string(16, 'o'));
  EXPECT_EQ(DiskBytes(z), fresh);  // the copy does not touch it
  EXPECT_EQ(DiskBytes(x), fresh);
  EXPECT_TRUE(platform::FindFiles(copy, "*.jnl").empty());
  EXPECT_TRUE(platform::FindFiles(copy + "/book", "*.jnl").empty());

  platform::ResetJournalState();
  ASSERT_TRUE(platform::JournalRecoverWithSubfolders(data));
  for (const std::string& p : {x, y, z}) EXPECT_EQ(DiskBytes(p), std::string(16, 'o')) << p;
}

TEST_F(JournalTest, NestedTransactionsCommitWithTheOutermost) {
  RecordFile fa(8), fb(8);
  ASSERT_TRUE(fa.Open(a));
  ASSERT_TRUE(fb.Open(b));
  {
    Transaction outer;
    EXPECT_TRUE(fa.WriteMany(1, "AAAAAAAAAAAAAAAA", 2));
    {
      Transaction inner;
      EXPECT_TRUE(fb.Write(1, "BBBBBBBB"));
      EXPECT_TRUE(fb.Write(5, "CCCCCCCC"));
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));  // the inner commit writes nothing
    ASSERT_TRUE(outer.Commit());
  }
  EXPECT_EQ(DiskBytes(a), NewA());
  EXPECT_EQ(DiskBytes(b), NewB());

  // An inner level that held writes and ended without committing (an error
  // left it) spoils the whole save.
  {
    Transaction outer;
    EXPECT_TRUE(fa.Write(0, "11111111"));
    {
      Transaction inner;
      EXPECT_TRUE(fb.Write(0, "22222222"));
    }
    {
      Transaction idle;  // one that wrote nothing changes nothing
    }
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(DiskBytes(a), NewA());
  EXPECT_EQ(DiskBytes(b), NewB());
}

// A write outside any transaction is one of its own: whole or not at all.
TEST_F(JournalTest, WriteOutsideATransactionIsItsOwnTransaction) {
  RecordFile fa(8);
  ASSERT_TRUE(fa.Open(a));
  platform::FailNextCommitApplyAfter(4, true);
  EXPECT_FALSE(fa.Write(2, "XXXXXXXX"));
  EXPECT_EQ(DiskBytes(a), std::string(16, 'a') + "XXXX" + std::string(20, 'a'));
  ASSERT_TRUE(platform::JournalRecover(dir.path()));
  EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  EXPECT_TRUE(fa.Write(2, "XXXXXXXX"));
  EXPECT_EQ(DiskBytes(a), std::string(16, 'a') + "XXXXXXXX" + std::string(16, 'a'));
}

// Whole-file saves join an open transaction when the file exists; a new file
// is made at once. A shortened file reads zeros where it grows again.
TEST_F(JournalTest, WholeFileSavesAndLengthChangesJoinTheTransaction) {
  const std::string fresh = dir / "fresh.txt";
  {
    Transaction tx;
    EXPECT_TRUE(platform::WriteFileAtomic(a, "short"));
    EXPECT_TRUE(platform::WriteFileAtomic(fresh, "new"));
    EXPECT_EQ(Bytes(a), "short");
    EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
    EXPECT_EQ(DiskBytes(fresh), "new");
    RecordFile fb(8);
    ASSERT_TRUE(fb.Open(b));
    EXPECT_TRUE(fb.Truncate(1));
    EXPECT_TRUE(fb.Write(2, "CCCCCCCC"));
    EXPECT_EQ(Bytes(b), std::string(8, 'b') + std::string(8, '\0') + "CCCCCCCC");
    // A held file is not moved or removed behind the transaction's back.
    EXPECT_FALSE(platform::DeleteFile(a));
    EXPECT_FALSE(platform::RenameFile(b, dir / "c.dat"));
    platform::FailNextCommitApplyAfter(3, true);
    EXPECT_FALSE(tx.Commit());
  }
  // the file the save made is there until the start undoes the save
  EXPECT_EQ(DiskBytes(fresh), "new");
  platform::ResetJournalState();
  ASSERT_TRUE(platform::JournalRecoverWithSubfolders(dir.path()));
  EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));
  EXPECT_FALSE(platform::FileExists(fresh));
  {
    Transaction tx;
    EXPECT_TRUE(platform::WriteFileAtomic(a, "short"));
    RecordFile fb(8);
    ASSERT_TRUE(fb.Open(b));
    EXPECT_TRUE(fb.Truncate(1));
    EXPECT_TRUE(fb.Write(2, "CCCCCCCC"));
    ASSERT_TRUE(tx.Commit());
  }
  EXPECT_EQ(DiskBytes(a), "short");
  EXPECT_EQ(DiskBytes(b), std::string(8, 'b') + std::string(8, '\0') + "CCCCCCCC");
}

// A file a save makes anew (a whole-file save, a record file made) stands on
// the disk at once; when the save's writes are dropped (a rollback, no commit,
// a nested level that failed, a commit that failed) it goes with them, and a
// commit that writes keeps it. A file put in its place since is left alone.
TEST_F(JournalTest, AFileASaveMadeGoesWhenTheSaveIsNotWritten) {
  const std::string fresh = dir / "fresh.txt", rec = dir / "sub/fresh.dat";
  const auto make = [&] {
    EXPECT_TRUE(platform::WriteFileAtomic(fresh, "new"));
    RecordFile f(8);
    ASSERT_TRUE(f.OpenOrCreate(rec));
    EXPECT_TRUE(f.Write(0, "RRRRRRRR"));
    EXPECT_EQ(DiskBytes(fresh), "new");
  };
  const std::vector<std::pair<const char*, std::function<void(Transaction&)>>> ends = {
      {"rolled back", [](Transaction& tx) { tx.Rollback(); }},
      {"not committed", [](Transaction&) {}},
      {"a nested level failed",
       [this](Transaction& tx) {
         {
           Transaction inner;
           RecordFile fa(8);
           ASSERT_TRUE(fa.Open(a));
           EXPECT_TRUE(fa.Write(0, "XXXXXXXX"));
         }
         EXPECT_FALSE(tx.Commit());
       }},
      {"the commit failed",
       [](Transaction& tx) {
         platform::FailNextCommitApplyAfter(3);
         EXPECT_FALSE(tx.Commit());
       }},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    {
      Transaction tx;
      make();
      end(tx);
    }
    EXPECT_FALSE(platform::FileExists(fresh));
    EXPECT_FALSE(platform::FileExists(rec));
    EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  }
  {
    Transaction tx;
    make();
    ASSERT_TRUE(tx.Commit());
  }
  EXPECT_EQ(DiskBytes(fresh), "new");
  EXPECT_EQ(DiskBytes(rec), "RRRRRRRR");
  // made, then replaced by another file of that name: that one stays. The
  // file system gives the number of a file removed to the next one made, so
  // the file made is told from the other by more than its number: tried
  // often, by both roads that make a file.
  ASSERT_TRUE(platform::DeleteFile(fresh));
  ASSERT_TRUE(platform::DeleteFile(rec));
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    {
      Transaction tx;
      EXPECT_TRUE(platform::WriteFileAtomic(fresh, "new"));
      {
        RecordFile f(8);
        ASSERT_TRUE(f.OpenOrCreate(rec));
      }
      // another program's files at those names
      ASSERT_EQ(0, ::unlink(fresh.c_str()));
      velmora_test::Spit(fresh, "someone else's");
      ASSERT_EQ(0, ::unlink(rec.c_str()));
      velmora_test::Spit(rec, "another's record");
    }
    EXPECT_EQ(DiskBytes(fresh), "someone else's");
    EXPECT_EQ(DiskBytes(rec), "another's record");
    ASSERT_TRUE(platform::DeleteFile(fresh));
    ASSERT_TRUE(platform::DeleteFile(rec));
  }
}

// A write made after the outermost Commit() while the transaction is still
// open is a save of its own, written at once: a file it makes stays when the
// transaction ends, a file it saves again has the new bytes, what waits for
// it runs at once, and a transaction opened then commits by itself (or drops
// its writes when it does not). A batch committed with CommitIfDue stays
// open: its next writes are held for the next commit, and dropped when none
// comes.
TEST_F(JournalTest, AWriteAfterTheCommitIsASaveOfItsOwn) {
  const std::string fresh = dir / "fresh.txt", made = dir / "sub/made.dat";
  int ran = 0;
  {
    Transaction tx;
    ASSERT_TRUE(platform::WriteFileAtomic(a, "first"));
    ASSERT_TRUE(tx.Commit());
    EXPECT_FALSE(Transaction::Active());
    EXPECT_TRUE(platform::WriteFileAtomic(fresh, "after"));
    EXPECT_TRUE(platform::WriteFileAtomic(a, "after, again"));
    EXPECT_EQ(DiskBytes(a), "after, again");
    RecordFile f(8);
    ASSERT_TRUE(f.OpenOrCreate(made));
    EXPECT_TRUE(f.Write(0, "MMMMMMMM"));
    EXPECT_EQ(DiskBytes(made), "MMMMMMMM");
    platform::WhenWritten([&] { ++ran; });
    tx.AfterCommit([&] { ++ran; });
    EXPECT_EQ(ran, 2);
    {
      Transaction own;
      EXPECT_TRUE(Transaction::Active());
      EXPECT_TRUE(f.Write(1, "NNNNNNNN"));
      EXPECT_EQ(DiskBytes(made), "MMMMMMMM");  // held until its own commit
      ASSERT_TRUE(own.Commit());
    }
    EXPECT_EQ(DiskBytes(made), "MMMMMMMMNNNNNNNN");
    {
      Transaction dropped;
      EXPECT_TRUE(f.Write(2, "XXXXXXXX"));
    }
    EXPECT_FALSE(Transaction::Active());
    EXPECT_TRUE(platform::WriteFileAtomic(b, "b after"));
  }
  EXPECT_EQ(DiskBytes(fresh), "after");
  EXPECT_EQ(DiskBytes(a), "after, again");
  EXPECT_EQ(DiskBytes(b), "b after");
  EXPECT_EQ(DiskBytes(made), "MMMMMMMMNNNNNNNN");
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());

  // batches: the next writes are held for the next commit
  const std::string later = dir / "later.txt";
  {
    Transaction tx;
    ASSERT_TRUE(platform::WriteFileAtomic(a, "batch 1"));
    ASSERT_TRUE(tx.CommitIfDue(std::chrono::milliseconds(0)));
    EXPECT_EQ(DiskBytes(a), "batch 1");
    EXPECT_TRUE(Transaction::Active());
    ASSERT_TRUE(platform::WriteFileAtomic(a, "batch 2"));
    ASSERT_TRUE(platform::WriteFileAtomic(later, "batch 2"));
    EXPECT_EQ(DiskBytes(a), "batch 1");
  }  // not committed: dropped
  EXPECT_EQ(DiskBytes(a), "batch 1");
  EXPECT_FALSE(platform::FileExists(later));
}

// A journal written whole (its checksum holds) but of no use: a size beyond
// any file a save writes, old bytes outside the file they belong to, a form
// not known; or one that cannot be read. It is refused, named, and stays
// with the files as they are; the start does not stop (no exception leaves
// it), and the other journals of the folder are undone.
TEST_F(JournalTest, AJournalOfNoUseOrThatCannotBeReadIsRefusedNamingIt) {
  velmora_test::DiskTempDir elsewhere;
  const std::string far = elsewhere / "far.dat";
  velmora_test::Spit(far, std::string(16, 'f'));
  const std::string jpath = platform::JournalPathOf(a);
  const int64_t huge = int64_t(1) << 45;
  const struct {
    const char* what;
    std::string journal;  // "": a journal of a save, which cannot be read
  } cases[] = {
      {"a seal gives the file outside a huge size",
       CurrentFormJournal(dir.path(), {{"a.dat", 40}, {far, 16}}, {{1, huge, 1, 2, {{0, "zz"}}}},
                          {{0, 0, std::string(8, 'a')}})},
      {"a file's old size is huge", CurrentFormJournal(dir.path(), {{"a.dat", huge}}, {}, {{0, 0, "aaaaaaaa"}})},
      {"old bytes past the file's old end",
       CurrentFormJournal(dir.path(), {{"a.dat", 40}}, {}, {{0, 36, "aaaaaaaa"}})},
      {"a form not known", [&] {
         std::string j = CurrentFormJournal(dir.path(), {{"a.dat", 40}}, {}, {{0, 0, "aaaaaaaa"}});
         j[7] = '9';
         return Sealed(j);
       }()},
      {"cannot be read", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ResetJournalState();
    // a save of b cut short: its journal in sub/
    {
      RecordFile fb(8);
      ASSERT_TRUE(fb.Open(b));
      Transaction tx;
      EXPECT_TRUE(fb.Write(0, "BBBBBBBB"));
      platform::CrashNextCommitAfterWrites();
      EXPECT_FALSE(tx.Commit());
    }
    ASSERT_TRUE(platform::WriteWholeFile(a, std::string(40, 'z')));  // torn, as the journal would have it
    if (c.journal.empty()) {
      RecordFile fa(8);
      ASSERT_TRUE(fa.Open(a));
      Transaction tx;
      EXPECT_TRUE(fa.Write(0, "yyyyyyyy"));
      platform::CrashNextCommitAfterWrites();
      EXPECT_FALSE(tx.Commit());
      ASSERT_TRUE(platform::FileExists(jpath));
    } else {
      ASSERT_TRUE(platform::WriteWholeFile(jpath, c.journal));
    }
    const std::string torn = DiskBytes(a);
    platform::ResetJournalState();  // a start
    if (c.journal.empty()) platform::FailNextOpensOf(jpath);
    const platform::Status st = platform::JournalRecoverWithSubfolders(dir.path());
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(jpath), std::string::npos) << st.Text();
    EXPECT_TRUE(platform::FileExists(jpath)) << "refused, it stays";
    EXPECT_EQ(DiskBytes(a), torn);
    EXPECT_EQ(DiskBytes(far), std::string(16, 'f'));
    EXPECT_EQ(DiskBytes(b), std::string(24, 'b')) << "the other journal is undone";
    EXPECT_TRUE(platform::FindFiles(dir / "sub", "*.jnl").empty());
    // nor is any file of its folder read while it stands
    std::string bytes;
    if (c.journal.empty()) platform::FailNextOpensOf(jpath);
    EXPECT_FALSE(platform::ReadWholeFile(a, bytes));
    platform::FailNextOpensOf("");
    ASSERT_TRUE(std::filesystem::remove(jpath));
    ASSERT_TRUE(platform::WriteWholeFile(a, std::string(40, 'a')));
  }
}

// A seal whose file outside is given a large size, within what a save may
// write: the undo sums the file as the save would leave it without holding
// it whole, finds the file is not that (saved since), and leaves it.
TEST_F(JournalTest, ALargeSealIsComparedWithoutHoldingTheFileWhole) {
  velmora_test::DiskTempDir elsewhere;
  const std::string far = elsewhere / "far.dat";
  velmora_test::Spit(far, std::string(16, 'f'));
  const std::string jpath = platform::JournalPathOf(a);
  ASSERT_TRUE(platform::WriteWholeFile(
      jpath, CurrentFormJournal(dir.path(), {{"a.dat", 40}, {far, 16}},
                                {{1, int64_t(1) << 39, 1, 2, {{0, std::string(16, 'f')}}}}, {{0, 0, "aaaaaaaa"}})));
  ASSERT_TRUE(platform::WriteWholeFile(a, "zzzzzzzz" + std::string(32, 'a')));
  const platform::Status st = platform::JournalRecoverWithSubfolders(dir.path());
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(far), std::string::npos) << st.Text();
  EXPECT_EQ(DiskBytes(far), std::string(16, 'f'));
  EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  EXPECT_FALSE(platform::FileExists(jpath));
}

// A folder of the data folder that cannot be listed: the start's undo tells
// it once, naming it, and undoes the saves cut short in every other folder.
TEST_F(JournalTest, AFolderThatCannotBeListedIsToldOnceAndTheOthersAreRepaired) {
  ASSERT_TRUE(platform::ForceDirectories(dir / "closed/below"));
  ASSERT_TRUE(platform::ForceDirectories(dir / "sub/deeper"));
  const std::string c = dir / "sub/deeper/c.dat";
  ASSERT_TRUE(platform::WriteWholeFile(c, std::string(16, 'c')));
  for (const std::string& file : {a, b, c}) {
    RecordFile f(8);
    ASSERT_TRUE(f.Open(file));
    Transaction tx;
    EXPECT_TRUE(f.Write(0, "XXXXXXXX"));
    platform::CrashNextCommitAfterWrites();
    EXPECT_FALSE(tx.Commit());
  }
  const std::string closed = dir / "closed";
  platform::ResetJournalState();
  platform::FailListingsOf(closed);
  const platform::Status st = platform::JournalRecoverWithSubfolders(dir.path());
  platform::FailListingsOf("");
  ASSERT_FALSE(st);
  const std::string text = st.Text();
  const size_t at = text.find(closed);
  EXPECT_NE(at, std::string::npos) << text;
  if (at != std::string::npos) { EXPECT_EQ(text.find(closed, at + 1), std::string::npos) << "told more than once: " << text; }
  EXPECT_EQ(DiskBytes(a), std::string(40, 'a'));
  EXPECT_EQ(DiskBytes(b), std::string(24, 'b'));
  EXPECT_EQ(DiskBytes(c), std::string(16, 'c'));
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
  EXPECT_TRUE(platform::FindFiles(dir / "sub", "*.jnl").empty());
  EXPECT_TRUE(platform::FindFiles(dir / "sub/deeper", "*.jnl").empty());
}

TEST_F(JournalTest, AfterCommitRunsOnlyOnceTheWritesAreIn) {
  RecordFile fa(8);
  ASSERT_TRUE(fa.Open(a));
  int ran = 0;
  {
    Transaction tx;
    EXPECT_TRUE(fa.Write(0, "11111111"));
    tx.AfterCommit([&] { ++ran; });
  }
  EXPECT_EQ(ran, 0);
  {
    Transaction tx;
    EXPECT_TRUE(fa.Write(0, "11111111"));
    tx.AfterCommit([&] {
      EXPECT_EQ(DiskBytes(a).substr(0, 8), "11111111");
      ++ran;
    });
    ASSERT_TRUE(tx.Commit());
    EXPECT_TRUE(tx.Commit());  // nothing held: nothing runs again
  }
  EXPECT_EQ(ran, 1);
}

// A whole file saved again inside a transaction: whatever the new bytes are
// (a few scattered changes, a longer or a shorter file, changes far apart or
// close together), the commit leaves exactly them, and a process that dies
// anywhere in the commit leaves a journal that brings back exactly the old.
TEST_F(JournalTest, WholeFileSaveLeavesTheNewBytesOrAfterACrashTheOld) {
  std::string old(20000, '\0');
  for (size_t i = 0; i < old.size(); ++i) old[i] = char('a' + i % 23);
  auto changed = [&](std::initializer_list<size_t> at, size_t size) {
    std::string b = old;
    b.resize(size, 'n');
    for (size_t i : at)
      if (i < b.size()) b[i] = char(b[i] ^ 0x5a);
    return b;
  };
  const std::vector<std::pair<const char*, std::string>> saves = {
      {"one byte", changed({7}, old.size())},
      {"records far apart", changed({5, 900, 5000, 5001, 19999}, old.size())},
      {"every 100th byte", [&] {
         std::string b = old;
         for (size_t i = 0; i < b.size(); i += 100) b[i] = '#';
         return b;
       }()},
      {"longer", changed({3, 15000}, 26000)},
      {"shorter", changed({3, 9000}, 11000)},
      {"empty", std::string()},
      {"the same bytes", old},
  };
  for (const auto& [name, now] : saves) {
    SCOPED_TRACE(name);
    for (int64_t written : {int64_t(-1), int64_t(0), int64_t(1), int64_t(64), int64_t(5000), int64_t(1) << 40}) {
      SCOPED_TRACE(written);
      ASSERT_TRUE(platform::WriteWholeFile(a, old));
      platform::ResetJournalState();
      {
        Transaction tx;
        ASSERT_TRUE(platform::WriteFileAtomic(a, now));
        EXPECT_EQ(Bytes(a), now);
        if (written < 0) {
          ASSERT_TRUE(tx.Commit());
          EXPECT_EQ(DiskBytes(a), now);
          EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
          continue;
        }
        platform::FailNextCommitApplyAfter(written, true);
        (void)tx.Commit();
      }
      platform::ResetJournalState();
      ASSERT_TRUE(platform::JournalRecoverWithSubfolders(dir.path()));
      // A commit whose writes all got through before the budget ran out is kept whole.
      const std::string disk = DiskBytes(a);
      EXPECT_TRUE(disk == old || disk == now) << disk.size();
      if (written == 0 && !now.empty() && now != old) {
        EXPECT_EQ(disk, old);
      }
      EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
    }
  }
}

// ---- commits that fail after writing into the files

// Three files written in one save, and a later save that writes two of them
// in another order (its journal goes beside another file than the first
// save's): whatever becomes of the first save, the later one must survive a
// restart, and every file must hold the whole of a save or none of it.
class FailedCommitTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    c = dir / "c.dat";
    ASSERT_TRUE(platform::WriteWholeFile(c, std::string(16, 'c')));
  }
  // Record 1 of a, b and c (in that order) becomes `rec`.
  platform::Status SaveABC(const char* rec) {
    RecordFile fa(8), fb(8), fc(8);
    EXPECT_TRUE(fa.Open(a));
    EXPECT_TRUE(fb.Open(b));
    EXPECT_TRUE(fc.Open(c));
    Transaction tx;
    EXPECT_TRUE(fa.Write(1, rec));
    EXPECT_TRUE(fb.Write(1, rec));
    EXPECT_TRUE(fc.Write(1, rec));
    platform::Status st;
    EXPECT_NO_THROW(st = tx.Commit());
    return st;
  }
  // Record 1 of c, then of a, becomes `rec`.
  platform::Status SaveCA(const char* rec) {
    Transaction tx;
    RecordFile fa(8), fc(8);
    if (platform::Status st = fc.Open(c); !st) return st;
    if (platform::Status st = fa.Open(a); !st) return st;
    EXPECT_TRUE(fc.Write(1, rec));
    EXPECT_TRUE(fa.Write(1, rec));
    platform::Status st;
    EXPECT_NO_THROW(st = tx.Commit());
    return st;
  }
  // As at a new start.
  void Restart() {
    platform::ResetJournalState();
    ASSERT_TRUE(platform::JournalRecoverWithSubfolders(dir.path()));
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
    EXPECT_TRUE(platform::FindFiles(dir / "sub", "*.jnl").empty());
  }
  static std::string With(const std::string& old, const char* rec) {
    std::string s = old;
    s.replace(8, 8, rec);
    return s;
  }
  std::string OldA() const { return std::string(40, 'a'); }
  std::string OldB() const { return std::string(24, 'b'); }
  std::string OldC() const { return std::string(16, 'c'); }
  std::string c;
};

// Flush threads that cannot be started (a thread limit): the commit flushes
// those files on its own thread, does not throw, and leaves no journal that
// a later start would apply over a later save.
TEST_F(FailedCommitTest, FlushThreadsThatCannotStartAreDoneOnTheCommitsThread) {
  for (int fails : {1, 2, 50}) {
    SCOPED_TRACE(fails);
    SetUp();
    platform::FailNextFlushThreadStarts(fails);
    EXPECT_TRUE(SaveABC("11111111"));
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
    EXPECT_EQ(DiskBytes(b), With(OldB(), "11111111"));
    ASSERT_TRUE(SaveCA("22222222"));
    Restart();
    EXPECT_EQ(DiskBytes(a), With(OldA(), "22222222"));
    EXPECT_EQ(DiskBytes(b), With(OldB(), "11111111"));
    EXPECT_EQ(DiskBytes(c), "cccccccc22222222");
  }
}

// The writes went in, then the flush failed: the commit writes the old bytes
// back before it returns.
TEST_F(FailedCommitTest, FlushFailureAfterTheWritesIsRolledBackBeforeTheCommitReturns) {
  platform::FailNextCommitFlush();
  const platform::Status st = SaveABC("11111111");
  EXPECT_FALSE(st);
  EXPECT_NE(st.Message().find("保存は行われませんでした"), std::string::npos) << st.Text();
  EXPECT_EQ(DiskBytes(a), OldA());
  EXPECT_EQ(DiskBytes(b), OldB());
  EXPECT_EQ(DiskBytes(c), OldC());
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
  ASSERT_TRUE(SaveCA("22222222"));
  Restart();
  EXPECT_EQ(DiskBytes(a), With(OldA(), "22222222"));
  EXPECT_EQ(DiskBytes(b), OldB());
  EXPECT_EQ(DiskBytes(c), "cccccccc22222222");
}

// A write error whose undo fails too. The commit tries the undo again before
// it returns; while the journal cannot be applied, no later save writes
// anything (nor does a file of the save open, its bytes being torn), and
// once it can, the next save first puts the old bytes back.
TEST_F(FailedCommitTest, WriteErrorWhoseUndoFailsIsUndoneBeforeAnyLaterSave) {
  for (int undoFails : {1, 2, 1000}) {
    SCOPED_TRACE(undoFails);
    SetUp();
    platform::FailNextCommitApplyAfter(20, false);  // a and b written, c torn
    platform::FailNextJournalUndos(undoFails);
    EXPECT_FALSE(SaveABC("11111111"));
    const bool stuck = platform::FileExists(platform::JournalPathOf(a));
    if (undoFails < 1000) {
      // undone before the commit returned
      EXPECT_FALSE(stuck);
      EXPECT_EQ(DiskBytes(a), OldA());
      EXPECT_EQ(DiskBytes(b), OldB());
      EXPECT_EQ(DiskBytes(c), OldC());
    } else {
      ASSERT_TRUE(stuck);
      const platform::Status refused = SaveCA("22222222");
      EXPECT_FALSE(refused);
      EXPECT_NE(refused.Text().find("元に戻せ"), std::string::npos) << refused.Text();
      EXPECT_EQ(DiskBytes(c), "cccccccc1111cccc");  // as the failed commit left it, no more
      RecordFile torn(8);
      EXPECT_FALSE(torn.OpenRead(c));
      platform::FailNextJournalUndos(0);  // the disk writes again
    }
    ASSERT_TRUE(SaveCA("33333333"));
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
    Restart();
    EXPECT_EQ(DiskBytes(a), With(OldA(), "33333333"));
    EXPECT_EQ(DiskBytes(b), OldB());
    EXPECT_EQ(DiskBytes(c), "cccccccc33333333");
  }
}

// The journal can be neither removed nor, emptied, flushed (its bytes may be
// gone from the disk): the commit puts the old bytes back from the journal as
// it holds it, so "not saved" is true; while that fails, no later save writes.
TEST_F(FailedCommitTest, AJournalThatCannotBeRemovedIsUndoneFromTheBytesHeld) {
  for (int undoFails : {0, 1000}) {
    SCOPED_TRACE(undoFails);
    SetUp();
    platform::FailNextJournalRemoval();
    platform::FailNextJournalUndos(undoFails);
    const platform::Status st = SaveABC("11111111");
    EXPECT_FALSE(st);
    if (undoFails == 0) {
      EXPECT_EQ(st.Message(), "保存用の控えファイルを削除できません。保存は行われませんでした。");
      EXPECT_EQ(DiskBytes(a), OldA());
      EXPECT_EQ(DiskBytes(b), OldB());
      EXPECT_EQ(DiskBytes(c), OldC());
      EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
    } else {
      EXPECT_EQ(st.Message(), "保存用の控えファイルを削除できません。元に戻せるまで保存は行いません。");
      EXPECT_FALSE(SaveCA("22222222"));
      platform::FailNextJournalUndos(0);
    }
    ASSERT_TRUE(SaveCA("33333333"));
    Restart();
    EXPECT_EQ(DiskBytes(a), With(OldA(), "33333333"));
    EXPECT_EQ(DiskBytes(b), OldB());
    EXPECT_EQ(DiskBytes(c), "cccccccc33333333");
  }
}

// A commit that cannot undo its writes, then a restart with no save between:
// the start-up puts the old bytes back.
TEST_F(FailedCommitTest, JournalLeftByAFailedUndoIsAppliedAtTheNextStart) {
  platform::FailNextCommitApplyAfter(20, false);
  platform::FailNextJournalUndos(1000);
  EXPECT_FALSE(SaveABC("11111111"));
  Restart();
  EXPECT_EQ(DiskBytes(a), OldA());
  EXPECT_EQ(DiskBytes(b), OldB());
  EXPECT_EQ(DiskBytes(c), OldC());
}

}  // namespace

namespace {

// A file made only where nothing stands: whatever stands at its name (a
// file, a folder) stays as it is and nothing is written; a link at its name
// leading nowhere stays a link, and the file is made where it leads (as a
// save writes through a link). Inside a transaction the file made goes again
// when the writes are dropped, and stays when they are committed.
TEST_F(JournalTest, AFileMadeOnlyWhereNothingStandsNeverReplacesWhatCame) {
  namespace fs = std::filesystem;
  const std::string path = dir / "new.txt";
  const struct {
    const char* what;
    std::function<void()> there;  // what stands at the name first
    bool made;
  } rows[] = {
      {"nothing", [] {}, true},
      {"a file", [&] { velmora_test::Spit(path, "another's"); }, false},
      {"a folder", [&] { fs::create_directories(path); }, false},
      {"a link leading nowhere", [&] { fs::create_symlink(dir / "nowhere.txt", path); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(path);
    row.there();
    const std::string before = DiskBytes(path);
    const platform::Result<bool> made = platform::WriteFileNew(path, "mine");
    ASSERT_TRUE(made) << made.status().Text();
    EXPECT_EQ(row.made, made.Value());
    EXPECT_EQ(row.made ? "mine" : before, DiskBytes(path));
    if (std::string(row.what) == "a link leading nowhere") {
      EXPECT_TRUE(fs::is_symlink(path));
      EXPECT_EQ("mine", DiskBytes(dir / "nowhere.txt"));
      // where it leads, something stands now: made once only
      const platform::Result<bool> again = platform::WriteFileNew(path, "again");
      ASSERT_TRUE(again);
      EXPECT_FALSE(again.Value());
      EXPECT_EQ("mine", DiskBytes(dir / "nowhere.txt"));
      fs::remove(dir / "nowhere.txt");
    }
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*tmp*").empty());
  }
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "dropped");
    fs::remove_all(path);
    {
      Transaction tx;
      const platform::Result<bool> made = platform::WriteFileNew(path, "mine");
      ASSERT_TRUE(made && made.Value());
      if (commit) {
        ASSERT_TRUE(tx.Commit());
      }
    }
    EXPECT_EQ(commit ? "mine" : "<missing>", DiskBytes(path));
  }
}

}  // namespace
