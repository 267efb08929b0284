// The pair book as a row model: pairs of two legs in their sections, their
// role labels, amounts, profits and spreads, open legs valued at the stored
// closes or today's quote, the closing block, and the account totals it
// leaves alone.
#include <gtest/gtest.h>

#include "StoreSetUp.h"
#include "BookFixture.h"
#include "book/TamaBookCmd.h"
#include "book/TamaPair.h"
#include "book/TamaView.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

std::string At(int col, int row) { return Trim(TamaGrid.Cell(col, row)); }
int64_t Num(const std::string& s) { return CommaTextToInt(DelComma(Trim(s))); }
int32_t D(int m, int d) { return EncodeDay(2024, m, d); }

class BookPair : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    f_ = std::make_unique<DataFolderFixture>();
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    TamaGrid.FixedRows = 1;
    platform::SetFixedClock(D(6, 20));
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    ASSERT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = static_cast<uint16_t>(D(6, 14));
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    // flat closes up to 2024-06-14: 1301 at 600 yen, 1302 at 300 yen
    int slot = 0;
    for (auto [code, close] : {std::pair{1301, 600}, {1302, 300}}) {
      BarArrayClear(BarArrayFirst, BarArrayLast);
      int32_t d = D(6, 14);
      for (int32_t i = 1000; i >= 1; --i) {
        auto& b = BarArray[i];
        b.Date = static_cast<uint16_t>(d);
        b.Open = b.High = b.Low = b.Close = close;
        b.Volume = 1000;
        d = PrevTradingDay(d);
      }
      ++slot;
      ASSERT_TRUE(velmora_test::BarBlockPut(code, slot));
      MeigaraList[slot] = MeigaraRecordType{};
      MeigaraList[slot].Code = static_cast<uint16_t>(code);
      MeigaraList[slot].Slot = static_cast<uint16_t>(slot);
      MeigaraList[slot].Tani = 100;
    }
    KabukaFileSetClose();
    MeigaraList[3] = MeigaraRecordType{};
    MeigaraList[3].Code = 9999;
    MeigaraCount = 2;
    LatestDataDate = D(6, 14);
    SayaTamaMode = 1;
    Period(2024, 6, 14);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  void Period(int y, int m, int d) {
    TamaViewState.YearText = std::to_string(y);
    TamaViewState.MonthText = std::to_string(m);
    TamaViewState.DayText = std::to_string(d);
  }
  void Disp() {
    platform::Status st = TamaGridDispCore();
    ASSERT_TRUE(st) << st.Text();
  }
  // The first row at or after `from` whose column `col` reads `text`, else 0.
  int Find(const std::string& text, int col, int from = 1) {
    for (int r = from; r < TamaGrid.RowCount(); ++r)
      if (At(col, r) == text) return r;
    return 0;
  }
  // The row showing the entry `pstn`.
  int RowOfEntry(int32_t pstn) { return Find(std::to_string(pstn), Pstn); }
  std::unique_ptr<DataFolderFixture> f_;
};

void Pair(int32_t k, uint16_t no) { TamaRec(k).SayaNo = no; }

// 1301 bought 1000 at 1,234 and sold at 1,300; 1302 sold short 1000 at 500 and bought back at 450.
void ClosedPair() {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = D(3, 1), .kabuka = 123400, .kabusu = 1000, .t = 1000,
         .kesai = {3}, .kesaiVol = {1000}},
        {.pstn = 2, .code = 1302, .kind = 3, .date = D(3, 1), .kabuka = 50000, .kabusu = 1000, .t = 500,
         .kesai = {4}, .kesaiVol = {1000}},
        {.pstn = 3, .code = 1301, .kind = 2, .date = D(4, 1), .kabuka = 130000, .kabusu = 1000, .t = 1000,
         .j = 300, .kesai = {1}, .kesaiVol = {1000}},
        {.pstn = 4, .code = 1302, .kind = 9, .date = D(4, 1), .kabuka = 45000, .kabusu = 1000, .t = 500,
         .kesai = {2}, .kesaiVol = {1000}}});
  for (int k = 1; k <= 4; ++k) Pair(k, 24001);
}

TEST_F(BookPair, AClosedPairShowsItsLegsProfitsAndSpreadsInTheSettledSection) {
  ClosedPair();
  Disp();
  EXPECT_EQ("鞘番号", At(SayaNo, 0));
  EXPECT_EQ("理論株価", At(Hoshokin, 0));
  const int closedHead = Find("決裁済", SayaNo);
  const int openHead = Find("未決裁", SayaNo);
  ASSERT_GT(closedHead, 0);
  ASSERT_GT(openHead, closedHead);
  const int buy = RowOfEntry(1), sale = RowOfEntry(3), shortSell = RowOfEntry(2), cover = RowOfEntry(4);
  for (int r : {buy, sale, shortSell, cover}) {
    EXPECT_GT(r, closedHead);
    EXPECT_LT(r, openHead);
  }
  // 1,000 shares at 1,234 yen: 1,234,000 yen, 1,234 in thousands
  EXPECT_EQ("買仕掛", At(Margin, buy));
  EXPECT_EQ("1,234", At(Hoshokin, buy));
  EXPECT_EQ(1234000, Num(At(Funds, buy)));
  EXPECT_EQ("10", At(Fund, buy));  // units of 100 shares
  EXPECT_EQ("信売仕掛", At(Margin, shortSell));
  // the openings' spread: sell side − buy side in thousands (500 − 1,234), on the row completing it
  EXPECT_EQ("-734", At(Cash, std::max(buy, shortSell)));
  EXPECT_EQ("買仕掛決裁", At(Margin, sale));
  EXPECT_EQ(66000, Num(At(Profit, sale)));
  EXPECT_EQ(2300, Num(At(RealProfit, sale)));  // the sale's and the purchase's commission, the sale's tax
  EXPECT_EQ("売仕掛決裁", At(Margin, cover));
  EXPECT_EQ(50000, Num(At(Profit, cover)));  // sold at 500,000, bought back at 450,000
  // the pair's total: both legs, fees without taxes; no funds left for a rate
  const int total = Find("損益合計", Margin);
  ASSERT_GT(total, cover);
  EXPECT_EQ("24-001", At(SayaNo, total));
  EXPECT_EQ(116000, Num(At(Profit, total)));
  EXPECT_EQ(3000, Num(At(Commission, total)));
  EXPECT_EQ(300, Num(At(Taxes, total)));
  EXPECT_EQ(3000, Num(At(Expenses, total)));  // the fee total leaves the taxes out
  EXPECT_EQ("", At(20, total));
  // the settled section's total; nothing open
  const int closedTotal = Find("累計", Name, total);
  ASSERT_GT(closedTotal, 0);
  EXPECT_EQ("決裁済", At(Date, closedTotal));
  EXPECT_EQ(116000, Num(At(Profit, closedTotal)));
  const int openTotal = Find("値洗", Code, openHead);
  ASSERT_GT(openTotal, 0);
  EXPECT_EQ(0, Num(At(Profit, openTotal)));
  EXPECT_EQ("－", At(20, openTotal));  // no funds, no rate
  EXPECT_EQ("－", At(22, openTotal));
  EXPECT_EQ(116000, SayaPairBookResult.Grand.Profit);
}

// A leg whose stock is not in the stock list has no trading unit to count
// its units by: the user is told once per stock in a box titled 銘柄検索結果
// (before, nothing was said) and its units stay 0. A listed stock whose list
// gives no unit is no missing stock.
TEST_F(BookPair, ALegNotInTheStockListIsToldOnceAndItsUnitsStayZero) {
  ClosedPair();
  for (int k : {2, 4}) {
    TamaRec(k).Code = 1309;
    TamaRec(k).Name.Set("日東精機");
  }
  MeigaraList[2].Tani = 0;  // 1302 listed without a unit
  Disp();
  ASSERT_EQ(1u, TamaViewState.Messages.size());
  EXPECT_EQ("この銘柄コード(1309日東精機はありません", TamaViewState.Messages[0].Text);
  EXPECT_EQ("銘柄検索結果", TamaViewState.Messages[0].Caption);
  for (int k : {2, 4}) {
    EXPECT_EQ(0, TamaRec(TamaPstnSlot(k)).Tani);
    EXPECT_EQ(0, TamaRec(TamaPstnSlot(k)).SayaUnit);
  }
  EXPECT_EQ(100, TamaRec(TamaPstnSlot(1)).Tani);
  EXPECT_EQ(10, TamaRec(TamaPstnSlot(1)).SayaUnit);
  // the listed stock without a unit: its legs keep 0 units, and nothing is told
  for (int k : {2, 4}) TamaRec(TamaPstnSlot(k)).Code = 1302;
  Disp();
  EXPECT_TRUE(TamaViewState.Messages.empty());
}

// A click on a leg's link cell names the linked legs by the lines the pair
// book shows them on, not by their places in the book's array.
TEST_F(BookPair, TheLinkCellNamesTheLinkedLegsByTheirShownLines) {
  ClosedPair();
  Disp();
  const int buy = RowOfEntry(1), sale = RowOfEntry(3);
  ASSERT_GT(buy, 0);
  ASSERT_GT(sale, 0);
  const std::string saleLine = DelComma(At(Line, sale));
  ASSERT_FALSE(saleLine.empty());
  EXPECT_EQ(TamaRowAction::Redraw, TamaRowCommand(LinkStatus, buy));
  EXPECT_EQ("相対行", At(LinkStatus, 0));
  EXPECT_EQ(saleLine, At(LinkStatus, buy));
  // an open leg says so
  TamaRec(TamaPstnSlot(1)).KesaiNo[0] = 0;
  TamaRec(TamaPstnSlot(1)).KesaiVol[0] = 0;
  EXPECT_EQ(TamaRowAction::Redraw, TamaRowCommand(LinkStatus, buy));
  EXPECT_EQ("未決裁", At(LinkStatus, buy));
}

TEST_F(BookPair, AnOpenPairIsValuedAtTheNewestClosesWithEstimatedInterest) {
  Book({// an earlier margin closing gives the book's interest rate: 80,000 yen over 1,461 days on
        // 1,000,000 yen is 2.0 % a year
        {.pstn = 10, .code = 1302, .kind = 3, .date = D(1, 4) - 1460, .kabuka = 100000, .kabusu = 1000,
         .kesai = {11}, .kesaiVol = {1000}},
        {.pstn = 11, .code = 1302, .kind = 9, .date = D(1, 4), .kabuka = 100000, .kabusu = 1000, .i = 80000,
         .kesai = {10}, .kesaiVol = {1000}},
        {.pstn = 1, .code = 1301, .kind = 0, .date = D(5, 15), .kabuka = 50000, .kabusu = 1000, .t = 700},
        {.pstn = 2, .code = 1302, .kind = 3, .date = D(5, 15), .kabuka = 100000, .kabusu = 1000, .t = 900}});
  Pair(3, 24002);
  Pair(4, 24002);
  Disp();
  EXPECT_DOUBLE_EQ(2.0, SayaPairBookResult.KinriNenritsu);
  const int openHead = Find("未決裁", SayaNo);
  const int buy = RowOfEntry(1), shortSell = RowOfEntry(2);
  ASSERT_GT(buy, openHead);
  ASSERT_GT(shortSell, openHead);
  EXPECT_EQ("未決裁", At(LinkStatus, buy));  // once, though unlinked and open
  EXPECT_EQ("未決裁", At(LinkStatus, shortSell));
  // the buy closed at 600 on the newest stored day
  const int v1 = buy + 1;
  EXPECT_EQ("値 洗", At(Margin, v1).substr(3));
  EXPECT_EQ(DateToYymmdd(D(6, 14)), At(Date, v1));
  EXPECT_EQ("現物売", At(Kind, v1));
  EXPECT_EQ(600000, Num(At(Funds, v1)));
  EXPECT_EQ(100000, Num(At(Profit, v1)));
  EXPECT_EQ(1400, Num(At(RealProfit, v1)));  // its commission twice
  // the short: 30 days at 2.0 % on 1,000,000 yen: 1,642 yen of interest
  const int v2 = shortSell + 1;
  EXPECT_EQ("信用買埋", At(Kind, v2));
  EXPECT_EQ(700000, Num(At(Profit, v2)));  // sold at 1,000,000, valued at 300,000
  EXPECT_EQ(1642, Num(At(KanriKinri, v2)));
  EXPECT_EQ(900 + 900 + 1642, Num(At(RealProfit, v2)));
  EXPECT_EQ("30日", At(21, v2));
  // the open section's total carries the pair
  EXPECT_EQ(800000, SayaPairBookResult.Open.Profit);
  EXPECT_EQ(500000, SayaPairBookResult.Open.Funds);
  EXPECT_EQ(500000, SayaPairBookResult.HeldCashStock);
}

TEST_F(BookPair, TodaysQuoteValuesTheOpenLegsToday) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = D(5, 15), .kabuka = 50000, .kabusu = 1000},
        {.pstn = 2, .code = 1302, .kind = 3, .date = D(5, 15), .kabuka = 100000, .kabusu = 1000}});
  Pair(1, 24003);
  Pair(2, 24003);
  CurrentQuoteMode = 1;
  TamaViewState.QuoteFetch = [](int32_t code, int32_t& close) {
    if (code != 1301) return false;  // the other one fails: its stored close values it
    close = 700;
    return true;
  };
  Disp();
  const int v1 = RowOfEntry(1) + 1;
  EXPECT_EQ("値洗(時価)", At(Margin, v1));
  EXPECT_EQ(DateToYymmdd(D(6, 20)), At(Date, v1));
  EXPECT_EQ(700000, Num(At(Funds, v1)));
  const int v2 = RowOfEntry(2) + 1;
  EXPECT_EQ(DateToYymmdd(D(6, 14)), At(Date, v2));
  EXPECT_EQ(300000, Num(At(Funds, v2)));
}

TEST_F(BookPair, APairCarriedOverAMonthEndIsOpenInItsFirstMonthAndClosedInTheNext) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = D(5, 20), .kabuka = 50000, .kabusu = 1000,
         .kesai = {3}, .kesaiVol = {1000}},
        {.pstn = 2, .code = 1302, .kind = 3, .date = D(5, 20), .kabuka = 40000, .kabusu = 1000,
         .kesai = {4}, .kesaiVol = {1000}},
        {.pstn = 3, .code = 1301, .kind = 2, .date = D(6, 10), .kabuka = 60000, .kabusu = 1000,
         .kesai = {1}, .kesaiVol = {1000}},
        {.pstn = 4, .code = 1302, .kind = 9, .date = D(6, 10), .kabuka = 35000, .kabusu = 1000,
         .kesai = {2}, .kesaiVol = {1000}}});
  for (int k = 1; k <= 4; ++k) Pair(k, 24004);
  TamaDispMode = 1 | 4;
  Period(2024, 5, 31);
  Disp();
  EXPECT_EQ(0, SayaPairBookResult.Closed.Profit);
  // valued at the month's end: bought at 500, 600 on 2024-05-31; sold at 400, 300 there
  EXPECT_EQ(200000, SayaPairBookResult.Open.Profit);
  EXPECT_GT(RowOfEntry(1), Find("未決裁", SayaNo));
  EXPECT_EQ(0, RowOfEntry(3));  // the closings lie after the month

  // a pair opened and closed in May is carried into June's closing
  const int32_t n = TamaRecCount;
  TamaRec(n + 1) = Make({.pstn = 11, .code = 1301, .kind = 0, .date = D(5, 7), .kabuka = 50000, .kabusu = 100,
                         .kesai = {12}, .kesaiVol = {100}});
  TamaRec(n + 2) = Make({.pstn = 12, .code = 1301, .kind = 2, .date = D(5, 9), .kabuka = 51000, .kabusu = 100,
                         .kesai = {11}, .kesaiVol = {100}});
  TamaRec(n + 1).SayaNo = TamaRec(n + 2).SayaNo = 24009;
  TamaRecCount = n + 2;
  TamaDispMode = 1 | 4;
  Period(2024, 6, 14);
  Disp();
  EXPECT_EQ(1000, SayaPairBookResult.Carried.Profit);
  EXPECT_GT(Find("前月累", Date), 0);
  EXPECT_EQ(100000 + 50000, SayaPairBookResult.Closed.Profit);
  EXPECT_EQ(151000, SayaPairBookResult.Grand.Profit);
  EXPECT_EQ(0, SayaPairBookResult.Open.Profit);
  const int head = Find("当月決", SayaNo);
  ASSERT_GT(head, 0);
  EXPECT_GT(RowOfEntry(3), head);
  EXPECT_GT(Find("当月収", Date), 0);
}

TEST_F(BookPair, APairWithOneLegOpenIsListedOnlyAmongTheOpenPairs) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = D(5, 15), .kabuka = 50000, .kabusu = 1000,
         .kesai = {3}, .kesaiVol = {1000}},
        {.pstn = 2, .code = 1302, .kind = 3, .date = D(5, 15), .kabuka = 40000, .kabusu = 1000},
        {.pstn = 3, .code = 1301, .kind = 2, .date = D(6, 3), .kabuka = 58000, .kabusu = 1000,
         .kesai = {1}, .kesaiVol = {1000}}});
  for (int k = 1; k <= 3; ++k) Pair(k, 24007);
  Disp();
  const int openHead = Find("未決裁", SayaNo);
  EXPECT_GT(RowOfEntry(1), openHead);
  EXPECT_GT(RowOfEntry(3), openHead);
  EXPECT_EQ(0, SayaPairBookResult.Closed.Profit);
  // the sale's 80,000 and the short valued at 300: 100,000
  EXPECT_EQ(180000, SayaPairBookResult.Open.Profit);
}

TEST_F(BookPair, AHedgeOfTheBuyLegIsValuedAsAShort) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = D(5, 15), .kabuka = 50000, .kabusu = 1000},
        {.pstn = 2, .code = 1302, .kind = 3, .date = D(5, 15), .kabuka = 40000, .kabusu = 1000},
        {.pstn = 3, .code = 1301, .kind = 3, .date = D(6, 3), .kabuka = 65000, .kabusu = 1000}});
  for (int k = 1; k <= 3; ++k) Pair(k, 24005);
  Disp();
  const int hedge = RowOfEntry(3);
  ASSERT_GT(hedge, 0);
  EXPECT_EQ("買仕掛決裁", At(Margin, hedge));
  EXPECT_EQ("信用買埋", At(Kind, hedge + 1));
  EXPECT_EQ(50000, Num(At(Profit, hedge + 1)));  // sold at 650,000, valued at 600,000
}

TEST_F(BookPair, AReceiptChainClosesThroughItsDeliveryLinks) {
  // margin buy -> 現引品受 -> cash sale on the buy leg; the short covered on the other
  Book({{.pstn = 1, .code = 1301, .kind = 1, .date = D(3, 1), .kabuka = 50000, .kabusu = 1000,
         .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 5, .code = 1302, .kind = 3, .date = D(3, 1), .kabuka = 40000, .kabusu = 1000,
         .kesai = {6}, .kesaiVol = {1000}},
        {.pstn = 2, .code = 1301, .kind = 33, .date = D(3, 15), .kabuka = 50000, .kabusu = 1000,
         .kesai = {1}, .kesaiVol = {1000}, .ref = {3}, .refVol = {1000}},
        {.pstn = 3, .code = 1301, .kind = 2, .date = D(4, 1), .kabuka = 58000, .kabusu = 1000,
         .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 6, .code = 1302, .kind = 9, .date = D(4, 1), .kabuka = 38000, .kabusu = 1000,
         .kesai = {5}, .kesaiVol = {1000}}});
  for (int k = 1; k <= 5; ++k) Pair(k, 24006);
  Disp();
  EXPECT_EQ("買仕掛", At(Margin, RowOfEntry(2)));
  const int sale = RowOfEntry(3);
  EXPECT_EQ("買仕掛決裁", At(Margin, sale));
  EXPECT_EQ(80000, Num(At(Profit, sale)));
  EXPECT_EQ(20000, Num(At(Profit, RowOfEntry(6))));
  EXPECT_EQ(100000, SayaPairBookResult.Closed.Profit);
  EXPECT_EQ(0, SayaPairBookResult.Open.Profit);
}

TEST_F(BookPair, ABookWithoutPairsShowsItsSectionsAndPrincipal) {
  Book({{.pstn = 1, .code = 100, .kind = 0, .date = D(1, 5), .kabuka = 3000000, .name = "鞘取元金"},
        {.pstn = 2, .code = 1301, .kind = 0, .date = D(2, 1), .kabuka = 50000, .kabusu = 1000}});
  Disp();
  EXPECT_GT(Find("決裁済", SayaNo), 0);
  EXPECT_GT(Find("未決裁", SayaNo), 0);
  const int principal = Find("鞘取元金", Hoshokin);
  ASSERT_GT(principal, 0);
  EXPECT_EQ(3000000, Num(At(Funds, principal)));
  EXPECT_EQ(3000000, SayaPairBookResult.Principal);
  // held cash stock and what is free to reinvest
  EXPECT_EQ(500000, Num(At(Funds, Find("手持現物", Hoshokin))));
  EXPECT_EQ(2500000, Num(At(Funds, Find("再投資可", Hoshokin))));
  EXPECT_EQ("－", At(20, Find("総合計", Date)));
}

TEST_F(BookPair, ThePairBookLeavesTheAccountTotalsAlone) {
  ClosedPair();
  ASSERT_TRUE(BookSave());
  TeisuRec.Kouza[0].KouzaGenkin = 12345;
  TeisuRec.Kouza[0].KouzaSoneki = 678;
  Disp();
  EXPECT_EQ(12345, TeisuRec.Kouza[0].KouzaGenkin);
  EXPECT_EQ(678, TeisuRec.Kouza[0].KouzaSoneki);
  // the plain book writes them
  SayaTamaMode = 0;
  Disp();
  EXPECT_NE(12345, TeisuRec.Kouza[0].KouzaGenkin);
}


// A closing of an earlier month is valued at its own closes even in quote mode.
TEST_F(BookPair, QuoteModeLeavesAPastClosingAtItsOwnCloses) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = D(5, 20), .kabuka = 50000, .kabusu = 1000,
         .kesai = {3}, .kesaiVol = {1000}},
        {.pstn = 2, .code = 1302, .kind = 3, .date = D(5, 20), .kabuka = 40000, .kabusu = 1000,
         .kesai = {4}, .kesaiVol = {1000}},
        {.pstn = 3, .code = 1301, .kind = 2, .date = D(6, 10), .kabuka = 60000, .kabusu = 1000,
         .kesai = {1}, .kesaiVol = {1000}},
        {.pstn = 4, .code = 1302, .kind = 9, .date = D(6, 10), .kabuka = 35000, .kabusu = 1000,
         .kesai = {2}, .kesaiVol = {1000}}});
  for (int k = 1; k <= 4; ++k) Pair(k, 24004);
  CurrentQuoteMode = 1;
  TamaViewState.QuoteFetch = [](int32_t, int32_t& close) { close = 999; return true; };
  TamaDispMode = 1 | 4;
  Period(2024, 5, 31);
  Disp();
  // valued at the month end's closes, as without quote mode
  EXPECT_EQ(200000, SayaPairBookResult.Open.Profit);
  const int v1 = RowOfEntry(1) + 1;
  EXPECT_EQ(DateToYymmdd(D(5, 31)), At(Date, v1));
}
}  // namespace
