// The book's commands on the model: record kind, capital, stop loss, options,
// date steps, deletion of the file; cell corrections, row copies, the
// reversal check; CSV export and the transfer to the plan and trade records.
#include "FileHelpers.h"
#include "SimBookFixture.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/BaibaiIO.h"
#include "store/MeigaraDataIO.h"
#include "trade/SimRecordCmd.h"

namespace simbook_test {
namespace {

class SimRecordCmdTest : public SimBookTest {
 protected:
  // These settings are globals that the tests below change, so they are put back after the base
  // setup. SimRecordFlags = 1 starts a test with the figures fixed; bit 1 is the one
  // SimDataFixToggle turns.
  void SetUp() override {
    SimBookTest::SetUp();
    TeisuRec.SimDispFlags = 0;
    TeisuRec.SimSonGiri = 0;
    SimRecordFlags = 1;
  }
  // One winning and one losing long trade in 7203. Prices are in hundredths of a yen: 100000 is
  // 1,000 yen. The calculation also fills the grid that the commands work on. A failed ASSERT in
  // here leaves just this helper, not the calling test.
  void TwoTrades() {
    StockBook({{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000},
               {D(2023, 2, 1), 110000, 100, 1, D(2023, 2, 9), 100000}});
    ASSERT_TRUE(KabukaSimCalc());
  }
  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> l;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns one.
    EXPECT_TRUE(platform::ReadTextLines(path, l));
    return l;
  }
  // 7203 as a window filled for it names it.
  const store::WriteSubject& Stock7203() {
    stock_.FillStock(7203);
    return stock_.Subject();
  }
  // Kept in the fixture and not in a local, since Stock7203 hands out a reference that is used
  // after it has returned.
  store::SubjectHolder stock_;
};

TEST_F(SimRecordCmdTest, CapitalButtonStepsThroughItsThreeValues) {
  // The blanks in front are part of the test: the step has to read the amount from padded text.
  // From 300,000 it goes to 500,000, then to 0, then back.
  SimSeisekiState.SimBookCapitalText = "  300000";
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    SimShikinStep();
    seen.push_back(Trim(SimSeisekiState.SimBookCapitalText));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"500,000", "0", "300,000"}));
  // An amount that is not one of the three steps goes to 0.
  EXPECT_EQ(SimShikinNext(123), 0);
  // full-width digits with separators are taken
  EXPECT_TRUE(SimShikinAnswer("１，０００，０００"));
  EXPECT_EQ(SimShikin, 1000000);
  EXPECT_TRUE(SimRecordState.Typed);
  // an answer that does not convert (none, letters, a misplaced separator, a
  // fraction, out of range) changes nothing and says nothing
  SimRecordState.Typed = false;
  // "1,OOO" holds the letter O, not zeros, and 2147483648 is 2^31, one more than a signed 32-bit
  // number can hold.
  for (const char* typed : {"", "abc", "1,00,000", "1000.5", "1,OOO", "-5", "2147483648"}) {
    const platform::Status st = SimShikinAnswer(typed);
    EXPECT_TRUE(st) << typed << ": " << st.Text();
    EXPECT_EQ(SimShikin, 1000000) << typed;
    EXPECT_EQ(Trim(SimSeisekiState.SimBookCapitalText), "1,000,000") << typed;
    EXPECT_FALSE(SimRecordState.Typed) << typed;
  }
}

TEST_F(SimRecordCmdTest, RecordKindCyclesBothWaysAndLoadsTheBookOfTheKind) {
  // A kind is a single bit from 1 to 16. Forward doubles it and 16 wraps to 1; backward halves it
  // and 1 wraps to 16. Values that are not one of these five bits (0, 3 and 32) lead to 1 in both
  // directions.
  const struct {
    uint8_t from;
    uint8_t forward, backward;
  } cases[] = {{1, 2, 16}, {2, 4, 1}, {4, 8, 2}, {8, 16, 4}, {16, 1, 8}, {0, 1, 1}, {3, 1, 1}, {32, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SimKindStep(c.from, true), c.forward) << int(c.from);
    EXPECT_EQ(SimKindStep(c.from, false), c.backward) << int(c.from);
  }
  // The G book of 7203 holds one trade; the W book none.
  SayaTeisu.RecordKind = 1;
  StockBook({{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000}});
  ASSERT_TRUE(KabukaSimCalc());
  ASSERT_TRUE(SimSeisekiSave());
  SayaTeisu.RecordKind = 16;
  // Emptied so that the count of 1 after the step can have come only from the file.
  SimRecordCount = 0;
  ASSERT_TRUE(SimRecordKindCycle(true));  // 16 -> 1
  EXPECT_EQ(SayaTeisu.RecordKind, 1);
  EXPECT_EQ(SimRecordState.BaseButton, "Ｇ");
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_NE(SimRecordState.FileName.find("ＳＩＭ成績Ｇ/7203G.CSV"), std::string::npos);
  ASSERT_TRUE(SimRecordKindCycle(true));  // 1 -> 2: no file, an empty book
  EXPECT_EQ(SimRecordState.BaseButton, "Ｗ");
  EXPECT_EQ(SimRecordCount, 0);
}

TEST_F(SimRecordCmdTest, StopLossRateIsTakenInTenthsAndRefusedAboveTheByte) {
  // The rate is kept in tenths in one byte: 25.5 gives 255, the largest that fits, and 25.6 would
  // need 256. Further digits are cut, not rounded, so 2.55 gives 25. 429496729.6 is 2^32 tenths,
  // which would wrap to 0 in 32 bits, so the range has to be checked before narrowing.
  const struct {
    const char* answer;
    bool ok;
    int tenths;
  } cases[] = {{"5", true, 50},
               {"2.55", true, 25},
               {"25.5", true, 255},
               {"２．５", true, 25},
               {"25.6", false, 25},
               {"26", false, 25},
               {"-1", false, 25},
               {"abc", false, 25},
               {"1,5", false, 25},
               {"", true, 0},
               {"2147483648", false, 25},
               {"429496729.6", false, 25},
               {"99999999999999999999", false, 25}};
  TeisuRec.SimSonGiri = 25;
  for (const auto& c : cases) {
    // A refusal shows as the 25 still being there. The empty answer skips this reset, but the
    // refused "1,5" before it has left 25 too, so its 0 comes from the answer itself.
    if (std::string(c.answer) != "") TeisuRec.SimSonGiri = 25;
    EXPECT_EQ(bool(SimSonGiriAnswer(c.answer)), c.ok) << c.answer;
    EXPECT_EQ(TeisuRec.SimSonGiri, c.tenths) << c.answer;
  }
  TeisuRec.SimSonGiri = 55;
  EXPECT_EQ(SimSonGiriText(), "5.5");
}

TEST_F(SimRecordCmdTest, FixedFiguresMakeTheCumulativeCommandOnlyClearTheBoxes) {
  // Undoes the fixed state from SetUp; with figures fixed the first toggle below could not set the
  // options.
  SimRecordFlags = 0;
  TwoTrades();
  // One command turns both option bits, 8 and 64, together.
  SimRuisekiToggle();
  EXPECT_EQ(TeisuRec.SimDispFlags & (8 | 64), 8 | 64);
  EXPECT_EQ(SimSekisanCaption(), "累積算出");
  EXPECT_EQ(SimKabusuFixCaption(), "株数可変");
  SimDataFixToggle();  // fixed: both options off
  EXPECT_EQ(SimRecordFlags & 1, 1);
  EXPECT_EQ(TeisuRec.SimDispFlags & (8 | 64), 0);
  // While the figures are fixed neither the toggle nor a direct request to switch on may set a
  // bit; the caption stays at fixed funds.
  SimRuisekiToggle();
  SimSekisanSet(true);
  EXPECT_EQ(TeisuRec.SimDispFlags & (8 | 64), 0);
  EXPECT_EQ(SimSekisanCaption(), "資金固定");
  // Releasing the figures does not bring the options back by itself. The next toggle sets both
  // bits and the one after clears them.
  SimDataFixToggle();
  SimRuisekiToggle();
  EXPECT_EQ(TeisuRec.SimDispFlags & (8 | 64), 8 | 64);
  SimRuisekiToggle();
  EXPECT_EQ(TeisuRec.SimDispFlags & (8 | 64), 0);
}

TEST_F(SimRecordCmdTest, MonthStepsTakeTheLastDayOfAShorterMonth) {
  // 2024 is a leap year, so both 31 January plus one month and 31 March minus one land on 29
  // February. The December and January rows carry the step over the year's end in each direction.
  const struct {
    const char* from;
    int months;
    const char* to;
  } cases[] = {{"24/01/31", 1, "24/02/29"}, {"24/03/31", -1, "24/02/29"}, {"23/12/15", 1, "24/01/15"},
               {"24/01/15", -1, "23/12/15"}, {"23/05/31", 1, "23/06/30"}};
  for (const auto& c : cases) {
    SimSeisekiState.SimBookDateText = c.from;
    EXPECT_TRUE(SimDateStep(c.months)) << c.from;
    EXPECT_EQ(SimSeisekiState.SimBookDateText, c.to) << c.from;
  }
  // With no date there is nothing to step from: the call fails and the field stays empty.
  SimSeisekiState.SimBookDateText = "";
  EXPECT_FALSE(SimDateStep(1));
  EXPECT_EQ(SimSeisekiState.SimBookDateText, "");
}

TEST_F(SimRecordCmdTest, EraseReplacesTheFileWithOneEmptyLineOrDoesNothing) {
  TwoTrades();
  // The trades are in memory only at this point. Erasing without a file succeeds and must not
  // create one.
  EXPECT_FALSE(SimFileExists().Value());
  ASSERT_TRUE(SimFileErase());
  EXPECT_FALSE(platform::FileExists(SimRecordState.FilePath));
  // Copied before the second erase, which resets the book as well: its mode is None afterwards.
  const std::string path = SimRecordState.FilePath;
  ASSERT_TRUE(SimSeisekiSave());
  ASSERT_TRUE(SimFileExists().Value());
  ASSERT_TRUE(SimFileErase());
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  // The file itself stays, holding nothing but one line end.
  EXPECT_EQ(bytes, "\r\n");
  EXPECT_EQ(SimRecordState.Mode, SimBookMode::None);
}

// ---- corrections ----------------------------------------------------------------------------

TEST_F(SimRecordCmdTest, StockCorrectionsStoreTheRowAndRefuseBadAnswers) {
  TwoTrades();
  // A click on a date or price cell stores nothing and returns what to ask, with the present value
  // in the caption; SimGridAnswer then checks and stores the reply.
  SimCellAsk a = SimGridClick(simcol::ShikakeDate, 1);
  ASSERT_EQ(a.action, SimCellAction::Prompt);
  EXPECT_EQ(a.caption, "仕掛日の訂正：23/01/05");
  EXPECT_EQ(a.prompt, "ＹＹＭＭＤＤ又はＹＹ／ＭＭ／ＤＤで入力");
  ASSERT_TRUE(SimGridAnswer(simcol::ShikakeDate, 1, "230106"));
  EXPECT_EQ(SimRecordRows[1].ShikakeDate, D(2023, 1, 6));
  // Typed without separators, shown with them: the answer updates the row record and redraws its
  // cell.
  EXPECT_EQ(Cell(simcol::ShikakeDate, 1), "23/01/06");
  // Prices: separators and a decimal point; a sign or no number is refused.
  const struct {
    // Answers are in yen and stored in hundredths, so "1,234.5" becomes 123450. The order of the
    // cases matters: a refused answer is expected to leave the price of the last accepted one.
    const char* answer;
    bool ok;
    int32_t price;
  } prices[] = {{"1,234.5", true, 123450}, {"-1200", false, 123450}, {"12-00", false, 123450},
                {"abc", false, 123450},    {"1000", true, 100000},   {"0", true, 0}};
  for (const auto& p : prices) {
    EXPECT_EQ(bool(SimGridAnswer(simcol::KessaiKabuka, 2, p.answer)), p.ok) << p.answer;
    EXPECT_EQ(SimRecordRows[2].KessaiKabuka, p.price) << p.answer;
  }
  EXPECT_FALSE(SimGridAnswer(simcol::KessaiDate, 1, "not a date"));
  EXPECT_EQ(SimRecordRows[1].KessaiDate, D(2023, 1, 9));
  // An empty date is an answer, unlike an unreadable one: it clears the closing date to 0, as in a
  // trade that is still open.
  ASSERT_TRUE(SimGridAnswer(simcol::KessaiDate, 1, ""));
  EXPECT_EQ(SimRecordRows[1].KessaiDate, 0);
  // The direction turns and turns back.
  SimGridClick(simcol::Kubun, 2);
  EXPECT_EQ(SimRecordRows[2].Baibai, -1);
  EXPECT_EQ(Cell(simcol::Kubun, 2), "↓信売");
  SimGridClick(simcol::Kubun, 2);
  EXPECT_EQ(SimRecordRows[2].Baibai, 1);
  EXPECT_EQ(Cell(simcol::Kubun, 2), "↑買");
}

TEST_F(SimRecordCmdTest, EntryPriceDefaultFollowsAnOpenTradeAbove) {
  // The first trade has no closing date or price and is therefore open. The second differs from it
  // in price, shares and direction, so whatever it takes over can be seen.
  StockBook({{D(2023, 1, 5), 100000, 300, -1, 0, 0}, {D(2023, 2, 1), 110000, 100, 1, 0, 0}});
  ASSERT_TRUE(KabukaSimCalc());
  const SimCellAsk a = SimGridClick(simcol::ShikakeKabuka, 2);
  // Default and caption both show the 1,000 yen of the trade above, not the row's own 1,100.
  EXPECT_EQ(a.def, "1000");
  EXPECT_EQ(a.caption, "仕掛株価の訂正：1,000");
  // The click alone has already replaced 100 shares long with the open trade's 300 short, before
  // an answer is given.
  EXPECT_EQ(SimRecordRows[2].Kabusu, 300);
  EXPECT_EQ(SimRecordRows[2].Baibai, -1);
}

TEST_F(SimRecordCmdTest, ARowBelowTheLastTradeCountsOnlyOnceFilled) {
  StockBook({{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000}});
  ASSERT_TRUE(KabukaSimCalc());
  const int rows = SimRecordState.Grid.RowCount();
  // Another column of the row below: nothing is added.
  EXPECT_EQ(SimGridClick(simcol::Kabusu, 2).action, SimCellAction::Nothing);
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(SimRecordState.Grid.RowCount(), rows);
  // Its date: a copy of the last trade, counted.
  EXPECT_EQ(SimGridClick(simcol::ShikakeDate, 2).action, SimCellAction::Redraw);
  // The new row is counted at once, the grid grows by one, and the copied price is the 100000 of
  // the trade above.
  EXPECT_EQ(SimRecordCount, 2);
  EXPECT_EQ(SimRecordState.Grid.RowCount(), rows + 1);
  EXPECT_EQ(Cell(simcol::Gyo, 2), "2");
  EXPECT_EQ(SimRecordRows[2].ShikakeKabuka, 100000);
  // Row 3 lies directly under the two trades, so the summary has moved down to make room and was
  // not overwritten.
  EXPECT_EQ(Cell(2, 3), "回数");
}

TEST_F(SimRecordCmdTest, LastLineCopyOfOneTradeMakesTwoAndMovesTheSummaryDown) {
  PairList();
  PairBook({{"23/01/10", "500", "1000", "-250", "2000", "  ↑", "23/02/10", "550", "-240"}});
  SayaSimCalc();
  const int rows = SimRecordState.Grid.RowCount();
  // With one trade in row 1 the summary starts in row 2. Its text is kept to find it again in row
  // 3 after the copy.
  const std::string summary = Cell(2, 2);
  SimLastLineDuplicate();
  EXPECT_EQ(SimRecordCount, 2);
  EXPECT_EQ(SimRecordState.Grid.RowCount(), rows + 1);
  EXPECT_EQ(Cell(sayacol::Gyo, 1), "1");
  EXPECT_EQ(Cell(sayacol::Gyo, 2), "2");
  // Starts at column 1 because the line numbers must differ; every other column of the copy equals
  // its source.
  for (int c = 1; c < sayacol::Count; ++c) EXPECT_EQ(Cell(c, 2), Cell(c, 1)) << c;
  EXPECT_EQ(Cell(2, 3), summary);
}

TEST_F(SimRecordCmdTest, PairDirectionTurnsTheSignsAndPricesKeepTheirSign) {
  PairList();
  // In a pair book the signs carry the direction: leg A is positive and leg B negative for ↑.
  PairBook({{"23/01/10", "500", "1000", "-250", "2000", "  ↑", "23/02/10", "550", "-240"}});
  SayaSimCalc();
  // Turning the arrow flips the sign of the opening and closing prices, so 500 and -250 become
  // -500 and 250, and the closing -240 becomes 240.
  SimGridClick(sayacol::Kubun, 1);
  EXPECT_EQ(Cell(sayacol::Kubun, 1), "↓");
  EXPECT_EQ(Cell(sayacol::KabukaA, 1), "-500");
  EXPECT_EQ(Cell(sayacol::KabukaB, 1), "250");
  EXPECT_EQ(Cell(sayacol::KessaiKabukaB, 1), "240");
  // A price is asked without its sign; the answer keeps the cell's sign; "-" is refused.
  const SimCellAsk a = SimGridClick(sayacol::KabukaA, 1);
  EXPECT_EQ(a.def, "500");
  EXPECT_EQ(a.caption, "仕掛株価Ａの訂正：-500");
  // A blank inside the number is dropped, giving 520, and the minus sign comes from the cell.
  ASSERT_TRUE(SimGridAnswer(sayacol::KabukaA, 1, "5 20"));
  EXPECT_EQ(Cell(sayacol::KabukaA, 1), "-520");
  EXPECT_FALSE(SimGridAnswer(sayacol::KabukaB, 1, "-260"));
  EXPECT_EQ(Cell(sayacol::KabukaB, 1), "250");
}

TEST_F(SimRecordCmdTest, ReversalCheckMarksOnlyBrokenReversals) {
  // A reversal is whole when the second trade opens on the day the first closes and in the other
  // direction. The second case opens on the 10th after a close on the 9th; the third keeps the day
  // but stays long.
  const struct {
    const char* name;
    std::vector<Trade> trades;
    bool dateMark, dirMark;
  } cases[] = {
      {"clean reversal",
       {{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000}, {D(2023, 1, 9), 101000, 100, -1, D(2023, 2, 1), 99000}},
       false, false},
      {"day gap",
       {{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000}, {D(2023, 1, 10), 101000, 100, -1, D(2023, 2, 1), 99000}},
       true, false},
      {"same direction",
       {{D(2023, 1, 5), 100000, 100, 1, D(2023, 1, 9), 101000}, {D(2023, 1, 9), 101000, 100, 1, D(2023, 2, 1), 99000}},
       false, true},
  };
  for (const auto& c : cases) {
    StockBook(c.trades);
    ASSERT_TRUE(KabukaSimCalc());
    EXPECT_EQ(SimDotenCheck(), c.dateMark || c.dirMark) << c.name;
    // The marks take the place of cell texts in the later trade's row, row 2. The check returns
    // true and a recalculation is requested just when something was marked.
    EXPECT_EQ(Cell(4, 2) == "日付不揃", c.dateMark) << c.name;
    EXPECT_EQ(Cell(10, 2) == "仕掛方向不可" && Cell(11, 2) == "向不可", c.dirMark) << c.name;
    EXPECT_EQ(SimRecordState.SimRecordRecalcRequest, (c.dateMark || c.dirMark) ? 1 : 0) << c.name;
  }
}

// ---- export and transfer ----------------------------------------------------------------------

TEST_F(SimRecordCmdTest, CsvExportsNeverOverwriteAnEarlierExportOrTheResultsFile) {
  TwoTrades();
  ASSERT_TRUE(SimSeisekiSave());
  // Taken before the exports, so that the comparison afterwards shows the results file untouched
  // byte for byte.
  std::string resultsBytes;
  ASSERT_TRUE(platform::ReadWholeFile(SimRecordState.FilePath, resultsBytes));
  const platform::Result<std::string> first = SimCsvExport();
  const platform::Result<std::string> second = SimCsvExport();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first.Value(), SimCsvFolder() + "7203.csv");
  // A taken name gets a number before the extension, starting at 1.
  EXPECT_EQ(second.Value(), SimCsvFolder() + "7203-1.csv");
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(SimRecordState.FilePath, after));
  EXPECT_EQ(after, resultsBytes);
  const std::vector<std::string> lines = Lines(first.Value());
  ASSERT_EQ(lines.size(), size_t(SimRecordState.Grid.RowCount()));
  EXPECT_EQ(lines[0],
            "行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,期間,損益率,年率,累計年率,損益累計,達成資金,達成率,DrawDwn");
  // The price is written as 1100 without a thousands comma, which would otherwise split the field
  // in two.
  EXPECT_EQ(lines[2].substr(0, 20), "2,23/02/01,1100,100,");
  // Read again as raw bytes, since the list of lines no longer shows how the lines end.
  std::string raw;
  ASSERT_TRUE(platform::ReadWholeFile(first.Value(), raw));
  EXPECT_NE(raw.find("\r\n"), std::string::npos);
}

TEST_F(SimRecordCmdTest, AnExportNeverTakesANameMadeByAnotherWriter) {
  TwoTrades();
  // Made by hand because the test puts its own entries there before the first export.
  ASSERT_TRUE(platform::ForceDirectories(SimCsvFolder()));
  // A file of another writer under the first name, a folder under the second.
  ASSERT_TRUE(platform::WriteWholeFile(SimCsvFolder() + "7203.csv", "other"));
  // A folder counts as a taken name just like a file, so the export has to move on to -2.
  ASSERT_TRUE(platform::ForceDirectories(SimCsvFolder() + "7203-1.csv"));
  const platform::Result<std::string> r = SimCsvExport();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value(), SimCsvFolder() + "7203-2.csv");
  std::string other;
  ASSERT_TRUE(platform::ReadWholeFile(SimCsvFolder() + "7203.csv", other));
  EXPECT_EQ(other, "other");
  // The creation itself refuses a taken name and writes nothing there.
  const platform::Result<bool> again = platform::WriteTextLinesNew(SimCsvFolder() + "7203.csv", {"x"});
  ASSERT_TRUE(again);
  // A taken name is a successful result holding false, which lets a caller try the next name and
  // keep real errors apart.
  EXPECT_FALSE(again.Value());
  ASSERT_TRUE(platform::ReadWholeFile(SimCsvFolder() + "7203.csv", other));
  EXPECT_EQ(other, "other");
  // No half-made temporary may be left behind, neither by the export nor by the refused creation.
  EXPECT_TRUE(platform::FindFiles(SimCsvFolder(), "*.tmp~").empty());
}

TEST_F(SimRecordCmdTest, AFailedTransferChangesNeitherTheFilesNorTheStockInMemory) {
  ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(BaibaiPath())));
  MeigaraData = {};
  MeigaraData.Code = 7203;
  MeigaraData.Shikake1Date = D(2023, 1, 1);
  MeigaraData.Shikake1Kabuka = 90000;
  // Puts the old plan on disk as well as in memory, so that both can be compared after the
  // failure.
  ASSERT_TRUE(MeigaraDataSave(Stock7203()));
  TwoTrades();
  std::string dataBefore;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraDataPath(), dataBefore));
  // Makes the next commit fail while it is being applied, after the new records have been
  // prepared. It is switched off right after the call, ahead of the assertions, so that a failing
  // one cannot leave it armed.
  platform::FailNextCommitApplyAfter(0);
  const platform::Result<bool> r = SimDataCopy();
  platform::FailNextCommitApplyAfter(-1);
  ASSERT_FALSE(r);
  EXPECT_EQ(MeigaraData.Shikake1Date, D(2023, 1, 1));
  EXPECT_EQ(MeigaraData.Shikake1Kabuka, 90000);
  // A successful transfer would have moved the old plan to the second place; 0 shows that the move
  // was not kept in memory.
  EXPECT_EQ(MeigaraData.Shikake2Date, 0);
  std::string dataAfter;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraDataPath(), dataAfter));
  EXPECT_EQ(dataAfter, dataBefore);
  // The trade block in memory must not hold the new trade either. The cast brings the date to the
  // 16 bits used for the comparison.
  for (int k = 1; k <= 10; ++k) EXPECT_NE(BaibaiBlock[k].Hizuke, uint16_t(D(2023, 2, 1))) << k;
}

TEST_F(SimRecordCmdTest, CodeChecksSayAErrorOrBErrorAndLeaveTheDateAlone) {
  TwoTrades();
  // A known date to compare with after each check, as the check must not alter it.
  SimSeisekiState.SimBookDateText = "23/03/31";
  // The name counts for both legs: a wrong one gives both errors even with valid codes. A wrong
  // code gives the error of its own leg alone, as 9999 in A beside 7203 in B shows.
  const struct {
    const char *codeA, *nameA, *codeB;
    const char *a, *b;
  } cases[] = {
      {"7203", "テスト自動車", "7203", "", ""},
      {"7203", "別の名前", "7203", "Ａエラー", "Ｂエラー"},
      {"9999", "テスト自動車", "7203", "Ａエラー", ""},
      {"abc", "テスト自動車", "", "Ａエラー", "Ｂエラー"},
  };
  for (const auto& c : cases) {
    SimRecordState.CodeA = c.codeA;
    SimRecordState.NameA = c.nameA;
    SimRecordState.CodeB = c.codeB;
    EXPECT_EQ(SimCodeCheck(false), c.a) << c.codeA << c.nameA;
    EXPECT_EQ(SimCodeCheck(true), c.b) << c.codeB << c.nameA;
    EXPECT_EQ(SimSeisekiState.SimBookDateText, "23/03/31");
  }
  // The check reads the code typed into a field; it does not move the
  // current stock, whatever it finds.
  SimRecordState.CodeA = "7203";
  SimRecordState.NameA = "テスト自動車";
  SimRecordState.CodeB = "";
  // A code that appears in none of the cases, so any move of the current stock would show.
  CurMeigaraCode = 1301;
  // This form takes the code and name as arguments instead of from the book. Blanks around the
  // code and full-width digits are accepted; an empty, short, unlisted or fractional code is an
  // error.
  const struct {
    bool legB;
    const char *code, *nameA, *text;
  } typed[] = {
      {false, "7203", "テスト自動車", ""},           {false, " 7203 ", "テスト自動車", ""},
      {false, "7203", "別の名前", "Ａエラー"},       {false, "1234", "テスト自動車", "Ａエラー"},
      {false, "", "テスト自動車", "Ａエラー"},       {true, "7203", "テスト自動車", ""},
      {true, "72", "テスト自動車", "Ｂエラー"},      {false, "７２０３", "テスト自動車", ""},  // typed in full width
      {false, "72,03", "テスト自動車", "Ａエラー"},  // a misplaced separator is no code
      {false, "7203.5", "テスト自動車", "Ａエラー"},
  };
  for (const auto& t : typed) {
    EXPECT_EQ(SimCodeCheck(t.legB, t.code, t.nameA), t.text) << t.legB << t.code << t.nameA;
    EXPECT_EQ(CurMeigaraCode, 1301) << t.code;
  }
  // The form without arguments still reads the book's own code, so the codes tried above were not
  // stored there.
  EXPECT_EQ(SimCodeCheck(false), "");
  EXPECT_EQ(CurMeigaraCode, 1301);
  EXPECT_EQ(SimRecordState.CodeA, "7203");
  EXPECT_EQ(SimSeisekiState.SimBookDateText, "23/03/31");
  // Spread mode has no code check.
  PairList();
  // An empty pair book is enough to switch the mode. The name set next would be an error for a
  // stock book.
  PairBook({});
  SimRecordState.NameA = "別の名前";
  EXPECT_EQ(SimCodeCheck(false), "");
  EXPECT_EQ(SimCodeCheck(true, "1234", "別の名前"), "");
}

TEST_F(SimRecordCmdTest, TransferMovesThePlanAndWritesTheTradeRecord) {
  ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(BaibaiPath())));
  MeigaraData = {};
  MeigaraData.Code = 7203;
  // The plan already on file differs from the last trade in date, price, shares and direction, so
  // each field shows whether it was replaced.
  MeigaraData.Shikake1Date = D(2023, 1, 1);
  MeigaraData.Shikake1Kabuka = 90000;
  MeigaraData.Shikake1Kabusu = 200;
  MeigaraData.Shikake1Baibai = -1;
  ASSERT_TRUE(MeigaraDataSave(Stock7203()));
  TwoTrades();
  const platform::Result<bool> r = SimDataCopy();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_TRUE(r.Value());
  // Wiped before loading, so that the values below come from the file and not from what the
  // transfer left in memory.
  MeigaraData = {};
  ASSERT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(MeigaraData.Shikake2Date, D(2023, 1, 1));
  EXPECT_EQ(MeigaraData.Shikake2Kabuka, 90000);
  // The last trade of the book, opened on 1 February, becomes the first plan, and the former first
  // plan has moved to the second.
  EXPECT_EQ(MeigaraData.Shikake1Date, D(2023, 2, 1));
  EXPECT_EQ(MeigaraData.Shikake1Kabuka, 110000);
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 100);
  EXPECT_EQ(MeigaraData.Shikake1Baibai, 1);
  ASSERT_TRUE(BaibaiRead(7203));
  bool found = false;
  // Which slot the trade lands in is not fixed here, so the first five are searched for its date;
  // `found` catches the case where none matches and the inner checks never run.
  for (int k = 1; k <= 5; ++k)
    if (BaibaiBlock[k].Hizuke == uint16_t(D(2023, 2, 1))) {
      found = true;
      EXPECT_EQ(BaibaiBlock[k].Kabuka, 110000);
      EXPECT_EQ(BaibaiBlock[k].Kabusu, 100);
      EXPECT_EQ(BaibaiBlock[k].Syukei, 1);
    }
  EXPECT_TRUE(found);
  // The same trade again: the plan equals it, the second plan stays.
  ASSERT_TRUE(SimDataCopy());
  ASSERT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(MeigaraData.Shikake2Date, D(2023, 1, 1));
  // Pair mode does nothing.
  PairList();
  PairBook({{"23/01/10", "500", "1000", "-250", "2000", "  ↑", "23/02/10", "550", "-240"}});
  const platform::Result<bool> pair = SimDataCopy();
  ASSERT_TRUE(pair);
  // Success with the value false means nothing was transferred, as opposed to an error.
  EXPECT_FALSE(pair.Value());
}

// The book was opened for 7203; the list position, the stock data and the
// trade records in memory have moved to 6758 since (the portfolio, the chart
// stepping on). The transfer writes 7203's records, leaves 6758's files and
// the records in memory as they were; once 7203 has left the master list it
// writes nothing.
TEST_F(SimRecordCmdTest, TransferWritesTheBooksStockWhateverIsInMemory) {
  ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(BaibaiPath())));
  // Fills the book for 7203 first; what follows moves the current stock away from it.
  TwoTrades();
  store::SubjectHolder other;
  other.FillStock(6758);
  MeigaraData = {};
  MeigaraData.Code = 6758;
  MeigaraData.Shikake1Date = D(2022, 5, 2);
  ASSERT_TRUE(MeigaraDataSave(other.Subject()));
  BaibaiClear(0, BaibaiBlockSize);
  BaibaiBlock[1].Hizuke = uint16_t(D(2022, 5, 2));
  BaibaiBlock[1].Kabuka = 70000;
  // 6758 now has a plan and a trade both on disk and in memory, so that a transfer aimed at the
  // current stock would visibly damage one of them.
  ASSERT_TRUE(BaibaiWrite(other.Subject()));
  CurMeigaraIndex = 2;
  CurMeigaraCode = 6758;
  std::string data6758, trades6758;
  // Reads one stock's slice of a shared file. An offset past the end gives an empty string instead
  // of the exception substr would throw.
  auto bytesOf = [](const std::string& path, size_t at, size_t n) {
    std::string all;
    EXPECT_TRUE(platform::ReadWholeFile(path, all));
    return at < all.size() ? all.substr(at, n) : std::string();
  };
  // Records lie in code order with code 1000 first, so 6758 starts 5758 records into the file.
  const size_t dataAt = size_t(6758 - 1000) * sizeof(MeigaraDataRecordType);
  // Trades lie in blocks counted from code 1001, and the + 1 skips one record: 6758 starts after
  // 5757 blocks and one record more.
  const size_t tradeAt = (size_t(6758 - 1001) * BaibaiBlockSize + 1) * sizeof(BaibaiRecordType);
  data6758 = bytesOf(MeigaraDataPath(), dataAt, sizeof(MeigaraDataRecordType));
  trades6758 = bytesOf(BaibaiPath(), tradeAt, BaibaiBlockSize * sizeof(BaibaiRecordType));

  const platform::Result<bool> r = SimDataCopy();
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_TRUE(r.Value());
  EXPECT_EQ(data6758, bytesOf(MeigaraDataPath(), dataAt, sizeof(MeigaraDataRecordType)));
  EXPECT_EQ(trades6758, bytesOf(BaibaiPath(), tradeAt, BaibaiBlockSize * sizeof(BaibaiRecordType)));
  EXPECT_EQ(6758, MeigaraData.Code);
  // The block in memory still belongs to 6758 although the transfer has just written trades for
  // 7203.
  EXPECT_EQ(6758, BaibaiBlockCode());
  EXPECT_EQ(70000, BaibaiBlock[1].Kabuka);
  // Loaded last, because it replaces the 6758 data in memory that was checked above.
  ASSERT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(D(2023, 2, 1), MeigaraData.Shikake1Date);

  // 7203 deleted from the master list since the book was opened: refused, naming it
  store::StockDeletedMark(7203);
  // Taken after the first transfer, so it holds the new plan; the refused second one must leave
  // exactly these bytes.
  const std::string data7203 = bytesOf(MeigaraDataPath(), size_t(7203 - 1000) * sizeof(MeigaraDataRecordType),
                                       sizeof(MeigaraDataRecordType));
  const platform::Result<bool> refused = SimDataCopy();
  ASSERT_FALSE(refused);
  EXPECT_NE(std::string::npos, refused.status().Text().find("7203")) << refused.status().Text();
  EXPECT_EQ(data7203, bytesOf(MeigaraDataPath(), size_t(7203 - 1000) * sizeof(MeigaraDataRecordType),
                              sizeof(MeigaraDataRecordType)));
}

// A base change reloads the book of the stock or pair it was opened for, and
// the shares prompt offers that stock's trading unit, whatever stock or pair
// is current since: the book's next save goes to its own file.
TEST_F(SimRecordCmdTest, ABaseChangeKeepsTheBooksStockOrPair) {
  CurMeigaraIndex = 1;  // 7203, unit 100
  // Opening ties the book to 7203; the change of index and code that follows must not loosen that.
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  CurMeigaraIndex = 2;  // 6758, unit 1,000
  CurMeigaraCode = 6758;
  SimSeisekiState.SimBookSharesText.clear();
  EXPECT_TRUE(SimRecordKindSet(4, ""));
  EXPECT_EQ(SimSeisekiPathOf(false, 7203), SimRecordState.FilePath);
  // 7203's unit of 100 tells the two stocks apart, as the current 6758 would give 1,000.
  EXPECT_EQ("100", SimSharesDefault());

  PairList();
  SayaListCount = 2;
  SayaListTable[2] = SayaListTable[1];
  SayaListTable[2].Number = 2;
  // The same two stocks joined the other way round, which makes a second pair with its own number.
  SayaListTable[2].PairCode = 67587203;
  PairBook({});
  // Changed after the book was opened for the first pair. The path expected below is built from
  // 72036758, not from the pair that is current now.
  CurSayaIndex = 2;
  EXPECT_TRUE(SimRecordKindSet(8, ""));
  EXPECT_EQ(SimSeisekiPathOf(true, SimPairFileNumber(72036758)), SimRecordState.FilePath);
}

}  // namespace
}  // namespace simbook_test
