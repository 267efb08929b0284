// Printing the book window's grid on the recording printer: the question
// asked, pages, orientation and duplex of a job, the printer's settings put
// back, the page header, the double rule of total rows with the rows below
// moved, the submission document's foot, and the ranges printed.
#include <array>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DialogsAsker.h"
#include "RecordingPrinter.h"
#include "book/PrintFrame.h"
#include "book/TamaPrint.h"
#include "book/TamaReport.h"
#include "util/TextAdm.h"

using velmora_test::PrintedPage;
using velmora_test::RecordingCanvas;
using velmora_test::RecordingPrinter;

namespace {

// A book grid of n ledger lines: column 3 the code, column 4 a name "Rk".
TextGrid BookGrid(int n) {
  TextGrid g(33, n + 3);
  const int widths[33] = {27, -1, 45, 32, 75, 55, 45, 40, 42, 44, 55, 70, 70, 0, -1, -1, 70,
                          70, 0,  -1, -1, 70, 70, 0,  45, 45, 45, 0,  50, 0, -1, -1, -1};
  for (int c = 0; c < 33; ++c) g.SetColWidth(c, widths[c]);
  g.Set(0, 0, " 行");
  g.Set(4, 0, "     銘柄");
  g.Set(5, 0, "   区分");
  for (int r = 1; r <= n; ++r) {
    g.Set(0, r, PadLeft(std::to_string(r), 3));
    g.Set(3, r, "1301");
    g.Set(4, r, "R" + std::to_string(r));
    g.Set(6, r, "1,234");
  }
  return g;
}

TamaPrintJob Job(TextGrid g, int32_t mode = tamamode::DateOrder) {
  TamaPrintJob job;
  job.grid = std::move(g);
  job.dispMode = mode;
  job.today = 45300;
  job.account = "一般";
  return job;
}

// The y at which a text was drawn on a page; -1 when it was not.
int YOf(const PrintedPage& page, const std::string& text) {
  for (const auto& t : page)
    if (t.text == text) return t.y;
  return -1;
}
const RecordingCanvas::Text* Find(const PrintedPage& page, const std::string& text) {
  for (const auto& t : page)
    if (t.text == text) return &t;
  return nullptr;
}
bool HorizontalRuleAt(const std::vector<RecordingCanvas::Line>& lines, int y) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.y1 == y && l.y2 == y && l.x1 == 0; });
}
bool VerticalRuleAt(const std::vector<RecordingCanvas::Line>& lines, int x) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.x1 == x && l.x2 == x; });
}

TEST(TamaPrint, TheQuestionNamesKindRangeAndSides) {
  struct Case {
    int32_t mode;
    bool pair, nearai, whole, duplex;
    std::string head, description;
  } cases[] = {
      {tamamode::DateOrder, false, false, true, true, "玉帳全頁を両面印刷します",
       "玉帳の印刷は、Ａ４用紙横置き印刷を行います。"},
      {tamamode::DateOrder, false, false, false, false, "玉帳(指定頁）を片面印刷します",
       "玉帳の印刷は、Ａ４用紙横置き印刷を行います。"},
      {tamamode::StockOrder | tamamode::Zeimu | tamamode::Document, false, false, true, true,
       "玉帳税務申告提出添付全頁を両面印刷します", "玉帳税務申告提出添付の印刷は、Ａ４用紙縦置１００行印刷を行います。"},
      {tamamode::StockOrder | tamamode::Zeimu, false, false, false, true, "税務申告資料(指定頁）を両面印刷します",
       "玉帳税務資料の印刷は、Ａ４用紙横置印刷を行います。"},
      {tamamode::StockOrder | tamamode::Haitou, false, false, true, true, "配当:配当調整資料全頁を両面印刷します",
       "玉帳税務資料の印刷は、Ａ４用紙横置印刷を行います。"},
      {tamamode::DateOrder, true, true, true, false, "鞘玉帳未決裁値洗いを片面印刷します",
       "鞘玉帳の印刷は、Ａ４用紙横置印刷を行います。"},
      {tamamode::DateOrder, true, false, false, true, "鞘玉帳(指定頁）を両面印刷します",
       "鞘玉帳の印刷は、Ａ４用紙横置印刷を行います。"},
  };
  for (const Case& k : cases) {
    TamaPrintJob job = Job(BookGrid(3), k.mode);
    job.pair = k.pair;
    job.nearai = k.nearai;
    job.whole = k.whole;
    job.duplexAsked = k.duplex;
    EXPECT_EQ(k.head + "\r" + k.description + "\r\r「はい（Ｙｅｓ）」で印刷開始します。", TamaPrintConfirmText(job));
  }
}

TEST(TamaPrint, AccountText) {
  for (auto [typed, printed] : {std::pair{"一般", "一般口座"}, std::pair{"一般口", "一般口座"},
                                std::pair{"特定口座", "特定口座"}, std::pair{"Ａ口座", "Ａ口座"}})
    EXPECT_EQ(printed, TamaPrintAccountText(typed));
}

TEST(TamaPrint, MoreLinesThanAPageGoOnBothSidesAndThePrinterIsPutBack) {
  RecordingPrinter printer;
  printer.ppi = 600;
  printer.Setup().orientation = platform::Orientation::Portrait;
  printer.Setup().paper = platform::PaperSize::B5;
  printer.Setup().duplex = platform::Duplex::AsPrinter;
  // 120 lines: three landscape pages of up to 50, on both sides
  TamaPrintJob job = Job(BookGrid(120));
  TamaPrintRangeFix(job);
  EXPECT_EQ(1, job.startLine);
  EXPECT_EQ(122, job.endLine);  // one row past the first row without a code
  ASSERT_TRUE(TamaPrintRun(velmora_test::TestAsker(), job));
  ASSERT_EQ(1u, printer.documents.size());
  const auto& doc = printer.documents[0];
  EXPECT_EQ(3u, doc.pages.size());
  EXPECT_EQ(3, job.pages);
  EXPECT_TRUE(job.duplexOn);
  EXPECT_EQ(platform::Duplex::TwoSided, doc.setup.duplex);
  EXPECT_EQ(platform::Orientation::Landscape, doc.setup.orientation);
  EXPECT_EQ(platform::PaperSize::A4, doc.setup.paper);
  // the page header of a 600 dpi printer
  EXPECT_NE(-1, YOf(doc.pages[0], "R50"));
  EXPECT_EQ(-1, YOf(doc.pages[0], "R51"));
  EXPECT_NE(-1, YOf(doc.pages[2], "R120"));
  // the page header: title, account, print date, page numbers
  const auto* title = Find(doc.pages[0], "玉 帳");
  ASSERT_NE(nullptr, title);
  EXPECT_EQ(1360, title->x);  // 0.4 of 3400
  EXPECT_NE(nullptr, Find(doc.pages[0], "一般口座"));
  EXPECT_NE(nullptr, Find(doc.pages[1], "印刷日：2024 年 1 月 9 日"));
  const auto* page3 = Find(doc.pages[2], "-3-");
  ASSERT_NE(nullptr, page3);
  EXPECT_EQ(3400 - 120, page3->x);
  // the printer's own settings are back
  EXPECT_EQ(platform::Orientation::Portrait, printer.Setup().orientation);
  EXPECT_EQ(platform::PaperSize::B5, printer.Setup().paper);
  EXPECT_EQ(platform::Duplex::AsPrinter, printer.Setup().duplex);

  // 40 lines with duplex asked: one side
  TamaPrintJob small = Job(BookGrid(40));
  TamaPrintRangeFix(small);
  ASSERT_TRUE(TamaPrintRun(velmora_test::TestAsker(), small));
  EXPECT_FALSE(small.duplexOn);
  EXPECT_EQ(platform::Duplex::OneSided, printer.documents[1].setup.duplex);
  EXPECT_EQ(1u, printer.documents[1].pages.size());
}

// Landscape 3400 x 2400: T 72, H Trunc(2279 / 53) = 43, m 10; headings at 160.
TEST(TamaPrint, ATotalRowGetsADoubleRuleAndPushesTheRowsBelowDown) {
  RecordingPrinter printer;
  TextGrid g = BookGrid(10);
  g.Set(4, 5, "当月合計");
  TamaPrintJob job = Job(g);
  TamaPrintRangeFix(job);
  ASSERT_TRUE(TamaPrintRun(velmora_test::TestAsker(), job));
  const auto& page = printer.documents[0].pages[0];
  const auto& lines = printer.documents[0].lines[0];
  // row 1 at 203, moved by Trunc(4.3) under the headings: 207; rows 2..4 a line apart
  EXPECT_EQ(160, YOf(page, "銘柄"));
  EXPECT_EQ(203, YOf(page, "R1"));
  EXPECT_EQ(250, YOf(page, "R2"));
  EXPECT_EQ(336, YOf(page, "R4"));
  EXPECT_EQ(379, YOf(page, "当月合計"));
  // the total row's double rule 4 dots under its rule, and every row below 4 dots lower
  EXPECT_TRUE(HorizontalRuleAt(lines, 369));
  EXPECT_TRUE(HorizontalRuleAt(lines, 373));
  EXPECT_EQ(426, YOf(page, "R6"));
  EXPECT_EQ(469, YOf(page, "R7"));
  EXPECT_TRUE(HorizontalRuleAt(lines, 416));
  // the book has its second left rule
  EXPECT_TRUE(VerticalRuleAt(lines, 1));
  EXPECT_TRUE(VerticalRuleAt(lines, 3));
}

// Portrait 2400 x 3400, 100 lines a page, page numbers at the foot.
TEST(TamaPrint, TheSubmissionDocumentIsPortraitWithPageNumbersAtTheFoot) {
  RecordingPrinter printer;
  printer.ppi = 600;
  TextGrid g = BookGrid(130);
  g.Set(4, 131, "譲渡の為の委");
  g.Set(3, 120, "");  // a row without a code does not end a report
  TamaPrintJob job = Job(g, tamamode::StockOrder | tamamode::Zeimu | tamamode::Document);
  job.periodStart = 44927;
  job.periodEnd = 45291;
  TamaPrintRangeFix(job);
  EXPECT_EQ(132, job.endLine);
  ASSERT_TRUE(TamaPrintRun(velmora_test::TestAsker(), job));
  EXPECT_EQ(100, job.linesPerPage);
  const auto& doc = printer.documents[0];
  EXPECT_EQ(platform::Orientation::Portrait, doc.setup.orientation);
  ASSERT_EQ(2u, doc.pages.size());
  for (int p = 0; p < 2; ++p) {
    const auto* n = Find(doc.pages[static_cast<size_t>(p)], "-" + std::to_string(p + 1) + "-");
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(1152, n->x);       // 0.48 of 2400
    EXPECT_EQ(3331 - 20, n->y);  // Trunc(3399 × 0.98) - 20
  }
  EXPECT_NE(nullptr, Find(doc.pages[0], "税務申告"));
  EXPECT_NE(nullptr, Find(doc.pages[0], "2023年1月1日～2023年12月31日期 株式損益"));
  EXPECT_NE(-1, YOf(doc.pages[0], "R100"));
  EXPECT_EQ(-1, YOf(doc.pages[0], "R101"));
  // the table keeps inside the page
  for (const auto& l : doc.lines[0]) EXPECT_LE(std::max(l.x1, l.x2), 2400);
  // no second left rule in the document
  EXPECT_TRUE(VerticalRuleAt(doc.lines[0], 1));
  EXPECT_FALSE(VerticalRuleAt(doc.lines[0], 3));
}

TEST(TamaPrint, RangesAndTheirFirstPageNumber) {
  // a range print keeps its lines; its first page number follows the start
  TamaPrintJob job = Job(BookGrid(200));
  job.whole = false;
  job.startLine = 120;
  job.endLine = 160;
  TamaPrintRangeFix(job);
  EXPECT_EQ(120, job.startLine);
  EXPECT_EQ(160, job.endLine);
  EXPECT_EQ(3, job.firstPageNo);

  // a range never chosen, or one past the grid, prints the grid's rows, not an empty page
  const int rows = BookGrid(200).RowCount();
  for (auto [from, to, wantFrom, wantTo] : {std::array{0, 0, 1, rows}, std::array{150, 9999, 150, rows},
                                           std::array{5000, 9999, rows, rows}}) {
    TamaPrintJob r = Job(BookGrid(200));
    r.whole = false;
    r.startLine = from;
    r.endLine = to;
    TamaPrintRangeFix(r);
    EXPECT_EQ(wantFrom, r.startLine) << from << "-" << to;
    EXPECT_EQ(wantTo, r.endLine) << from << "-" << to;
  }

  // a pair-book range starts with its pair and ends one row past the last filled row
  TextGrid g(33, 12);
  for (int r = 1; r <= 8; ++r) g.Set(5, r, "信用買");
  g.Set(1, 3, "23001");
  TamaPrintJob pair = Job(g);
  pair.pair = true;
  pair.whole = false;
  pair.startLine = 5;
  pair.endLine = 6;
  TamaPrintRangeFix(pair);
  EXPECT_EQ(3, pair.startLine);
  EXPECT_EQ(9, pair.endLine);

  // a closing with carry-over ends at its "元利計" row
  TextGrid c = BookGrid(20);
  c.Set(6, 12, "元利計");
  TamaPrintJob closing = Job(c, tamamode::Monthly);
  closing.viewFlags = 1;
  TamaPrintRangeFix(closing);
  EXPECT_EQ(13, closing.endLine);
}

TEST(TamaPrint, NoPrinterPrintsNothingAndChangesNothing) {
  RecordingPrinter printer;
  printer.refuse = true;
  printer.Setup().orientation = platform::Orientation::Portrait;
  TamaPrintJob job = Job(BookGrid(10));
  TamaPrintRangeFix(job);
  const platform::Status st = TamaPrintRun(velmora_test::TestAsker(), job);
  EXPECT_FALSE(st);
  EXPECT_EQ("プリンターが使えません。", st.Message());
  EXPECT_TRUE(printer.documents.empty());
  EXPECT_EQ(platform::Orientation::Portrait, printer.Setup().orientation);
  EXPECT_EQ(platform::Duplex::AsPrinter, printer.Setup().duplex);
}

}  // namespace
