// A look at a file (a stat or fstat) that fails is never taken for "absent"
// or "empty": a save that cannot tell what a file it writes is stops before
// it writes, and says so; nothing is made over a file, cut short or removed
// on such a guess. Each row fails one look at the file in question, with
// each of the errors a disk gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/FileLook.h"
#include "platform/Files.h"
#include "platform/Journal.h"

namespace {

using velmora_test::DiskBytes;

class LookFailure : public testing::Test {
 protected:
  void SetUp() override { platform::ResetJournalState(); }
  void TearDown() override { platform::ResetJournalState(); }
  velmora_test::DiskTempDir dir;
};

// Every file below `root` with its bytes.
std::map<std::string, std::string> LookFailureFiles(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[std::filesystem::relative(e.path(), root).string()] = DiskBytes(e.path().string());
  return out;
}

// One save of a transaction (a book saved whole, a list's record written)
// whose first look at the file fails: the save fails, naming the file, and
// the file is left byte for byte, whether the transaction then commits,
// rolls back, or is cut short.
TEST_F(LookFailure, ASaveThatCannotLookAtItsFileWritesNothing) {
  const std::string book = dir / "玉帳記録/玉帳List.TAM", list = dir / "銘柄.dat";
  const std::string bookBytes(2000, 'b'), listBytes(704, 'm');
  velmora_test::Spit(book, bookBytes);
  velmora_test::Spit(list, listBytes);
  const struct {
    const char* what;
    std::function<platform::Status()> save;
    std::string file;
  } saves[] = {
      {"a book saved whole", [&] { return platform::WriteFileAtomic(book, std::string(248, 'N')); }, book},
      {"a book opened to be made or written",
       [&] {
         platform::RecordFile f(8);
         if (platform::Status st = f.OpenOrCreate(book); !st) return st;
         return f.Write(0, "NNNNNNNN");
       },
       book},
      {"a list's record written",
       [&] {
         platform::RecordFile f(8);
         if (platform::Status st = f.Open(list); !st) return st;
         return f.Write(0, "NNNNNNNN");
       },
       list},
      {"a list shortened",
       [&] {
         platform::RecordFile f(8);
         if (platform::Status st = f.Open(list); !st) return st;
         return f.Truncate(1);
       },
       list},
      {"a list made anew", [&] {
         platform::RecordFile f(8);
         return f.Create(list);
       },
       list},
  };
  const char* ends[] = {"committed", "rolled back", "cut short"};
  for (const auto& s : saves)
    for (const int err : {EIO, EACCES, ENOSPC})
      for (const char* end : ends) {
        SCOPED_TRACE(std::string(s.what) + ", " + end + ", errno " + std::to_string(err));
        {
          platform::Transaction tx;
          platform::FailLooksAt(s.file, 1, err);
          const platform::Status st = s.save();
          EXPECT_FALSE(st) << "a save reported done over a file it could not look at";
          EXPECT_NE(st.Text().find(platform::PathLeaf(s.file)), std::string::npos) << st.Text();
          platform::ResetLookFailures();
          if (std::string(end) == "committed") {
            (void)tx.Commit();
          } else if (std::string(end) == "cut short") {
            platform::CrashNextCommitAfterWrites();
            (void)tx.Commit();
          }
        }
        ASSERT_TRUE(platform::JournalRecoverWithSubfolders(dir.path()));
        EXPECT_EQ(DiskBytes(book), bookBytes);
        EXPECT_EQ(DiskBytes(list), listBytes);
        EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
      }
}

// The same without a transaction open: a save of its own, whole or of one
// record, stops before it writes when it cannot tell what the file is.
TEST_F(LookFailure, ASaveOfItsOwnThatCannotLookWritesNothing) {
  const std::string list = dir / "list.dat";
  velmora_test::Spit(list, std::string(64, 'm'));
  platform::RecordFile f(8);
  ASSERT_TRUE(f.Open(list));
  platform::FailLooksAt(list, 1);
  EXPECT_FALSE(f.Write(2, "NNNNNNNN"));
  EXPECT_EQ(DiskBytes(list), std::string(64, 'm'));
  platform::FailLooksAt(list, 1);
  EXPECT_FALSE(f.RecordCount()) << "a size that cannot be told is no size";
  EXPECT_EQ(f.RecordCount().Value(), 8);
}

// Files that cannot be told free of a transaction's writes are not moved,
// removed or copied over; a read that cannot tell whether a transaction holds
// writes for its file does not read past them.
TEST_F(LookFailure, MovesRemovesAndReadsThatCannotLookRefuse) {
  const std::string a = dir / "a.txt", b = dir / "b.txt";
  velmora_test::Spit(a, "aaaa");
  velmora_test::Spit(b, "bbbb");
  const struct {
    const char* what;
    std::function<platform::Status()> act;
    std::string failed;
  } acts[] = {
      {"a removal", [&] { return platform::DeleteFile(a); }, a},
      {"a rename over a file", [&] { return platform::RenameFile(b, a); }, a},
      {"a copy over a file", [&] { return platform::CopyFile(b, a); }, a},
      {"a read",
       [&] {
         std::string bytes;
         return platform::ReadWholeFile(a, bytes);
       },
       a},
  };
  for (const auto& act : acts) {
    SCOPED_TRACE(act.what);
    platform::Transaction tx;
    ASSERT_TRUE(platform::WriteFileAtomic(a, "held"));  // held, not on the disk
    platform::FailLooksAt(act.failed, 100);  // every look at it
    EXPECT_FALSE(act.act());
    platform::ResetLookFailures();
    tx.Rollback();
    EXPECT_EQ(DiskBytes(a), "aaaa");
    EXPECT_EQ(DiskBytes(b), "bbbb");
  }
}

// One failure at each look of a save of three files (one made anew, one
// replaced whole, one written record by record), in turn, with the save
// committed or cut short after its writes: every run ends with each file
// as before or as the whole save leaves it, reported as it is, and no file
// of the save left behind when it is not written.
TEST_F(LookFailure, ASweepOfOneFailedLookAtEachLookOfASave) {
  const std::string root = dir / "data";
  const auto setUp = [&] {
    std::filesystem::remove_all(root);
    velmora_test::Spit(root + "/玉帳記録/玉帳List.TAM", std::string(248, 'b'));
    velmora_test::Spit(root + "/鞘/list.dat", std::string(64, 'p'));
  };
  const auto save = [&]() -> platform::Status {
    platform::Transaction tx;
    platform::RecordFile list(8), made(8);
    if (platform::Status st = list.Open(root + "/鞘/list.dat"); !st) return st;
    if (platform::Status st = list.Write(3, "PPPPPPPP"); !st) return st;
    if (platform::Status st = platform::WriteFileAtomic(root + "/玉帳記録/玉帳List.TAM", std::string(300, 'B')); !st)
      return st;
    if (platform::Status st = made.Create(root + "/鞘/new.dat"); !st) return st;
    if (platform::Status st = made.Write(0, "NNNNNNNN"); !st) return st;
    return tx.Commit();
  };
  setUp();
  const auto before = LookFailureFiles(root);
  const int64_t first = platform::LooksMade();
  ASSERT_TRUE(save());
  const int64_t looks = platform::LooksMade() - first;
  const auto after = LookFailureFiles(root);
  ASSERT_GT(looks, 5);
  int failed = 0;
  for (const bool crash : {false, true})
    for (int64_t i = 0; i < looks; ++i) {
      SCOPED_TRACE("look " + std::to_string(i) + (crash ? ", cut short after its writes" : ""));
      platform::ResetJournalState();
      setUp();
      platform::FailLookAfter(i, i % 3 == 0 ? EIO : i % 3 == 1 ? EACCES : ENOSPC);
      if (crash) platform::CrashNextCommitAfterWrites();
      const platform::Status st = save();
      platform::ResetJournalState();
      ASSERT_TRUE(platform::JournalRecoverWithSubfolders(root));
      const auto now = LookFailureFiles(root);
      if (st) {
        EXPECT_EQ(now, after) << "reported saved";
      } else {
        ++failed;
        EXPECT_TRUE(now == before || (crash && now == after)) << st.Text();
      }
    }
  EXPECT_GT(failed, looks / 2);
}

}  // namespace
