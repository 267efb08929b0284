// Ledger lines, realised profit and fee attribution on small hand-built books,
// with the amounts worked out by hand.
#include <gtest/gtest.h>

#include "BookFixture.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

std::string TrimLeadingSpaces(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

std::string CellOf(int32_t slot, int col) { return TrimLeadingSpaces(TamaGrid.Cell(col, slot)); }

// The book window's ledger over the whole book (no valuation list); row r is
// slot r (date order, no code-0 entries).
void Build() {
  TamaGrid.FixedRows = 1;
  TamaViewFlags = 0;
  platform::Status st = TamaGridDispCore();
  ASSERT_TRUE(st) << st.Text();
}

TEST(BookLedger, ACashPurchaseAndItsSale) {
  Book({{.pstn = 1, .kind = 0, .date = 45000, .kabuka = 50000, .kabusu = 1000, .t = 500, .z = 40,
         .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 2, .kind = 2, .date = 45010, .kabuka = 60000, .kabusu = 1000, .t = 600, .z = 48,
         .kesai = {1}, .kesaiVol = {1000}}});
  int row = 0;
  TamaTotalsClear();
  TamaLineCalc(1, 1, row);
  EXPECT_EQ(500000, TamaTotals.TamaGenbutsuGaku);
  EXPECT_EQ(-500540, TamaTotals.TamaGenkin);
  EXPECT_EQ("-540", CellOf(1, tamacol::Profit));
  EXPECT_EQ("500,000", CellOf(1, tamacol::Holdings));
  EXPECT_EQ("-500,540", CellOf(1, tamacol::Cash));
  TamaLineCalc(1, 2, row);
  EXPECT_EQ("99,352", CellOf(2, tamacol::Profit));
  EXPECT_EQ(99352, TamaTotals.TamaRieki + 540);
  EXPECT_EQ(98812, TamaTotals.TamaJitsuRieki);
  EXPECT_EQ("599,352", CellOf(2, tamacol::Cash));
  EXPECT_EQ("98,812", CellOf(2, tamacol::RealProfit));
  EXPECT_EQ("19.7%", CellOf(2, tamacol::Rate));
  EXPECT_EQ(0, TamaTotals.TamaGenbutsuGaku);
  EXPECT_EQ("", CellOf(2, tamacol::LinkStatus));  // fully linked both ways
}

TEST(BookLedger, UnlinkedSaleDividendAndCarriedCash) {
  Book({{.pstn = 1, .code = 104, .date = 45000, .kabuka = 7777},
        {.pstn = 2, .code = 100, .date = 45001, .kabuka = 1000000},
        {.pstn = 3, .code = 104, .date = 45002, .kabuka = 8888},
        {.pstn = 4, .kind = 2, .date = 45003, .kabuka = 60000, .kabusu = 100},
        {.pstn = 5, .kind = 129, .date = 45004, .kabuka = 123456}});
  Build();
  EXPECT_EQ("", CellOf(1, tamacol::Cash));  // no cash yet at that line
  EXPECT_EQ("8,888", CellOf(3, tamacol::Cash));
  EXPECT_EQ("未決裁", CellOf(4, tamacol::LinkStatus));
  EXPECT_EQ("", CellOf(4, tamacol::Profit));
  EXPECT_EQ("1,234", CellOf(5, tamacol::Profit));
  EXPECT_EQ("1,234", CellOf(5, tamacol::RealProfit));
  EXPECT_EQ(1234, TamaTotals.TamaRieki);
  EXPECT_EQ("", CellOf(5, tamacol::Price));
}

TEST(BookLedger, SettlementReadsTheCounterpartsBackLinks) {
  // a sale of 1,000 out of a purchase of 3,000 that names it
  Book({{.pstn = 1, .kind = 0, .kabuka = 110000, .kabusu = 3000, .t = 3000, .z = 240, .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 2, .kind = 2, .kabuka = 120000, .kabusu = 1000, .kesai = {1}, .kesaiVol = {1000}}});
  TamaSettleProfit(2);
  EXPECT_EQ(1000, TamaSettleResult.KesaiShares);
  EXPECT_EQ(1100000, TamaSettleResult.KesaiCost);
  EXPECT_EQ(1000, TamaSettleResult.Kesai.Tesuryo);
  EXPECT_EQ(80, TamaSettleResult.Kesai.Shohizei);
  EXPECT_EQ(1200000, TamaSettleResult.Amount);

  // a purchase that does not name the sale: the sale loses the link
  TamaRec(1).KesaiNo[0] = 9;
  TamaSettleProfit(2);
  EXPECT_EQ(0, TamaRec(2).KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(2).KesaiVol[0]);
  EXPECT_EQ(0, TamaSettleResult.KesaiCost);
  EXPECT_EQ(1200000, TamaSettleResult.Amount);  // its own part is always there

  // two links: both read while shares are open, the second skipped when the first covers all
  Book({{.pstn = 1, .kind = 0, .kabuka = 100000, .kabusu = 600, .kesai = {3}, .kesaiVol = {600}},
        {.pstn = 2, .kind = 0, .kabuka = 200000, .kabusu = 400, .kesai = {3}, .kesaiVol = {400}},
        {.pstn = 3, .kind = 2, .kabuka = 150000, .kabusu = 1000, .kesai = {1, 2}, .kesaiVol = {600, 400}}});
  TamaSettleProfit(3);
  EXPECT_EQ(1000, TamaSettleResult.KesaiShares);
  EXPECT_EQ(600000 + 800000, TamaSettleResult.KesaiCost);
  TamaRec(1).KesaiVol[0] = 1000;
  TamaSettleProfit(3);
  EXPECT_EQ(1000, TamaSettleResult.KesaiShares);
  EXPECT_EQ(1000000, TamaSettleResult.KesaiCost);
}

TEST(BookLedger, ExactAmountsAndProrations) {
  constexpr int64_t lo = INT32_MIN;
  struct {
    int64_t a, b, c, want;
  } halfUp[] = {{100, 57, 100, 57}, {5, 1, 3, 2}, {999, 300, 1000, 300}, {999, 700, 1000, 699}, {7, 0, 0, 0},
                {lo, lo, lo, lo + 1}};  // the extremes a crafted file can hold, without overflow
  for (auto t : halfUp) EXPECT_EQ(t.want, TamaProrateHalfUp(t.a, t.b, t.c)) << t.a << " " << t.b << "/" << t.c;
  EXPECT_EQ(15362, TamaLineAmountOf(102410, 15));  // 1,024.10 yen × 15
  EXPECT_EQ(4000000000LL, TamaLineAmountOf(2000000, 200000));  // no 32-bit overflow
  // a fee of 5 over 3 shares settled one at a time: 2 each time
  Book({{.pstn = 1, .kind = 0, .kabuka = 100, .kabusu = 3, .t = 5, .kesai = {2, 3, 4}, .kesaiVol = {1, 1, 1}},
        {.pstn = 2, .kind = 2, .kabusu = 1, .kesai = {1}, .kesaiVol = {1}},
        {.pstn = 3, .kind = 2, .kabusu = 1, .kesai = {1}, .kesaiVol = {1}},
        {.pstn = 4, .kind = 2, .kabusu = 1, .kesai = {1}, .kesaiVol = {1}}});
  for (int k = 2; k <= 4; ++k) {
    TamaSettleProfit(k);
    EXPECT_EQ(2, TamaSettleResult.Kesai.Tesuryo);
  }
}

TEST(BookLedger, ALinkAfterARemovedOneIsStillRead) {
  // link 2 names a purchase that does not name the sale: it goes, link 3 stays read
  Book({{.pstn = 1, .kind = 0, .kabuka = 100000, .kabusu = 300, .kesai = {9}, .kesaiVol = {300}},
        {.pstn = 2, .kind = 0, .kabuka = 100000, .kabusu = 300},
        {.pstn = 3, .kind = 0, .kabuka = 200000, .kabusu = 400, .kesai = {9}, .kesaiVol = {400}},
        {.pstn = 9, .kind = 2, .kabuka = 300000, .kabusu = 1000, .kesai = {1, 2, 3}, .kesaiVol = {300, 300, 400}}});
  for (int build = 0; build < 2; ++build) {
    TamaSettleProfit(4);
    EXPECT_EQ(300000 + 800000, TamaSettleResult.KesaiCost) << build;
  }
  EXPECT_EQ(3, TamaRec(4).KesaiNo[1]);
  EXPECT_EQ(0, TamaRec(4).KesaiNo[2]);
}

TEST(BookLedger, LevelByLevelProrationGivesTheRestToTheLastLink) {
  Book({{.pstn = 1, .kind = 0, .kabusu = 1000, .kesaiVol = {300, 700}}});
  EXPECT_EQ(299, TamaKesaiProrate(999, 1, 1));
  EXPECT_EQ(700, TamaKesaiProrate(999, 2, 1));
  EXPECT_EQ(0, TamaKesaiProrate(999, 5, 1));
  // links covering fewer shares leave part of the amount unattributed
  TamaRec(1).KesaiVol[1] = 200;
  EXPECT_EQ(299 + 200, TamaKesaiProrate(999, 1, 1) + TamaKesaiProrate(999, 2, 1));
}

TEST(BookLedger, TwoPartialCashSalesNeverCarryOneFeeTwice) {
  Book({{.pstn = 1, .kind = 0, .kabuka = 100000, .kabusu = 1000, .t = 999, .kesai = {2, 3}, .kesaiVol = {300, 700}},
        {.pstn = 2, .kind = 2, .kabuka = 110000, .kabusu = 300, .t = 10, .kesai = {1}, .kesaiVol = {300}},
        {.pstn = 3, .kind = 2, .kabuka = 110000, .kabusu = 700, .t = 20, .kesai = {1}, .kesaiVol = {700}}});
  SayaPairCostSum(2, nullptr);
  const int64_t first = SayaPairCost.Tesuryo;
  SayaPairCostSum(3, nullptr);
  const int64_t second = SayaPairCost.Tesuryo;
  EXPECT_EQ(10 + 299, first);
  EXPECT_EQ(20 + 700, second);
}

TEST(BookLedger, ADeliveryOfDepositedSharesKeepsItsLinksAndProfit) {
  // 株券入庫 of 1,000 shares delivered (信用品渡) to close a margin short sale
  Book({{.pstn = 20, .kind = 128, .date = 45000, .kabuka = 80000, .kabusu = 1000, .kesai = {21}, .kesaiVol = {1000}},
        {.pstn = 22, .code = 1301, .kind = 3, .date = 45001, .kabuka = 90000, .kabusu = 1000, .t = 900, .z = 72,
         .kesai = {21}, .kesaiVol = {1000}},
        {.pstn = 21, .kind = 5, .date = 45002, .kabuka = 90000, .kabusu = 1000, .t = 300, .m = 500, .i = 100,
         .kesai = {22}, .kesaiVol = {1000}, .ref = {20}, .refVol = {1000}}});
  Build();
  EXPECT_EQ(21, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(20, TamaRec(3).Ref[0]);
  // N = 900,000 − (900 + 72 + 300 + 500 + 100); P = N − 800,000
  EXPECT_EQ("98,128", CellOf(3, tamacol::Profit));
  // a delivery's commission shows and counts like every other stock line's
  EXPECT_EQ("300", CellOf(3, tamacol::Commission));
  EXPECT_EQ("900", CellOf(3, tamacol::Expenses));
  EXPECT_EQ(900 + 300, TamaTotals.TamaTesuryoKei);
  EXPECT_EQ(0, TamaTotals.TamaGenbutsuKabusu);
  EXPECT_EQ(0, TamaTotals.TamaShinyoUriKabusu);
  EXPECT_EQ(0, TamaTotals.TamaGenbutsuGaku);
  EXPECT_EQ("", CellOf(3, tamacol::LinkStatus));
}

TEST(BookLedger, APartlySoldDeliveryReceiptBooksTheMarginCostsOnItsOwnLine) {
  // margin buy 1,000 → 現引品受 1,000 → cash sale of 400, and a 信用品渡 of 600 out of the receipt
  Book({{.pstn = 1, .kind = 1, .date = 45000, .kabuka = 100000, .kabusu = 1000, .t = 1000, .z = 80,
         .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 10, .kind = 3, .date = 45001, .kabuka = 130000, .kabusu = 600, .t = 600, .z = 48,
         .kesai = {11}, .kesaiVol = {600}},
        {.pstn = 2, .kind = 33, .date = 45005, .kabuka = 100000, .kabusu = 1000, .t = 200, .z = 16, .m = 110,
         .i = 3000, .kesai = {1}, .kesaiVol = {1000}, .ref = {3, 11}, .refVol = {400, 600}},
        {.pstn = 3, .kind = 2, .date = 45010, .kabuka = 120000, .kabusu = 400, .t = 400, .z = 32, .kesai = {2},
         .kesaiVol = {400}},
        {.pstn = 11, .kind = 5, .date = 45011, .kabuka = 130000, .kabusu = 600, .kesai = {10}, .kesaiVol = {600},
         .ref = {2}, .refVol = {600}}});
  int row = 0;
  TamaTotalsClear();
  TamaLineCalc(1, 1, row);
  TamaLineCalc(1, 2, row);
  const int64_t before = TamaTotals.TamaJitsuRieki;
  TamaLineCalc(1, 3, row);
  // the receipt: −(fee + interest) − the margin buy's commission and tax
  EXPECT_EQ("-4,406", CellOf(3, tamacol::Profit));
  EXPECT_EQ(-4190, TamaTotals.TamaJitsuRieki - before);
  EXPECT_EQ("-4,190", CellOf(3, tamacol::RealProfit));
  // its delivery totals come from the sale's settlement link and the delivery's delivery link
  EXPECT_EQ(400 + 600, TamaSettleResult.RefShares);
  TamaLineCalc(1, 4, row);
  // the sale subtracts only the receipt's own fees, prorated: 80 + 6
  EXPECT_EQ("79,568", CellOf(4, tamacol::Profit));
  EXPECT_EQ("79,482", CellOf(4, tamacol::RealProfit));
  TamaLineCalc(1, 5, row);
  // the delivery finds the margin buy behind the receipt through its settlement links
  EXPECT_EQ(1000, TamaSettleResult.Sinyo.Tesuryo);
  EXPECT_EQ(80, TamaSettleResult.Sinyo.Shohizei);
  // N = 780,000 − (600 + 48); P = N − 600,000; Q = P − the receipt's own commission and tax on 600 shares
  EXPECT_EQ("179,352", CellOf(5, tamacol::Profit));
  EXPECT_EQ("179,222", CellOf(5, tamacol::RealProfit));
  EXPECT_EQ(0, TamaTotals.TamaShinyoKaiKabusu);
  EXPECT_EQ(0, TamaTotals.TamaShinyoUriKabusu);
  EXPECT_EQ(0, TamaTotals.TamaGenbutsuKabusu);
}

TEST(BookLedger, DeliveriesShowAndCountTheirCommission) {
  Book({{.pstn = 1, .kind = 1, .kabuka = 100000, .kabusu = 100, .kesai = {2}, .kesaiVol = {100}},
        {.pstn = 2, .kind = 33, .kabuka = 100000, .kabusu = 100, .t = 300, .z = 24, .kesai = {1}, .kesaiVol = {100}}});
  Build();
  EXPECT_EQ(300, TamaTotals.TamaTesuryoKei);
  EXPECT_EQ(24, TamaTotals.TamaShohizeiKei);
  EXPECT_EQ("300", CellOf(2, tamacol::Commission));
  EXPECT_EQ("324", CellOf(2, tamacol::Expenses));
}

TEST(BookLedger, AWithdrawalOfSharesMirrorsTheirDeposit) {
  Book({{.pstn = 1, .code = 100, .kabuka = 0},
        {.pstn = 2, .kind = 128, .date = 45001, .kabuka = 50000, .kabusu = 100, .kesai = {3}, .kesaiVol = {100}},
        {.pstn = 3, .kind = 130, .date = 45002, .kabuka = 60000, .kabusu = 100, .kesai = {2}, .kesaiVol = {100}}});
  Build();
  // holdings drop by the deposit's cost, principal by the withdrawal's amount
  EXPECT_EQ(0, TamaTotals.TamaGenbutsuGaku);
  EXPECT_EQ(50000 - 60000, TamaTotals.TamaGankin);
  EXPECT_EQ(0, TamaTotals.TamaGenbutsuKabusu);
  EXPECT_EQ("-50,000", CellOf(3, tamacol::Holdings));
  EXPECT_EQ("-60,000", CellOf(3, tamacol::Principal));
  EXPECT_EQ("10,000", CellOf(3, tamacol::Profit));
}

TEST(BookLedger, LinkStatusTexts) {
  Book({{.pstn = 1, .kind = 0, .kabusu = 1000, .kesai = {2}, .kesaiVol = {600}},
        {.pstn = 2, .kind = 2, .kabusu = 600, .kesai = {1}, .kesaiVol = {600}},
        {.pstn = 3, .kind = 2, .kabusu = 100, .kesai = {9}, .kesaiVol = {100}},
        {.pstn = 4, .kind = 5, .kabusu = 100, .kesai = {5}, .kesaiVol = {100}},
        {.pstn = 5, .kind = 3, .kabusu = 100, .kesai = {4}, .kesaiVol = {100}}});
  EXPECT_EQ("2(未400)", TamaLinkStatusOf(1).Text);
  EXPECT_TRUE(TamaLinkStatusOf(1).Fault);
  EXPECT_FALSE(TamaLinkStatusOf(2).Fault);
  EXPECT_EQ("相対不可", TamaLinkStatusOf(3).Text);
  EXPECT_EQ("5/未", TamaLinkStatusOf(4).Text);
  TamaRec(1).KozaKubun = 1;
  Build();
  EXPECT_EQ("特2(未400)未決裁", CellOf(1, tamacol::LinkStatus));
  EXPECT_EQ("", CellOf(2, tamacol::LinkStatus));
}

TEST(BookLedger, NamesAreCutWithoutSplittingACharacter) {
  Book({{.pstn = 1, .code = 1301, .kind = 0, .name = "あいうえおかきくけこさ"}});  // 22 bytes in Shift-JIS
  Build();
  EXPECT_EQ("あいうえおかきくけこ", CellOf(1, tamacol::Name));
  Book({{.pstn = 1, .code = 1301, .kind = 0, .name = "aあいうえおかきくけこ"}});  // 21 bytes: the last one would split
  Build();
  EXPECT_EQ("aあいうえおかきくけ", CellOf(1, tamacol::Name));
}

TEST(BookLedger, KindNames) {
  struct {
    int kind;
    const char* name;
  } cases[] = {{0, "現物買"}, {5, "信用品渡"}, {33, "現引品受"}, {64, "該当無 35..127"}, {131, ""},
               {133, "配当調整"}, {20, "該当無 12..31"}, {200, "該当無 133..255"}, {34, "該当無し"}};
  for (auto c : cases) EXPECT_EQ(c.name, TamaKubunNameGet(uint8_t(c.kind))) << c.kind;
}

}  // namespace
