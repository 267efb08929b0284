// The book's orderings: the Shell sort's gaps and the date, stock and pair orders.
#include <gtest/gtest.h>

#include "BookFixture.h"

using namespace book_test;

namespace {

// Reads the book in its present array order, slots 1 to TamaRecCount, so a test can compare a
// whole sort with one list of entry numbers.
std::vector<int32_t> Pstns() {
  std::vector<int32_t> v;
  for (int32_t k = 1; k <= TamaRecCount; ++k) v.push_back(TamaRec(k).Pstn);
  return v;
}

// Each gap is three quarters of the one before, rounded down: 100 gives 75, then 56, 42. The step
// after 12 would be 9, but 11 is expected. The last gap must be 1, even for a single entry, where
// three quarters rounds to 0.
TEST(BookOrder, TheGapsFor100Entries) {
  EXPECT_EQ((std::vector<int32_t>{75, 56, 42, 31, 23, 17, 12, 11, 8, 6, 4, 3, 2, 1}), TamaShellGaps(100));
  EXPECT_EQ((std::vector<int32_t>{1}), TamaShellGaps(1));
}

// Small money keys fall below the stock codes, which are their own keys (1301), and keys from
// 10001 fall above four-digit codes. That lets one number comparison put money before or after the
// stocks.
TEST(BookOrder, KeysOfMoneyAndKinds) {
  struct {
    int32_t code, key;
  } money[] = {{100, 1}, {101, 10001}, {200, 2}, {201, 10002}, {401, 3}, {400, 10003}, {411, 4},
               {410, 10004}, {421, 5}, {420, 10005}, {431, 6}, {430, 10006}, {601, 7}, {600, 10007},
               {300, 44}, {500, 10058}, {102, 100010}, {999, 100010}, {1301, 1301}};
  for (auto c : money) EXPECT_EQ(c.key, TamaMoneyKey(c.code)) << c.code;
  EXPECT_EQ(12, TamaKubunKey(0));
  EXPECT_EQ(19, TamaKubunKey(2));
  EXPECT_EQ(33, TamaKubunKey(130));
  EXPECT_EQ(TamaKubunKey(64), TamaKubunKey(131));  // unnamed kinds share one fixed key
  // The two kind keys are separate scales: kind 0 is 12 in one and 1 in the other, so they cannot
  // be compared with each other.
  EXPECT_EQ(1, TamaSayaKubunKey(0));
  EXPECT_EQ(18, TamaSayaKubunKey(5));
}

TEST(BookOrder, WithinADateMoneyInThenStocksThenMoneyOut) {
  Book({{.pstn = 1, .code = 500, .date = 45001},
        {.pstn = 2, .code = 2000, .kind = 2, .date = 45001},
        {.pstn = 3, .code = 101, .date = 45001},
        {.pstn = 4, .code = 1301, .kind = 0, .date = 45001},
        {.pstn = 5, .code = 100, .date = 45001},
        {.pstn = 6, .code = 2000, .kind = 0, .date = 45001},
        {.pstn = 7, .code = 1301, .kind = 0, .date = 45000}});
  // Entry 7 leads by its earlier date. On 45001 the keys run 1 (code 100), 1301, 2000 twice, 10001
  // (code 101) and 10058 (code 500); the two entries of stock 2000 are split by kind, 12 before
  // 19.
  TamaHizukeJunSort(1, TamaRecCount, 1, 1);
  EXPECT_EQ((std::vector<int32_t>{7, 5, 4, 6, 2, 3, 1}), Pstns());
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    EXPECT_EQ(k, TamaRec(k).LineNo);
    EXPECT_EQ(k, TamaRec(k).HizukeLine);
  }
  // newest first
  TamaHizukeJunSort(1, TamaRecCount, 0, 1);
  EXPECT_EQ(7, TamaRec(TamaRecCount).Pstn);
  // by settlement date
  TamaRec(Slot(7)).UkewatashiDate = 45100;
  // By trade date entry 7 is the oldest and would come first, so finding it last in an ascending
  // sort shows that the settlement date was used.
  TamaUkewatashiMode = 1;
  TamaHizukeJunSort(1, TamaRecCount, 1, 1);
  EXPECT_EQ(7, TamaRec(TamaRecCount).Pstn);
}

TEST(BookOrder, StockOrderByCodeDateKindAndShares) {
  Book({{.pstn = 1, .code = 1301, .kind = 2, .date = 45002, .kabusu = 100},
        {.pstn = 2, .code = 1301, .kind = 2, .date = 45002, .kabusu = 300},
        {.pstn = 3, .code = 1301, .kind = 0, .date = 45002, .kabusu = 400},
        {.pstn = 4, .code = 100, .date = 45003},
        {.pstn = 5, .code = 1301, .kind = 0, .date = 45001},
        {.pstn = 6, .code = 500, .date = 45000},
        {.pstn = 7, .code = 100, .date = 45000},
        {.pstn = 8, .code = 1400, .kind = 0, .date = 45000}});
  // The code outranks the date here: entry 6 is from 45000 yet follows entry 4 from 45003. Sales 1
  // and 2 share code, date and kind, so only the shares, 300 before 100, can put 2 first.
  TamaMeigaraJunSort(1, TamaRecCount, 1, 1);
  // money before the stocks: deposits by date, then the expense; each stock by date, purchase before sales, larger sale first
  EXPECT_EQ((std::vector<int32_t>{7, 4, 6, 5, 3, 2, 1, 8}), Pstns());
  for (int32_t k = 1; k <= TamaRecCount; ++k) EXPECT_EQ(k, TamaRec(k).LineNo);
  // descending: money last, in code order only
  TamaMeigaraJunSort(1, TamaRecCount, 1, 0);
  const auto v = Pstns();
  EXPECT_EQ(8, v[0]);
  EXPECT_EQ(500, TamaRec(6).Code);
  EXPECT_EQ(100, TamaRec(7).Code);
  EXPECT_EQ(100, TamaRec(8).Code);
}

TEST(BookOrder, PairOrderPutsPrincipalFirstAndKeepsThePairsTogether) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = 45002, .name = ""},
        {.pstn = 2, .code = 100, .date = 45005, .name = "鞘取元金元入"},
        {.pstn = 3, .code = 1400, .kind = 3, .date = 45000},
        {.pstn = 4, .code = 1301, .kind = 1, .date = 45001},
        {.pstn = 5, .code = 1400, .kind = 9, .date = 45003}});
  // Entries 1 and 2 keep no pair number, yet belong at opposite ends, so the number alone cannot
  // decide their places.
  TamaRec(3).SayaNo = TamaRec(4).SayaNo = TamaRec(5).SayaNo = 24001;
  TamaSayaJunSort(1, TamaRecCount);
  EXPECT_EQ(2, TamaRec(1).Pstn);  // principal first
  EXPECT_EQ(1, TamaRec(TamaRecCount).Pstn);  // no pair: last
  // the pair started with a margin short sale: the stock direction is left descending
  EXPECT_EQ(3, TamaRec(2).Pstn);
  // The sort changes this shared direction setting as a side effect, which code running after it
  // will see.
  EXPECT_EQ(0, TamaMeigaraSeiJun);
  // pair numbers of 2033 on (above 32767) sort as the numbers they are
  TamaRec(TamaRecCount).SayaNo = 33001;
  // Read as a signed 16-bit value, 33001 would be -32535 and sort ahead of pair 24001.
  TamaSayaJunSort(1, TamaRecCount);
  EXPECT_EQ(2, TamaRec(1).Pstn);
  EXPECT_EQ(33001, TamaRec(TamaRecCount).SayaNo);
}

}  // namespace

namespace {

TEST(BookOrder, PairNumbersRenumberedByFirstTradeDateWithinEachYear) {
  Book({{.pstn = 1, .code = 1301, .kind = 1, .date = 45010},
        {.pstn = 2, .code = 1400, .kind = 3, .date = 45010},
        {.pstn = 3, .code = 1301, .kind = 11, .date = 45020},
        {.pstn = 4, .code = 2000, .kind = 0, .date = 45000},
        {.pstn = 5, .code = 3000, .kind = 3, .date = 45001},
        {.pstn = 6, .code = 4000, .kind = 1, .date = 45400},
        {.pstn = 7, .code = 100, .date = 45000},
        {.pstn = 8, .code = 5000, .kind = 129, .date = 45003}});
  const uint16_t numbers[] = {24005, 24005, 24005, 24002, 24002, 25007, 24009, 24001};
  for (int k = 1; k <= 8; ++k) TamaRec(k).SayaNo = numbers[k - 1];
  TamaCurLine = 3;  // the entry window edits pstn 3
  // Pair 24002 starts on 45000 and pair 24005 on 45010, so they become 24001 and 24002. The new
  // 24002 is also an old number, and the two pairs must not merge. Counting restarts under 25,
  // where 25007 becomes 25001. Entry 8 loses its 24001 and does not hold that number back.
  TamaSayaNoRenumber(true);
  EXPECT_EQ(24002, TamaRec(Slot(1)).SayaNo);
  EXPECT_EQ(24002, TamaRec(Slot(2)).SayaNo);
  EXPECT_EQ(24002, TamaRec(Slot(3)).SayaNo);
  EXPECT_EQ(24001, TamaRec(Slot(4)).SayaNo);
  EXPECT_EQ(24001, TamaRec(Slot(5)).SayaNo);
  EXPECT_EQ(25001, TamaRec(Slot(6)).SayaNo);
  EXPECT_EQ(0, TamaRec(Slot(7)).SayaNo);  // money entries have none
  EXPECT_EQ(0, TamaRec(Slot(8)).SayaNo);  // nor kinds from 34 on
  // The current line must still point at the entry being edited, whichever slot it has after the
  // renumbering.
  EXPECT_EQ(Slot(3), TamaCurLine);
  for (int32_t k = 1; k <= TamaRecCount; ++k)
    if (TamaRec(k).SayaNo != 0) { EXPECT_EQ(0, TamaRec(k).SortKey); }
}

}  // namespace
