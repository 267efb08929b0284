#include <gtest/gtest.h>

#include <filesystem>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/CodePage.h"
#include "platform/CommittedRead.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"

using namespace platform;
using velmora_test::TempDir;

TEST(Files, RecordFileReadsEndPastTheEndAndWritesGrow) {
  TempDir dir;
  RecordFile f(4);
  ASSERT_TRUE(f.OpenOrCreate(dir / "r.dat"));
  uint32_t v = 0x11223344, got = 0;
  EXPECT_FALSE(f.ReadOrEnd(0, &got).Value());
  ASSERT_TRUE(f.Write(3, &v));
  EXPECT_EQ(f.RecordCount().Value(), 4);
  ASSERT_TRUE(f.ReadOrEnd(1, &got).Value());
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(f.ReadOrEnd(3, &got).Value());
  EXPECT_EQ(got, v);
  EXPECT_FALSE(f.ReadOrEnd(4, &got).Value());
}

// A read answers three ways, as a look does: the records, the end of the
// file (nothing there), or a failure naming the file and the system's reason
// (an I/O error at a bad place of the disk), never the end nor fewer records.
// So does a read of the committed bytes, and a read of a file whose writes a
// transaction holds.
TEST(Files, AReadIsTheRecordsTheEndOrAFailure) {
  TempDir dir;
  const std::string path = dir / "r.dat";
  {
    RecordFile w(4);
    ASSERT_TRUE(w.OpenOrCreate(path));
    const uint32_t recs[6] = {10, 11, 12, 13, 14, 15};
    ASSERT_TRUE(w.WriteMany(0, recs, 6));
  }
  struct Row {
    const char* what;
    int64_t bad;    // reads from this byte on fail (-1: none)
    int64_t from;   // the first record read
    int64_t count;  // records asked
    int64_t got;    // records read whole, -1: the failure
  };
  const Row rows[] = {
      {"whole", -1, 1, 3, 3},          {"to the end", -1, 4, 5, 2},
      {"past the end", -1, 6, 2, 0},   {"a bad place inside", 12, 1, 3, -1},
      {"a bad place in the last", 22, 3, 3, -1},
      {"a bad place after the records read", 16, 1, 3, 3},
  };
  for (const bool held : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (held ? ", held by a transaction" : ""));
      Transaction tx;
      RecordFile f(4);
      ASSERT_TRUE(f.Open(path));
      const uint32_t same = 10;
      if (held) {
        ASSERT_TRUE(f.Write(0, &same));  // a write held: the reads go through the transaction
      }
      FailReadsFrom(r.bad < 0 ? "" : path, r.bad);
      uint32_t buf[8] = {};
      const Result<int64_t> many = f.ReadUpTo(r.from, buf, r.count);
      const Result<bool> one = f.ReadOrEnd(r.from + r.count - 1, buf);
      CommittedFile c(4);
      ASSERT_TRUE(c.Open(path));
      const Result<int64_t> committed = c.ReadUpTo(r.from, buf, r.count);
      FailReadsFrom("", -1);
      for (const Status& st : {many.status(), committed.status()}) {
        EXPECT_EQ(st.Ok(), r.got >= 0);
        if (!st) {
          EXPECT_NE(st.Text().find("r.dat"), std::string::npos) << st.Text();
        }
      }
      if (r.got >= 0) {
        EXPECT_EQ(many.Value(), r.got);
        EXPECT_EQ(committed.Value(), r.got);
        ASSERT_TRUE(one) << one.status().Text();
        EXPECT_EQ(one.Value(), r.got == r.count);
      } else {
        EXPECT_FALSE(one);
      }
    }
  }
}

TEST(Files, ExistingFileIsFoundWhateverTheCase) {
  TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir / "Y231215.DAY", "x"));
  EXPECT_TRUE(FileExists(dir / "y231215.day"));
  EXPECT_EQ(ResolvePath(dir / "Y231215.Day"), dir / "Y231215.DAY");
  EXPECT_EQ(FindFiles(dir.path(), "*.day"), std::vector<std::string>{"Y231215.DAY"});
}

// Each name of a path is matched whatever its case, the last one alone (its
// folder there as named) as well as names on the way; a path nothing matches
// comes back as given.
TEST(Files, PathsResolveNameByNameWhateverTheCase) {
  TempDir dir;
  ASSERT_TRUE(ForceDirectories(dir / "株価解凍/ＹData"));
  ASSERT_TRUE(WriteWholeFile(dir / "株価解凍/ＹData/Y231215.DAY", "x"));
  ASSERT_TRUE(WriteWholeFile(dir / "Top.TXT", "x"));
  const std::string kept = dir / "株価解凍/ＹData/Y231215.DAY";
  const struct {
    std::string asked, found;
  } rows[] = {
      {dir / "株価解凍/ＹData/Y231215.DAY", kept},           // as named
      {dir / "株価解凍/ＹData/y231215.day", kept},           // the last name only
      {dir / "株価解凍/ＹDATA/y231215.day", kept},           // a folder on the way too
      {dir / "株価解凍/ＹData/Y231216.DAY", dir / "株価解凍/ＹData/Y231216.DAY"},  // none
      {dir / "株価解凍/ｚ/Y231215.DAY", dir / "株価解凍/ｚ/Y231215.DAY"},        // no such folder
      {dir / "top.txt/x", dir / "top.txt/x"},                // a file on the way
      {dir / "株価解凍/ＹData/./y231215.day", dir / "株価解凍/ＹData/./Y231215.DAY"},
      {dir / "株価解凍//ＹData/y231215.day", dir / "株価解凍//ＹData/Y231215.DAY"},
      {dir / "TOP.txt", dir / "Top.TXT"},
  };
  for (const auto& r : rows) EXPECT_EQ(ResolvePath(r.asked), r.found) << r.asked;
  // relative to the working folder, with and without a folder
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(ResolvePath("top.txt"), "Top.TXT");
  EXPECT_EQ(ResolvePath("株価解凍/ＹData/y231215.day"), "株価解凍/ＹData/Y231215.DAY");
  EXPECT_EQ(ResolvePath("株価解凍/ＹDATA/Y231215.day"), "株価解凍/ＹData/Y231215.DAY");
  std::filesystem::current_path(here);
}

TEST(Files, FailedAtomicWriteLeavesOldFile) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "s.dat", "old contents"));
  FailNextAtomicWriteAfter(3);
  EXPECT_FALSE(WriteFileAtomic(dir / "s.dat", "new contents!"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir / "s.dat", bytes));
  EXPECT_EQ(bytes, "old contents");
  EXPECT_TRUE(FindFiles(dir.path(), "*tmp*").empty());
}

TEST(Files, TextLinesAreShiftJisWithCrLf) {
  TempDir dir;
  ASSERT_TRUE(WriteTextLines(dir / "t.txt", {"株価", "abc"}));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir / "t.txt", bytes));
  EXPECT_EQ(bytes, "\x8a\x94\x89\xbf\r\nabc\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(dir / "t.txt", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"株価", "abc"}));
}

TEST(CodePage, CutsOnCharacterBoundary) {
  EXPECT_EQ(SjisLength("株価A"), 5u);
  EXPECT_EQ(CutToSjisBytes("株価A", 3), "株");
  EXPECT_EQ(CutToSjisBytes("株価A", 5), "株価A");
  EXPECT_EQ(Utf8ToSjis("\xef\xbd\x9e"), "\x81\x60");  // fullwidth tilde
}

// A write that cannot reach the disk, or a read that cannot be done, is a failure.
TEST(Files, WholeFileAndAppendReportFailuresTheyMeet) {
  ASSERT_TRUE(std::filesystem::exists("/dev/full"));
  EXPECT_FALSE(WriteWholeFile("/dev/full", "1301,潮見\r\n"));
  EXPECT_FALSE(AppendTextLine("/dev/full", "1301,潮見"));

  TempDir dir;
  std::string bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(dir.path(), bytes));  // a folder is no file
  EXPECT_EQ(bytes, "kept");
  std::vector<std::string> lines{"kept"};
  EXPECT_FALSE(ReadTextLines(dir.path(), lines));
  ASSERT_TRUE(WriteWholeFile(dir / "empty", ""));
  EXPECT_TRUE(ReadWholeFile(dir / "empty", bytes));
  EXPECT_EQ(bytes, "");
}

// Every record write reports its own failure; none is left to the close.
TEST(Files, RecordWriteReportsAFullDisk) {
  RecordFile f(24);
  ASSERT_TRUE(f.Open("/dev/full"));
  char rec[24] = {1};
  EXPECT_FALSE(f.Write(0, rec));
  EXPECT_FALSE(f.WriteMany(3, rec, 1));
}

// A broken character costs one "?" and never the separator after it.
TEST(CodePage, BrokenBytesKeepTheAsciiAfterThem) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {SjisToUtf8("1301,\x8a,100"), "1301,?,100"},       // lead byte cut off before a comma
      {SjisToUtf8("\x8a\x94\x8a"), "株?"},                // lead byte at the end
      {SjisToUtf8("\x85\x40,1"), "?,1"},                 // a whole unassigned character
      {Utf8ToSjis("a\xe6,b,c"), "a?,b,c"},                // UTF-8 lead without its bytes
      {Utf8ToSjis("\xe6\xa0,x"), "?,x"},
      {Utf8ToSjis("\xed\xa0\x80;"), "?;"},                // one "?" for a whole bad sequence
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;

  TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir / "cut.csv", "1301,\x8b\xc9\x97,3520\r\n"));  // "極" then half of "洋"
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(dir / "cut.csv", lines));
  EXPECT_EQ(lines, std::vector<std::string>{"1301,極?,3520"});
}

TEST(Files, LeftoversOfCutShortSavesAreRemovedAndNothingElse) {
  TempDir dir, outside;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "日足01");
  fs::create_directories(dir / "玉帳記録/退避");
  // (a ".part": the copy an earlier version's move of an imported file to another disk left)
  const char* const cut[] = {"定数List141129.Dat.tmp~", "日足01/株日_1.DAY.tmp~", "玉帳記録/退避/玉帳List20240701.TAM.copy~.tmp~",
                             "日足01/1301.txt.part"};
  const char* const kept[] = {"keep.tmp", "keep.tmp~.dat", "keep.part.txt", "日足01/株日_1.DAY",
                              "玉帳記録/退避/玉帳List20240601.TAM"};
  for (const char* f : cut) ASSERT_TRUE(WriteWholeFile(dir / f, "cut"));
  for (const char* f : kept) ASSERT_TRUE(WriteWholeFile(dir / f, "kept"));
  // A folder linked into the data folder (moved to another disk and linked
  // back) is the data folder's own: its leftovers go, and those of a folder
  // below it. A data folder of its own that a link leads to is another
  // program's: its leftovers stay.
  fs::create_directories(outside / "sub");
  fs::create_directories(outside / "theirs/deep");
  ASSERT_TRUE(WriteWholeFile(outside / "sub/own.tmp~", "cut"));
  ASSERT_TRUE(WriteWholeFile(outside / "sub/own.dat", "kept"));
  fs::create_directory_symlink(outside / "sub", dir / "link");
  ASSERT_TRUE(WriteWholeFile(outside / "theirs/other.tmp~", "theirs"));
  ASSERT_TRUE(WriteWholeFile(outside / "theirs/deep/other.tmp~", "theirs"));
  ASSERT_TRUE(WriteWholeFile(outside / (std::string("theirs/") + FolderLockFileName), ""));
  fs::create_directory_symlink(outside / "theirs", dir / "玉帳記録/theirs");
  ASSERT_TRUE(FolderLockTake(dir.path()));
  const Status st = RemoveAtomicSaveLeftovers(dir.path());
  FolderLockRelease();
  ASSERT_TRUE(st) << st.Text();
  for (const char* f : cut) EXPECT_FALSE(FileExists(dir / f)) << f;
  for (const char* f : kept) EXPECT_TRUE(FileExists(dir / f)) << f;
  EXPECT_FALSE(FileExists(outside / "sub/own.tmp~"));
  EXPECT_TRUE(FileExists(outside / "sub/own.dat"));
  EXPECT_TRUE(FileExists(outside / "theirs/other.tmp~"));
  EXPECT_TRUE(FileExists(outside / "theirs/deep/other.tmp~"));
}
