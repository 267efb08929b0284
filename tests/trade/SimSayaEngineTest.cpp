// The spread engine: sizing both legs in cumulative mode, the legs' P&L by
// direction and swap, exit dates carried, undated rows leaving the book, the
// date order across centuries, no division by a zero amount or price, and
// the pair's rates written into its pair-list record (the record of the
// book's pair, wherever the list has moved it).
#include <cmath>

#include "FileHelpers.h"
#include "SimBookFixture.h"
#include "trade/SimRecordSaya.h"

namespace simbook_test {
namespace {

using namespace sayacol;

class SayaEngineTest : public SimBookTest {
 protected:
  void SetUp() override {
    SimBookTest::SetUp();
    PairList();
  }
  // Leg A 1,000 @500 bought, leg B 2,000 @250 sold; out a month later.
  static PairTrade Trade1() { return {"23/01/10", "500", "1000", "-250", "2000", "", "23/02/10", "-550", "240"}; }
};

TEST_F(SayaEngineTest, CumulativeModeSizesBothLegsFromTheCapital) {
  TeisuRec.SimDispFlags = 8;
  SimSeisekiState.SimBookCapitalText = "300,000";
  PairBook({Trade1()});
  SayaSimCalc();
  EXPECT_EQ(SimShikin, 500000);
  EXPECT_EQ(Cell(KabusuA, 1), "1,000");  // uA = 1
  EXPECT_EQ(Cell(KabusuB, 1), "2,000");  // uB = 2
  EXPECT_EQ(Cell(Kubun, 1), "↑");
  EXPECT_EQ(Cell(ShikinA, 1), "500,000");
  EXPECT_EQ(Cell(ShikinB, 1), "500,000");
  EXPECT_EQ(Cell(ShikakeSaya, 1), "0");
  EXPECT_EQ(Cell(KessaiSaya, 1), "70");
  EXPECT_EQ(Cell(SayaSa, 1), "-70");
  EXPECT_EQ(Cell(SonekiA, 1), "50,000");
  EXPECT_EQ(Cell(SonekiB, 1), "20,000");
  EXPECT_EQ(Cell(SonekiKei, 1), "70,000");
  EXPECT_EQ(Cell(Kikan, 1), "31日");
  EXPECT_EQ(Cell(SonekiRitsu, 1), "14%");
  EXPECT_EQ(Cell(KaiShikin, 1), "570,000");
  EXPECT_EQ(Cell(DrawDown, 1), "1.1倍");
  EXPECT_EQ(Trim(SimSeisekiState.SimBookCapitalText), "500,000");
  EXPECT_EQ(SimSeisekiState.SimBookSharesText, "1,000株");
  EXPECT_EQ(SimRecordState.SharesB, "2,000株");
}

TEST_F(SayaEngineTest, SwappedLegsTakeTheOtherDirectionsSigns) {
  PairList(1);
  PairBook({Trade1()});
  SayaSimCalc();
  EXPECT_EQ(Cell(SonekiA, 1), "-50,000");
  EXPECT_EQ(Cell(SonekiB, 1), "-20,000");
  EXPECT_EQ(Cell(SonekiKei, 1), "-70,000");
}

TEST_F(SayaEngineTest, ShortLegAOnSecondRowAndAnExitDateWithADash) {
  PairBook({Trade1(), {"23/03/01", "-500", "1000", "250", "2000", "", "-", "520", "-240"}});
  SayaSimCalc();
  EXPECT_EQ(Cell(Kubun, 2), "↓");
  EXPECT_EQ(Cell(Kikan, 2), "-19日");  // the first row's exit day, 23/02/10
  // Leg A sold at 500 and bought back at 520 loses 20,000; leg B bought at 250, sold at 240 loses 20,000.
  EXPECT_EQ(Cell(SonekiA, 2), "-20,000");
  EXPECT_EQ(Cell(SonekiB, 2), "-20,000");
}

TEST_F(SayaEngineTest, UndatedRowLeavesTheBookAndTheSummaryFollowsTheLastDatedRow) {
  PairBook({{"23/05/10", "500", "1000", "-250", "2000", "", "23/06/10", "-550", "240"},
            {"", "600", "1000", "-300", "2000", "", "", "", ""},
            Trade1()});
  SayaSimCalc();
  EXPECT_EQ(SimRecordCount, 2);
  EXPECT_EQ(Cell(ShikakeDate, 1), "23/01/10");
  EXPECT_EQ(Cell(ShikakeDate, 2), "23/05/10");
  EXPECT_EQ(Cell(ShikakeDate, 3), "");
  EXPECT_EQ(Cell(8, 3), "回数");
  EXPECT_EQ(SimRecordState.Grid.Cell(7, 4), "　　 利益");
  EXPECT_EQ(Cell(8, 4), "2");
}

TEST_F(SayaEngineTest, RowsSortByDateAcrossTheCentury) {
  PairBook({{"05/03/01", "500", "1000", "-250", "2000", "", "05/04/01", "-500", "250"},
            {"99/06/01", "400", "1000", "-200", "2000", "", "99/07/01", "-400", "200"}});
  SayaSimCalc();
  EXPECT_EQ(Cell(ShikakeDate, 1), "99/06/01");
  EXPECT_EQ(Cell(KabukaA, 1), "400");
  EXPECT_EQ(Cell(ShikakeDate, 2), "05/03/01");
}

TEST_F(SayaEngineTest, NoFigureDividesByAZeroAmountOrAPriceUnderOneYen) {
  PairBook({{"23/01/10", "500", "0", "-250", "2000", "", "23/02/10", "-550", "240"}});
  SayaSimCalc();  // the bought leg has no shares: F = 0
  EXPECT_EQ(SimRecordState.SimFirstShikin, 0);
  EXPECT_EQ(Cell(DrawDown, 1), "");
  EXPECT_EQ(Cell(17, 3), "");  // 損益率 of the totals
  EXPECT_EQ(Cell(22, 4), "");  // 年換算損益率
  EXPECT_EQ(SayaListTable[1].TanriBairitsu, 0.0f);

  TeisuRec.SimDispFlags = 8;
  PairBook({{"23/01/10", "0.5", "1000", "-250", "2000", "", "23/02/10", "-0.6", "240"}});
  SayaSimCalc();  // leg A under one yen: its shares stand
  EXPECT_EQ(Cell(KabusuA, 1), "1,000");
  EXPECT_FALSE(Cell(SonekiKei, 1).empty());
}

TEST_F(SayaEngineTest, ShortageOfTheBoughtLegIsReportedAndNoted) {
  TeisuRec.SimDispFlags = 8;
  SimSeisekiState.SimBookCapitalText = "300,000";
  // The second trade's leg A costs far more than the running capital.
  PairBook({Trade1(), {"23/03/01", "9000", "1000", "-250", "2000", "", "23/04/01", "-9000", "250"}});
  SayaSimCalc();
  EXPECT_EQ(Cell(DrawDown, 2), "テスト自動車資金不足");
  ASSERT_EQ(SimRecordState.Notices.size(), 1u);
  EXPECT_NE(SimRecordState.Notices[0].find("テスト自動車の資金が足りません。"), std::string::npos);
}

TEST_F(SayaEngineTest, PairRatesGoIntoThePairRecordAndTheListFile) {
  PairBook({Trade1()});
  SayaSimCalc();
  const double expected = 70000.0 / 500000.0 / 31 * 365.25 * 100;
  EXPECT_NEAR(SayaListTable[1].FukuriBairitsu, expected, 0.01);
  EXPECT_NEAR(SayaListTable[1].TanriBairitsu, expected, 0.01);
  ASSERT_TRUE(SimSeisekiSave());
  SayaListTable[1] = SayaPairRecordType{};
  ASSERT_TRUE(SayaListLoad());
  EXPECT_NEAR(SayaListTable[1].TanriBairitsu, expected, 0.01);
  EXPECT_EQ(SimRecordState.SimpleMultiple, Cell(22, 4));
  EXPECT_FALSE(SimRecordState.SimpleMultiple.empty());
}

// The book opened for 7203/6758, then another window puts another pair
// (its legs swapped) at the book's row and moves 7203/6758 to row 2: the
// run takes the legs' order of the book's pair, and its annual rates go
// into that pair's record, in the list file too; the pair at the current
// row keeps its own.
TEST_F(SayaEngineTest, TheRatesGoToTheBooksPairWhereverTheListMovedIt) {
  EXPECT_TRUE(SayaSimRecordPrime(1).Ok());
  ASSERT_EQ(SayaSimLinkState.SayaSimPairCode, 72036758);
  SayaListTable[2] = SayaListTable[1];
  SayaListTable[2].Number = 2;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].Number = 1;
  SayaListTable[1].PairCode = 83068411;
  SayaListTable[1].Flags = 1;
  SayaListCount = 2;
  ASSERT_EQ(CurSayaIndex, 1);

  PairBook({Trade1()});
  SayaSimCalc();
  EXPECT_EQ(Cell(SonekiA, 1), "50,000");
  EXPECT_EQ(Cell(SonekiKei, 1), "70,000");
  ASSERT_TRUE(SimSeisekiSave());
  SayaListTable[1] = SayaListTable[2] = SayaPairRecordType{};
  ASSERT_TRUE(SayaListLoad());
  ASSERT_EQ(SayaListCount, 2);
  const double expected = 70000.0 / 500000.0 / 31 * 365.25 * 100;
  EXPECT_EQ(SayaListTable[1].PairCode, 83068411);
  EXPECT_EQ(SayaListTable[1].FukuriBairitsu, 0.0f);
  EXPECT_EQ(SayaListTable[1].TanriBairitsu, 0.0f);
  EXPECT_EQ(SayaListTable[2].PairCode, 72036758);
  EXPECT_NEAR(SayaListTable[2].FukuriBairitsu, expected, 0.01);
  EXPECT_NEAR(SayaListTable[2].TanriBairitsu, expected, 0.01);
}

// The book opened for 7203/6758; then another window puts another pair at
// its row and the list in hand holds it nowhere else: the save writes
// neither the book's file nor the pair list, and names the book's pair.
TEST_F(SayaEngineTest, ABookWhosePairLeftTheListInHandWritesNothing) {
  EXPECT_TRUE(SayaSimRecordPrime(1).Ok());
  PairBook({Trade1()});
  SayaSimCalc();
  std::string listBefore;
  ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, listBefore));
  SayaListTable[1].PairCode = 83068411;  // another pair where the book's stood
  const platform::Status st = SimSeisekiSave();
  EXPECT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("7203-6758")) << st.Text();
  std::string listAfter;
  ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, listAfter));
  EXPECT_EQ(listBefore, listAfter);
  EXPECT_FALSE(platform::FileExists(SimRecordState.FilePath)) << "the book's file was written without its pair";
}

}  // namespace
}  // namespace simbook_test
