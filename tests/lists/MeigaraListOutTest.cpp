// The stock list window's outputs: the printed index (pages, columns, line
// numbers, the pair pages) and the CSV file (bytes, quoting, the name and the
// folder it may be written to).
#include <cmath>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "MeigaraCmdFixture.h"
#include "RecordingPrinter.h"
#include "lists/MeigaraListOut.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

using velmora_test::RecordingPrinter;
using velmora_test::TextsAt;

// Each print test gets its own recording printer, which keeps the printed pages as texts with
// positions, so layout is checked in printer dots without a device.
class ListPrintTest : public MeigaraListTest {
 protected:
  // Turns layout units into printer dots, about 2.46 dots a unit: U(10) is 24.6, rounded to 25.
  // Each product is rounded once, so offsets must be added before the call: U(10) + U(10) is 50,
  // but U(20) is 49.
  int U(double units) { return int(std::lround(units * 2.95 * 2400 / 2878.0)); }
  // Where a text was written on a page; (-1, -1) when it was not.
  static std::pair<int, int> Where(const velmora_test::PrintedPage& page, const std::string& text) {
    // The text must match exactly, padding blanks included, and the first match wins when a page
    // holds the same text twice.
    for (const auto& t : page)
      if (t.text == text) return {t.x, t.y};
    return {-1, -1};
  }
  // The first number is the same 2400 that U scales by. Changing one without the other moves every
  // expected position.
  RecordingPrinter printer_{2400, 3400};
};

TEST_F(ListPrintTest, PagesOf540EntriesInSixColumnsOfNinety) {
  struct Case {
    int stocks;
    // A page holds 6 x 90 = 540 entries, so 540 stocks still fit one job, 541 start a second, and
    // 1081 = 2 x 540 + 1 start a third.
    size_t jobs;
  } cases[] = {{50, 1}, {540, 1}, {541, 2}, {1081, 3}};
  for (const auto& c : cases) {
    // The recorder gathers documents across prints, so it is emptied before each count.
    printer_.documents.clear();
    SetList(PlainStocks(c.stocks));
    auto r = MeigaraListPrint(velmora_test::TestAsker());
    ASSERT_TRUE(r) << r.status().Text();
    EXPECT_EQ(r.Value(), int32_t(c.jobs));
    ASSERT_EQ(printer_.documents.size(), c.jobs) << c.stocks;
    for (const auto& d : printer_.documents) {
      ASSERT_EQ(d.pages.size(), 1u);  // one job per page
      EXPECT_EQ(Where(d.pages[0], "テスト"), std::make_pair(U(10), U(0)));
      EXPECT_EQ(Where(d.pages[0], "2023/03/15"), std::make_pair(U(850), U(0)));
    }
  }
  // 1081 stocks: entry 1081 alone at line 1 of column 0 of page 3.
  const auto& last = printer_.documents[2].pages[0];
  // Codes start at 1301, so entry 1081 has code 1301 + 1080 = 2381.
  EXPECT_EQ(Where(last, "2381 銘柄2381"), std::make_pair(U(30), U(20)));
  EXPECT_EQ(Where(last, "1081 "), std::make_pair(0, U(20)));
  // Title, date, entry number and stock: nothing else may be written for a single entry.
  EXPECT_EQ(last.size(), 4u);

  // The documents still recorded come from the last case, 1081 stocks, so this first page is
  // completely filled.
  const auto& p1 = printer_.documents[0].pages[0];
  // Entry 90 on the last line of column 0, entry 91 on line 1 of column 1, 540 at the end of column 5.
  EXPECT_EQ(Where(p1, "1390 銘柄1390"), std::make_pair(U(30), U(1355)));
  // Columns are 160 units apart and the stock text starts 30 units into its column, so column 1
  // begins its text at 190.
  EXPECT_EQ(Where(p1, "1391 銘柄1391"), std::make_pair(U(190), U(20)));
  EXPECT_EQ(Where(p1, "1840 銘柄1840"), std::make_pair(U(830), U(1355)));
  // Every entry is numbered in front of its column: 129 stocks get 1..129.
  EXPECT_EQ(Where(p1, "  1 "), std::make_pair(0, U(20)));
  EXPECT_EQ(Where(p1, " 90 "), std::make_pair(0, U(1355)));
  EXPECT_EQ(Where(p1, " 91 "), std::make_pair(U(160), U(20)));
  EXPECT_EQ(Where(p1, "540 "), std::make_pair(U(800), U(1355)));
  printer_.documents.clear();
  SetList(PlainStocks(129));
  ASSERT_TRUE(MeigaraListPrint(velmora_test::TestAsker()));
  for (int i = 1; i <= 129; ++i) {
    // Numbers are right-aligned to three places and followed by one blank, which Where needs in
    // order to match: "  7 ", " 42 ", "129 ".
    const std::string no = (i < 10 ? "  " : i < 100 ? " " : "") + std::to_string(i) + " ";
    const int line = (i - 1) % 90 + 1, col = (i - 1) / 90;
    EXPECT_EQ(Where(printer_.documents[0].pages[0], no), std::make_pair(U(160 * col), U(15 * line + 5))) << i;
  }
}

// The printed list is headed by the list's own title: the note for new
// users that the chart puts after the title of its first list stays on the
// chart.
TEST_F(ListPrintTest, TheHeadingIsTheListsOwnTitle) {
  const struct {
    const char* title;
    const char* heading;
  } cases[] = {{"有効銘柄参考表示(新規ユーザーの方へ：最初に保有銘柄登録を行ってください)", "有効銘柄参考表示"},
               {"保有銘柄", "保有銘柄"},
               {"総銘柄（ストキャス＞８０）", "総銘柄（ストキャス＞８０）"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    printer_.documents.clear();
    SetList(PlainStocks(5));
    ListTitle = c.title;
    ASSERT_TRUE(MeigaraListPrint(velmora_test::TestAsker()));
    ASSERT_EQ(printer_.documents.size(), 1u);
    EXPECT_EQ(Where(printer_.documents[0].pages[0], c.heading), std::make_pair(U(10), U(0)));
    // Where the heading is a shortened title, the full title must be absent from the page, hence x
    // = -1. Where both are the same text, it is found at the heading's own place.
    EXPECT_EQ(Where(printer_.documents[0].pages[0], c.title).first, c.heading == std::string(c.title) ? U(10) : -1);
  }
}

TEST_F(ListPrintTest, AShortListIsNumberedTooAndAnEmptyOneNoJob) {
  SetList(PlainStocks(50));
  ASSERT_TRUE(MeigaraListPrint(velmora_test::TestAsker()));
  EXPECT_EQ(Where(printer_.documents[0].pages[0], " 50 "), std::make_pair(0, U(15 * 50 + 5)));
  // 50 numbers and 50 stock texts, plus the title and the date.
  EXPECT_EQ(printer_.documents[0].pages[0].size(), 102u);

  const int begun = printer_.begun;
  // Setting the count to zero is enough to empty the list; the records of the 50 stocks are still
  // in the table.
  MeigaraCount = 0;
  EXPECT_FALSE(MeigaraListPrint(velmora_test::TestAsker()));
  // An empty list must fail before a job is begun, not begin one and abandon it.
  EXPECT_EQ(printer_.begun, begun);
  // No printer: the failure, nothing printed.
  SetList(PlainStocks(3));
  printer_.refuse = true;
  auto r = MeigaraListPrint(velmora_test::TestAsker());
  ASSERT_FALSE(r);
  EXPECT_NE(r.status().Text().find("プリンターが使えません。"), std::string::npos);
}

TEST_F(ListPrintTest, PairPagesUnderTheirHeaderLine) {
  ChartKind = ChartKindType::Saya;
  ASSERT_TRUE(MeigaraListLoad());
  SayaListClear(1, 92);
  SayaListCount = 91;
  for (int32_t i = 1; i <= 91; ++i) {
    // One number carries both stocks of the pair: the upper four digits are 1301 and the lower
    // four 2001, as the two names printed below show.
    SayaListTable[i].PairCode = 13012001;
    // UnitA equals the row number, so a row printed with another pair's units would show up.
    SayaListTable[i].UnitA = i;
    SayaListTable[i].UnitB = 2;
  }
  auto r = MeigaraListPrint(velmora_test::TestAsker());
  ASSERT_TRUE(r);
  // A pair page holds 90 pairs in a single column, so the 91st opens a second page.
  ASSERT_EQ(printer_.documents.size(), 2u);
  const auto& p1 = printer_.documents[0].pages[0];
  EXPECT_EQ(TextsAt(p1, U(15)),
            (std::vector<std::string>{"番号", "鞘ＣＯＤＥ", "銘柄Ａ", "ＵＮＩＴＡ", "銘柄Ｂ", "ＵＮＩＴＢ"}));
  // The header line pushes the pairs down: pair n stands at 15 x n + 20, which is 1370 for pair 90
  // and 35 for the first pair of page 2.
  EXPECT_EQ(TextsAt(p1, U(1370)), (std::vector<std::string>{" 90", "13012001", "銘柄1301", " 90", "銘柄2001", "  2"}));
  EXPECT_EQ(Where(p1, " 90"), std::make_pair(0, U(1370)));
  EXPECT_EQ(TextsAt(printer_.documents[1].pages[0], U(35))[0], " 91");
}

class ListCsvTest : public MeigaraCmdTest {
 protected:
  void SetUp() override {
    MeigaraCmdTest::SetUp();
    // The first name holds a comma and the second holds quotes, the two characters that force a
    // CSV field to be quoted.
    SetList({Rec(1301,
                 [](auto& r) {
                   r.Name.Set("A,B商事");
                   r.Shijo = 1;
                   r.Torihiki = 1 | 8;
                   r.Jika = 1234;
                   r.Tani = 100;
                 }),
             Rec(2001, [](auto& r) {
               r.Name.Set("\"引用\"");
               r.Shijo = 32;
               r.Torihiki = 2 | 16;
               r.Hoyu = 1;
             })});
    // The slash and the colon cannot stay in a file name; the default name checked below shows
    // what becomes of this title.
    ListTitle = "私の/リスト:..";
    // The date of the current bar, 2023/03/10, supplies the 230310 at the end of the default name.
    BarArray[1000].Date = static_cast<uint16_t>(EncodeDay(2023, 3, 10));
    CurBarIndex = 1000;
  }
  // The list builder handed to the CSV command. A failed assertion inside leaves only the lambda,
  // so the command still goes on after it.
  std::function<void()> Detailed() {
    return [] { ASSERT_TRUE(ShosaiMeigaraListBuild()); };
  }
};

TEST_F(ListCsvTest, BytesOfTheDetailedList) {
  // MeigaraCsvText takes no arguments and writes out the list as it stands, so the list has to be
  // built first.
  ASSERT_TRUE(ShosaiMeigaraListBuild());
  const std::string want =
      "  2,Code,銘柄,市場,上場,貸借,保有,条件,,保留,上場停止,除外,Quellin,Pasket,Dovrane,Morvith,低位,資産,黒字,経常,"
      "業種,単位,額面,日経225\r\n"
      "  1,1301,\"A,B商事\",東京,プライム,現物,    ,,  1234,,,,    ,    ,    ,    ,,,,,0,  100,   0,\r\n"
      "  2,2001,\"\"\"引用\"\"\",,,貸借,保有,,      0,,,,    ,    ,    ,    ,,,,,0,    0,   0,\r\n";
  EXPECT_EQ(platform::SjisToUtf8(MeigaraCsvText()), want);
  // The file is Shift-JIS. Comparing the bytes as well catches a difference that conversion to
  // UTF-8 could hide.
  EXPECT_EQ(MeigaraCsvText(), platform::Utf8ToSjis(want));
}

TEST_F(ListCsvTest, TheNameStaysInTheCsvFolder) {
  EXPECT_EQ(MeigaraCsvDefaultName(), DataFolder + "ＣＳＶ/私の_リスト__230310.csv");
  struct Case {
    const char* answer;
    bool ok;
  } cases[] = {{"a.csv", true},           {"../a.csv", false}, {"/tmp/a.csv", false},
               {"ＣＳＶ/../a.csv", false}, {"..", false},       {"a\tb.csv", false}};
  // A bare name is accepted. Climbing out of the folder is refused even when the path starts
  // inside it, and so is a control character.
  for (const auto& c : cases) EXPECT_EQ(MeigaraCsvPathOf(c.answer).Ok(), c.ok) << c.answer;
  EXPECT_EQ(MeigaraCsvPathOf("x.csv").Value(), DataFolder + "ＣＳＶ/x.csv");
  // A subfolder is refused although it lies inside the CSV folder, while a backslash before the
  // file name is accepted as a separator.
  EXPECT_FALSE(MeigaraCsvPathOf(DataFolder + "ＣＳＶ/sub/x.csv"));
  EXPECT_TRUE(MeigaraCsvPathOf(DataFolder + "ＣＳＶ\\y.csv"));
}

TEST_F(ListCsvTest, TheCommandAsksAndReplacesTheFileInOneStep) {
  const std::string path = DataFolder + "ＣＳＶ/私の_リスト__230310.csv";
  // Cancel keeps the default name and still asks; No writes nothing.
  dialogs_.InputCancel().No();
  auto r = CSVMeigaraMake(ask_, Detailed());
  ASSERT_TRUE(r);
  // Declining is a successful result holding false, distinct from the failure returned for a
  // refused path.
  EXPECT_FALSE(r.Value());
  EXPECT_TRUE(dialogs_.Saw("銘柄ファイル" + path + "を作成します。"));
  EXPECT_FALSE(platform::FileExists(path));
  // The folder is there even though no file was written.
  EXPECT_TRUE(platform::DirectoryExists(DataFolder + "ＣＳＶ"));

  ASSERT_TRUE(platform::WriteWholeFile(path, "old"));
  dialogs_.InputCancel().No();
  ASSERT_TRUE(CSVMeigaraMake(ask_, Detailed()));
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "old");

  dialogs_.InputCancel().Yes();
  r = CSVMeigaraMake(ask_, Detailed());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r.Value());
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, MeigaraCsvText());
  // The detailed mode shows that the command ran the builder it was given.
  EXPECT_EQ(MeigaraListMode, ListModeShosai);

  // A path outside the folder is refused before anything is asked or written.
  dialogs_.Input(DataFolder + "evil.csv");
  r = CSVMeigaraMake(ask_, Detailed());
  EXPECT_FALSE(r);
  EXPECT_FALSE(platform::FileExists(DataFolder + "evil.csv"));
}

}  // namespace
}  // namespace lists_test
