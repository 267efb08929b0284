// Book merge and duplicate removal.
#include <gtest/gtest.h>

#include <cstring>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/TamaMerge.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

// Slots count from 1 up to and including TamaRecCount. The entries are returned as a separate
// vector, so a list taken before a merge or a reload can still be compared with the book
// afterwards.
std::vector<TamaRecordType> CurrentEntries() {
  std::vector<TamaRecordType> v;
  for (int k = 1; k <= TamaRecCount; ++k) v.push_back(TamaRec(k));
  return v;
}

// Built as a local object inside each test, not through TEST_F, so that every test, or every pass
// of a loop, can hand in its own entries. Afterwards the account's file and the book in memory
// hold the same entries, which the tests on files and paths rely on.
struct Merge : DataFolderFixture {
  explicit Merge(std::initializer_list<E> entries) {
    for (KouzaRecordType& k : TeisuRec.Kouza) k.KouzaFile.Set("");  // the default books of this folder
    CurAccountNo = 1;
    Book(entries);
    // Taken from memory before the file is written and loaded back, because the header count and
    // the written entries must come from the same list.
    std::vector<TamaRecordType> recs = CurrentEntries();
    WriteBook(BookPath(1), Header(uint16_t(recs.size()), TamaBookFormatDate, 45000, "玉帳List"), recs);
    const platform::Status st = TamaLoad();
    EXPECT_TRUE(st) << st.Text();
  }
};

const int32_t feb1 = EncodeDay(2024, 2, 1), mar1 = EncodeDay(2024, 3, 1), apr1 = EncodeDay(2024, 4, 1);

TEST(TamaMerge, WhatCountsAsADuplicate) {
  // The amounts are all non-zero and differ from each other, so a case that zeroes one field makes
  // a real change.
  const TamaRecordType base = Make({.pstn = 1, .code = 1301, .kind = 0, .date = feb1, .kabuka = 50000, .kabusu = 100,
                                    .t = 5, .z = 4, .m = 3, .i = 2, .r = 7, .j = 1, .name = "潮見"});
  // The lambdas capture nothing, so they convert to the plain function pointer; same is the answer
  // expected after that one change.
  struct Case {
    const char* what;
    void (*change)(TamaRecordType&);
    bool same;
  };
  const Case cases[] = {
      {"settlement date", [](TamaRecordType& r) { r.UkewatashiDate += 5; }, true},
      {"links", [](TamaRecordType& r) { r.KesaiNo[0] = 9; r.KesaiVol[0] = 100; }, true},
      {"fixed mark and id", [](TamaRecordType& r) { r.Kotei = 1; r.Pstn = 40; }, true},
      {"transaction tax", [](TamaRecordType& r) { r.TorihikiTax = 0; }, true},
      {"name", [](TamaRecordType& r) { r.Name.Set("潮見 "); }, false},
      {"trade date", [](TamaRecordType& r) { r.YakujoDate += 1; }, false},
      {"kind", [](TamaRecordType& r) { r.Kubun = 1; }, false},
      {"price", [](TamaRecordType& r) { r.Kabuka += 1; }, false},
      {"shares", [](TamaRecordType& r) { r.Kabusu += 1; }, false},
      {"commission", [](TamaRecordType& r) { r.Tesuryo += 1; }, false},
      {"consumption tax", [](TamaRecordType& r) { r.Shohizei += 1; }, false},
      {"fee", [](TamaRecordType& r) { r.Kanrihi += 1; }, false},
      {"interest", [](TamaRecordType& r) { r.Kinri += 1; }, false},
      {"transfer tax", [](TamaRecordType& r) { r.JotoTax += 1; }, false},
      {"code", [](TamaRecordType& r) { r.Code = 1302; }, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so exactly the change under test separates the two entries and
    // earlier changes don't add up.
    TamaRecordType other = base;
    c.change(other);
    EXPECT_EQ(c.same, TamaDupSame(base, other)) << c.what;
  }
}

TEST(TamaMerge, RemovalKeepsOneOfEachAndGoesOnPastRemovedEntries) {
  // The sort flags affect the order in which duplicates are met, so the outcome is checked for
  // both values. The book is built anew in each pass because the removal alters both memory and
  // file.
  for (const uint8_t ascending : {1, 0}) {
    SCOPED_TRACE(int(ascending));
    // X, Y, X', Y' of one stock; three identical deposits; Z sold against X'; S against X and X'
    Merge f({{.pstn = 1, .code = 1301, .kind = 0, .date = feb1, .kabuka = 50000, .kabusu = 100, .kesai = {6}, .kesaiVol = {40}},
             {.pstn = 2, .code = 1301, .kind = 0, .date = mar1, .kabuka = 51000, .kabusu = 200},
             {.pstn = 3, .code = 1301, .kind = 0, .date = feb1, .kabuka = 50000, .kabusu = 100, .kesai = {5, 6}, .kesaiVol = {50, 40}},
             {.pstn = 4, .code = 1301, .kind = 0, .date = mar1, .kabuka = 51000, .kabusu = 200},
             {.pstn = 5, .code = 1301, .kind = 2, .date = apr1, .kabuka = 52000, .kabusu = 50, .kesai = {3}, .kesaiVol = {50}},
             {.pstn = 6, .code = 7203, .kind = 2, .date = apr1, .kabuka = 52000, .kabusu = 80, .kesai = {1, 3}, .kesaiVol = {40, 40}},
             {.pstn = 7, .code = 100, .date = feb1, .kabuka = 1000, .name = "入金"},
             {.pstn = 8, .code = 100, .date = feb1, .kabuka = 1000, .name = "入金"},
             {.pstn = 9, .code = 100, .date = feb1, .kabuka = 1000, .name = "入金"}});
    TamaMeigaraSeiJun = TamaHizukeSeiJun = ascending;
    int32_t removed = 0;
    const platform::Status st = TamaDupRemove(BookShown(), removed);
    ASSERT_TRUE(st) << st.Text();
    // Ids 3, 4, 8 and 9 go: one of each pair and two of the three deposits. The three deposits
    // show that comparing must continue after a first removal, or 9 would stay.
    EXPECT_EQ(4, removed);
    EXPECT_EQ(2, TamaDispMode & 3);
    ASSERT_EQ(5, TamaRecCount);
    std::vector<int32_t> ids;
    for (int k = 1; k <= TamaRecCount; ++k) ids.push_back(TamaRec(k).Pstn);
    // Slot order may differ between the two passes, so the ids are sorted before comparing. In
    // both passes the lowest id of each group is the one that stays.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 5, 6, 7}), ids);
    // no link names a removed entry: Z's moved to X, and X names Z; S's two
    // links end as one to X with their shares added, on both sides
    const TamaRecordType& z = TamaRec(Slot(5));
    EXPECT_EQ(1, z.KesaiNo[0]);
    EXPECT_EQ(50, z.KesaiVol[0]);
    const TamaRecordType& s = TamaRec(Slot(6));
    EXPECT_EQ(1, s.KesaiNo[0]);
    // S named 1 and 3 with 40 shares each; once 3 becomes 1, the two links fold into one of 40 +
    // 40 = 80 and the second place is cleared, id and count.
    EXPECT_EQ(80, s.KesaiVol[0]);
    EXPECT_EQ(0, s.KesaiNo[1]);
    EXPECT_EQ(0, s.KesaiVol[1]);
    const TamaRecordType& x = TamaRec(Slot(1));
    // X began with 6:40 and takes over 5:50 and 6:40 from X'. The 6 is added in its existing
    // place, giving 80, and the 5 goes to the next free one. The sum of 130 is above X's 100
    // shares, so link counts are not capped here.
    EXPECT_EQ((std::vector<int32_t>{6, 80, 5, 50, 0, 0}),
              (std::vector<int32_t>{x.KesaiNo[0], x.KesaiVol[0], x.KesaiNo[1], x.KesaiVol[1], x.KesaiNo[2], x.KesaiVol[2]}));
    // every link is named from both ends with one count
    for (int k = 1; k <= TamaRecCount; ++k)
      for (int l = 0; l < 4; ++l) {
        const TamaRecordType& r = TamaRec(k);
        // An id of 0 marks an unused link place.
        if (r.KesaiNo[l] == 0) continue;
        const int32_t p = Slot(r.KesaiNo[l]);
        // Must stop the test on failure, since p is used as a slot right after.
        ASSERT_NE(0, p) << r.Pstn << " names " << r.KesaiNo[l];
        const TamaRecordType& q = TamaRec(p);
        const auto back = std::find(q.KesaiNo, q.KesaiNo + 4, r.Pstn);
        // Also has to stop the test: if the id isn't found, back points past the fourth link and
        // the count lookup below would read outside the array.
        ASSERT_NE(q.KesaiNo + 4, back) << q.Pstn << " does not name " << r.Pstn;
        EXPECT_EQ(r.KesaiVol[l], q.KesaiVol[back - q.KesaiNo]) << r.Pstn << "-" << q.Pstn;
      }
    // the file holds the reduced book
    ASSERT_TRUE(TamaLoad());
    EXPECT_EQ(5, TamaRecCount);
  }
}

TEST(TamaMerge, ABookMergedWithItselfDoublesThenDeduplicatesBack) {
  Merge f({{.pstn = 1, .code = 100, .date = feb1, .kabuka = 1000000, .name = "入金"},
           {.pstn = 2, .code = 1301, .kind = 0, .date = feb1, .kabuka = 50000, .kabusu = 100, .kesai = {3}, .kesaiVol = {100}},
           {.pstn = 3, .code = 1301, .kind = 2, .date = mar1, .kabuka = 60000, .kabusu = 100, .kesai = {2}, .kesaiVol = {100}}});
  const std::vector<TamaRecordType> before = CurrentEntries();
  // The raw bytes are kept so that the later comparisons catch any rewrite of the account's file,
  // even one that leaves the same entries.
  const std::string own = ReadAll(f.BookPath(1));
  const platform::Result<std::string> merged = TamaMergePath(BookShown(), f.BookPath(1));
  ASSERT_TRUE(merged) << merged.status().Text();
  EXPECT_EQ(TamaKirokuFolder + "玉帳List.TAM重複.TAM", merged.Value());
  int32_t added = 0;
  const platform::Status st = TamaMerge(BookShown(), f.BookPath(1), merged.Value(), added);
  ASSERT_TRUE(st) << st.Text();
  EXPECT_EQ(3, added);
  EXPECT_EQ(6, TamaRecCount);
  // The merge switches the current path to the merged file, so the removal further down works on
  // that file and not on the account's own.
  EXPECT_EQ(merged.Value(), TamaFilePath);
  EXPECT_EQ(own, ReadAll(f.BookPath(1)));  // the account's own file untouched
  // the copies got new ids, their links among themselves
  const TamaRecordType& buy = TamaRec(Slot(5));
  // Ids 1 to 3 are taken, so the copies become 4, 5 and 6 in order. The copied purchase's link to
  // 3 must become 6, and the copied sale's link to 2 must become 5.
  const TamaRecordType& sell = TamaRec(Slot(6));
  EXPECT_EQ(1301, buy.Code);
  EXPECT_EQ(0, buy.Kubun);
  EXPECT_EQ(6, buy.KesaiNo[0]);
  EXPECT_EQ(5, sell.KesaiNo[0]);
  EXPECT_EQ(3, TamaRec(Slot(2)).KesaiNo[0]);
  // the merged file is the current book
  TamaHeaderRecordType h{};
  ASSERT_TRUE(TamaHeaderRead(merged.Value(), h));
  EXPECT_EQ(6, h.Count);

  int32_t removed = 0;
  // The copies differ from their originals in id and links alone, and neither counts when
  // duplicates are compared, so all three go.
  ASSERT_TRUE(TamaDupRemove(BookShown(), removed));
  EXPECT_EQ(3, removed);
  ASSERT_EQ(3, TamaRecCount);
  for (const TamaRecordType& b : before) {
    const int32_t k = Slot(b.Pstn);
    ASSERT_NE(0, k) << b.Pstn;
    // Compares all four link ids at once; one still naming a removed copy, such as 6 in place of
    // 3, would show here.
    EXPECT_EQ(0, std::memcmp(b.KesaiNo, TamaRec(k).KesaiNo, sizeof b.KesaiNo)) << b.Pstn;
    EXPECT_EQ(b.Kabuka, TamaRec(k).Kabuka);
  }
  ASSERT_TRUE(TamaHeaderRead(merged.Value(), h));
  EXPECT_EQ(3, h.Count);
  EXPECT_EQ(own, ReadAll(f.BookPath(1)));
}

TEST(TamaMerge, ClashingIdsGetNewOnesAndFreeIdsStay) {
  Merge f({{.pstn = 1, .code = 1301, .kind = 0, .date = feb1, .kabuka = 100, .kabusu = 10, .kesai = {2}, .kesaiVol = {10}},
           {.pstn = 2, .code = 1301, .kind = 2, .date = mar1, .kabuka = 100, .kabusu = 10, .kesai = {1}, .kesaiVol = {10}}});
  const std::string other = TamaKirokuFolder + "other.TAM";
  WriteBook(other, Header(2, TamaBookFormatDate, 45000, "other"),
            {Make({.pstn = 2, .code = 7203, .kind = 1, .date = feb1, .kabuka = 300, .kabusu = 5, .kesai = {3}, .kesaiVol = {5}}),
             Make({.pstn = 3, .code = 7203, .kind = 11, .date = mar1, .kabuka = 310, .kabusu = 5, .kesai = {2}, .kesaiVol = {5}})});
  int32_t added = 0;
  ASSERT_TRUE(TamaMerge(BookShown(), other, TamaMergePath(BookShown(), other).Value(), added));
  ASSERT_EQ(4, TamaRecCount);
  // The other book's entries are expected after the book's own two, although its purchase is dated
  // before the book's sale.
  const TamaRecordType& buy = TamaRec(3);
  const TamaRecordType& sell = TamaRec(4);
  EXPECT_EQ(4, buy.Pstn);  // 2 was taken: the smallest free id
  // 3 is free in the current book, so this entry keeps it, and the clashing 2 must therefore skip
  // 3 and become 4.
  EXPECT_EQ(3, sell.Pstn);
  EXPECT_EQ(3, buy.KesaiNo[0]);
  // This link said 2 in the other file. Left as it was, it would now name the current book's own
  // sale.
  EXPECT_EQ(4, sell.KesaiNo[0]);
  EXPECT_EQ(2, TamaRec(1).KesaiNo[0]);  // the book's own links unchanged
}

TEST(TamaMerge, RefusalsChangeNothing) {
  Merge f({{.pstn = 1, .code = 1301, .kind = 0, .date = feb1, .kabuka = 100, .kabusu = 10}});
  const std::string old = TamaKirokuFolder + "old.TAM";
  // Differs from the other books in the header value where they pass TamaBookFormatDate, and is
  // refused for it.
  WriteBook(old, Header(1, 30000, 30000, "old"), {Make({.pstn = 1, .code = 1301})});
  const std::string big = TamaKirokuFolder + "big.TAM";
  // A full book by itself; with the one entry already present the total would be TamaRecMax + 1.
  // The loop below gives each entry its own id.
  std::vector<TamaRecordType> many(TamaRecMax, Make({.pstn = 1, .code = 1301}));
  for (int k = 0; k < TamaRecMax; ++k) many[size_t(k)].Pstn = k + 1;
  WriteBook(big, Header(uint16_t(TamaRecMax), TamaBookFormatDate, 45000, "big"), many);
  for (const std::string& chosen : {old, big, TamaKirokuFolder + "missing.TAM"}) {
    SCOPED_TRACE(chosen);
    // Starts at 9 so that the 0 expected below proves the failed call resets the count itself.
    int32_t added = 9;
    const std::string to = TamaMergePath(BookShown(), chosen).Value();
    EXPECT_FALSE(TamaMerge(BookShown(), chosen, to, added));
    EXPECT_EQ(0, added);
    EXPECT_EQ(1, TamaRecCount);
    EXPECT_EQ(f.BookPath(1), TamaFilePath);
    // A refusal must not leave a partly written target behind.
    EXPECT_FALSE(platform::FileExists(to));
  }
  // never the account's own file, nor a name that leaves the folder
  int32_t none = 0;
  EXPECT_FALSE(TamaMerge(BookShown(), old, f.BookPath(1), none));
  EXPECT_FALSE(TamaMergePath(BookShown(), "/x/a:b.TAM"));
}

TEST(TamaMerge, AnEmptyBookTakesTheOtherBookWhole) {
  // With no entries the fixture writes a header count of 0, and loading such a book has to
  // succeed.
  Merge f({});
  const std::string other = TamaKirokuFolder + "other.TAM";
  WriteBook(other, Header(1, TamaBookFormatDate, 45000, "other"), {Make({.pstn = 8, .code = 7203, .kabuka = 300, .kabusu = 5})});
  int32_t added = 0;
  ASSERT_TRUE(TamaMerge(BookShown(), other, TamaMergePath(BookShown(), other).Value(), added));
  EXPECT_EQ(1, added);
  ASSERT_EQ(1, TamaRecCount);
  // Nothing clashes in an empty book, so id 8 stays and isn't renumbered to 1.
  EXPECT_EQ(8, TamaRec(1).Pstn);
}

}  // namespace
