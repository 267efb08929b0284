// The book window's commands on the model: deleting rows, save-and-close in
// both modes, the summary view and closing.
#include "FileHelpers.h"
#include "RecordingCanvas.h"
#include "SimBookFixture.h"
#include "app/SayaPrintState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartPlan.h"
#include "trade/SimRecordSaya.h"

namespace simbook_test {
namespace {

// Each test puts trades into the shared book, runs one window command and checks the global row
// store, grid and state, or the file left in the temporary folder. Stock tests go through
// ThreeTrades or StockBook and then KabukaSimCalc, spread tests through PairList, PairBook and
// SayaSimCalc, because the questions and the saves use calculated results. The argument of
// SimRecordSaveQuit is the window's left edge: from 900 the window is first moved to 400, and a
// later call closes it. The fixture's clock stands at 2024-03-01, which decides what counts as
// today.
class SimBookCmdTest : public SimBookTest {
 protected:
  void ThreeTrades() {
    // Flag 1 marks a book of fixed share numbers, so the 100 shares below stand and the results
    // can be worked out by hand: trade two loses (1,100 - 1,000) x 100 = 10,000.
    SimRecordFlags = 1;
    StockBook({{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000},
               {D(2023, 2, 1), 110000, 100, 1, D(2023, 2, 9), 100000},
               {D(2023, 3, 1), 120000, 100, 1, D(2023, 3, 9), 123000}});
    ASSERT_TRUE(KabukaSimCalc());
  }
};

TEST_F(SimBookCmdTest, DeletingRowTwoOfThreeKeepsTheOthersInGridAndStore) {
  ThreeTrades();
  ASSERT_EQ(SimRecordDeletableRow(2), 2);
  EXPECT_EQ(SimRecordDeleteAsk(2, false), "第 2 行、仕掛日：23/02/01、損益：-10,000 の売買記録を削除しますか？");
  EXPECT_EQ(SimRecordDeleteAsk2(2), "本当に第 2 行の売買記録を削除しますか？\n削除したデーターは復活できません。");
  SimRecordLineDelete(2, false);
  EXPECT_EQ(SimRecordCount, 2);
  EXPECT_EQ(SimRecordRows[1].ShikakeKabuka, 100000);
  // Store rows count from 1, like the grid's trade rows. The third trade moves up into row 2 in
  // both, and its row number is written anew, so the two stay in step.
  EXPECT_EQ(SimRecordRows[2].ShikakeKabuka, 120000);
  EXPECT_EQ(Cell(simcol::Gyo, 2), "2");
  EXPECT_EQ(Cell(simcol::ShikakeDate, 2), "23/03/01");
  EXPECT_EQ(Cell(simcol::Soneki, 2), "3,000");
  EXPECT_EQ(Cell(2, 3), "回数");
  // Two trades plus five further rows, the same allowance PairBook gives its grid.
  EXPECT_EQ(SimRecordState.Grid.RowCount(), 7);
}

TEST_F(SimBookCmdTest, DeletingTheOnlyRowEmptiesTheGrid) {
  SimRecordFlags = 1;
  StockBook({{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000}});
  ASSERT_TRUE(KabukaSimCalc());
  SimRecordLineDelete(1, false);
  EXPECT_EQ(SimRecordCount, 0);
  const TextGrid& g = SimRecordState.Grid;
  // Row 0 holds the column headings and must outlive the last trade; the rows below it must keep
  // no summary text.
  for (int r = 1; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) ASSERT_EQ(g.Cell(c, r), "") << c << "," << r;
  EXPECT_EQ(g.Cell(1, 0), "  仕掛日");
}

TEST_F(SimBookCmdTest, OnlyNumberedTradeRowsCanBeDeleted) {
  ThreeTrades();
  EXPECT_EQ(SimRecordDeletableRow(0), 0);
  // With three trades in rows 1 to 3, the summary starts at row 4. The answer 0 means that nothing
  // may be deleted.
  EXPECT_EQ(SimRecordDeletableRow(4), 0);  // the summary headings
  EXPECT_EQ(SimRecordDeletableRow(3), 3);
}

TEST_F(SimBookCmdTest, SpreadDeleteByKeyAsksWithBothPrices) {
  PairList();
  PairBook({{"23/01/10", "500", "1000", "-250", "2000", "", "23/02/10", "-550", "240"},
            {"23/03/01", "-500", "1000", "250", "2000", "", "23/04/01", "520", "-240"}});
  SayaSimCalc();
  EXPECT_EQ(SimRecordDeleteAsk(1, true),
            "第 1 行、仕掛日：23/01/10 Ａ株価：500 Ｂ株価：-250\n 損益：50,000 の売買記録を削除しますか？");
  SimRecordLineDelete(1, true);
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(Cell(sayacol::ShikakeDate, 1), "23/03/01");
  EXPECT_EQ(Cell(8, 2), "回数");
}

TEST_F(SimBookCmdTest, SaveQuitOnAnEmptyBookLoadsItsFileOrCloses) {
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  SimSaveQuitOutcome o = SimRecordSaveQuit(900);
  EXPECT_TRUE(o.close);
  EXPECT_EQ(SimRecordState.Mode, SimBookMode::None);

  ThreeTrades();
  ASSERT_TRUE(SimSeisekiSave());
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  // Blanking the grid makes the book count as empty while its file still holds three trades, so F2
  // reads the file instead of closing.
  for (int r = 1; r < SimRecordState.Grid.RowCount(); ++r) SimRecordState.Grid.ClearRow(r);
  o = SimRecordSaveQuit(900);
  EXPECT_FALSE(o.close);
  EXPECT_EQ(o.newLeft, 400);
  EXPECT_EQ(SimRecordCount, 3);
  EXPECT_EQ(Cell(simcol::ShikakeDate, 1), "23/01/05");
}

TEST_F(SimBookCmdTest, SaveQuitFarRightSavesOnlyOnTheComputationDay) {
  const std::string path = SimSeisekiPathOf(false, 7203);
  ThreeTrades();
  SimSeisekiState.SimBookDateText = "24/2/28";  // not today
  SimSaveQuitOutcome o = SimRecordSaveQuit(900);
  EXPECT_EQ(o.newLeft, 400);
  EXPECT_FALSE(o.close);
  EXPECT_FALSE(o.saved);
  EXPECT_FALSE(platform::FileExists(path));
  o = SimRecordSaveQuit(400);  // the second F2 saves and closes
  EXPECT_TRUE(o.saved);
  EXPECT_TRUE(o.close);
  EXPECT_TRUE(platform::FileExists(path));

  // The close above emptied the book, so it is filled again before the second case.
  ThreeTrades();
  SimSeisekiState.SimBookDateText = "24/3/1";  // today: saved, the window stays open
  // The file from the first case has to go, or its presence would prove nothing about this save.
  platform::DeleteFile(path).Ok();
  o = SimRecordSaveQuit(900);
  EXPECT_TRUE(o.saved);
  EXPECT_FALSE(o.close);
  EXPECT_EQ(o.newLeft, 400);
  EXPECT_TRUE(platform::FileExists(path));
}

TEST_F(SimBookCmdTest, AFailedSaveIsToldAndTheWindowStaysOpen) {
  ThreeTrades();
  const std::string path = SimSeisekiPathOf(false, 7203);
  ASSERT_TRUE(SimSeisekiSave());
  SimSeisekiState.SimBookCapitalText = "  500000";  // the book differs from its file: the save writes
  platform::FailNextCommitApplyAfter(0);  // the book's file written over in its save's commit: refused at once
  // At 100 the window needs no move, so this one call goes straight to the save.
  const SimSaveQuitOutcome o = SimRecordSaveQuit(100);
  EXPECT_FALSE(o.saved);
  EXPECT_FALSE(o.close);
  EXPECT_FALSE(o.message.empty());
  EXPECT_EQ(SimRecordCount, 3);
}

TEST_F(SimBookCmdTest, SpreadSaveQuitMovesFirstThenSavesTheFileAndThePairList) {
  PairList();
  TeisuRec.SimDispFlags = 8 | 64;
  PairBook({{"23/01/10", "500", "1000", "-250", "2000", "", "23/02/10", "-550", "240"}});
  SayaSimCalc();
  SimSaveQuitOutcome o = SimRecordSaveQuit(900);
  EXPECT_EQ(o.newLeft, 400);
  EXPECT_FALSE(o.saved);
  o = SimRecordSaveQuit(400);
  EXPECT_TRUE(o.saved);
  EXPECT_TRUE(o.close);
  EXPECT_EQ(TeisuRec.SimDispFlags, 64);  // cumulative mode off, variable shares kept
  EXPECT_TRUE(platform::FileExists(SimSeisekiPathOf(true, 67587203)));
  // The multiple is wiped in memory only, so a value above zero after the reload must have come
  // from the pair list file.
  SayaListTable[1].FukuriBairitsu = 0;
  ASSERT_TRUE(SayaListLoad());
  EXPECT_GT(SayaListTable[1].FukuriBairitsu, 0.0f);
}

TEST_F(SimBookCmdTest, SummaryViewAndBackRestoresThePairNumber) {
  PairList();
  EXPECT_TRUE(SayaSimRecordPrime(CurSayaIndex).Ok());
  EXPECT_EQ(SimRecordState.SayaSimNo, "1/1");
  EXPECT_EQ(SimRecordState.NameB, "テスト電機");
  SayaSimSummaryDisp();
  EXPECT_TRUE(SimRecordState.SummaryShown);
  EXPECT_EQ(SimRecordState.SayaSimNo, "");
  EXPECT_EQ(SimRecordState.ListLabel, "銘柄リスト： " + SayaListPath);
  SayaSimKobetuDisp();
  EXPECT_EQ(SimRecordState.SayaSimNo, "1/1");
  EXPECT_FALSE(SimRecordState.SummaryShown);
  // F2 in the summary view saves nothing and closes.
  SayaSimSummaryDisp();
  const SimSaveQuitOutcome o = SimRecordSaveQuit(100);
  EXPECT_TRUE(o.close);
  EXPECT_FALSE(o.saved);
}

TEST_F(SimBookCmdTest, CloseTurnsCumulativeAndVariableSharesOff) {
  TeisuRec.SimDispFlags = 2 | 8 | 64 | 1;
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  SimRecordFormCloseCore();
  // Closing clears 2, 8 and 64 and leaves 1 alone, whereas the spread book's save-and-close above
  // keeps 64.
  EXPECT_EQ(TeisuRec.SimDispFlags, 1);
  EXPECT_EQ(SimRecordState.Mode, SimBookMode::None);
  EXPECT_EQ(SimRecordState.Grid.RowCount(), 0);
}

TEST_F(SimBookCmdTest, PrintWidthToggles) {
  EXPECT_EQ(SayaPrintWidthToggle(), "印刷幅：狭");
  EXPECT_EQ(SayaPrintNarrow, 1);
  // The second call also puts the global width back for later tests.
  EXPECT_EQ(SayaPrintWidthToggle(), "印刷幅：広");
}

TEST_F(SimBookCmdTest, TheChartsTwoHundredFiftyFirstRecordingIsRefusedAndSaid) {
  velmora_test::RecordingCanvas canvas(1000, 700);
  ChartCanvas = &canvas;
  SimRecordLinked = 1;
  for (int32_t r = 1; r <= SimRecordRowMax; ++r)
    SimRecordRows[r] = {D(2000, 1, 3) + r, 100000, 100, 1, D(2000, 1, 3) + r + 5, 101000};
  SimRecordCount = SimRecordRowMax;
  SikakeMark = SikakeMarkRecordType{};
  SikakeMark.ShikakeDay = D(2024, 2, 1);
  // The price differs from the 100000 in the filled rows, so a recording written over row 250
  // would show.
  SikakeMark.ShikakePrice = 120000;
  SikakeMark.Kabusu = 100;
  SikakeMark.Direction = 1;
  PlanSimRecordAdd("仕掛");
  EXPECT_EQ(SimRecordCount, SimRecordRowMax);
  EXPECT_EQ(SimRecordRows[SimRecordRowMax].ShikakeKabuka, 100000);
  EXPECT_TRUE(canvas.Saw("売買記録は250行までです。"));
  // The canvas is local to this test; the global pointer must not outlive it.
  ChartCanvas = nullptr;
}

}  // namespace
}  // namespace simbook_test
