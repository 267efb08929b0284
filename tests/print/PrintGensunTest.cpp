// Actual-size chart paper: the next sheet's bottom, bars per sheet, the
// Yes / No / Cancel question, restarts, the end of the data, and a document
// that cannot begin or cannot be written.
#include "DialogsAsker.h"
#include "PrintFixture.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"

namespace print_test {
namespace {

// A recording printer whose documents can be made to fail at their end, as a
// spooler that cannot take the job.
class EndFailingPrinter : public velmora_test::RecordingPrinter {
 public:
  using RecordingPrinter::RecordingPrinter;
  bool failEnd = false;
  bool EndDoc() override {
    if (!failEnd) return RecordingPrinter::EndDoc();
    Abort();
    return false;
  }
};

class GensunTest : public PrintTest {
 protected:
  EndFailingPrinter printer_{794, 1123};  // A4 portrait at 96 dpi
  velmora_test::ScriptedDialogs dialogs_;

  void SetUp() override {
    PrintTest::SetUp();
    PrintCanvas = nullptr;
    PrintScale = 1.0f;
    TeisuRec.PrintFlags = 4 | 128;  // divided sheets, automatic base line
    TeisuRec.PrintKeisenHaba = 5;   // one yen per millimetre
    PrintScaleMode = 1;
    ViewFirstBar = 801;
    ViewLastBar = 1000;
    VisibleBarCount = 200;
  }
};

TEST_F(GensunTest, NextBottomByRuling) {
  PrintKind = "月足原寸";
  const struct {
    uint8_t ruling;
    int32_t bottom, next;
  } cases[] = {
      {9, 900, 2800},   // standard: 900 + 280 = 1180, the part above 1000 at ten yen per mm
      {9, 1200, 4000},  // above 1000: ten yen per mm throughout
      {10, 500, 3200},  // ten yen: 3300 rounded down to 200
      {5, 985, 1200},   // one yen: 1265 rounded down to 200
      {5, 300, 580},    // below 1000: rounded down to 20
      {16, 500, 1800},  // five yen: 1900 rounded down to 200
  };
  for (const auto& c : cases) {
    TeisuRec.PrintKeisenHaba = c.ruling;
    PrintBottomPrice = c.bottom;
    EXPECT_EQ(ActualSizeNextBottom(), c.next) << int(c.ruling) << " " << c.bottom;
  }
}

TEST_F(GensunTest, MonthlySheetAtThreeMillimetresABar) {
  dialogs_.Yes();
  VisibleBarCount = 242;  // the chart's own count, kept through the run
  const TeisuRecordType before = TeisuRec;
  const platform::Status st = GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true);
  ASSERT_TRUE(st.Ok()) << st.Text();
  ASSERT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(PrintPageNo, 1);
  const double mm = 96 / 25.4;
  EXPECT_NEAR(PrintBarWidth, 3 * mm, 1.0 / 60);  // whole dots over 60 bars
  EXPECT_EQ(PrintBarCount, ChartTrunc(794 / double(PrintBarWidth)));
  EXPECT_GE(PrintBarCount, 65);
  EXPECT_LE(PrintBarCount, 72);
  EXPECT_TRUE(dialogs_.Saw("1ページを印刷"));
  // the header names the sheet; the settings keep the user's own
  bool header = false;
  std::string all;
  for (const auto& t : printer_.documents[0].pages[0]) {
    header |= t.text == "7203  頁1";
    all += t.text + "|";
  }
  EXPECT_TRUE(header) << all;
  EXPECT_EQ(std::memcmp(&before, &TeisuRec, sizeof before), 0);
  EXPECT_EQ(PrintKind, "月足原寸");
  EXPECT_EQ(PrintKindLast, "月足原寸");
  EXPECT_EQ(VisibleBarCount, 242);
  // the next sheet is laid out on the run's 233 bars, and the chart keeps 242
  dialogs_.Yes();
  ASSERT_TRUE(ContinueActualSizePrint(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(VisibleBarCount, 242);
}

TEST_F(GensunTest, NoSkipsASheetAndCancelEndsTheRun) {
  dialogs_.Yes().No().Cancel();
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  ASSERT_EQ(printer_.documents.size(), 1u);
  // the same item goes on with the run: sheet 2 skipped, キャンセル at sheet 3
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  EXPECT_EQ(printer_.begun, 1);  // asked before any job opens: a dropped job is a blank sheet
  ASSERT_EQ(dialogs_.Shown().size(), 3u);
  EXPECT_NE(dialogs_.Shown()[1].text.find("2ページを印刷"), std::string::npos);
  EXPECT_NE(dialogs_.Shown()[2].text.find("3ページを印刷"), std::string::npos);
  // キャンセル（印刷中止） ended the run: nothing goes on, the item starts anew
  EXPECT_EQ(PrintPageNo, 0);
  EXPECT_TRUE(PrintKind.empty());
  EXPECT_EQ(VisibleBarCount, 200);
  dialogs_.Cancel();
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  ASSERT_EQ(dialogs_.Shown().size(), 4u);
  EXPECT_NE(dialogs_.Shown()[3].text.find("1ページを印刷"), std::string::npos);
  EXPECT_EQ(printer_.documents.size(), 1u);
}

TEST_F(GensunTest, AStockChangeRestartsAtSheetOne) {
  dialogs_.Yes().Yes();
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  EXPECT_EQ(PrintPageNo, 1);
  CurMeigaraCode = 6758;
  ASSERT_TRUE(ContinueActualSizePrint(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(PrintPageNo, 1);
}

TEST_F(GensunTest, RunEndsWhenTheDataIsExhausted) {
  for (int32_t i = 1; i <= 1000; ++i) {
    auto& b = BarArray[i];
    b.Open = b.Close = 500;
    b.High = 505;
    b.Low = 495;
  }
  CurAshi = AshiType::Month;
  velmora_test::RecordingCanvas chart(800, 600);
  ChartCanvas = &chart;
  ChartWindowLink.ChartDispHook = [] {};
  ViewFirstBar = 960;
  dialogs_.Yes();
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  EXPECT_EQ(PrintPageNo, 1);
  EXPECT_TRUE(chart.Saw("月足原寸印刷 : 1ページ"));
  // the chart's own key for the next sheet (F11 there marks the stock)
  EXPECT_TRUE(chart.Saw("「Ｃｔｒｌ＋Ｆ１２」Ｋｅｙで連続印刷出来ます。"));
  EXPECT_FALSE(chart.Saw("「Ｆ１１」Ｋｅｙで連続印刷出来ます。"));
  // the prices stay below the next bottom and the print range is used up
  ASSERT_TRUE(ContinueActualSizePrint(velmora_test::TestAsker()).Ok());
  EXPECT_TRUE(chart.Saw("月足原寸印刷終了 " + std::string(50, ' ')));
  EXPECT_EQ(PrintPageNo, 0);
  EXPECT_TRUE(PrintKind.empty());
  EXPECT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(printer_.begun, 1);  // no job for the run that had ended
  EXPECT_EQ(printer_.aborted, 0);
  ChartCanvas = nullptr;
}

// A sheet whose document cannot begin is not counted, and the reason comes back.
TEST_F(GensunTest, ADocumentThatCannotBeginCountsNoSheet) {
  printer_.refuse = true;
  dialogs_.Yes();
  const platform::Status st = GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true);
  EXPECT_FALSE(st.Ok());
  EXPECT_NE(st.Text().find("印刷を始められませんでした。"), std::string::npos);
  EXPECT_EQ(PrintPageNo, 0);
  printer_.refuse = false;
  dialogs_.Yes();
  ASSERT_TRUE(ContinueActualSizePrint(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(PrintPageNo, 1);
}

// A sheet whose job cannot be written is not counted: the failure comes back
// and the next run prints that same sheet.
TEST_F(GensunTest, ASheetThatCannotBeWrittenIsPrintedAgain) {
  dialogs_.Yes().Yes();
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  ASSERT_EQ(PrintPageNo, 1);
  const int32_t base = PrintBaseKabuka, first = PrintFirstBar, last = PrintLastBar;
  printer_.failEnd = true;
  const platform::Status st = ContinueActualSizePrint(velmora_test::TestAsker());
  EXPECT_FALSE(st.Ok());
  EXPECT_NE(st.Text().find("印刷データを書き出せませんでした。"), std::string::npos);
  EXPECT_EQ(PrintPageNo, 1);
  EXPECT_EQ(PrintBaseKabuka, base);
  EXPECT_EQ(PrintFirstBar, first);
  EXPECT_EQ(PrintLastBar, last);
  EXPECT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(printer_.aborted, 1);
  printer_.failEnd = false;
  dialogs_.Yes();
  ASSERT_TRUE(ContinueActualSizePrint(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(PrintPageNo, 2);
  ASSERT_EQ(printer_.documents.size(), 2u);
  EXPECT_NE(dialogs_.Shown().back().text.find("2ページを印刷"), std::string::npos);
  bool header = false;
  for (const auto& t : printer_.documents[1].pages[0]) header |= t.text == "7203  頁2";
  EXPECT_TRUE(header);
}

}  // namespace
}  // namespace print_test
