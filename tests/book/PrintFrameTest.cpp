// The printed table frame: pieces of a figure, their places right-aligned
// against a cell edge in both printers' forms, millimetres to dots, and the
// colour and font the figure leaves on the canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "book/PrintFrame.h"

using velmora_test::RecordingCanvas;

namespace {

using Texts = std::vector<RecordingCanvas::Text>;

RecordingCanvas Page600() {
  RecordingCanvas c(4000, 3000);
  c.ppi = 600;
  return c;
}

TEST(PrintFrame, NextPieceTakesFiguresAloneAndOtherCharactersInPairs) {
  struct Case {
    std::string text, piece, rest;
  } cases[] = {
      {"  12 ", "1", "2"},  {"-5", "-", "5"},     {",000", ",", "000"}, {".5", ".", "5"},
      {"/03", "/0", "3"},   {"ab c", "ab", "c"},  {"玉帳", "玉", "帳"}, {"x", "x", ""},
      {"", "", ""},         {" \t ", "", ""},     {"/ 1", "/", "1"},
  };
  for (const Case& k : cases) {
    std::string text = k.text, piece = "old";
    PrintFrameNextChar(text, piece);
    EXPECT_EQ(k.piece, piece) << k.text;
    EXPECT_EQ(k.rest, text) << k.text;
  }
}

TEST(PrintFrame, MillimetresToDotsCutTowardZero) {
  EXPECT_EQ(35, PrintMmToDots(600, 0, 1.5f));
  EXPECT_EQ(5, PrintMmToDots(96, 0, 1.5f));
  EXPECT_EQ(236, PrintMmToDots(600, 5, 5));  // 236.2
  RecordingCanvas c = Page600();
  EXPECT_EQ(35, PrintFrameMmToDots(c, 0, 1.5f));
}

// Right-aligned at 2000 with a pitch of 40 on a 600 dpi page: d = 35.
TEST(PrintFrame, FiguresEndAtTheSameEdgeInBothForms) {
  struct Case {
    PrintFrameKind kind;
    std::string text;
    Texts expected;
  } cases[] = {
      // n = 1, L = 5: 2000 - 3p - p - d = 1805; the comma takes half a pitch
      {PrintFrameKind::Book, "1,234", {{1805, 100, "1"}, {1845, 100, ","}, {1865, 100, "2"}, {1905, 100, "3"}, {1945, 100, "4"}}},
      {PrintFrameKind::Results, "1,234", {{1805, 100, "1"}, {1845, 100, ","}, {1865, 100, "2"}, {1905, 100, "3"}, {1945, 100, "4"}}},
      {PrintFrameKind::Book, "-12.5", {{1805, 100, "-"}, {1845, 100, "1"}, {1885, 100, "2"}, {1925, 100, "."}, {1945, 100, "5"}}},
      {PrintFrameKind::Results, "-12.5", {{1805, 100, "-"}, {1845, 100, "1"}, {1885, 100, "2"}, {1925, 100, "."}, {1945, 100, "5"}}},
      // the book counts the slash once: n = 1, L = 8: 2000 - 6p - p - d = 1685
      {PrintFrameKind::Book, "05/03/18", {{1685, 100, "0"}, {1725, 100, "5"}, {1765, 100, "/0"}, {1805, 100, "3"}, {1845, 100, "/1"}, {1885, 100, "8"}}},
      // the results copy does not: n = 0: 2000 - 7p - p/2 - d = 1665
      {PrintFrameKind::Results, "05/03/18", {{1665, 100, "0"}, {1705, 100, "5"}, {1745, 100, "/0"}, {1785, 100, "3"}, {1825, 100, "/1"}, {1865, 100, "8"}}},
      // a double-byte character is one piece of two bytes with a full pitch:
      // L = 7, n = 1: 2000 - 5p - p - d = 1725
      {PrintFrameKind::Book, "△1,000", {{1725, 100, "△"}, {1765, 100, "1"}, {1805, 100, ","}, {1825, 100, "0"}, {1865, 100, "0"}, {1905, 100, "0"}}},
  };
  for (const Case& k : cases) {
    RecordingCanvas c = Page600();
    PrintFrameDigits(c, k.kind, k.text, 2000, 100, 1, 0, 40, 7);
    EXPECT_EQ(k.expected, c.texts) << k.text << (k.kind == PrintFrameKind::Book ? " book" : " results");
    EXPECT_EQ(7, c.FontSize());
  }
}

TEST(PrintFrame, EveryStepIsCutSoHalfPitchesDoNotAddUp) {
  RecordingCanvas c = Page600();
  // pitch 25.5: start Trunc(2000 - 76.5 - 25.5 - 35) = 1863, then +25.5, +12.75, +25.5, +25.5, each cut
  PrintFrameDigits(c, PrintFrameKind::Book, "1,234", 2000, 100, 1, 0, 25.5f, 7);
  const Texts expected{{1863, 100, "1"}, {1888, 100, ","}, {1900, 100, "2"}, {1925, 100, "3"}, {1950, 100, "4"}};
  EXPECT_EQ(expected, c.texts);
}

TEST(PrintFrame, PitchZeroIsSixtyPercentOfTheCharacterHeight) {
  RecordingCanvas c = Page600();
  // 7 points at 600 dpi: height -58, pitch 34; left-aligned from 500
  PrintFrameDigits(c, PrintFrameKind::Book, "12", 500, 80, 0, 0, 0, 7);
  const Texts expected{{500, 80, "1"}, {534, 80, "2"}};
  EXPECT_EQ(expected, c.texts);
}

TEST(PrintFrame, NothingIsDrawnWithoutTextEdgeOrLine) {
  for (auto [text, xRight, y] : {std::tuple{"", 2000, 100}, std::tuple{"12", 0, 100}, std::tuple{"12", 2000, 0}}) {
    RecordingCanvas c = Page600();
    c.SetFontSize(11);
    c.SetFontColor(platform::clBlue);
    PrintFrameDigits(c, PrintFrameKind::Results, text, xRight, y, 1, platform::clRed, 0, 7);
    EXPECT_TRUE(c.texts.empty());
    EXPECT_EQ(11, c.FontSize());
    EXPECT_EQ(platform::clBlue, c.FontColor());
  }
}

TEST(PrintFrame, TheBookPutsItsColourBackTheResultsLeaveTheirs) {
  RecordingCanvas book = Page600();
  book.SetFontColor(platform::clBlue);
  PrintFrameDigits(book, PrintFrameKind::Book, "5", 900, 50, 1, platform::clRed, 0, 7);
  EXPECT_EQ(platform::clBlue, book.FontColor());
  PrintFrameDigits(book, PrintFrameKind::Book, "5", 900, 50, 1, 0, 0, 7);
  EXPECT_EQ(platform::clBlue, book.FontColor());  // 0 keeps what is set

  RecordingCanvas results = Page600();
  results.SetFontColor(platform::clBlue);
  PrintFrameDigits(results, PrintFrameKind::Results, "5", 900, 50, 1, platform::clRed, 0, 7);
  EXPECT_EQ(platform::clRed, results.FontColor());
  PrintFrameDigits(results, PrintFrameKind::Results, "5", 900, 50, 1, 0, 0, 7);
  EXPECT_EQ(platform::clBlack, results.FontColor());
}

TEST(PrintFrame, LinesAndOffsets) {
  RecordingCanvas c = Page600();
  PrintFrameLine(c, 1, 20, 300, 20);
  ASSERT_EQ(1u, c.lines.size());
  EXPECT_EQ((RecordingCanvas::Line{1, 20, 300, 20}), c.lines[0]);
  EXPECT_EQ(37, PrintOffset(10, 3.79f));
  EXPECT_EQ(0, PrintOffset(0.2, 3.79f));
  EXPECT_TRUE(PrintFrameIsFigure(" 1,234"));
  EXPECT_TRUE(PrintFrameIsFigure("05/03/18"));
  EXPECT_TRUE(PrintFrameIsFigure("-12.5"));
  EXPECT_FALSE(PrintFrameIsFigure("時価"));
  EXPECT_FALSE(PrintFrameIsFigure(""));
}

}  // namespace
