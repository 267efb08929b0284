// The results book's prints on a recording printer: pages and titles by row
// count, the narrow stock print, the pair heading and conditions, the summary
// print's 150-row limit and cut names.
#include "DialogsAsker.h"
#include "RecordingPrinter.h"
#include "SimBookFixture.h"
#include "app/Navigator.h"
#include "app/SayaPrintState.h"
#include "book/PrintFrame.h"
#include "trade/SimRecordPrint.h"

namespace simbook_test {
namespace {

using velmora_test::PrintedPage;
using velmora_test::RecordingPrinter;

// Adds a book filler and two page readers to the book fixture. The readers look at recorded text
// alone, so a filled row is recognised on paper by its "R" mark, not by its position.
class SimPrintTest : public SimBookTest {
 protected:
  void TearDown() override {
    // The spread test registers a rate source under this name; left registered, it would go on
    // answering in later tests of the same process. The base teardown runs last.
    nav::Unregister(nav::SayaSimCndtnRates);
    SimBookTest::TearDown();
  }
  // A book grid of `rows` rows (row 0 the headings); row i's date cell reads "Ri".
  void Grid(SimBookMode mode, int rows) {
    // `rows` counts the heading row, so Grid(mode, 74) holds 73 data rows, R1 to R73.
    SimRecordLayout(mode);
    SimRecordState.CodeA = "7203";
    SimRecordState.NameA = "テスト自動車";
    TextGrid& g = SimRecordState.Grid;
    g.SetRowCount(rows);
    for (int r = 1; r < rows; ++r) {
      g.Set(0, r, std::to_string(r));
      g.Set(1, r, "R" + std::to_string(r));
      g.Set(2, r, "1,234");
    }
  }
  // Counts texts that start with R and a digit. The size test guards the read of the second byte,
  // and the cast is needed because isdigit is undefined for the negative values that bytes of
  // Japanese text can have.
  static int RowsOn(const PrintedPage& p) {
    int n = 0;
    for (const auto& t : p)
      if (t.text.size() > 1 && t.text[0] == 'R' && isdigit(static_cast<unsigned char>(t.text[1]))) ++n;
    return n;
  }
  // Looks inside one recorded text at a time, so a phrase drawn in two pieces is not found.
  static bool Has(const PrintedPage& p, const std::string& part) {
    for (const auto& t : p)
      if (t.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SimPrintTest, StockPagesAndTitlesByRowCount) {
  const struct {
    // Includes the heading: 76 means 75 data rows, which just fill one normal page, and 77 puts
    // the 76th on a second page. On narrow stock the first page ends at 73, so the same 75 rows
    // split into 73 and 2.
    int rows;
    bool narrow;
    size_t pages;
    int firstPageRows;
    const char* title;
  } cases[] = {{74, false, 1, 73, "株式りシミュレーション 個別銘柄集計表"},
               {76, false, 1, 75, "株式シミュレーション 個別銘柄集計表(1)"},
               {77, false, 2, 75, "株式シミュレーション 個別銘柄集計表(1)"},
               {76, true, 2, 73, "株式シミュレーション 個別銘柄集計表(1)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + (c.narrow ? " narrow" : ""));
    // A new recorder for each case, so that the document count below starts from nothing. It is
    // not passed to the print call and has to exist before it.
    RecordingPrinter printer;
    Grid(SimBookMode::Kabuka, c.rows);
    // Set in both directions, since the value is global and would carry over from one case to the
    // next.
    SayaPrintNarrow = c.narrow ? 1 : 0;
    ASSERT_TRUE(SimRecordPrint(velmora_test::TestAsker()));
    ASSERT_EQ(printer.documents.size(), 1u);
    const auto& pages = printer.documents[0].pages;
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_EQ(RowsOn(pages[0]), c.firstPageRows);
    EXPECT_TRUE(Has(pages[0], c.title));
    EXPECT_EQ(printer.Setup().orientation, platform::Orientation::Portrait);
    if (c.pages == 2) {
      // What the first page left over, without the heading: 77 - 1 - 75 = 1, or 76 - 1 - 73 = 2 on
      // narrow stock.
      EXPECT_EQ(RowsOn(pages[1]), c.rows - 1 - c.firstPageRows);
      EXPECT_TRUE(Has(pages[1], "(2)"));
    }
  }
}

TEST_F(SimPrintTest, AnEmptyBookPrintsNothing) {
  RecordingPrinter printer;
  Grid(SimBookMode::Kabuka, 5);
  // Rows 2 to 4 stay filled, so a blank first data row is enough for the book to count as empty.
  SimRecordState.Grid.ClearRow(1);
  const platform::Status s = SimRecordPrint(velmora_test::TestAsker());
  EXPECT_EQ(s.Message(), "印刷データーが有りません。印刷を終了します。");
  EXPECT_EQ(printer.begun, 0);
}

TEST_F(SimPrintTest, SpreadBookOfOneHundredFiftyRowsFillsTwoLandscapePagesWithTheConditions) {
  RecordingPrinter printer;
  Grid(SimBookMode::Saya, 151);
  // The larger code is put in leg A on purpose: the heading checked below must still read
  // 1234-4321.
  SimRecordState.CodeA = "4321";
  SimRecordState.CodeB = "1234";
  SayaTeisu.ShikakeFlags = 2 | 4;
  SayaTeisu.StcasShort = 9;
  SayaTeisu.StcasLong = 26;
  SayaTeisu.KessaiFlags = 0x20;
  // The first string comes back on the second page as the rate 1.5%.
  nav::Register(nav::SayaSimCndtnRates, [] { return std::vector<std::string>{"1.5", "12", "2", "15"}; });
  ASSERT_TRUE(SimRecordPrint(velmora_test::TestAsker()));
  const auto& pages = printer.documents.at(0).pages;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(printer.Setup().orientation, platform::Orientation::Landscape);
  EXPECT_EQ(RowsOn(pages[0]), 75);
  EXPECT_EQ(RowsOn(pages[1]), 75);
  EXPECT_TRUE(Has(pages[0], "1234-4321"));
  // The conditions belong under the last rows, so the first page must not carry them.
  EXPECT_FALSE(Has(pages[0], "Stcas黒点法・緑点法"));
  EXPECT_TRUE(Has(pages[1], "(株価プラスは買、株価マイナスは信用売)"));
  // The method, short and long periods follow each other in the first column.
  std::vector<velmora_test::RecordingCanvas::Text> first;
  // x == 0 keeps to the first column. The texts stay in the order they were drawn, so the indexes
  // below check that order as well.
  for (const auto& t : pages[1])
    if (t.x == 0 && t.text.find("Stcas") != std::string::npos) first.push_back(t);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].text, "Stcas黒点法・緑点法 ");
  EXPECT_EQ(first[1].text, "  Stcas短期計算期間：9");
  EXPECT_EQ(first[2].text, "  Stcas長期計算期間：26");
  EXPECT_LT(first[0].y, first[1].y);
  EXPECT_TRUE(Has(pages[1], "低利：1.5%"));
}

// Figures end at one x: pieces a pitch apart, commas and points half a pitch
// (96 dots an inch, 7 points: pitch 5, 1.5 mm = 5 dots), as the results
// books print them.
TEST(SimPrintFrameTest, FiguresArePlacedPieceByPieceAgainstTheRightEdge) {
  // Each piece is x, y and text. In "1,234" the digits step by 5, while the comma at 980 is
  // followed by the 2 at 982, half of 5 in whole dots. In the date a slash goes out together with
  // the digit after it, as one piece that takes one pitch.
  const struct {
    const char* figure;
    std::vector<velmora_test::RecordingCanvas::Text> pieces;
  } cases[] = {
      {"1,234", {{975, 50, "1"}, {980, 50, ","}, {982, 50, "2"}, {987, 50, "3"}, {992, 50, "4"}}},
      {"-12.5", {{975, 50, "-"}, {980, 50, "1"}, {985, 50, "2"}, {990, 50, "."}, {992, 50, "5"}}},
      {"05/03/18", {{957, 50, "0"}, {962, 50, "5"}, {967, 50, "/0"}, {972, 50, "3"}, {977, 50, "/1"}, {982, 50, "8"}}},
  };
  for (const auto& c : cases) {
    velmora_test::RecordingCanvas canvas(2000, 2000);
    PrintFrameDigits(canvas, PrintFrameKind::Results, c.figure, 1000, 50, 1, platform::clBlack, 0, 7);
    EXPECT_EQ(canvas.texts, c.pieces) << c.figure;
  }
  velmora_test::RecordingCanvas canvas(2000, 2000);
  // A size other than the 7 passed below, to show that calls which draw nothing leave the canvas
  // font as it was. An empty figure and an x of 0 are both such calls.
  canvas.SetFontSize(9);
  PrintFrameDigits(canvas, PrintFrameKind::Results, "", 1000, 50, 1, platform::clBlack, 0, 7);
  PrintFrameDigits(canvas, PrintFrameKind::Results, "12", 0, 50, 1, platform::clBlack, 0, 7);
  EXPECT_TRUE(canvas.texts.empty());
  EXPECT_EQ(canvas.FontSize(), 9);
  // Blanks around a figure are accepted, as are a sign, commas and a point; a percent sign makes
  // it plain text.
  EXPECT_TRUE(PrintFrameIsFigure(" 1,234 "));
  EXPECT_TRUE(PrintFrameIsFigure("-12.5"));
  EXPECT_FALSE(PrintFrameIsFigure("14%"));
}

TEST_F(SimPrintTest, PairTextPutsTheSmallerCodeFirst) {
  EXPECT_EQ(SimRecordPrintPairText("4321", "1234"), "1234-4321");
  EXPECT_EQ(SimRecordPrintPairText("6758", "7203"), "6758-7203");
  // With no second code there is no dash either, just the one code.
  EXPECT_EQ(SimRecordPrintPairText("7203", ""), "7203");
}

class SummaryPrintTest : public SimPrintTest {
 protected:
  // Here `rows` leaves the heading out, unlike in Grid, hence the rows + 1. It fills SummaryGrid
  // and not the book's own grid.
  void Summary(int rows) {
    SimRecordLayout(SimBookMode::Saya);
    TextGrid& g = SimRecordState.SummaryGrid;
    g.SetRowCount(rows + 1);
    g.Set(0, 0, "No");
    g.Set(2, 0, "銘柄Ａ");
    for (int r = 1; r <= rows; ++r) {
      g.Set(0, r, std::to_string(r));
      g.Set(1, r, "R" + std::to_string(r));
      g.Set(2, r, "あいうえおかきくけこ");
    }
  }
};

TEST_F(SummaryPrintTest, PagesByRowCountAndTheLimitOfOneHundredFifty) {
  const struct {
    // 100 rows split into 75 and 25. Of 200 rows 150 are printed, 75 to a page, and the other 50
    // are dropped with a notice.
    int rows;
    size_t pages;
    int first, second;
    bool told;
  } cases[] = {{60, 1, 60, 0, false}, {100, 2, 75, 25, false}, {200, 2, 75, 75, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    RecordingPrinter printer;
    Summary(c.rows);
    std::string notice;
    // Dropping rows is not a failure: the print still succeeds and the notice alone tells of it.
    ASSERT_TRUE(SimRecordSummaryPrint(velmora_test::TestAsker(), &notice));
    const auto& pages = printer.documents.at(0).pages;
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_EQ(RowsOn(pages[0]), c.first);
    if (c.pages == 2) {
      EXPECT_EQ(RowsOn(pages[1]), c.second);
      EXPECT_TRUE(Has(pages[0], "ＬＩＳＴ内集計サマリー(1)"));
      EXPECT_TRUE(Has(pages[1], "ＬＩＳＴ内集計サマリー(2)"));
    } else {
      EXPECT_TRUE(Has(pages[0], "ＬＩＳＴ内集計サマリー"));
      EXPECT_FALSE(Has(pages[0], "(1)"));
    }
    EXPECT_EQ(!notice.empty(), c.told);
    if (c.told) { EXPECT_NE(notice.find("151行目から後は印刷していません"), std::string::npos); }
  }
}

TEST_F(SummaryPrintTest, NamesAreCutAtFourteenBytes) {
  RecordingPrinter printer;
  Summary(3);
  ASSERT_TRUE(SimRecordSummaryPrint(velmora_test::TestAsker()));
  const auto& page = printer.documents.at(0).pages.at(0);
  EXPECT_TRUE(Has(page, "あいうえおかき"));
  // Fourteen bytes are counted as seven full-width characters of two bytes, so the eighth must be
  // gone. The cut falls between characters, not inside one.
  EXPECT_FALSE(Has(page, "あいうえおかきく"));
  EXPECT_EQ(SimRecordPrintCut("テスト自動車株式会社", 14), "テスト自動車株");
}

}  // namespace
}  // namespace simbook_test
