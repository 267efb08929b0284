// The print settings window and the chart's print keys, offscreen.
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../PrintFixture.h"
#include "RecordingPrinter.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Navigator.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ui/Dremalt.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "print/PrintSettei.h"
#include "print/ui/ChartPrintForm.h"
#include "store/WebHosts.h"

namespace print_test {
namespace {

// Drives the print settings window and the chart's print commands against recorded dialogs and a
// recorded printer. A test queues its answers in dialogs_ first and then triggers the command,
// since the question comes up inside the click or key call. Results are read from three places:
// the global settings (TeisuRec, PrintScale, PrintKind and others), the settings file through
// Saved(), and the counts kept by dialogs_ and printer_. The globals outlive a test, so a test
// that leaves a run going has to clear PrintKind itself.
class FormTest : public PrintTest {
 protected:
  velmora_test::ScriptedDialogs dialogs_;
  velmora_test::RecordingPrinter printer_{2400, 3400};

  void SetUp() override {
    PrintTest::SetUp();
    PrintCanvas = nullptr;
    // The view is 250 bars with both ends counted: 1000 - 250 + 1 = 751. The three values have to
    // be changed together.
    VisibleBarCount = 250;
    ViewLastBar = 1000;
    ViewFirstBar = 751;
    RegisterPrintWindows();
    // Writes the record once, so that Saved() has a file to read even before the window has saved
    // anything.
    ASSERT_TRUE(TeisuSave(TeisuFilePath));
  }
  void TearDown() override {
    // A test may end with its window still open. It is closed here, before the base fixture takes
    // its state down, and the deferred delete is run by hand because no event loop is running to
    // do it.
    if (TChartPrintForm* f = ChartPrintFormInstance()) {
      f->EscClick();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PrintTest::TearDown();
  }
  // The chart's print menu, as F12 and Ctrl+F12 choose it.
  void Press(int key, uint8_t shift = 0) {
    // A failed ASSERT leaves this helper and not the test that called it, so the checks after
    // Press still run.
    ASSERT_EQ(key, platform::VK_F12);
    if (shift & platform::ssCtrl)
      PrntSetteiClick();
    else
      PrintGamenClick();
  }
  // Goes through the chart's command instead of constructing the form. While an actual-size run is
  // going, the same command also asks for the next sheet, so an answer must be queued before the
  // call. The result can be null, which callers check.
  TChartPrintForm* Open() {
    nav::Call(nav::ChartPrintSetteiOpen);
    return ChartPrintFormInstance();
  }
  // The settings record as saved in the settings file.
  TeisuRecordType Saved() const {
    TeisuRecordType t{};
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(TeisuFilePath, bytes));
    // The record is taken from the end of the file, so whatever stands before it does not matter.
    // A file shorter than the record leaves t all zero.
    if (bytes.size() >= sizeof t) std::memcpy(&t, bytes.data() + bytes.size() - sizeof t, sizeof t);
    return t;
  }
  static void Click(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    // Clicks 6 pixels from the left edge, where a radio button has its circle. The middle of a
    // wide radio button can lie beyond its label, and Qt ignores a click there.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
};

TEST_F(FormTest, F12AsksAndPrintsTheChart) {
  TeisuRec.PrintFlags = 8;
  dialogs_.Yes();
  Press(platform::VK_F12);
  EXPECT_TRUE(dialogs_.Saw("チャート印刷を実行します。"));
  ASSERT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(printer_.documents[0].pages.size(), 1u);
  // Bit 8 was set before the job and is gone after it: a printed chart resets the flags, while the
  // refused one in the next test keeps 8 | 32 = 40.
  EXPECT_EQ(TeisuRec.PrintFlags, 0);
}

TEST_F(FormTest, AnsweringNoPrintsNothingAndKeepsThePrintFlags) {
  TeisuRec.PrintFlags = 8 | 32;
  dialogs_.No();
  Press(platform::VK_F12);
  EXPECT_TRUE(printer_.documents.empty());
  // begun is checked as well as documents, so that a job started and then dropped would also show.
  EXPECT_EQ(printer_.begun, 0);
  EXPECT_EQ(TeisuRec.PrintFlags, 8 | 32);
}

TEST_F(FormTest, APrinterThatCannotBeginIsToldInJapanese) {
  printer_.refuse = true;
  dialogs_.Yes();
  Press(platform::VK_F12);
  EXPECT_TRUE(dialogs_.Saw("印刷を始められませんでした。"));
  // The drag mode has to be back at 0 after the failed start too, not just after a finished job.
  EXPECT_EQ(MouseDragMode, 0);
}

TEST_F(FormTest, CtrlF12OpensTheWindowWithTheChartsRange) {
  Press(platform::VK_F12, platform::ssCtrl);
  TChartPrintForm* f = ChartPrintFormInstance();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), QString::fromUtf8("印刷設定"));
  // The window takes over the view set in SetUp: 250 bars ending at bar 1000, whose date then
  // stands in the end box.
  EXPECT_EQ(ChartPrintReturnBarCount, 250);
  EXPECT_EQ(ChartPrintReturnLastBar, 1000);
  EXPECT_EQ(f->EditPrintEnd->text().toStdString(), DateToYmd(BarArray[1000].Date));
  EXPECT_EQ(f->EditAshi->text(), QString::fromUtf8("日足"));
}

TEST_F(FormTest, EveryGroupLiesInsideTheWindowWithoutOverlap) {
  TChartPrintForm* f = Open();
  ASSERT_NE(f, nullptr);
  const QRect client = f->centralWidget()->rect();
  const auto groups = f->Groups();
  // Without a lower bound an empty list would pass the loops below unnoticed.
  EXPECT_GE(groups.size(), 16u);
  for (size_t a = 0; a < groups.size(); ++a) {
    // A group's own position is relative to its parent, so both rectangles are mapped to the
    // central widget before they are compared. Groups that merely touch pass: one at x 0 with
    // width 100 covers 0 to 99 and does not intersect a neighbour at 100.
    const QRect r(groups[a]->mapTo(f->centralWidget(), QPoint(0, 0)), groups[a]->size());
    EXPECT_TRUE(client.contains(r)) << groups[a]->title().toStdString();
    for (size_t b = a + 1; b < groups.size(); ++b) {
      const QRect s(groups[b]->mapTo(f->centralWidget(), QPoint(0, 0)), groups[b]->size());
      EXPECT_FALSE(r.intersects(s)) << groups[a]->title().toStdString() << " / " << groups[b]->title().toStdString();
    }
  }
}

TEST_F(FormTest, EachGroupWritesItsFieldAndSaves) {
  TChartPrintForm* f = Open();
  ASSERT_NE(f, nullptr);
  struct Case {
    PrintRadioGroup* group;
    int item;
    std::function<bool(const TeisuRecordType&)> written;
  };
  // The order matters, as each case starts from what the one before left. Where a group is listed
  // twice, the second click undoes or replaces the first, so a click without effect cannot pass
  // both. The masks keep apart groups that share a field: NakanukiFlags holds the colour in bit 1
  // and the candle fill in bits 2 and 4, and PrintFlags holds the image choice in its low three
  // bits beside 8, 32 and 128.
  const Case cases[] = {
      {&f->RadioGroupColor, 1, [](const TeisuRecordType& t) { return (t.NakanukiFlags & 1) == 0; }},
      {&f->RadioGroupColor, 0, [](const TeisuRecordType& t) { return (t.NakanukiFlags & 1) == 1; }},
      {&f->RadioGroupKeisen, 2, [](const TeisuRecordType& t) { return t.PrintKeisenHaba == 16 && !(t.PrintFlags & 8); }},
      {&f->RadioGroupKeisen, 0, [](const TeisuRecordType& t) { return t.PrintKeisenHaba == 9 && (t.PrintFlags & 8); }},
      {&f->RadioGroupImage, 1, [](const TeisuRecordType& t) { return (t.PrintFlags & 7) == 2; }},
      {&f->RadioGroupImage, 2, [](const TeisuRecordType& t) { return (t.PrintFlags & 7) == 4; }},
      {&f->RadioGroupPaperSize, 3, [](const TeisuRecordType& t) { return t.PrintPaper == 3; }},
      {&f->RadioGroupKisen, 0, [](const TeisuRecordType& t) { return (t.PrintFlags & 128) != 0; }},
      {&f->RadioGroupKisen, 1, [](const TeisuRecordType& t) { return (t.PrintFlags & 128) == 0; }},
      {&f->RadioGroupNakanuki, 1, [](const TeisuRecordType& t) { return (t.NakanukiFlags & 6) == 2; }},
      {&f->RadioGroupNakanuki, 0, [](const TeisuRecordType& t) { return (t.NakanukiFlags & 6) == 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group->Box->title().toStdString() + " " + std::to_string(c.item));
    Click(c.group->Buttons->button(c.item));
    EXPECT_TRUE(c.written(TeisuRec));
    EXPECT_TRUE(c.written(Saved()));  // saved at once
  }
  // Set by the paper case in the table, item 3; no later case clicks the paper group.
  EXPECT_FLOAT_EQ(PrintScale, 4.0f);  // Ａ０ cut
  // groups that keep their field for the next save
  Click(f->RadioGroupKijun.Buttons->button(0));
  // Looked up in TeisuRec and not in Saved(), since this group does not write the file at once.
  EXPECT_TRUE(TeisuRec.PrintFlags & 32);
  // the adjustment boxes: a typed number, an empty answer, and no number
  dialogs_.Input("123.5");
  QTest::mouseClick(f->EditWidth, Qt::LeftButton);
  EXPECT_FLOAT_EQ(Saved().PrintWidthAdjust, 123.5f);
  dialogs_.Input("１２４．５");  // as the input method types it
  // Full-width digits and point count as a number: １２４．５ is stored as 124.5.
  QTest::mouseClick(f->EditWidth, Qt::LeftButton);
  EXPECT_FLOAT_EQ(Saved().PrintWidthAdjust, 124.5f);
  dialogs_.Input("1e3");  // no figure as typed
  QTest::mouseClick(f->EditWidth, Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Saw("「1e3」は数値ではありません。"));
  // The refused entry leaves the earlier 124.5 in the file. A plain C conversion would have read
  // 1e3 as 1000.
  EXPECT_FLOAT_EQ(Saved().PrintWidthAdjust, 124.5f);
  dialogs_.Input("");
  QTest::mouseClick(f->EditHeight, Qt::LeftButton);
  EXPECT_FLOAT_EQ(Saved().PrintHeightAdjust, 0.0f);  // calibration off
  dialogs_.Input("abc");
  QTest::mouseClick(f->EditUp, Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Saw("「abc」は数値ではありません。"));
  // The rejected text stays visible in the box while the record keeps its 0.
  EXPECT_EQ(f->EditUp->text(), QString("abc"));
  EXPECT_FLOAT_EQ(TeisuRec.PrintYAdjust, 0.0f);
  // the log multiplier refuses 0
  dialogs_.Input("0");
  QTest::mouseClick(f->EditTouhi, Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Saw("等比倍数は「０」を指定できません。"));
}

TEST_F(FormTest, PaperButtonMarksItselfAndSetsTheCutSize) {
  TChartPrintForm* f = Open();
  ASSERT_NE(f, nullptr);
  Click(f->ButtonA3Land);
  EXPECT_EQ(f->ButtonA3Land->text(), QString::fromUtf8("Ａ３横長OK"));
  EXPECT_TRUE(f->ButtonA3Land->font().bold());
  EXPECT_FALSE(f->ButtonA4Land->font().bold());
  EXPECT_EQ(f->RadioGroupPaperSize.ItemIndex(), 2);
  EXPECT_EQ(Saved().PrintPaper, 2);
  EXPECT_EQ(platform::Printer().Setup().orientation, platform::Orientation::Landscape);
  // The button turned the page setup to landscape; this puts the defaults back.
  platform::Printer().Setup() = platform::PageSetup{};
}

TEST_F(FormTest, PeriodButtonSetsTheRangeAndSavesIt) {
  TChartPrintForm* f = Open();
  ASSERT_NE(f, nullptr);
  Click(qobject_cast<QPushButton*>(f->Component("Period5")));  // 1年
  // One year of daily bars counts as 260, which is 52 weeks of 5 days.
  EXPECT_EQ(PrintBarCount, 260);
  EXPECT_EQ(f->EditCount->text(), QString("260"));
  // Element 1 of PrintRange is the bar count; element 0 is the date of the first bar, as the
  // recall test below uses them.
  EXPECT_EQ(Saved().PrintRange[1], 260);
  EXPECT_EQ(VisibleBarCount, 260);
}

TEST_F(FormTest, HelpOpensThePrintPage) {
  velmora_test::RecordingShell shell;
  WebHostsParse({"Help = http://help.invalid/"});
  TChartPrintForm* f = Open();
  ASSERT_NE(f, nullptr);
  f->F12Help->trigger();
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_NE(shell.opened[0].find("print"), std::string::npos);
  WebHostsReset();
}

TEST_F(FormTest, EscSavesAndReleasesTheWindow) {
  TChartPrintForm* f = Open();
  ASSERT_NE(f, nullptr);
  RunFlag = 1;
  // Set directly in the record, past the radio group that would have saved it, so the value can
  // reach the file just through the save made on closing.
  TeisuRec.NakanukiFlags = 6;  // a candle fill chosen, not saved yet
  QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_EQ(ChartPrintFormInstance(), nullptr);
  EXPECT_EQ(RunFlag, 0);
  EXPECT_EQ(Saved().NakanukiFlags, 6);
}

// ---- the range core ------------------------------------------------------------------------

TEST(PrintPeriods, BarsOfThePeriodButtons) {
  // By the 260 bars of a year, 20 years would be 5200 daily bars, yet 1000 is expected. Likewise
  // 500 yearly bars come down to 100, and half a year of yearly bars comes up to 1 instead of 0.
  // The other cases are plain products, such as 10 x 52 = 520 weeks and 3 x 12 = 36 months, or the
  // number on the button itself.
  EXPECT_EQ(PrintPeriodBars("20年", AshiType::Day), 1000);
  EXPECT_EQ(PrintPeriodBars("6月", AshiType::Year), 1);
  EXPECT_EQ(PrintPeriodBars("500足", AshiType::Year), 100);
  EXPECT_EQ(PrintPeriodBars("10年", AshiType::Week), 520);
  EXPECT_EQ(PrintPeriodBars("3年", AshiType::Month), 36);
  EXPECT_EQ(PrintPeriodBars("264足", AshiType::Week), 264);
  EXPECT_EQ(PrintPeriodBars("100足", AshiType::Year), 100);
}

TEST_F(FormTest, CreationRepairsStoredValues) {
  TeisuRec.PrintFlags = 153;
  TeisuRec.PrintHeightAdjust = 5000;
  TeisuRec.PrintYAdjust = -2000;
  PrintSetteiModel m;
  PrintSetteiCreate(m);
  // 153 is 128 + 16 + 8 + 1. The mask lets 8, 16, 32 and 128 through, so the stray 1 has to be
  // gone after creation.
  EXPECT_EQ(TeisuRec.PrintFlags & ~(8 | 16 | 32 | 128), 0);
  EXPECT_NE(TeisuRec.PrintFlags, 153);
  EXPECT_FLOAT_EQ(TeisuRec.PrintHeightAdjust, 100.0f);
  EXPECT_FLOAT_EQ(TeisuRec.PrintYAdjust, 0.0f);
}

// The chart's 月足原寸印刷 starts the run, and the key the chart's hint names
// prints the next sheet from the chart; the chart keeps its bar count.
TEST_F(FormTest, ChartMenuStartsTheActualSizeRunAndTheHintedKeyGoesOn) {
  TeisuRec.PrintFlags = 4 | 128;  // divided sheets, automatic base line
  TeisuRec.PrintKeisenHaba = 5;
  PrintScale = 1.0f;
  PrintScaleMode = 1;
  auto* form = new TDremaltForm;
  dialogs_.Yes();
  form->MenuItem("GetsuashiGensun")->trigger();
  EXPECT_TRUE(dialogs_.Saw("1ページを印刷"));
  ASSERT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(PrintKind, "月足原寸");
  EXPECT_EQ(VisibleBarCount, 250);
  const std::string hint = GensunContinueHint();
  EXPECT_EQ(hint, "「Ｃｔｒｌ＋Ｆ１２」Ｋｅｙで連続印刷出来ます。");
  QAction* next = nullptr;
  // The action is looked up by its shortcut and not by name, which ties the key named in the hint
  // to a command that really carries it.
  for (QAction* a : form->findChildren<QAction*>())
    if (a->shortcut() == QKeySequence("Ctrl+F12")) next = a;
  ASSERT_NE(next, nullptr);
  dialogs_.Cancel();
  next->trigger();
  EXPECT_TRUE(dialogs_.Saw("2ページを印刷"));
  EXPECT_EQ(printer_.begun, 1);  // cancelled at the question: no job, no blank sheet
  delete form;
  // A PrintKind left set means a run is still going, and the next test's Open() would then ask for
  // a further sheet.
  PrintKind.clear();
}

// In 印刷設定: キャンセル（印刷中止） ends the run, Esc closes the window (also
// during a run, which the chart's print key or F11 goes on with), and no
// question for a further sheet comes from either.
TEST_F(FormTest, CancelEndsTheActualSizeRunAndEscClosesTheWindow) {
  TeisuRec.PrintFlags = 4 | 128;
  TeisuRec.PrintKeisenHaba = 5;
  PrintScale = 1.0f;
  // Closes the window and deletes it at once, so the next Open() builds a fresh one and f must be
  // fetched again. Its ASSERT leaves the lambda, not the test.
  auto escape = [] {
    TChartPrintForm* f = ChartPrintFormInstance();
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ChartPrintFormInstance(), nullptr);
  };
  // cancelled at sheet 1: the run is over, Esc closes
  TChartPrintForm* f = Open();
  ASSERT_NE(f, nullptr);
  dialogs_.Cancel();
  f->HiasGensun->trigger();
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_TRUE(dialogs_.Saw("1ページを印刷"));
  // Page number 0 and an empty PrintKind together mark that no run is going.
  EXPECT_EQ(PrintPageNo, 0);
  EXPECT_TRUE(PrintKind.empty());
  escape();
  EXPECT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(printer_.begun, 0);
  // sheet 1 printed: Esc closes without asking for sheet 2, the chart's key
  // goes on with the run, F11 in the window too, and キャンセル ends it
  f = Open();
  ASSERT_NE(f, nullptr);
  dialogs_.Yes();
  f->HiasGensun->trigger();
  ASSERT_EQ(printer_.documents.size(), 1u);
  escape();
  // The count of questions is what shows that Esc asks nothing. It goes 1 for the cancelled sheet,
  // 2 for sheet 1 printed, 3 for sheet 2 from the chart's command and 4 for sheet 3 from F11, and
  // stays the same across each escape().
  EXPECT_EQ(dialogs_.Shown().size(), 2u);
  dialogs_.Yes();
  Open();  // the chart's print settings command during a run: the next sheet
  ASSERT_EQ(dialogs_.Shown().size(), 3u);
  EXPECT_NE(dialogs_.Shown()[2].text.find("2ページを印刷"), std::string::npos);
  ASSERT_NE(ChartPrintFormInstance(), nullptr);
  dialogs_.Cancel();
  ChartPrintFormInstance()->F11Exit->trigger();
  ASSERT_EQ(dialogs_.Shown().size(), 4u);
  EXPECT_NE(dialogs_.Shown()[3].text.find("3ページを印刷"), std::string::npos);
  EXPECT_EQ(PrintPageNo, 0);
  // Sheets 1 and 2 were printed, each as a document of its own; the cancelled sheet 3 added none.
  EXPECT_EQ(printer_.documents.size(), 2u);
  escape();
  EXPECT_EQ(dialogs_.Shown().size(), 4u);
}

TEST_F(FormTest, ChartMenuDailyItemStartsTheDailyRun) {
  TeisuRec.PrintFlags = 4 | 128;
  TeisuRec.PrintKeisenHaba = 5;
  PrintScale = 1.0f;
  auto* form = new TDremaltForm;
  dialogs_.Cancel();
  form->MenuItem("HiashiGensun")->trigger();
  EXPECT_TRUE(dialogs_.Saw("1ページを印刷"));
  // PrintKind is already cleared by the cancel, so PrintKindLast is what still tells which run the
  // menu item started.
  EXPECT_EQ(PrintKindLast, "日足原寸");
  EXPECT_TRUE(PrintKind.empty());  // キャンセル（印刷中止） ended it
  EXPECT_EQ(printer_.begun, 0);
  delete form;
  PrintKind.clear();
}

TEST_F(FormTest, RecallUsesTheRangeOfTheBarKind) {
  // Each stored range ends at bar 1000: 901 + 100 - 1 for the daily one and 951 + 50 - 1 for the
  // monthly one. Their different counts show which of the two was recalled.
  TeisuRec.PrintRange[0] = BarArray[901].Date;
  TeisuRec.PrintRange[1] = 100;
  TeisuRec.PrintRangeMonth[0] = BarArray[951].Date;
  TeisuRec.PrintRangeMonth[1] = 50;
  PrintEndBar = 1000;
  PrintSetteiModel m;
  PrintAshi = AshiType::Month;
  PrintAshiSet = true;
  PrintYobidasi(m);
  EXPECT_EQ(PrintBarCount, 50);
  EXPECT_EQ(m.AshiLabel, "月足");
  PrintAshi = AshiType::Day;
  PrintYobidasi(m);
  EXPECT_EQ(PrintBarCount, 100);
  EXPECT_EQ(PrintChartStartBar, 901);
  EXPECT_EQ(m.AshiLabel, "日足");
}

}  // namespace
}  // namespace print_test
