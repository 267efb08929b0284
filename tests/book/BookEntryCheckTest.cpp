// Nothing reaches the book that the book cannot hold: the one check of an
// entry, the roads that write entries refusing a whole file naming each
// faulty line, and a damaged book file that is shown but never saved over.
#include <gtest/gtest.h>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/Kityo.h"
#include "book/TamaCsv.h"
#include "book/TamaMerge.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

// A day number, so a test can step from it by adding: d1 + 3 is 5 April 2024. The CSV texts below
// write the same day as 24/04/02.
const int32_t d1 = EncodeDay(2024, 4, 2);

// TamaEntryFault gives an empty string for an entry the book may hold, otherwise a text naming the
// fault. What is allowed depends on code and kind: a price of -5000 passes under code 101 but -100
// is refused for a cash buy, and a price of 0 passes for kind 132 but not for kind 3.
TEST(BookEntryCheck, WhatAnEntryMayHold) {
  const struct {
    const char* what;
    E e;
    const char* says;  // "" : taken
  } cases[] = {
      {"a cash buy", {.code = 1301, .kind = 0, .date = d1, .kabuka = 50000, .kabusu = 100, .t = 500, .z = 50}, ""},
      {"a money entry of either sign", {.code = 101, .date = d1, .kabuka = -5000}, ""},
      {"the broker's balance line", {.code = 800, .date = d1, .kabuka = 5000}, ""},
      {"a split without price", {.code = 1301, .kind = 132, .date = d1, .kabusu = 100}, ""},
      {"a received dividend adjustment", {.code = 1301, .kind = 133, .date = d1, .kabuka = -1234}, ""},
      {"interest received", {.code = 1301, .kind = 11, .date = d1, .kabuka = 100, .kabusu = 100, .i = -300}, ""},
      {"the end mark", {.code = 9999, .kind = 0, .date = d1, .kabuka = 100, .kabusu = 100}, "9999"},
      {"a code above the stocks", {.code = 12000, .kind = 0, .date = d1, .kabuka = 100, .kabusu = 100}, "12000"},
      {"code 1000", {.code = 1000, .kind = 2, .date = d1, .kabuka = 100, .kabusu = 100}, "1000"},
      {"no code", {.code = 0, .kind = 2, .date = d1, .kabuka = 100, .kabusu = 100}, "銘柄コードがありません"},
      {"no date", {.code = 1301, .kind = 0, .date = 0, .kabuka = 100, .kabusu = 100}, "約定日がありません"},
      {"a date of no real day", {.code = 1301, .kind = 0, .date = 1, .kabuka = 100, .kabusu = 100}, "約定日が正しくありません"},
      {"a trade at 0", {.code = 1301, .kind = 3, .date = d1, .kabusu = 100}, "株価が 0 です"},
      {"a negative price", {.code = 1301, .kind = 0, .date = d1, .kabuka = -100, .kabusu = 100}, "マイナス"},
      {"no shares", {.code = 1301, .kind = 2, .date = d1, .kabuka = 100}, "株数が 0 です"},
      {"a deposit of no shares", {.code = 1301, .kind = 128, .date = d1, .kabuka = 100}, "株数が 0 です"},
      {"an unknown kind", {.code = 1301, .kind = 17, .date = d1, .kabuka = 100, .kabusu = 100}, "区分 17"},
      {"a negative fee", {.code = 1301, .kind = 0, .date = d1, .kabuka = 100, .kabusu = 100, .t = -1}, "手数料"},
      {"a negative tax", {.code = 1301, .kind = 2, .date = d1, .kabuka = 100, .kabusu = 100, .j = -1}, "譲渡税"},
  };
  for (const auto& c : cases) {
    // Make starts from the defaults in E, so a field a case leaves out still has a value: the
    // money entries go in with kind 0 and 0 shares.
    const std::string fault = TamaEntryFault(Make(c.e));
    // The empty case needs its own branch: find("") matches at position 0 of any text, so the
    // search below would pass even when a good entry was refused.
    if (*c.says == 0) {
      EXPECT_EQ("", fault) << c.what;
    } else {
      EXPECT_NE(std::string::npos, fault.find(c.says)) << c.what << ": " << fault;
    }
  }
}

// The account 1 book on disk and loaded, the way the window holds it.
struct Account1 : DataFolderFixture {
  // The order matters. Account and file names are set first, Book fills the slots in memory, those
  // slots are written out as a book file, and TamaLoad reads that file back, so memory and disk
  // agree when a test starts.
  explicit Account1(std::initializer_list<E> entries) {
    // The settings are shared by the whole process. Blank names leave the account on its default
    // file, the path BookPath(1) builds.
    for (KouzaRecordType& k : TeisuRec.Kouza) k.KouzaFile.Set("");
    CurAccountNo = 1;
    Book(entries);
    std::vector<TamaRecordType> recs;
    for (int k = 1; k <= TamaRecCount; ++k) recs.push_back(TamaRec(k));
    // The count in the header is taken from the records themselves, so this file is consistent;
    // the damaged books further down need a count of their own.
    WriteBook(BookPath(1), Header(uint16_t(recs.size()), TamaBookFormatDate, 45000, "玉帳List"), recs);
    const platform::Status st = TamaLoad();
    // EXPECT, because gtest's fatal assertions cannot be used in a constructor. After a failed
    // load the test body still runs.
    EXPECT_TRUE(st) << st.Text();
  }
  std::string Csv(const std::string& name, const std::string& text) {
    const std::string path = dir.path() + "/" + name;
    // The literals here are UTF-8 while the import reads Shift-JIS, so the text is converted
    // before it is written.
    EXPECT_TRUE(platform::WriteFileAtomic(path, platform::Utf8ToSjis(text)));
    return path;
  }
};

// With the end mark's code on a line, the next load stopped there and the
// next save wrote the shortened book: the sale of line 4 was lost on disk.
TEST(BookCsvRoad, TheEndMarkCodeRefusesTheFileAndNoBookIsMade) {
  Account1 f({{.pstn = 1, .code = 1301, .kind = 0, .date = d1, .kabuka = 100, .kabusu = 100}});
  const std::string own = ReadAll(f.BookPath(1));
  const std::string csv = f.Csv("mark.csv", std::string(TamaCsvHeaderLine) +
                                                "\r\n24/04/02,1301,A,現物買,50000,100,0,0,0,0,0,0"
                                                "\r\n24/04/03,9999,B,現物買,50000,100,0,0,0,0,0,0"
                                                "\r\n24/04/05,1301,A,現物売,60000,100,0,0,0,0,0,0,建日:24/04/02　建値:50000\r\n");
  const platform::Status st = TamaCsvImport(csv);
  ASSERT_FALSE(st);
  EXPECT_EQ(0u, st.Text().find("3 行：")) << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("9999")) << st.Text();
  EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + "mark.TAM"));
  EXPECT_EQ(1, CurAccountNo);
  EXPECT_EQ(own, ReadAll(f.BookPath(1)));
}

// Every line the book cannot hold is named, and none of the file is taken.
TEST(BookCsvRoad, EachLineTheBookCannotHoldIsNamed) {
  Account1 f({});
  const struct {
    const char* line;
    const char* says;
  } bad[] = {
      {",1301,A,現物買,50000,100,0,0,0,0,0,0", "約定日がありません"},
      {"24/04/03,12000,A,現物買,50000,100,0,0,0,0,0,0", "12000"},
      {"24/04/03,1000,A,現物売,50000,100,0,0,0,0,0,0", "1000"},
      {"24/04/03,,A,現物売,50000,100,0,0,0,0,0,0", "銘柄コードがありません"},
      {"24/04/03,1301,A,現物買,50000,100,-500,0,0,0,0,0", "手数料 -500 円"},
  };
  std::string text = std::string(TamaCsvHeaderLine) + "\r\n24/04/02,1301,A,現物買,50000,100,0,0,0,0,0,0\r\n";
  for (const auto& b : bad) text += std::string(b.line) + "\r\n";
  const platform::Status st = TamaCsvImport(f.Csv("bad.csv", text));
  ASSERT_FALSE(st);
  for (size_t i = 0; i < std::size(bad); ++i) {
    const std::string named = std::to_string(i + 3) + " 行：";
    const size_t at = st.Text().find(named);
    ASSERT_NE(std::string::npos, at) << named << "\n" << st.Text();
    // The search starts at this line's own number, so a reason given for an earlier line cannot
    // satisfy it.
    EXPECT_NE(std::string::npos, st.Text().find(bad[i].says, at)) << bad[i].line << "\n" << st.Text();
  }
  EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + "bad.TAM"));
  EXPECT_EQ(1, CurAccountNo);
}

// A book file with entries after the end mark, or one cut short, is shown as
// far as it reads and says so; nothing saves over it.
TEST(DamagedBook, IsReportedAndNeverSavedOver) {
  const TamaRecordType buy = Make({.pstn = 1, .code = 1301, .kind = 0, .date = d1, .kabuka = 50000, .kabusu = 100});
  const TamaRecordType mark = Make({.pstn = 2, .code = TamaEndCode, .kind = 0, .date = d1 + 1, .kabuka = 50000, .kabusu = 100});
  const TamaRecordType sale = Make({.pstn = 3, .code = 1301, .kind = 2, .date = d1 + 3, .kabuka = 60000, .kabusu = 100});
  const struct {
    const char* what;
    std::vector<TamaRecordType> recs;
    // Written to the header as it stands, whatever recs holds. In the second case it promises 3
    // entries while only 2 follow, which is how the file comes to be cut short.
    uint16_t count;
    const char* says;
  } cases[] = {
      {"an entry after the end mark", {buy, mark, sale}, 3, "終わりの印"},
      {"an entry it cannot read", {buy, sale}, 3, "読めません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Account1 will not do here: it expects its load to succeed and writes a matching count. A
    // fresh folder each round keeps one damaged file from meeting the next.
    DataFolderFixture f;
    for (KouzaRecordType& k : TeisuRec.Kouza) k.KouzaFile.Set("");
    CurAccountNo = 1;
    WriteBook(f.BookPath(1), Header(c.count, TamaBookFormatDate, 45000, "玉帳List"), c.recs);
    const std::string before = ReadAll(f.BookPath(1));
    const platform::Status loaded = TamaLoad();
    ASSERT_FALSE(loaded);
    EXPECT_NE(std::string::npos, loaded.Text().find("壊れています")) << loaded.Text();
    EXPECT_NE(std::string::npos, loaded.Text().find(c.says)) << loaded.Text();
    // The buy stands before the damage in both cases, so at least that one entry must be in
    // memory.
    EXPECT_GE(TamaRecCount, 1);  // shown as far as it reads
    EXPECT_FALSE(BookSave());
    // a new entry from the entry window is refused too
    TamaCurLine = TamaRecCount + 1;
    // This entry has nothing wrong with it, so the refusal can only come from the state of the
    // loaded book.
    KityoWork() = Make({.code = 1301, .kind = 0, .date = d1 + 5, .kabuka = 50000, .kabusu = 100});
    EXPECT_FALSE(KityoToTama(EntryShown()));
    EXPECT_EQ(before, ReadAll(f.BookPath(1)));
  }
}

// The entry window stores nothing the book cannot hold: code, date, price,
// shares and fees are checked as every other road checks them.
TEST(KityoRoad, AnEntryTheBookCannotHoldIsRefusedAndTheFileStays) {
  const struct {
    const char* what;
    E e;
  } cases[] = {
      {"a negative price", {.code = 1301, .kind = 0, .date = d1, .kabuka = -50000, .kabusu = 100}},
      {"a negative fee", {.code = 1301, .kind = 0, .date = d1, .kabuka = 50000, .kabusu = 100, .t = -500}},
      {"a negative tax", {.code = 1301, .kind = 0, .date = d1, .kabuka = 50000, .kabusu = 100, .z = -50}},
      {"code 12000", {.code = 12000, .kind = 0, .date = d1, .kabuka = 50000, .kabusu = 100}},
      {"no code", {.code = 0, .kind = 2, .date = d1, .kabuka = 50000, .kabusu = 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Account1 f({{.pstn = 1, .code = 1301, .kind = 0, .date = d1, .kabuka = 100, .kabusu = 100}});
    const std::string before = ReadAll(f.BookPath(1));
    TamaCurLine = TamaRecCount + 1;
    KityoWork() = Make(c.e);
    const platform::Status st = KityoToTama(EntryShown());
    ASSERT_FALSE(st);
    EXPECT_NE(std::string::npos, st.Message().find("記帳しませんでした")) << st.Text();
    // Both sides are checked: the refused entry must neither stay in memory nor reach the file.
    EXPECT_EQ(1, TamaRecCount);
    EXPECT_EQ(before, ReadAll(f.BookPath(1)));
  }
}

// The merge takes nothing of another book that this book cannot hold.
TEST(MergeRoad, AnotherBooksFaultyEntriesRefuseTheMergeByRecord) {
  Account1 f({{.pstn = 1, .code = 1301, .kind = 0, .date = d1, .kabuka = 100, .kabusu = 10}});
  const std::string other = TamaKirokuFolder + "other.TAM";
  // The first record is good, the second has no trade date and the third has a negative
  // commission.
  WriteBook(other, Header(3, TamaBookFormatDate, 45000, "other"),
            {Make({.pstn = 5, .code = 7203, .kind = 1, .date = d1, .kabuka = 300, .kabusu = 5}),
             Make({.pstn = 6, .code = 7203, .kind = 11, .date = 0, .kabuka = 310, .kabusu = 5}),
             Make({.pstn = 7, .code = 7203, .kind = 11, .date = d1, .kabuka = 310, .kabusu = 5, .t = -10})});
  const std::string to = TamaMergePath(BookShown(), other).Value();
  // Starts at a value the merge would not leave by chance, so the 0 checked below shows that a
  // refused merge sets the count itself.
  int32_t added = 9;
  const platform::Status st = TamaMerge(BookShown(), other, to, added);
  ASSERT_FALSE(st);
  // Records are named by their place in the other file, not by Pstn: the faulty ones have Pstn 6
  // and 7 but are reported as 2 and 3.
  EXPECT_NE(std::string::npos, st.Text().find("2件目")) << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("3件目")) << st.Text();
  EXPECT_EQ(std::string::npos, st.Text().find("1件目")) << st.Text();
  EXPECT_EQ(0, added);
  EXPECT_EQ(1, TamaRecCount);
  // The program must still be on its own book, not switched to the merge's target, which must not
  // exist either.
  EXPECT_EQ(f.BookPath(1), TamaFilePath);
  EXPECT_FALSE(platform::FileExists(to));
}

}  // namespace
