// Looks at the book's files that cannot tell (an I/O error, no permission,
// no room): never taken for a missing book or an empty one. A load refuses
// and loads nothing, a save or a make-when-missing stops before it writes,
// and every book on the disk stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "BookFixture.h"
#include "book/TamaAssist.h"
#include "book/TamaCsv.h"
#include "book/TamaHoldings.h"
#include "book/TamaNendo.h"
#include "platform/FileLook.h"

using namespace book_test;

namespace {

struct BookLookFaultsOff {
  ~BookLookFaultsOff() { platform::ResetLookFailures(); }
};

// `n` entries: cash purchases of made-up stocks, each on its own day.
std::vector<TamaRecordType> LookBookEntries(int n) {
  std::vector<TamaRecordType> v;
  for (int k = 1; k <= n; ++k) {
    TamaRecordType r = Make({.pstn = k, .code = uint16_t(1300 + k % 40), .kind = 0, .date = 45000 + k % 300,
                             .kabuka = 10000 + k, .kabusu = 100, .name = "テスト銘柄"});
    r.LineNo = k;
    v.push_back(r);
  }
  return v;
}

// A data folder whose account 1 book holds `n` entries.
struct BookOnDiskFixture : DataFolderFixture {
  BookLookFaultsOff off;
  std::string book;
  explicit BookOnDiskFixture(int n) {
    CurAccountNo = 1;
    book = BookPath(1);
    WriteBook(book, Header(uint16_t(n), TamaBookFormatDate, 45000, "玉帳List"), LookBookEntries(n));
  }
};

// A failure as the user reads it names a file of the folder or the book.
bool NamesAFile(const platform::Status& st, const std::string& folder) {
  return st.Text().find(folder) != std::string::npos;
}

}  // namespace

// One look at the book that cannot tell while the book loads: the load
// refuses, naming the book and the cause; nothing is loaded in its place;
// the book's bytes stay; and no save of the book, by a window filled before
// or after, writes the empty state over it.
TEST(BookLook, ABookThatCannotBeLookedAtIsNeitherMissingNorEmpty) {
  for (const int err : {EIO, EACCES, ENOSPC}) {
    SCOPED_TRACE(err);
    BookOnDiskFixture f(2000);
    const std::string before = ReadAll(f.book);
    ASSERT_TRUE(TamaLoad());
    ASSERT_EQ(2000, TamaRecCount);
    const store::WriteSubject shownBefore = BookShown();  // a window showing the book

    platform::FailLooksAt(f.book, 1, err);
    const platform::Status st = TamaLoad();
    platform::ResetLookFailures();
    ASSERT_FALSE(st) << "a book that could not be looked at loaded";
    EXPECT_NE(st.Text().find("玉帳List.TAM"), std::string::npos) << st.Text();
    EXPECT_NE(st.Text().find(platform::SystemReason(err)), std::string::npos) << st.Text();
    EXPECT_EQ(0, TamaRecCount);
    EXPECT_TRUE(before == ReadAll(f.book));

    EXPECT_FALSE(TamaSave(shownBefore));
    EXPECT_FALSE(BookSave());
    EXPECT_TRUE(before == ReadAll(f.book)) << "a save wrote the book from the state of the failed load";

    ASSERT_TRUE(TamaLoad());
    EXPECT_EQ(2000, TamaRecCount);
  }
}

// Every look the book's load makes, failing in turn (EIO, and EACCES and
// ENOSPC at every third): the book is loaded whole or not at all, its file
// stays byte for byte, a failure names a file, and no save follows from a
// load that failed. The book holds 2,000 entries; the sweep takes about a
// second.
TEST(BookLook, EveryLookOfTheBooksLoadFailingInTurnLosesNothing) {
  int64_t looks = 0;
  {
    BookOnDiskFixture f(2000);
    const int64_t from = platform::LooksMade();
    ASSERT_TRUE(TamaLoad());
    looks = platform::LooksMade() - from;
  }
  ASSERT_GT(looks, 0);
  int failed = 0;
  for (int64_t i = 0; i < looks; ++i) {
    for (const int err : {EIO, EACCES, ENOSPC}) {
      if (err != EIO && i % 3 != 0) continue;
      SCOPED_TRACE("look " + std::to_string(i) + " of " + std::to_string(looks) + ", error " + std::to_string(err));
      BookOnDiskFixture f(2000);
      const std::string before = ReadAll(f.book);
      platform::FailLookAfter(i, err);
      const platform::Status st = TamaLoad();
      const bool injected = platform::LookFailuresMade() > 0;
      platform::ResetLookFailures();
      EXPECT_TRUE(injected) << "the road made fewer looks than counted";
      EXPECT_TRUE(before == ReadAll(f.book));
      if (st) {
        EXPECT_EQ(2000, TamaRecCount);
        continue;
      }
      ++failed;
      EXPECT_TRUE(NamesAFile(st, f.dir.path())) << st.Text();
      EXPECT_EQ(0, TamaRecCount);
      EXPECT_FALSE(BookSave());
      EXPECT_TRUE(before == ReadAll(f.book));
    }
  }
  EXPECT_GT(failed, 0);
}

namespace {

// A road of the book that writes a book file, run with the looks at one file
// failing: the files listed stay as they were unless the road reports done.
struct BookLookRoad {
  const char* name;
  // Sets the folder up; gives the file whose looks fail.
  std::function<std::string(BookOnDiskFixture&)> setUp;
  std::function<platform::Status(BookOnDiskFixture&)> run;
};

std::string CsvOfTheBook(BookOnDiskFixture& f, const std::string& name) {
  EXPECT_TRUE(TamaLoad());
  std::vector<int32_t> ids;
  for (int32_t k = 1; k <= TamaRecCount; ++k) ids.push_back(TamaRec(k).Pstn);
  const std::string csv = f.dir.path() + "/" + name;
  EXPECT_TRUE(TamaCsvWrite(csv, ids));
  return csv;
}

}  // namespace

// The other roads of the book that make a book file when it is missing, or
// choose a file by whether it is there: a look that cannot tell stops them
// before they write, whether the first look at the file fails or every one.
TEST(BookLook, RoadsThatMakeABookWhenMissingStopOnALookThatCannotTell) {
  const std::vector<BookLookRoad> roads = {
      {"the account's book made when missing (the settings' account page)",
       [](BookOnDiskFixture& f) { return f.book; },
       [](BookOnDiskFixture& f) { return TamaBookFileEnsure(f.book); }},
      {"the text import into a new account, whose book name is taken",
       [](BookOnDiskFixture& f) {
         const std::string taken = TamaKirokuFolder + "取込.TAM";
         WriteBook(taken, Header(3, TamaBookFormatDate, 45000, "取込"), LookBookEntries(3));
         (void)CsvOfTheBook(f, "取込.csv");
         return taken;
       },
       [](BookOnDiskFixture& f) { return TamaCsvImport(f.dir.path() + "/取込.csv"); }},
      {"the new year's book, whose name is taken",
       [](BookOnDiskFixture&) {
         const std::string taken = TamaKirokuFolder + "新年度.TAM";
         WriteBook(taken, Header(3, TamaBookFormatDate, 45000, "新年度"), LookBookEntries(3));
         EXPECT_TRUE(TamaLoad());
         return taken;
       },
       [](BookOnDiskFixture&) {
         return TamaNendoKoshin(BookShown(), 2025, 1, TamaKirokuFolder + "新年度.TAM");
       }},
  };
  for (const BookLookRoad& road : roads) {
    for (const int n : {1, 100}) {
      SCOPED_TRACE(std::string(road.name) + ", looks failing: " + std::to_string(n));
      BookOnDiskFixture f(5);
      const std::string faulty = road.setUp(f);
      const std::string before = ReadAll(faulty), book = ReadAll(f.book);
      platform::FailLooksAt(faulty, n, EIO);
      const platform::Status st = road.run(f);
      platform::ResetLookFailures();
      EXPECT_TRUE(before == ReadAll(faulty)) << "written over on a look that could not tell";
      EXPECT_TRUE(book == ReadAll(f.book));
      if (!st) {
        EXPECT_TRUE(NamesAFile(st, f.dir.path())) << st.Text();
      }
    }
  }
}

// Whether a stock is held (asked before the stock is deleted) is never
// "not held" for a book that could not be looked at.
TEST(BookLook, HoldingsOfABookThatCannotBeLookedAtAreUnknown) {
  BookOnDiskFixture f(5);
  const platform::Result<TamaStockHoldingsType> held = TamaStockHoldings(1301, 46000);
  ASSERT_TRUE(held);
  ASSERT_GT(held.Value().Entries, 0);
  for (const int err : {EIO, EACCES}) {
    platform::FailLooksAt(f.book, 100, err);
    const platform::Result<TamaStockHoldingsType> unknown = TamaStockHoldings(1301, 46000);
    platform::ResetLookFailures();
    ASSERT_FALSE(unknown) << "a book that could not be looked at taken for one holding nothing";
    EXPECT_NE(unknown.status().Text().find("玉帳List.TAM"), std::string::npos) << unknown.status().Text();
  }
}
