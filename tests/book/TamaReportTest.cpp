// The tax reports of the book: proration over links, the tax-filing report
// of a small book written out row by row, the dividend report with its
// worked-back gross, and the dividend CSV byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/TamaReport.h"
#include "book/TamaView.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

// Day numbers of the period that both fixtures use, 15 March 2023 to 23 June 2023, with both ends
// counted in. The entries are dated relative to these two values, so moving either one changes
// which rows the reports are expected to hold.
constexpr int32_t kFrom = 45000, kTo = 45100;

// ---- proration -----------------------------------------------------------------------

TEST(TamaLinkProrate, EachLinkTakesItsShareOfWhatTheEarlierLeft) {
  // Each case asks for the share of one link. A link gets the amount left by the links before it,
  // times its volume, divided by the shares still left. For 100 over 333, 333 and 334 shares of
  // 1000, link 1 takes 33, link 2 takes 33 of the remaining 67, and link 3 takes the last 34, so
  // rounding never loses or adds a unit.
  struct Case {
    int32_t shares;
    // Volumes of links 1 to 4. Their sum may exceed the entry's shares, as in {1000, 500} on 1000
    // shares, where the first link uses everything up and the second must get 0.
    std::array<int32_t, 4> vols;
    int64_t amount;
    int link;
    // Rounded by adding a half and cutting toward zero, so negative amounts are not a mirror image
    // of positive ones.
    int64_t expected;
  } cases[] = {
      {1000, {300, 700, 0, 0}, 1000, 1, 300},   // p(1)
      {1000, {300, 700, 0, 0}, 1000, 2, 700},   // p(k) takes the rest
      {1000, {333, 333, 334, 0}, 100, 1, 33},   // 33.3 half up
      {1000, {333, 333, 334, 0}, 100, 2, 33},   // 67 × 333 / 667 = 33.45
      {1000, {333, 333, 334, 0}, 100, 3, 34},   // the pieces add up
      {1000, {300, 700, 0, 0}, 999, 1, 300},    // 299.7 half up
      {0, {300, 700, 0, 0}, 1234, 2, 1234},     // N = 0: the whole amount
      {1000, {1000, 500, 0, 0}, 1000, 2, 0},    // no shares left: 0, never the whole again
      {1000, {1000, 500, 0, 0}, 1000, 1, 1000},
      {1000, {300, 700, 0, 0}, -1000, 1, -299}, // cut toward zero after the half
  };
  for (const Case& k : cases) {
    // The book is rebuilt for each case with a single entry, so slot 1 is the entry under test and
    // nothing carries over from the case before.
    Book({{.pstn = 1, .kabusu = k.shares}});
    TamaRecordType& r = TamaRec(1);
    // The same volumes go into both link arrays, so one expected value serves the settlement link
    // and the delivery link of the same position.
    for (int i = 0; i < 4; ++i) r.KesaiVol[i] = r.RefVol[i] = k.vols[static_cast<size_t>(i)];
    EXPECT_EQ(k.expected, TamaLinkProrate(k.amount, 1, k.link)) << k.amount << " link " << k.link;
    // Link numbers 5 to 8 address RefVol, numbers 1 to 4 KesaiVol.
    EXPECT_EQ(k.expected, TamaLinkProrate(k.amount, 1, 4 + k.link)) << "delivery link " << k.link;
  }
  // amounts that pass 32 bits when multiplied by the shares
  Book({{.pstn = 1, .kabusu = 2000000000, .kesaiVol = {1000000000, 1000000000}}});
  // The product is 2,000,000,000 × 1,000,000,000 = 2e18, which needs 64-bit arithmetic before the
  // division by 2,000,000,000 shares brings it back to 1,000,000,000.
  EXPECT_EQ(1000000000, TamaLinkProrate(2000000000, 1, 1));
}

// ---- the tax-filing report -----------------------------------------------------------

// A dozen entries: a cash sale closing one purchase through two links; a
// 現引 receipt partly sold; a 信用品渡 of cash holdings against a short; a
// short bought back in two parts with one 配当調整 between; entries on both
// ends of the period, one after it and one of the other account type.
struct TaxBook : DataFolderFixture {
  // Prices are in hundredths: kabuka 50000 prints as 500. Links name the other entry's pstn, not
  // its place in the book, and both sides of a settlement carry the link, as 1 and 3 do. Entry 14
  // is the one of the other account and entry 15 lies a day past the period; neither may show up
  // in the main report, yet both still take up a line number.
  TaxBook() {
    Book({
        {.pstn = 1, .code = 1301, .kind = 0, .date = 44990, .kabuka = 50000, .kabusu = 1000, .t = 500,
         .kesai = {3, 3}, .kesaiVol = {400, 600}, .name = "水産"},
        {.pstn = 3, .code = 1301, .kind = 2, .date = kFrom, .kabuka = 60000, .kabusu = 1000, .t = 600, .z = 60,
         .kesai = {1}, .kesaiVol = {1000}, .name = "水産"},
        {.pstn = 14, .code = 1301, .kind = 2, .date = 45050, .kabuka = 70000, .kabusu = 100, .name = "水産"},
        {.pstn = 15, .code = 1301, .kind = 2, .date = kTo + 1, .kabuka = 70000, .kabusu = 100, .name = "水産"},
        {.pstn = 4, .code = 1332, .kind = 1, .date = 44980, .kabuka = 30000, .kabusu = 1000, .t = 300,
         .kesai = {5}, .kesaiVol = {1000}, .name = "白浜"},
        {.pstn = 5, .code = 1332, .kind = 33, .date = 45010, .kabuka = 30000, .kabusu = 1000, .i = 200,
         .kesai = {4}, .kesaiVol = {1000}, .ref = {6}, .refVol = {600}, .name = "白浜"},
        {.pstn = 6, .code = 1332, .kind = 2, .date = 45020, .kabuka = 35000, .kabusu = 600, .t = 400,
         .kesai = {5}, .kesaiVol = {600}, .name = "白浜"},
        {.pstn = 7, .code = 1400, .kind = 0, .date = 44900, .kabuka = 100000, .kabusu = 500, .t = 1000,
         .kesai = {9}, .kesaiVol = {500}, .name = "ルーデン"},
        {.pstn = 8, .code = 1400, .kind = 3, .date = 45030, .kabuka = 110000, .kabusu = 500, .t = 550,
         .kesai = {9}, .kesaiVol = {500}, .name = "ルーデン"},
        {.pstn = 9, .code = 1400, .kind = 5, .date = 45040, .kabuka = 110000, .kabusu = 500, .m = 50,
         .kesai = {8}, .kesaiVol = {500}, .ref = {7}, .refVol = {500}, .name = "ルーデン"},
        {.pstn = 10, .code = 1500, .kind = 3, .date = 45050, .kabuka = 200000, .kabusu = 1000, .t = 1000,
         .kesai = {12, 13}, .kesaiVol = {400, 600}, .name = "中外"},
        {.pstn = 11, .code = 1500, .kind = 133, .date = 45060, .kabuka = 1000000, .name = "中外"},
        {.pstn = 12, .code = 1500, .kind = 9, .date = 45070, .kabuka = 230000, .kabusu = 400, .t = 400,
         .kesai = {10}, .kesaiVol = {400}, .name = "中外"},
        {.pstn = 13, .code = 1500, .kind = 9, .date = kTo, .kabuka = 235000, .kabusu = 600, .t = 600,
         .kesai = {10}, .kesaiVol = {600}, .name = "中外"},
    });
    // Slot turns the id 14 into its current place in the book, since ids and places differ here:
    // entry 14 stands third.
    TamaRec(Slot(14)).KozaKubun = 1;
    TamaState.Assist.TamaZeimuFrom = kFrom;
    TamaState.Assist.TamaZeimuTo = kTo;
    TamaState.Assist.TamaZeimuKouza = 0;
    // With 0 the report lists all three groups this book can fill: 現物売, 信用買埋 and 信用品渡. Other
    // values narrow it, as the selection test shows.
    TamaState.Assist.TamaKesaiKubunFilter = 0;
  }
};

// Row -> column -> trimmed text, for the columns the report fills.
using ReportRows = std::map<int, std::map<int, std::string>>;

// A row or cell missing from the expected map must be empty in the grid, so stray output fails as
// surely as a wrong figure. Only the listed columns are compared, row 0 with its headings is left
// out, and padding is trimmed away before comparing.
void ExpectRows(const ReportRows& expected, int lastRow) {
  const int cols[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 23, 24, 25, 26, 27, 28};
  for (int r = 1; r <= lastRow; ++r) {
    const auto it = expected.find(r);
    for (int c : cols) {
      std::string want;
      if (it != expected.end())
        if (const auto cell = it->second.find(c); cell != it->second.end()) want = cell->second;
      EXPECT_EQ(want, Trim(TamaGrid.Cell(c, r))) << "row " << r << " column " << c;
    }
  }
}

// The cells that begin an entry's row: line number, date, code, name and kind. Column 1 is not
// given, so ExpectRows wants it empty. The line number is the one after the report has sorted the
// book, not the pstn.
std::map<int, std::string> Head(int line, int32_t date, int code, const std::string& name, const std::string& kind) {
  return {{0, std::to_string(line)}, {2, DateToYymmdd(date)}, {3, std::to_string(code)}, {4, name}, {5, kind}};
}
// Where both maps hold a column, the value from b wins. The first map is taken by value, so the
// caller's copy stays as it was.
std::map<int, std::string> With(std::map<int, std::string> a, const std::map<int, std::string>& b) {
  for (const auto& [k, v] : b) a[k] = v;
  return a;
}

// The rows can be worked out by hand from the fixture. In row 7, column 17 is 600,000 − 500,000 =
// 100,000, and column 18 takes off the 1,160 of column 28 to give 98,840.
TEST(TamaZeimu, ReportOfASmallBookRowByRow) {
  TaxBook book;
  TamaZeimuSinkokuDisp(false);
  EXPECT_EQ(tamamode::StockOrder | tamamode::Zeimu, TamaDispMode);
  // stock order, lines renumbered: 1301 = 1..4, 1332 = 5..7, 1400 = 8..10, 1500 = 11..14
  const std::string period = DateToKanji(kFrom) + "～" + DateToKanji(kTo) + "期";
  // Figures of a partly used entry are prorated by the link's shares: 500 in column 24 becomes 200
  // and 300 for 400 and 600 of 1,000 shares. In row 9 the receipt moves 180,000 from column 10 to
  // column 8, which cancels the margin purchase of row 8. The final row adds up the group totals:
  // 130,000 − 330,000 + 50,000 = −150,000, and less 15,460 that makes −165,460.
  ReportRows rows{
      {1, {{4, "一般口座 税務申告"}, {10, period}}},
      {3, {{4, "現物売"}}},
      // the sale closing one purchase through two of its links
      {4, With(Head(1, 44990, 1301, "水産", "現物買"),
               {{6, "500"}, {7, "400"}, {8, "200,000"}, {23, "1,000"}, {24, "200"}, {28, "200"}})},
      {5, With(Head(1, 44990, 1301, "水産", "現物買"),
               {{6, "500"}, {7, "600"}, {8, "300,000"}, {23, "1,000"}, {24, "300"}, {28, "300"}})},
      {6, With(Head(2, kFrom, 1301, "水産", "現物売"),
               {{6, "600"}, {7, "1,000"}, {9, "600,000"}, {23, "1,000"}, {24, "600"}, {25, "60"}, {28, "660"}})},
      {7, {{4, "計"}, {8, "500,000"}, {9, "600,000"}, {17, "100,000"}, {18, "98,840"}, {24, "1,100"}, {25, "60"},
           {28, "1,160"}}},
      // a sale of shares taken over by 現引: the margin purchase behind it, then the receipt
      {8, With(Head(5, 44980, 1332, "白浜", "信用買"),
               {{6, "300"}, {7, "600"}, {10, "180,000"}, {23, "1,000"}, {24, "180"}, {28, "180"}})},
      {9, With(Head(6, 45010, 1332, "白浜", "現引品受"),
               {{6, "300"}, {7, "600"}, {8, "180,000"}, {10, "-180,000"}, {23, "1,000"}, {26, "120"}, {28, "120"}})},
      {10, With(Head(7, 45020, 1332, "白浜", "現物売"),
                {{6, "350"}, {7, "600"}, {9, "210,000"}, {23, "600"}, {24, "400"}, {28, "400"}})},
      {11, {{4, "計"}, {8, "180,000"}, {9, "210,000"}, {17, "30,000"}, {18, "29,300"}, {24, "580"}, {26, "120"},
            {28, "700"}}},
      // the group's second entry: its "小計" row became the group total
      {12, {{4, "現物売合計"}, {8, "680,000"}, {9, "810,000"}, {17, "130,000"}, {18, "128,140"}, {24, "1,680"},
            {25, "60"}, {26, "120"}, {28, "1,860"}}},
      {14, {{4, "信用買埋"}}},
      {15, With(Head(11, 45050, 1500, "中外", "信用売"),
                {{6, "2,000"}, {7, "400"}, {12, "800,000"}, {23, "1,000"}, {24, "400"}, {28, "400"}})},
      {16, With(Head(13, 45070, 1500, "中外", "空売買埋"),
                {{6, "2,300"}, {7, "400"}, {13, "920,000"}, {23, "400"}, {24, "400"}, {28, "400"}})},
      // the adjustment shared by the two buy-backs: 4,000 and 6,000 of 10,000
      {17, With(Head(12, 45060, 1500, "中外", "配当調整"), {{26, "4,000"}, {28, "4,000"}})},
      {18, {{4, "計"}, {12, "800,000"}, {13, "920,000"}, {17, "-120,000"}, {18, "-124,800"}, {24, "800"},
            {26, "4,000"}, {28, "4,800"}}},
      {19, With(Head(11, 45050, 1500, "中外", "信用売"),
                {{6, "2,000"}, {7, "600"}, {12, "1,200,000"}, {23, "1,000"}, {24, "600"}, {28, "600"}})},
      {20, With(Head(14, kTo, 1500, "中外", "空売買埋"),
                {{6, "2,350"}, {7, "600"}, {13, "1,410,000"}, {23, "600"}, {24, "600"}, {28, "600"}})},
      {21, With(Head(12, 45060, 1500, "中外", "配当調整"), {{26, "6,000"}, {28, "6,000"}})},
      {22, {{4, "計"}, {12, "1,200,000"}, {13, "1,410,000"}, {17, "-210,000"}, {18, "-217,200"}, {24, "1,200"},
            {26, "6,000"}, {28, "7,200"}}},
      // a loss above 100,000 next to a filled 信用買埋 cell goes one row down
      {23, {{4, "信用買埋合計"}, {12, "2,000,000"}, {13, "2,330,000"}, {18, "-342,000"}, {24, "2,000"},
            {26, "10,000"}, {28, "12,000"}}},
      {24, {{17, "-330,000"}}},
      {26, {{4, "信用品渡"}}},
      // the delivery: the holding through the delivery link, the short sale, its own line
      {27, With(Head(8, 44900, 1400, "ルーデン", "現物買"),
                {{6, "1,000"}, {7, "500"}, {8, "500,000"}, {23, "500"}, {24, "1,000"}, {28, "1,000"}})},
      {28, With(Head(9, 45030, 1400, "ルーデン", "信用売"),
                {{6, "1,100"}, {7, "500"}, {12, "550,000"}, {23, "500"}, {24, "550"}, {28, "550"}})},
      {29, With(Head(10, 45040, 1400, "ルーデン", "信用品渡"),
                {{6, "1,100"}, {7, "500"}, {9, "550,000"}, {12, "-550,000"}, {23, "500"}, {26, "50"}, {28, "50"}})},
      {30, {{4, "信用品渡合計"}, {8, "500,000"}, {9, "550,000"}, {17, "50,000"}, {18, "48,400"}, {24, "1,550"},
            {26, "50"}, {28, "1,600"}}},
      {32, {{4, "最終計"}, {8, "1,180,000"}, {9, "1,360,000"}, {12, "2,000,000"}, {13, "2,330,000"},
            {17, "-150,000"}, {18, "-165,460"}, {24, "5,230"}, {25, "60"}, {26, "10,170"}, {28, "15,460"}}},
      {34, {{4, "配当調整合計"}, {8, "10,000"}, {26, "10,000"}, {28, "10,000"}}},
      {35, {{17, "　　　合計"}, {18, "　　　損益"}}},
      {36, {{4, "譲渡による収"}, {5, "入金額の"}, {6, "合計額"}, {9, "1,360,000"}, {12, "2,000,000"},
            {17, "3,360,000"}, {18, "-150,000"}}},
      {37, {{4, "取得費(取得価"}, {5, "額)の合計"}, {6, "額"}, {8, "1,180,000"}, {10, "0"}, {13, "2,330,000"},
            {17, "3,510,000"}, {18, "　　 実損益"}}},
      {38, {{4, "譲渡の為の委"}, {5, "託手数料"}, {6, "合計額"}, {17, "15,460"}, {18, "-165,460"}}},
  };
  // Going up to row 41 takes in the blank rows after the last closing row, so anything written
  // below row 38 would be caught.
  ExpectRows(rows, 41);
  // Row 0 holds the headings, so 42 rows mean that rows 1 to 41, all checked above, are the whole
  // report.
  EXPECT_EQ(42, TamaGrid.RowCount());
  // widths of the figure columns as the grid aligns them
  EXPECT_EQ("       200,000", TamaGrid.Cell(8, 4));
  // ExpectRows trims its cells, so the padding is checked here on one cell per column: 13
  // characters in column 18 and 9 in column 28.
  EXPECT_EQ("       98,840", TamaGrid.Cell(18, 7));
  EXPECT_EQ("    1,160", TamaGrid.Cell(28, 7));
  EXPECT_EQ(25, TamaViewState.TamaTopRow);
  // The label joins the account and 税務申告 without a space, while the title cell in row 1 has one.
  EXPECT_EQ(DateToKanji(kFrom) + "～" + DateToKanji(kTo) + "期 一般口座税務申告", TamaViewState.LabelTamaDir);
  // the report's columns
  EXPECT_EQ("　 現物買", TamaGrid.Cell(8, 0));
  // Column 23 shows the entry's full share count beside the linked part in column 7: 1,000 next to
  // 400 in row 4.
  EXPECT_EQ("源株数", TamaGrid.Cell(23, 0));
  EXPECT_EQ(-1, TamaGrid.ColWidth(16));
}

// The same book is reported several times with only the selection changed, so each call has to
// build its grid afresh and leave no rows of the report before.
TEST(TamaZeimu, GroupsAccountAndDatesSelect) {
  TaxBook book;
  // only 信用品渡, on the other account: nothing qualifies, the closing rows stay
  TamaState.Assist.TamaKesaiKubunFilter = 8;
  // Entry 14 is the only one of this account, and it is a cash sale, so the delivery group finds
  // nothing.
  TamaState.Assist.TamaZeimuKouza = 1;
  TamaZeimuSinkokuDisp(false);
  EXPECT_EQ("特定口座 税務申告", TamaGrid.Cell(4, 1));
  EXPECT_EQ("最終計", TamaGrid.Cell(4, 3));
  // An empty report prints its final total as 0, not as a blank cell.
  EXPECT_EQ("0", Trim(TamaGrid.Cell(17, 3)));
  EXPECT_EQ("譲渡の為の委", TamaGrid.Cell(4, 9));

  // the other account's sale is its own report
  TamaState.Assist.TamaKesaiKubunFilter = 1;
  // What remains is entry 14, 100 shares at 700 = 70,000. It has no linked purchase, so its row is
  // followed directly by the group total, with no 計 row between.
  TamaZeimuSinkokuDisp(false);
  EXPECT_EQ("現物売", TamaGrid.Cell(4, 3));
  EXPECT_EQ("70,000", Trim(TamaGrid.Cell(9, 4)));
  EXPECT_EQ("現物売合計", TamaGrid.Cell(4, 5));

  // settlement dates: the buy-back traded on the last day settles after it
  auto buyBacks = [] {
    // Adds 1 for each row whose kind is exactly 空売買埋. The heading row is skipped, and the cell is
    // compared untrimmed, so padding added to column 5 would make the count 0.
    int n = 0;
    for (int r = 1; r < TamaGrid.RowCount(); ++r) n += TamaGrid.Cell(5, r) == "空売買埋";
    return n;
  };
  // The account has to go back to 0 as well, because the buy-backs belong to that account and the
  // steps above left it at 1.
  TamaState.Assist.TamaZeimuKouza = 0;
  TamaState.Assist.TamaKesaiKubunFilter = 4;
  TamaZeimuSinkokuDisp(false);
  // By trade date both count: 45070 lies inside the period and the other falls on kTo itself,
  // which is included.
  EXPECT_EQ(2, buyBacks());
  // In this mode the period is tested against settlement dates, which fall three days after the
  // trade here. The trade on kTo then settles at 45103 and drops out, while the one of 45070
  // settles at 45073 and stays.
  TamaUkewatashiMode = 1;
  TamaZeimuSinkokuDisp(false);
  EXPECT_EQ(1, buyBacks());
  EXPECT_EQ(DateToYymmdd(45073), TamaGrid.Cell(2, 5));  // the date column follows
}

// The adjustment of 123400 hundredths is 1,234. Since one buy-back closes all 100 shares, it must
// arrive undivided, unlike the 4,000 and 6,000 split of the larger book.
TEST(TamaZeimu, OneFullBuyBackKeepsTheWholeAdjustment) {
  DataFolderFixture f;
  Book({{.pstn = 1, .code = 1500, .kind = 3, .date = 45050, .kabuka = 200000, .kabusu = 100, .kesai = {3},
         .kesaiVol = {100}},
        {.pstn = 2, .code = 1500, .kind = 133, .date = 45060, .kabuka = 123400},
        {.pstn = 3, .code = 1500, .kind = 9, .date = 45070, .kabuka = 190000, .kabusu = 100, .kesai = {1},
         .kesaiVol = {100}}});
  // Clears the account and group selection too, so this test does not depend on what was chosen
  // before it. The dates must be set after this line.
  TamaState.Assist = {};
  TamaState.Assist.TamaZeimuFrom = kFrom;
  TamaState.Assist.TamaZeimuTo = kTo;
  // The argument true asks for the submission document, which adds the Document bit to the mode
  // and changes the columns.
  TamaZeimuSinkokuDisp(true);
  EXPECT_EQ(tamamode::StockOrder | tamamode::Zeimu | tamamode::Document, TamaDispMode);
  // Row 0 is the heading row and is never searched, so 0 can stand for "not found".
  int adjRow = 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (TamaGrid.Cell(4, r) == "配当調整合計") adjRow = r;
  // Stops the test here, since reading on with row 0 would compare a heading with the amount.
  ASSERT_NE(0, adjRow);
  EXPECT_EQ("1,234", Trim(TamaGrid.Cell(8, adjRow)));
  // the submission document leaves the profit out of the entry rows
  EXPECT_EQ("", TamaGrid.Cell(17, 5));
  // Columns 0 and 23 carry the line number and the full share count; the document form gives
  // neither of them a positive width.
  EXPECT_EQ(-1, TamaGrid.ColWidth(0));
  EXPECT_EQ(0, TamaGrid.ColWidth(23));
}

// Each sale is 200,000 shares at 10,000 = 2,000,000,000, which still fits a signed 32-bit integer.
// Only their sum of 4,000,000,000 passes its limit of 2,147,483,647, so this catches a narrow
// total even where the single rows are right.
TEST(TamaZeimu, SumsPastThirtyTwoBitsDoNotWrap) {
  DataFolderFixture f;
  Book({{.pstn = 1, .code = 1301, .kind = 2, .date = 45010, .kabuka = 1000000, .kabusu = 200000},
        {.pstn = 2, .code = 1332, .kind = 2, .date = 45020, .kabuka = 1000000, .kabusu = 200000}});
  TamaState.Assist = {};
  TamaState.Assist.TamaZeimuFrom = kFrom;
  TamaState.Assist.TamaZeimuTo = kTo;
  TamaZeimuSinkokuDisp(false);
  int proceeds = 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (TamaGrid.Cell(4, r) == "譲渡による収") proceeds = r;
  ASSERT_NE(0, proceeds);
  EXPECT_EQ("4,000,000,000", Trim(TamaGrid.Cell(9, proceeds)));
  // Neither sale has a purchase linked to it, so the cost is 0 and the profit in column 18 equals
  // the proceeds.
  EXPECT_EQ("4,000,000,000", Trim(TamaGrid.Cell(18, proceeds)));
}

// ---- the dividend report and CSV -----------------------------------------------------

struct DividendBook : DataFolderFixture {
  DividendBook() {
    Book({
        {.pstn = 1, .code = 1301, .kind = 129, .date = kFrom - 3, .kabuka = 1000000, .name = "水産"},
        {.pstn = 2, .code = 1301, .kind = 0, .date = 45010, .kabuka = 50000, .kabusu = 100, .name = "水産"},
        {.pstn = 3, .code = 1400, .kind = 133, .date = 45020, .kabuka = 250000, .name = "ルーデン"},
        {.pstn = 4, .code = 1500, .kind = 129, .date = kTo - 3, .kabuka = 300000, .name = "中外"},
        {.pstn = 5, .code = 1500, .kind = 129, .date = 45030, .kabuka = 500000, .name = "中外"},
        {.pstn = 6, .code = 1500, .kind = 129, .date = 45040, .kabuka = 700000, .name = "中外"},
    });
    TamaRec(Slot(6)).KozaKubun = 1;
    TamaState.Assist.TamaZeimuFrom = kFrom;
    TamaState.Assist.TamaZeimuTo = kTo;
    TamaState.Assist.TamaZeimuKouza = 0;
  }
};

// The book stores the net dividend in hundredths. The gross is worked back from it and rounded to
// tens, and the tax is then taken from that rounded gross: 5,000 net gives 6,270, then 1,270.
TEST(TamaHaitou, ReportWorksTheGrossBackAtTheFullRate) {
  DividendBook book;
  TamaUkewatashiMode = 1;  // settled on both ends of the period
  TamaHaitouTyoseiDisp(false);
  EXPECT_EQ(tamamode::StockOrder | tamamode::Haitou, TamaDispMode);
  // The report leaves the settlement mode at 0 although it was 1 on entry, so a caller that still
  // needs settlement dates has to set it again.
  EXPECT_EQ(0, TamaUkewatashiMode);
  const std::string period = DateToKanji(kFrom) + "～" + DateToKanji(kTo) + "期";
  // The 計 rows cover one stock, while the 小計 rows run on from stock to stock: 10,000, then 7,500
  // after the adjustment of 2,500, then 15,500. An adjustment lowers the profit but leaves columns
  // 24 to 26 alone, so row 9 repeats the 12,550 of row 5.
  ReportRows rows{
      {1, {{4, "一般口座 税務申告"}, {10, period}}},
      {2, {{4, "一般口座配当調整金"}, {10, period}}},
      // 10,000 net: 12,550 gross, 2,550 tax, 10,000 net
      {3, With(Head(1, kFrom, 1301, "水産", "配当"),
               {{9, "10,000"}, {17, "10,000"}, {24, "12,550"}, {25, "2,550"}, {26, "10,000"}})},
      {4, {{4, "計"}, {9, "10,000"}, {17, "10,000"}, {18, "10,000"}, {24, "12,550"}, {25, "2,550"}, {26, "10,000"}}},
      {5, {{4, "小計"}, {9, "10,000"}, {17, "10,000"}, {18, "10,000"}, {24, "12,550"}, {25, "2,550"}, {26, "10,000"}}},
      // a stock with only an adjustment: a loss and no gross
      {7, With(Head(3, 45023, 1400, "ルーデン", "配当調整"), {{8, "2,500"}, {17, "-2,500"}})},
      {8, {{4, "計"}, {8, "2,500"}, {17, "-2,500"}, {18, "-2,500"}}},
      {9, {{4, "小計"}, {8, "2,500"}, {17, "7,500"}, {18, "7,500"}, {24, "12,550"}, {25, "2,550"}, {26, "10,000"}}},
      // 5,000 net: gross 6,274.7 -> 6,270; tax 1,273.7 -> 1,270; net 4,996.3 -> 5,000
      {11, With(Head(4, 45033, 1500, "中外", "配当"),
                {{9, "5,000"}, {17, "5,000"}, {24, "6,270"}, {25, "1,270"}, {26, "5,000"}})},
      // 3,000 net: gross 3,764.8 -> 3,760; tax 763.8 -> 760; net 2,996.2 -> 3,000
      {12, With(Head(6, kTo, 1500, "中外", "配当"),
                {{9, "3,000"}, {17, "3,000"}, {24, "3,760"}, {25, "760"}, {26, "3,000"}})},
      {13, {{4, "計"}, {9, "8,000"}, {17, "8,000"}, {18, "8,000"}, {24, "10,030"}, {25, "2,030"}, {26, "8,000"}}},
      {14, {{4, "小計"}, {9, "18,000"}, {17, "15,500"}, {18, "15,500"}, {24, "22,580"}, {25, "4,580"}, {26, "18,000"}}},
      {16, {{4, "総計"}, {8, "2,500"}, {9, "18,000"}, {17, "15,500"}, {18, "15,500"}, {24, "22,580"}, {25, "4,580"},
            {26, "18,000"}}},
  };
  // The last row with text is 16; rows 17 to 19 are checked to be empty.
  ExpectRows(rows, 19);
  EXPECT_EQ("配当調整支払", TamaGrid.Cell(8, 0));
  EXPECT_EQ("配当総額", TamaGrid.Cell(24, 0));
  EXPECT_EQ(0, TamaGrid.ColWidth(28));
}

// The period starts after the last entry, so nothing qualifies. The title rows stay, but no total
// row is written, unlike the tax-filing report, which keeps its closing rows when empty.
TEST(TamaHaitou, ReportWithNothingInThePeriod) {
  DividendBook book;
  TamaState.Assist.TamaZeimuFrom = 46000;
  TamaState.Assist.TamaZeimuTo = 46100;
  TamaHaitouTyoseiDisp(false);
  EXPECT_EQ("一般口座配当調整金", TamaGrid.Cell(4, 2));
  for (int r = 3; r < TamaGrid.RowCount(); ++r) EXPECT_EQ("", TamaGrid.Cell(4, r)) << r;
}

TEST(TamaHaitou, CsvIsWrittenWholeInShiftJis) {
  DividendBook book;
  std::string path;
  // The path is an output: the function builds the file name itself and hands it back.
  platform::Status st = TamaHaitouCsvWrite(path);
  ASSERT_TRUE(st) << st.Text();
  // The name is made of the account, both ends of the period and, last, the yymmdd form of day
  // 45300, which lies outside the period.
  EXPECT_EQ(DataFolder + "株価/一般口座配当調整" + DateToKanji(kFrom) + "-" + DateToKanji(kTo) + "_" +
                DateToYymmdd(45300) + ".csv",
            path);
  // the period by settlement date, both ends included; the other account left out
  const std::string expected =
      "受渡日,約定日,CODE,銘柄,口座,区分,配当手取,配当所得税,住民税,税源泉徴収税総額,配当総額, 配当調整,"
      "配当所得税,住民税,源泉徴収税総額, 損失,配当手取り\r\n" +
      DateToKanji(kFrom) + "," + DateToKanji(kFrom - 3) + ",1301,水産,一般口座,配当,10000,1922,628,2550,12550,,,,,,10000\r\n" +
      DateToKanji(45023) + "," + DateToKanji(45020) + ",1400,ルーデン,一般口座,配当調整,,,,,,2500,383,125,508,-2500,1992\r\n" +
      DateToKanji(45033) + "," + DateToKanji(45030) + ",1500,中外,一般口座,配当,5000,960,314,1270,6270,,,,,,5000\r\n" +
      DateToKanji(kTo) + "," + DateToKanji(kTo - 3) + ",1500,中外,一般口座,配当,3000,575,188,760,3760,,,,,,3000\r\n";
  const std::string bytes = ReadAll(path);
  // Compared as Shift-JIS bytes, so separators, the CR LF line ends and empty fields all count.
  // The tax parts need not add up to the total beside them: 960 + 314 is 1,274, while the total
  // rounded to tens is 1,270. For the adjustment they do: 383 + 125 = 508, and 2,500 − 508 leaves
  // 1,992.
  EXPECT_EQ(platform::Utf8ToSjis(expected), bytes);
  // Counts the heading fields as commas before the first CR, plus one. Counting raw bytes works
  // because the second byte of a Shift-JIS character is never a comma or a CR.
  EXPECT_EQ(17, std::count(bytes.begin(), bytes.begin() + static_cast<long>(bytes.find('\r')), ',') + 1);

  // a later export replaces the file: never appended to
  TamaRec(Slot(3)).KozaKubun = 1;
  st = TamaHaitouCsvWrite(path);
  ASSERT_TRUE(st) << st.Text();
  const std::string again = platform::SjisToUtf8(ReadAll(path));
  // Entry 3 now belongs to the other account, so its row survives only if the old contents were
  // kept.
  EXPECT_EQ(std::string::npos, again.find("ルーデン"));
  // 受渡日 occurs in the heading line alone, so counting it counts the headings; a second one would
  // mean the export had been appended.
  EXPECT_EQ(1u, [&] {
    size_t n = 0;
    for (size_t p = again.find("受渡日"); p != std::string::npos; p = again.find("受渡日", p + 1)) ++n;
    return n;
  }());

  // a name with a comma stays one field
  TamaRec(Slot(3)).KozaKubun = 0;
  // Without quotes this comma would split the name in two and shift every later field of the row
  // by one.
  TamaRec(Slot(3)).Name.Set("ルー,デン");
  st = TamaHaitouCsvWrite(path);
  ASSERT_TRUE(st) << st.Text();
  EXPECT_NE(std::string::npos, platform::SjisToUtf8(ReadAll(path)).find(",1400,\"ルー,デン\",一般口座,"));
}

// An account of −1 stands for no account type. The export must refuse before it touches the disk:
// the path stays empty and even the 株価 folder is not created.
TEST(TamaHaitou, CsvWithoutAnAccountTypeWritesNothing) {
  DividendBook book;
  TamaState.Assist.TamaZeimuKouza = -1;
  std::string path;
  EXPECT_FALSE(TamaHaitouCsvWrite(path));
  EXPECT_EQ("", path);
  EXPECT_FALSE(platform::DirectoryExists(DataFolder + "株価"));
}

}  // namespace
