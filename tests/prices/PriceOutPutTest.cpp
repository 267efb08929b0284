// Price output: files for a stock's series and for one date of the list,
// compared byte for byte with expected Shift-JIS files; safe file names; the
// printed tables as texts, as page images and as a PDF.
#include <gtest/gtest.h>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "store/MeigaraDataIO.h"

using namespace prices_test;
using velmora_test::Slurp;
using velmora_test::TextsAt;

namespace {

// Runs the price output against a small store of three stocks and checks what reaches the disk,
// the dialogs or the printer. The setup stores the rings, makes 1301 the current stock and loads
// its daily bars into BarArray, which the series output reads; the list output goes through the
// other stocks too and must put 1301 back. OutPutToPrinter and OutPutLineCount are globals, so a
// test sets them before its run. Scripted dialogs answer the questions in order, and a recording
// printer keeps the texts of each page.
class PriceOutPutTest : public TableStoreTest {
 protected:
  void SetUp() override {
    TableStoreTest::SetUp();
    ListTitle = "活動銘柄";
    WriteList({{1301, 2, "極洋"}, {1332, 3, "日本水産"}, {9997, 1, "ベルーナ"}});
    WriteHeader(Day(2023, 10, 6), dayPos, weekPos, monthPos, yearPos);
    // Index 1000 is the newest bar, so the five days of 1301 fill 996 to 1000 and the bars below
    // stay empty.
    Series a(1001), b(1001), c(1001);
    const int32_t d[] = {Day(2023, 10, 2), Day(2023, 10, 3), Day(2023, 10, 4), Day(2023, 10, 5), Day(2023, 10, 6)};
    a[996] = MakeBar(d[0], 1500, 1520, 1490, 1510, 120000);
    a[997] = MakeBar(d[1], 1510, 1530, 1500, 1520, 110000);
    // The split factor is in thousandths: 2000 here is printed as 2.000, and the bars after it
    // stand at about half the price.
    a[998] = MakeBar(d[2], 1520, 1525, 1480, 1490, 90000, 2000);
    a[999] = MakeBar(d[3], 745, 760, 740, 755, 200000);
    a[1000] = MakeBar(d[4], 755, 770, 750, 765, 180500);
    b[1000] = MakeBar(d[4], 612, 630, 600, 625, 45000);
    c[1000] = MakeBar(d[4], 880, 900, 870, 899, 3300, 500);
    StoreRing(1, 1301, 2, a);
    StoreRing(1, 1332, 3, b);
    StoreRing(1, 9997, 1, c);
    // Index, code and slot must name the same stock before Load, which fills BarArray for the
    // current stock.
    CurMeigaraIndex = 1;
    CurMeigaraCode = 1301;
    CurMeigaraSlot = 2;
    Load(AshiType::Day);
  }
  std::string Csv(const std::string& name) const { return df + "ＣＳＶ/" + name; }
  static std::string Expected(const std::string& name) {
    return Slurp(velmora_test::FixturePath("prices_output/" + name));
  }
  // The default range is wider than the stored days, so the file name shows that the run takes its
  // dates from the bars it finds: 231002_231006, not 230901_231231.
  KabukaOutPutChoice Series_(int32_t start = Day(2023, 9, 1), int32_t end = Day(2023, 12, 31)) {
    KabukaOutPutChoice c;
    c.StartDate = start;
    c.EndDate = end;
    return c;
  }
};

TEST_F(PriceOutPutTest, SeriesFilesMatchTheExpectedBytes) {
  OutPutToPrinter = 0;
  {
    velmora_test::ScriptedDialogs d;
    // The first answer lets the run go on, the second picks the extension: Yes gives .txt, No
    // gives .csv.
    d.Yes().Yes();
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_()));
    EXPECT_TRUE(d.Saw("株価ファイル" + Csv("1301極洋日足231002_231006.txt") + "を作成します。"));
  }
  EXPECT_EQ(Slurp(Csv("1301極洋日足231002_231006.txt")), Expected("series_comma.txt"));
  {
    velmora_test::ScriptedDialogs d;
    d.Yes().No();  // CSV instead of TXT, tab-separated
    KabukaOutPutChoice c = Series_();
    // Separator and extension are chosen apart from each other.
    c.Tab = true;
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), c));
  }
  EXPECT_EQ(Slurp(Csv("1301極洋日足231002_231006.csv")), Expected("series_tab.txt"));
  {
    velmora_test::ScriptedDialogs d;
    d.No();  // nothing written
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_(Day(2023, 10, 3), Day(2023, 10, 5))));
  }
  EXPECT_FALSE(platform::FileExists(Csv("1301極洋日足231003_231005.txt")));
}

TEST_F(PriceOutPutTest, ListFileMatchesAndTheCurrentStockComesBack) {
  OutPutToPrinter = 0;
  KabukaOutPutChoice c;
  c.Kind = 1;
  c.EndDate = Day(2023, 10, 6);
  {
    velmora_test::ScriptedDialogs d;
    d.Yes().Yes();
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), c));
  }
  EXPECT_EQ(Slurp(Csv("活動銘柄日足231006.txt")), Expected("list_comma.txt"));
  // The grid's stock is still loaded, so a correction goes to its own record.
  EXPECT_EQ(CurMeigaraCode, 1301);
  EXPECT_EQ(CurMeigaraSlot, 2);
  // The close tells which stock is loaded: 765 belongs to 1301, while the last closes of 1332 and
  // 9997 are 625 and 899.
  EXPECT_EQ(BarArray[1000].Close, 765);
}

// The stock data file cannot be opened: the run stops with the error, and
// putting the current stock back, which needs that file too, reports its own
// failure instead of ending the program.
TEST_F(PriceOutPutTest, AListRunThatFailsStillPutsTheCurrentStockBack) {
  OutPutToPrinter = 0;
  (void)platform::DeleteFile(MeigaraDataPath());
  // A folder standing at the file's path cannot be opened as a file. The file has to go first, or
  // the folder could not be made.
  ASSERT_TRUE(platform::ForceDirectories(MeigaraDataPath()));
  KabukaOutPutChoice c;
  c.Kind = 1;
  c.EndDate = Day(2023, 10, 6);
  velmora_test::ScriptedDialogs d;
  d.Yes().Yes();
  EXPECT_FALSE(KabukaOutPutRun(velmora_test::TestAsker(), c));
  EXPECT_EQ(d.Shown().size(), 3u);  // the two questions and the restore's warning
  EXPECT_EQ(CurMeigaraCode, 1301);
  EXPECT_EQ(CurMeigaraSlot, 2);
  EXPECT_EQ(BarArray[1000].Close, 765);
}

TEST_F(PriceOutPutTest, HostileNamesStayInsideTheOutputFolder) {
  // Index 1 is 1301, the current stock, so this name goes into the series file's name, and the
  // title below into the list file's name.
  MeigaraList[1].Name.Set("..\\x/y:z");
  ListTitle = "../../evil\x01:";
  const auto before = velmora_test::FilesUnder(dir.path());
  OutPutToPrinter = 0;
  {
    velmora_test::ScriptedDialogs d;
    // Two answers for each of the two runs.
    d.Yes().Yes().Yes().Yes();
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_()));
    KabukaOutPutChoice c;
    c.Kind = 1;
    c.EndDate = Day(2023, 10, 6);
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), c));
  }
  std::vector<std::string> added;
  // Only files that were not there before the runs count; the stock data file is passed over
  // because it is no output file.
  for (const auto& f : velmora_test::FilesUnder(dir.path()))
    if (std::find(before.begin(), before.end(), f) == before.end() && f != "銘柄Data.dat") added.push_back(f);
  ASSERT_EQ(added.size(), 2u) << ::testing::PrintToString(added);
  for (const auto& f : added) {
    // rfind at position 0 matches only at the start, so the path must begin with the output
    // folder. A slash in the rest would mean a folder below it.
    EXPECT_EQ(f.rfind("ＣＳＶ/", 0), 0u) << f;
    const std::string name = f.substr(std::string("ＣＳＶ/").size());
    EXPECT_EQ(name.find('/'), std::string::npos) << f;
    EXPECT_EQ(name.find(".."), std::string::npos) << f;
    EXPECT_EQ(name.find(':'), std::string::npos) << f;
  }
  // The two dots and the backslash together give two underscores, the slash and the colon one
  // each.
  EXPECT_EQ(OutPutNamePart("..\\x/y:z"), "__x_y_z");
}

TEST_F(PriceOutPutTest, NothingToOutputSaysSo) {
  // Clears the bars in memory only; the ring on disk keeps them, so Load can bring them back
  // further down.
  BarArrayClear(1, 1000);
  OutPutToPrinter = 0;
  {
    velmora_test::ScriptedDialogs d;
    d.Yes().Yes();
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_()));
    EXPECT_TRUE(d.Saw("出力する株価がありません。"));
  }
  // Without a bar there are no dates for the name, so only the underscore between them is left,
  // and the file still gets its heading line.
  EXPECT_EQ(Slurp(Csv("1301極洋日足_.txt")), platform::Utf8ToSjis("1301,極洋,日足\r\n"));

  velmora_test::RecordingPrinter printer;
  OutPutToPrinter = 1;
  {
    velmora_test::ScriptedDialogs d;
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_()));
    EXPECT_TRUE(d.Saw("出力する株価がありません。"));
  }
  // With the bars back, the message about an empty table cannot come first, and the line count of
  // 0 is what stops the run.
  Load(AshiType::Day);
  OutPutLineCount = 0;
  {
    velmora_test::ScriptedDialogs d;
    EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_()));
    EXPECT_TRUE(d.Saw("印刷行数は１以上にして下さい。"));
  }
  EXPECT_EQ(printer.begun, 0);

  // a printer that cannot begin is the run's failure, for its window to tell
  printer.refuse = true;
  // A valid line count again, so that the run gets as far as the printer.
  OutPutLineCount = 75;
  velmora_test::ScriptedDialogs d;
  const platform::Status refused = KabukaOutPutRun(velmora_test::TestAsker(), Series_());
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Text(), "プリンターが使えません。");
  // The failure comes back in the status alone; a dialog here as well would tell the user twice.
  EXPECT_TRUE(d.Shown().empty());
}

// The user cancelling the print dialog, for a series and for a list: told as
// information, no failure, nothing printed.
TEST_F(PriceOutPutTest, CancelledPrintDialogIsToldAndIsNoFailure) {
  velmora_test::RecordingPrinter printer;
  printer.cancel = true;
  OutPutToPrinter = 1;
  KabukaOutPutChoice list;
  list.Kind = 1;
  list.EndDate = Day(2023, 10, 6);
  for (const KabukaOutPutChoice& c : {Series_(), list}) {
    SCOPED_TRACE(c.Kind);
    velmora_test::ScriptedDialogs d;
    const platform::Status st = KabukaOutPutRun(velmora_test::TestAsker(), c);
    EXPECT_TRUE(st) << st.Text();
    // Has to be an ASSERT, since the next lines read element 0.
    ASSERT_EQ(d.Shown().size(), 1u);
    EXPECT_EQ(d.Shown()[0].kind, "info");
    EXPECT_EQ(d.Shown()[0].text, "印刷を取り消しました。");
  }
  EXPECT_TRUE(printer.documents.empty());
}

TEST_F(PriceOutPutTest, PrintedSeriesRowsAndPages) {
  // A width of 2878 makes the scale 1, so x positions on the page equal the layout's own numbers.
  velmora_test::RecordingPrinter printer(2878, 8300);
  OutPutToPrinter = 1;
  OutPutLineCount = 3;
  EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_()));
  ASSERT_EQ(printer.documents.size(), 1u);
  const auto& pages = printer.documents[0].pages;
  ASSERT_EQ(pages.size(), 2u);  // 5 rows at 3 a page; no empty page after the last
  // The page height is shared by the rows and 8 more lines: 3 + 8 = 11, which gives 754 after
  // integer division.
  const int h = 8300 / 11;
  EXPECT_EQ(TextsAt(pages[0], 3 * h), (std::vector<std::string>{"日足", "1301", "極洋"}));
  EXPECT_EQ(TextsAt(pages[0], 5 * h),
            (std::vector<std::string>{"期日", "始値", "高値", "安値", "終値", "出来高", "株式分割"}));
  EXPECT_EQ(TextsAt(pages[0], 7 * h), (std::vector<std::string>{"  1000", "23/10/6", "        755", "        770",
                                                                "        750", "        765", "180,500", "    0.000"}));
  EXPECT_EQ(TextsAt(pages[0], 9 * h)[1], "23/10/4");
  EXPECT_EQ(TextsAt(pages[0], 9 * h)[7], "    2.000");
  EXPECT_EQ(TextsAt(pages[1], 3 * h)[0], "日足");  // the page header again
  // Page one took bars 1000 to 998, so page two goes on with 997 and 996 and its third row stays
  // empty.
  EXPECT_EQ(TextsAt(pages[1], 7 * h)[1], "23/10/3");
  EXPECT_EQ(TextsAt(pages[1], 8 * h)[1], "23/10/2");
  EXPECT_TRUE(TextsAt(pages[1], 9 * h).empty());
  // x = Trunc(N x width / 2878): the date at 400.
  for (const auto& t : pages[0]) {
    if (t.text == "23/10/6") {
      EXPECT_EQ(t.x, 400);
    }
  }

  // Oldest first.
  KabukaOutPutChoice c = Series_();
  c.NewestFirst = false;
  EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), c));
  ASSERT_EQ(printer.documents.size(), 2u);
  EXPECT_EQ(TextsAt(printer.documents[1].pages[0], 7 * h)[1], "23/10/2");
}

TEST_F(PriceOutPutTest, PrintedListPagesPutLaterHeadersHigher) {
  velmora_test::RecordingPrinter printer(2878, 1000);
  OutPutToPrinter = 1;
  OutPutLineCount = 2;
  KabukaOutPutChoice c;
  c.Kind = 1;
  c.EndDate = Day(2023, 10, 6);
  EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), c));
  ASSERT_EQ(printer.documents.size(), 1u);
  const auto& pages = printer.documents[0].pages;
  ASSERT_EQ(pages.size(), 2u);
  // Again the rows and 8 more lines: 2 + 8 = 10, each 100 high.
  const int h = 1000 / 10;
  EXPECT_EQ(TextsAt(pages[0], 3 * h), (std::vector<std::string>{"日足", "23/10/6", "活動銘柄"}));
  EXPECT_EQ(TextsAt(pages[0], 7 * h), (std::vector<std::string>{"     1", "1301", "極洋", "        755", "        770",
                                                                "        750", "        765", "180,500", "    0.000"}));
  EXPECT_EQ(TextsAt(pages[1], 2 * h)[2], "活動銘柄");
  EXPECT_EQ(TextsAt(pages[1], 6 * h)[1], "9997");
  // The list has one column more than the series, so the split is at index 8; 500 thousandths
  // print as 0.500.
  EXPECT_EQ(TextsAt(pages[1], 6 * h)[8], "    0.500");
  EXPECT_EQ(CurMeigaraCode, 1301);
}

}  // namespace
