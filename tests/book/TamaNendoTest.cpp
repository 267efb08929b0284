// The year roll-over: the positions open at the year start with their
// partners, the balances, the new year's entries, all with new ids, into a
// new book file; the old book untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/TamaNendo.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

const int32_t kJan1 = EncodeDay(2025, 1, 1);

struct Roll : DataFolderFixture {
  std::vector<TamaRecordType> recs;
  explicit Roll(std::initializer_list<E> entries) {
    for (KouzaRecordType& k : TeisuRec.Kouza) k.KouzaFile.Set("");  // the default books of this folder
    CurAccountNo = 1;
    Book(entries);
    for (int k = 1; k <= TamaRecCount; ++k) recs.push_back(TamaRec(k));
    WriteBook(BookPath(1), Header(uint16_t(recs.size()), TamaBookFormatDate, 45000, "玉帳List"), recs);
    const platform::Status st = TamaLoad();
    EXPECT_TRUE(st) << st.Text();
  }
  std::string NewPath() const { return TamaKirokuFolder + "玉帳List2025.TAM"; }
  // The new book read as an account book.
  void LoadNew() {
    TeisuRec.Kouza[1].KouzaFile.Set(NewPath());
    CurAccountNo = 2;
    const platform::Status st = TamaLoad();
    ASSERT_TRUE(st) << st.Text();
  }
};

std::vector<int32_t> Links(const TamaRecordType& r) {
  return {r.KesaiNo[0], r.KesaiVol[0], r.KesaiNo[1], r.KesaiVol[1]};
}

TEST(TamaNendo, AnOpenMarginPurchaseCarriesItsPartnersWithNewIds) {
  // 10: bought 1000 on margin; 20 closed 400 of it and all of the older 15;
  // 25, in January, closes the other 600
  Roll f({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 4), .kabuka = 5000000},
          {.pstn = 15, .code = 1301, .kind = 1, .date = EncodeDay(2024, 3, 1), .kabuka = 48000, .kabusu = 200,
           .kesai = {20}, .kesaiVol = {200}},
          {.pstn = 10, .code = 1301, .kind = 1, .date = EncodeDay(2024, 6, 3), .kabuka = 50000, .kabusu = 1000,
           .kesai = {20, 25}, .kesaiVol = {400, 600}},
          {.pstn = 20, .code = 1301, .kind = 11, .date = EncodeDay(2024, 9, 2), .kabuka = 55000, .kabusu = 600,
           .kesai = {15, 10}, .kesaiVol = {200, 400}},
          {.pstn = 25, .code = 1301, .kind = 11, .date = EncodeDay(2025, 1, 10), .kabuka = 56000, .kabusu = 600,
           .kesai = {10}, .kesaiVol = {600}}});
  const std::string oldFile = ReadAll(f.BookPath(1));
  EXPECT_EQ(std::vector<int32_t>{3}, TamaNendoOpenPositions(kJan1));  // slot of 10 in date order

  const platform::Status st = TamaNendoKoshin(BookShown(), 2025, 1, f.NewPath());
  ASSERT_TRUE(st) << st.Text();
  // the old book: untouched on disk and in memory
  EXPECT_EQ(oldFile, ReadAll(f.BookPath(1)));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(0, std::memcmp(&f.recs[size_t(k - 1)], &TamaRec(k), TamaRecordSize)) << k;

  f.LoadNew();
  ASSERT_GE(TamaRecCount, 5);
  for (int k = 1; k <= TamaRecCount; ++k) {
    EXPECT_EQ(k, TamaRec(k).Pstn);
    EXPECT_EQ(k, TamaRec(k).LineNo);
  }
  const TamaRecordType &pos = TamaRec(1), &sale = TamaRec(2), &older = TamaRec(3), &jan = TamaRec(4);
  EXPECT_EQ(50000, pos.Kabuka);
  EXPECT_EQ((std::vector<int32_t>{2, 400, 4, 600}), Links(pos));
  EXPECT_EQ(0, pos.Kotei);
  EXPECT_EQ(55000, sale.Kabuka);
  EXPECT_EQ((std::vector<int32_t>{3, 200, 1, 400}), Links(sale));
  EXPECT_EQ(1, sale.Kotei);
  EXPECT_EQ(48000, older.Kabuka);  // the third step, fixed
  EXPECT_EQ((std::vector<int32_t>{2, 200, 0, 0}), Links(older));
  EXPECT_EQ(1, older.Kotei);
  // the January closing: carried as a partner, then again as the new year's entry, over one id
  EXPECT_EQ(56000, jan.Kabuka);
  EXPECT_EQ((std::vector<int32_t>{1, 600, 0, 0}), Links(jan));
  for (int k = 5; k <= TamaRecCount; ++k) {
    EXPECT_LT(TamaRec(k).Code, 1000) << k;  // the balances follow
    EXPECT_EQ(EncodeDay(2024, 12, 31), TamaRec(k).YakujoDate);
    EXPECT_EQ(1, TamaRec(k).Kotei);
  }
}

TEST(TamaNendo, WithoutOpenPositionsTheBalancesComeFirstAndHoldTheYearEndTotals) {
  Roll f({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 4), .kabuka = 1000000},
          {.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 2, 1), .kabuka = 50000, .kabusu = 100, .t = 500,
           .z = 50, .kesai = {3}, .kesaiVol = {100}},
          {.pstn = 3, .code = 1301, .kind = 2, .date = EncodeDay(2024, 3, 1), .kabuka = 60000, .kabusu = 100, .t = 600,
           .z = 60, .j = 2000, .kesai = {2}, .kesaiVol = {100}},
          {.pstn = 4, .code = 7203, .kind = 0, .date = EncodeDay(2025, 1, 8), .kabuka = 10000, .kabusu = 100},
          {.pstn = 5, .code = 7203, .kind = 129, .date = EncodeDay(2025, 1, 20), .kabuka = 500}});
  // the old year's totals as the ledger leaves them
  TamaTotalsClear();
  int row = 0;
  for (int k = 1; k <= 3; ++k) TamaLineCalc(0, k, row);
  const TamaTotalsType old = TamaTotals;
  EXPECT_TRUE(TamaNendoOpenPositions(kJan1).empty());

  ASSERT_TRUE(TamaNendoKoshin(BookShown(), 2025, 1, f.NewPath()));
  f.LoadNew();
  int32_t firstStock = 0;
  for (int k = 1; k <= TamaRecCount && !firstStock; ++k)
    if (TamaRec(k).Code > 1000) firstStock = k;
  ASSERT_GT(firstStock, 1);
  EXPECT_EQ(firstStock, TamaRecCount);  // the dividend is not carried
  EXPECT_EQ(7203, TamaRec(firstStock).Code);
  EXPECT_EQ(1, TamaRec(firstStock).Kotei);
  TamaTotalsClear();
  for (int k = 1; k < firstStock; ++k) TamaLineCalc(0, k, row);
  const TamaTotalsType& t = TamaTotals;
  EXPECT_EQ(old.TamaGankin, t.TamaGankin);
  EXPECT_EQ(old.TamaGenkin + old.TamaGenkinChosei, t.TamaGenkin + t.TamaGenkinChosei);
  EXPECT_EQ(old.TamaRieki, t.TamaRieki);
  EXPECT_EQ(old.TamaTesuryoRuikei, t.TamaTesuryoRuikei);
  EXPECT_EQ(old.TamaShohizeiRuikei, t.TamaShohizeiRuikei);
  EXPECT_EQ(old.TamaZeiRuikei, t.TamaZeiRuikei);
  EXPECT_NE(0, t.TamaGankin);
}

TEST(TamaNendo, CarriedPositionsLeaveTheNewBookWithTheYearEndCash) {
  // 1,000,000 paid in, 100,000 of stock bought and still held at the year end:
  // the old year ends with 900,000 in cash, and so must the new book once its
  // carried purchase and its balances have gone through the ledger
  Roll f({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 4), .kabuka = 1000000},
          {.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 6, 3), .kabuka = 100000, .kabusu = 100},
          {.pstn = 3, .code = 7203, .kind = 0, .date = EncodeDay(2024, 11, 5), .kabuka = 20000, .kabusu = 100,
           .t = 300, .z = 30, .kesai = {4}, .kesaiVol = {100}},
          {.pstn = 4, .code = 7203, .kind = 2, .date = EncodeDay(2025, 1, 9), .kabuka = 21000, .kabusu = 100,
           .kesai = {3}, .kesaiVol = {100}}});
  TamaTotalsClear();
  int row = 0;
  for (int k = 1; k <= 3; ++k) TamaLineCalc(0, k, row);
  const int64_t oldCash = TamaTotals.TamaGenkin + TamaTotals.TamaGenkinChosei;
  EXPECT_EQ(1000000 - 100000 - 20000 - 330, oldCash);

  ASSERT_TRUE(TamaNendoKoshin(BookShown(), 2025, 1, f.NewPath()));
  f.LoadNew();
  TamaTotalsClear();
  int balances = 0;
  for (int k = 1; k <= TamaRecCount; ++k) {
    if (TamaRec(k).YakujoDate >= kJan1) continue;
    if (TamaRec(k).Code < 1000) ++balances;
    TamaLineCalc(0, k, row);
  }
  EXPECT_GT(balances, 0);
  EXPECT_EQ(oldCash, TamaTotals.TamaGenkin + TamaTotals.TamaGenkinChosei);
}

TEST(TamaNendo, ALinkWhosePartnerIsMissingGetsTheMarkerWithItsCount) {
  Roll f({{.pstn = 3, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 300,
           .kesai = {77}, .kesaiVol = {100}}});
  ASSERT_TRUE(TamaNendoKoshin(BookShown(), 2025, 1, f.NewPath()));
  f.LoadNew();
  ASSERT_GE(TamaRecCount, 1);
  EXPECT_EQ(1301, TamaRec(1).Code);
  EXPECT_EQ((std::vector<int32_t>{TamaNendoLostLink, 100, 0, 0}), Links(TamaRec(1)));
}

TEST(TamaNendo, RefusalsLeaveEveryFileAsItWas) {
  Roll f({{.pstn = 1, .code = 1301, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 300}});
  // not January
  platform::Status st = TamaNendoKoshin(BookShown(), 2025, 2, f.NewPath());
  EXPECT_NE(std::string::npos, st.Text().find("月の指定が違います")) << st.Text();
  EXPECT_FALSE(platform::FileExists(f.NewPath()));
  // a book with entries by that name already
  WriteBook(f.NewPath(), Header(1, TamaBookFormatDate, 45000, "x"), {Make({.pstn = 1, .code = 7203, .kabusu = 5})});
  const std::string there = ReadAll(f.NewPath());
  st = TamaNendoKoshin(BookShown(), 2025, 1, f.NewPath());
  EXPECT_NE(std::string::npos, st.Text().find("は存在します")) << st.Text();
  EXPECT_EQ(there, ReadAll(f.NewPath()));
  // the current book itself
  EXPECT_FALSE(TamaNendoKoshin(BookShown(), 2025, 1, f.BookPath(1)));
  // an empty book by that name is taken
  WriteBook(f.NewPath(), Header(0, TamaBookFormatDate, 45000, "x"), {});
  EXPECT_TRUE(TamaNendoKoshin(BookShown(), 2025, 1, f.NewPath()));
  // names
  for (const char* bad : {"../up", "a:b", "", "x\ty", "a/b"}) EXPECT_FALSE(TamaNendoPath(BookShown(), bad)) << bad;
  ASSERT_TRUE(TamaNendoPath(BookShown(), "玉帳List2025"));
  EXPECT_EQ(f.NewPath(), TamaNendoPath(BookShown(), "玉帳List2025").Value());
}

}  // namespace
