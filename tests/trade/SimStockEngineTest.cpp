// The stock engine of the results book: sizing from the capital in each mode,
// the per-row figures, drawdown notes, the summary rows of a six-trade book
// and the stop on an amount beyond 32 bits.
#include "SimBookFixture.h"

namespace simbook_test {
namespace {

// Checks the stock engine end to end: a test sets the global mode flags, unit and capital text,
// fills the book with StockBook, runs KabukaSimCalc, then reads the results from SimRecordRows and
// from the grid through Cell(column, row). Prices are in hundredths of a yen, so 123400 is 1,234
// yen. A trade lists entry date, entry price, shares, direction (1 or -1), exit date and exit
// price, with 0, 0 for a trade still open. After n trades the summary takes row n+1 for headings,
// n+2 for profits and n+3 for losses.
class StockEngineTest : public SimBookTest {};

// In the first case one unit costs 1,234 x 100 = 123,400 yen, so 300,000 pays for two units, 200
// shares. At 3,500 yen one unit of 100 costs 350,000, more than the capital, and the row is noted
// instead of being sized to zero.
TEST_F(StockEngineTest, SharesFollowTheCapitalAndTheMode) {
  struct Case {
    const char* what;
    uint8_t dispFlags;
    uint8_t fixed;
    uint16_t unit;
    const char* capital;
    Trade trade;
    int32_t shares;
    const char* drawDown;  // column 16 before the final multiple
  } cases[] = {
      {"capital over price x unit", 0, 0, 100, "300,000", {D(2023, 4, 3), 123400, 0, 1, D(2023, 4, 13), 130000}, 200, ""},
      {"variable shares, price too high", 64, 0, 100, "300,000", {D(2023, 4, 3), 350000, 0, 1, 0, 0}, 100, "株価超過"},
      {"cumulative, unit 1, price too high", 8, 0, 1, "3,000", {D(2023, 4, 3), 350000, 7, 1, 0, 0}, 7, "株価超過"},
      {"fixed book, empty capital", 0, 1, 100, "", {D(2023, 4, 3), 123400, 300, 1, 0, 0}, 300, ""},
      {"stored shares stand without a mode", 0, 0, 100, "300,000", {D(2023, 4, 3), 123400, 500, 1, 0, 0}, 500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The settings are globals shared by the cases, so all four are written on every pass; one
    // left out would carry over from the case before.
    TeisuRec.SimDispFlags = c.dispFlags;
    SimRecordFlags = c.fixed;
    MeigaraList[1].Tani = c.unit;
    SimSeisekiState.SimBookCapitalText = c.capital;
    StockBook({c.trade});
    ASSERT_TRUE(KabukaSimCalc());
    EXPECT_EQ(SimRecordRows[1].Kabusu, c.shares);
    // A closed last trade shows the final multiple in this column, so only open trades can be
    // compared here.
    if (c.trade.exit == 0) { EXPECT_EQ(Cell(simcol::DrawDown, 1), c.drawDown); }
  }
}

TEST_F(StockEngineTest, FirstRunSetsTheCapitalFieldAndASecondRunKeepsTheShares) {
  SimSeisekiState.SimBookCapitalText = "300,000";
  StockBook({{D(2023, 4, 3), 123400, 0, 1, D(2023, 4, 13), 130000}});
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(Cell(simcol::Kabusu, 1), "200");
  EXPECT_EQ(Cell(simcol::Shikin, 1), "246,800");
  // The run writes the cost of the position back into the field: 200 x 1,234 = 246,800. The second
  // run therefore starts from that amount, which still covers exactly two units.
  EXPECT_EQ(Trim(SimSeisekiState.SimBookCapitalText), "246,800");
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(SimRecordRows[1].Kabusu, 200);
  EXPECT_EQ(Trim(SimSeisekiState.SimBookSharesText), "200");
}

TEST_F(StockEngineTest, EmptyCapitalFieldBecomesThreeHundredThousand) {
  SimSeisekiState.SimBookCapitalText = "";
  StockBook({{D(2023, 4, 3), 123400, 0, 1, 0, 0}});
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(SimSeisekiState.SimBookCapitalText, "300,000");
  EXPECT_EQ(SimRecordRows[1].Kabusu, 200);
}

TEST_F(StockEngineTest, DayTradeOpenTradeAndFixedOpenTrade) {
  SimSeisekiState.SimBookCapitalText = "300,000";
  StockBook({{D(2023, 4, 3), 100000, 100, 1, D(2023, 4, 3), 101000}, {D(2023, 4, 10), 100000, 100, -1, 0, 0}});
  ASSERT_TRUE(KabukaSimCalc());
  // Entry and exit on the same day give a period of zero days, over which no annual rate can be
  // worked out, hence the dash in the next check.
  EXPECT_EQ(Cell(simcol::Kikan, 1), "0日");
  EXPECT_EQ(Cell(simcol::Nenritsu, 1), "－");
  EXPECT_EQ(Cell(simcol::RuikeiNenritsu, 1), "0%");  // the annual sum is unchanged
  EXPECT_EQ(Cell(simcol::Kubun, 2), "↓信売");
  EXPECT_EQ(Cell(simcol::Soneki, 2), "0");
  EXPECT_EQ(Cell(simcol::KessaiDate, 2), "");
  EXPECT_EQ(Cell(2, 4), "1");     // one win in the summary
  EXPECT_EQ(Cell(7, 4), "100%");  // of one closed trade: the open trade counts nowhere
  EXPECT_EQ(Cell(2, 5), "");      // and is no loss

  // The same rows run again as a fixed book, where the open trade's profit cell is blank rather
  // than "0".
  SimRecordFlags = 1;
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(Cell(simcol::Soneki, 2), "");
}

TEST_F(StockEngineTest, RowsAreOrderedByEntryDate) {
  StockBook({{D(2023, 6, 1), 100000, 100, 1, 0, 0},
             {D(2023, 1, 5), 110000, 100, 1, D(2023, 1, 9), 111000},
             {D(2023, 3, 1), 120000, 100, 1, D(2023, 3, 9), 121000}});
  SimRecordFlags = 1;
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(Cell(simcol::ShikakeDate, 1), "23/01/05");
  EXPECT_EQ(Cell(simcol::ShikakeDate, 2), "23/03/01");
  EXPECT_EQ(Cell(simcol::ShikakeDate, 3), "23/06/01");
  // The stored rows are sorted too, not just their display: this price was entered in the second
  // trade.
  EXPECT_EQ(SimRecordRows[1].ShikakeKabuka, 110000);
}

TEST_F(StockEngineTest, LosingRunNotesEachNewLowAndTheLastRowShowsTheMultiple) {
  SimRecordFlags = 1;
  // The running total goes -5,000, -3,000, -13,000, -14,000. Row 2 recovers and so gets no note,
  // while row 3 is noted because it falls below the earlier low of -5,000.
  StockBook({{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 10), 95000},
             {D(2023, 2, 1), 100000, 100, 1, D(2023, 2, 10), 102000},
             {D(2023, 3, 1), 100000, 100, 1, D(2023, 3, 10), 90000},
             {D(2023, 4, 1), 100000, 100, 1, D(2023, 4, 10), 99000}});
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(Cell(simcol::DrawDown, 1), "-5,000");
  EXPECT_EQ(Cell(simcol::DrawDown, 2), "");
  EXPECT_EQ(Cell(simcol::DrawDown, 3), "-13,000");
  EXPECT_EQ(Cell(simcol::DrawDown, 4), "0.86倍");  // S = -14,000 on 100,000: the multiple replaces the low
  EXPECT_EQ(Cell(11, 6), "-14,000");  // the summary's running total, down at its low
}

// Six trades of 100 shares (a fixed book): four wins (one a day trade), two losses.
TEST_F(StockEngineTest, SummaryRowsOfSixTrades) {
  SimRecordFlags = 1;
  // The results in order are +10,000, -5,000, +10,000, +3,002, -5,000 and +20,000: wins of 43,002
  // less losses of 10,000 leave 33,002. The trades with direction -1 gain when the price falls.
  StockBook({{D(2023, 1, 10), 100000, 100, 1, D(2023, 1, 20), 110000},
             {D(2023, 2, 1), 105000, 100, 1, D(2023, 2, 15), 100000},
             {D(2023, 3, 1), 120000, 100, -1, D(2023, 3, 11), 110000},
             {D(2023, 4, 3), 90000, 100, 1, D(2023, 4, 3), 93002},
             {D(2023, 5, 1), 80000, 100, -1, D(2023, 5, 31), 85000},
             {D(2023, 6, 1), 100000, 100, 1, D(2023, 7, 1), 120000}});
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(SimRecordState.Grid.RowCount(), 11);
  EXPECT_EQ(Cell(simcol::SonekiRitsu, 2), "-4.8%");
  EXPECT_EQ(Cell(simcol::Nenritsu, 4), "－");
  EXPECT_EQ(Cell(simcol::TasseiRitsu, 6), "133%");
  EXPECT_EQ(Cell(simcol::DrawDown, 6), "1.33倍");
  const std::vector<std::string> heads = {"", "", "回数", "平均", "合計損益", "平均率", "平均損益", "勝敗率", "平均年率",
                                          "", "日数", "損益累計", "損益率", "累計損益", "資金比", "年換算", ""};
  // The day trade counts as a win of zero days: (10 + 10 + 0 + 30) / 4 = 12.5. The average rate is
  // the average profit over the first trade's 100,000 yen, 10.75%, and the annual one is 10.75 /
  // 12.5 x 365.25 = 314.1%.
  const std::vector<std::string> profit = {"", "　　 利益", "4", "12.5日", "43,002", "10.8%", "10,750", "66.7%",
                                           "314.1%", "合計", "94日", "33,002", "33%", "年率", "損益年率", "損益", ""};
  // The 118.8% is the sum of the trades' own annual rates divided by all six trades, the day trade
  // adding nothing to the sum. The 128.2% instead annualises the whole result: 33% over 94 days x
  // 365.25, which gives the multiple 1 + 1.28 = 2.28.
  const std::vector<std::string> loss = {"", "　　 損失", "2", "22日", "-10,000", "-5%", "-5,000", "33.3%", "-83%",
                                         "平均", "15.67日", "5,500", "5.5%", "118.8%", "128.2%", "128,234", "2.28倍"};
  for (int c = 1; c < simcol::Count; ++c) {
    EXPECT_EQ(Cell(c, 7), heads[size_t(c)]) << "headings, column " << c;
    EXPECT_EQ(Cell(c, 8), profit[size_t(c)]) << "profit row, column " << c;
    EXPECT_EQ(Cell(c, 9), loss[size_t(c)]) << "loss row, column " << c;
  }
  EXPECT_EQ(SimRecordState.SimpleMultiple, "2.28倍");
}

TEST_F(StockEngineTest, AnExitAmountBeyondThirtyTwoBitsStopsTheRun) {
  SimRecordFlags = 1;
  // Only the second trade's exit overflows: 100,000 shares x 50,000 yen is 5,000,000,000, above
  // the signed 32-bit limit of 2,147,483,647, while its entry amount of 100,000,000 fits. Row 1
  // keeps its figures and row 3 is never reached.
  StockBook({{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000},
             {D(2023, 2, 1), 100000, 100000, 1, D(2023, 2, 9), 5000000},
             {D(2023, 3, 1), 100000, 100, 1, D(2023, 3, 9), 101000}});
  const platform::Status s = KabukaSimCalc();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.Message(), "演算結果が巨大になりました。中断します。");
  EXPECT_EQ(Cell(simcol::Soneki, 1), "1,000");
  EXPECT_EQ(Cell(simcol::Soneki, 2), "");
  EXPECT_EQ(Cell(simcol::Gyo, 3), "");
  // With three trades the headings would stand on row 4, so an empty cell here shows that the
  // summary was not written.
  EXPECT_EQ(Cell(2, 4), "");  // no summary
}

TEST_F(StockEngineTest, UnitZeroOrPriceUnderOneYenLeavesTheStoredShares) {
  MeigaraList[1].Tani = 0;
  SimSeisekiState.SimBookCapitalText = "300,000";
  TeisuRec.SimDispFlags = 64;
  // A price of 50 is half a yen. The 100 stored shares gain 0.10 yen apiece, which is the 10
  // checked below.
  StockBook({{D(2023, 1, 5), 50, 100, 1, D(2023, 1, 9), 60}});
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(SimRecordRows[1].Kabusu, 100);
  EXPECT_EQ(Cell(simcol::Soneki, 1), "10");
  // With a valid unit again, the low price alone must keep the shares from being resized in this
  // mode.
  MeigaraList[1].Tani = 100;
  TeisuRec.SimDispFlags = 8;
  StockBook({{D(2023, 1, 5), 50, 100, 1, D(2023, 1, 9), 60}});
  ASSERT_TRUE(KabukaSimCalc());
  EXPECT_EQ(SimRecordRows[1].Kabusu, 100);
}

}  // namespace
}  // namespace simbook_test
