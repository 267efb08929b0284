// The pair-price table: pages of 100 bars with their headers, the columns of
// a row, the average's direction and change.
#include <gtest/gtest.h>

#include "DialogsAsker.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "prices/SayaKabukaPrint.h"
#include "util/DateCalc.h"

using velmora_test::TextsAt;

namespace {

// Prints a made-up spread series to a recording printer and compares the texts by page and height.
// Source builds the series: an inclusive bar range and a callback that computes a bar from its
// number, so the table can also ask for the bar before the first. The command gets the series
// either as an argument or, without one, from the handler registered under nav::SayaPrintSource.
// That registration is shared between tests, so the test that makes it also removes it.
SayaPrintSourceType Source(int32_t first, int32_t last) {
  SayaPrintSourceType s;
  s.SayaIndex = 3;
  s.PairCode = 72037267;
  s.NameA = "ミナト自動車";
  s.NameB = "風見技研工業";
  s.FirstBar = first;
  s.LastBar = last;
  s.Bar = [](int32_t k) {
    SayaPrintBarType b;
    b.Date = EncodeDay(2023, 1, 4) + k;
    b.OpenA = 123450;
    b.CloseA = 123500;
    b.CloseValueA = 1234.5;
    b.OpenB = 98000;
    b.CloseB = 98100;
    b.CloseValueB = 981;
    b.SayaOpen = 25450;
    b.SayaClose = 25400;
    // Bars 10, 12 and 13 are fixed to give a zero, a jump and an unchanged average. The others
    // cycle through 100, 101 and 102, so bar 1 has 101 and bar 14 has 102.
    b.Average26 = k == 10 ? 0 : k == 12 ? 200 : k == 13 ? 200 : 100 + k % 3;
    return b;
  };
  return s;
}

TEST(SayaPrintTest, PagesOfAHundredBarsWithHeaders) {
  velmora_test::RecordingPrinter printer(2878, 1020);
  EXPECT_TRUE(SayaKabukaPrint(velmora_test::TestAsker(), Source(1, 250)));
  ASSERT_EQ(printer.documents.size(), 1u);
  const auto& pages = printer.documents[0].pages;
  ASSERT_EQ(pages.size(), 3u);
  // The line height: a header line, a heading line and 100 bars make 102 lines, and 1020 / 102 is
  // 10.
  const int h = 10;
  for (const auto& p : pages) {
    EXPECT_EQ(TextsAt(p, 0), (std::vector<std::string>{"3", "72037267", "ミナト自動車   風見技研工業"}));
    EXPECT_EQ(TextsAt(p, h).front(), "No");
    EXPECT_EQ(TextsAt(p, h).back(), "ＭＡ２６");
  }
  auto rows = [&](const velmora_test::PrintedPage& p) {
    int n = 0;
    // A bar's row has one text at x 80 and the header lines have none there, so counting these
    // counts the bars.
    for (const auto& t : p) n += t.x == 80;
    return n;
  };
  EXPECT_EQ(rows(pages[0]), 100);
  EXPECT_EQ(rows(pages[1]), 100);
  EXPECT_EQ(rows(pages[2]), 50);
  EXPECT_EQ(TextsAt(pages[1], 2 * h)[0], " 101");
  EXPECT_EQ(TextsAt(pages[2], 51 * h)[0], " 250");

  // The last three texts are the average, its direction and its change in percent. Bar 0, outside
  // the printed range, supplies the average before: from 100 to 101 is "+" and 1.
  const auto row = TextsAt(pages[0], 2 * h);  // bar 1
  const std::vector<std::string> want = {"   1",
                                         "     1",
                                         DateToYmd(EncodeDay(2023, 1, 5)),
                                         "    123,450",
                                         "    123,500",
                                         "    1,234.5",
                                         "     98,000",
                                         "     98,100",
                                         "        981",
                                         "     25,450",
                                         "     25,400",
                                         "101",
                                         "+",
                                         "1"};
  EXPECT_EQ(row, want);
}

TEST(SayaPrintTest, AverageChangeColumns) {
  velmora_test::RecordingPrinter printer(2878, 1020);
  EXPECT_TRUE(SayaKabukaPrint(velmora_test::TestAsker(), Source(11, 14)));
  const auto& p = printer.documents.at(0).pages.at(0);
  // Row 1 is at height 20, below the two header lines, hence row + 1. The last three texts are the
  // average columns.
  auto cells = [&](int row) {
    const auto t = TextsAt(p, (row + 1) * 10);
    return std::vector<std::string>(t.end() - 3, t.end());
  };
  EXPECT_EQ(cells(1), (std::vector<std::string>{"102", "+", "-"}));  // the average before is 0
  // From 102 to 200: 98 / 102 is 96.08 percent, rounded to two places.
  EXPECT_EQ(cells(2), (std::vector<std::string>{"200", "+", "96.08"}));
  EXPECT_EQ(cells(3), (std::vector<std::string>{"200", "=", "0"}));
  // From 200 down to 102: -98 / 200 is -49 percent. The change is measured against the earlier
  // average.
  EXPECT_EQ(cells(4), (std::vector<std::string>{"102", "-", "-49"}));
}

TEST(SayaPrintTest, TheSeriesComesFromTheSpreadChart) {
  velmora_test::RecordingPrinter printer(2878, 1020);
  // Stands in for the spread chart: it fills the caller's record and returns true to say there is
  // a series.
  nav::Register(nav::SayaPrintSource, [](SayaPrintSourceType& s) {
    s = Source(1, 3);
    return true;
  });
  EXPECT_TRUE(SayaKabukaPrint(velmora_test::TestAsker()));
  // Removed here because the next test expects that no series is offered.
  nav::Unregister(nav::SayaPrintSource);
  ASSERT_EQ(printer.documents.size(), 1u);
  // Bar 3 is the third row, at (3 + 1) * 10.
  EXPECT_EQ(velmora_test::TextsAt(printer.documents[0].pages[0], 40)[0], "   3");
}

TEST(SayaPrintTest, EmptyRangePrintsTheHeadersAndNoSeriesSaysSo) {
  velmora_test::RecordingPrinter printer(2878, 1020);
  // A first bar after the last makes the range empty, which still prints one page.
  EXPECT_TRUE(SayaKabukaPrint(velmora_test::TestAsker(), Source(5, 4)));
  ASSERT_EQ(printer.documents.size(), 1u);
  ASSERT_EQ(printer.documents[0].pages.size(), 1u);
  EXPECT_EQ(printer.documents[0].pages[0].size(), 14u);  // 3 header texts, 11 headings

  velmora_test::ScriptedDialogs d;
  // Having no series is told to the user and still counts as success, so the result is true.
  EXPECT_TRUE(SayaKabukaPrint(velmora_test::TestAsker()));  // no spread chart offers a series
  EXPECT_TRUE(d.Saw("鞘の株価がありません。"));
  // Still 1 from the empty range above: without a series no print job is begun.
  EXPECT_EQ(printer.begun, 1);
}

}  // namespace

// A print dialog the user cancels is told and is no failure; a printer that
// cannot begin is the command's failure, told once by the window.
TEST(SayaPrintTest, CancelledDialogIsToldAndNoPrinterFails) {
  struct Case {
    bool cancel, refuse, ok;
    const char* told;  // information shown, or "" for none
  } cases[] = {{true, false, true, "印刷を取り消しました。"}, {false, true, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancel ? "cancelled" : "no printer");
    velmora_test::RecordingPrinter printer(2878, 1020);
    printer.cancel = c.cancel;
    printer.refuse = c.refuse;
    velmora_test::ScriptedDialogs d;
    // The series is passed in, so the outcome depends only on the two printer switches set above.
    const platform::Status st = SayaKabukaPrint(velmora_test::TestAsker(), Source(1, 3));
    EXPECT_EQ(st.Ok(), c.ok) << st.Text();
    std::vector<std::string> info;
    for (const auto& shown : d.Shown()) {
      // The command itself may show information only. A failure travels in the returned status, so
      // an error dialog here would tell the user twice.
      EXPECT_EQ(shown.kind, "info") << shown.text;
      info.push_back(shown.text);
    }
    EXPECT_EQ(info, *c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    if (!c.ok) { EXPECT_EQ(st.Text(), "プリンターが使えません。"); }
    // Neither a cancelled nor a refused print leaves a document behind.
    EXPECT_TRUE(printer.documents.empty());
  }
}
