// The price-table windows: the grid's menu, keys and cell clicks, the
// enlarged view's keys and its way back, the output window's modes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QStyle>
#include <QFontDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "FileHelpers.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/WindowPlace.h"
#include "prices/ui/KabuGetGroups.h"
#include "prices/ui/KabukaGrillDispForm.h"
#include "prices/ui/KabukaKakudaiDispForm.h"
#include "prices/ui/KabukaOutPutForm.h"
#include "util/TextAdm.h"

using namespace prices_test;

namespace {

class PriceTableWindowsTest : public TableStoreTest {
 protected:
  Series days;
  void SetUp() override {
    TableStoreTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});  // the windows at their own sizes
    ListTitle = "活動銘柄";
    days = DailySeries(Day(2023, 10, 27));
    MakeStore(1301, 2, days);
    Load(AshiType::Day);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    TableStoreTest::TearDown();
  }
  static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(PriceTableWindowsTest, GridMenuKeysAndCellClicks) {
  KabukaGrillDisp();
  TKabukaGrillDispForm* f = KabukaGrillDispForm;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle().toStdString(), "株価表示： 活動銘柄 [日足]   1301  潮見");
  EXPECT_EQ(f->KabukaGrid->columnCount(), 13);
  EXPECT_EQ(f->KabukaGrid->rowCount(), 1001);
  EXPECT_EQ(f->KabukaGrid->horizontalHeaderItem(2)->text().toStdString(), "初値");
  EXPECT_EQ(f->KabukaGrid->item(0, 1)->text().toStdString(), "23/10/27");
  EXPECT_GE(f->width(), 645 + 30);
  EXPECT_TRUE(f->KabukaOutPut->isVisible());
  EXPECT_FALSE(f->MenuSayaPrint->isVisible());
  EXPECT_FALSE(f->KabukaSakujyo->isVisible());
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);

  // F1 allows corrections; a click on a cell then asks for the value.
  QTest::keyClick(f->KabukaGrid, Qt::Key_F1);
  EXPECT_EQ(f->KabukaCrrctnAuth->text().toStdString(), "F1修正可能");
  EXPECT_TRUE(f->KabukaSakujyo->isVisible());
  {
    velmora_test::ScriptedDialogs d;
    d.Input("1");
    const QRect cell = f->KabukaGrid->visualRect(f->KabukaGrid->model()->index(0, 4));
    QTest::mouseClick(f->KabukaGrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(d.Saw("株価"));
  }
  EXPECT_EQ(Stored(1, 1301, 2, 1000).Low, 1);
  EXPECT_EQ(f->KabukaGrid->item(0, 4)->text(), "1");

  // F6 flips the order; Space steps the current row in monthly grids only.
  QTest::keyClick(f->KabukaGrid, Qt::Key_F6);
  EXPECT_EQ(f->KabukaGrid->item(999, 1)->text().toStdString(), "23/10/27");
  QTest::keyClick(f->KabukaGrid, Qt::Key_F6);

  // F5: the enlarged view of the current row's bar.
  f->SetCurrentRow(3);
  QTest::keyClick(f->KabukaGrid, Qt::Key_F5);
  ASSERT_NE(KabukaKakudaiDispForm, nullptr);
  EXPECT_EQ(KakudaiBar(), 998);
  // Its Esc item gives the screen back to the grid.
  KabukaKakudaiDispForm->ExitKabuka1->trigger();
  Flush();
  EXPECT_EQ(KabukaKakudaiDispForm, nullptr);
  EXPECT_TRUE(f->isVisible());

  // F11: the output window in print mode over the loaded period.
  QTest::keyClick(f->KabukaGrid, Qt::Key_F11);
  ASSERT_NE(KabukaOutPutForm, nullptr);
  EXPECT_EQ(OutPutToPrinter, 1);
  EXPECT_EQ(KabukaOutPutForm->ButtonOutPutDo->text().toStdString(), "印刷実行");
  EXPECT_EQ(PickerDay(KabukaOutPutForm->DateTimePickerEnd), Day(2023, 10, 27));
  EXPECT_EQ(PickerDay(KabukaOutPutForm->DateTimePickerStart), days[1].Date);

  // Esc releases the grid.
  QTest::keyClick(f->KabukaGrid, Qt::Key_Escape);
  Flush();
  EXPECT_EQ(KabukaGrillDispForm, nullptr);
}

// Home leaves for the stock's results, through the navigator; not in the pair
// context; End only leaves. The price area offers the grid to the others.
TEST_F(PriceTableWindowsTest, HomeGoesToTheResultsAndTheGridIsOffered) {
  int results = 0;
  nav::Register(nav::GyosekiHyojiOpen, [&] { ++results; });
  struct Case {
    int vk;
    uint8_t shift;
    ChartKindType kind;
    int opened;
  };
  const Case cases[] = {{platform::VK_HOME, 0, ChartKindType::Kabuka, 1},
                        {platform::VK_LEFT, platform::ssCtrl, ChartKindType::Kabuka, 1},
                        {platform::VK_HOME, 0, ChartKindType::Saya, 0},
                        {platform::VK_END, 0, ChartKindType::Kabuka, 0},
                        {platform::VK_RIGHT, platform::ssCtrl, ChartKindType::Kabuka, 0}};
  for (const Case& c : cases) {
    results = 0;
    ChartKind = c.kind;
    KabukaGrillDisp();
    KabukaGrillDispForm->FormKeyDown(c.vk, c.shift);
    Flush();
    EXPECT_EQ(KabukaGrillDispForm, nullptr) << c.vk;
    EXPECT_EQ(results, c.opened) << c.vk;
  }
  nav::Unregister(nav::GyosekiHyojiOpen);
  ChartKind = ChartKindType::Kabuka;
  {
    velmora_test::ScriptedDialogs d;
    KabukaGrillDisp();
    KabukaGrillDispForm->FormKeyDown(platform::VK_HOME, 0);
    EXPECT_TRUE(d.Saw(nav::NotAvailableText));
  }
  RegisterPricesWindows();
  EXPECT_TRUE(nav::Registered(nav::KabukaGrillDisp));
}

TEST_F(PriceTableWindowsTest, CorrectionPermitOutlivesTheWindow) {
  KabukaGrillDisp();
  KabukaGrillDispForm->KabukaCrrctnAuth->trigger();
  KabukaGrillRelease();
  Flush();
  KabukaGrillDisp();
  EXPECT_EQ(KabukaGrillDispForm->KabukaCrrctnAuth->text().toStdString(), "F1修正可能");
  EXPECT_TRUE(KabukaGrillDispForm->KabukaSakujyo->isVisible());
  EXPECT_EQ(TeisuRec.KabukaHyojiJun, 1);
}

TEST_F(PriceTableWindowsTest, EnlargedViewKeys) {
  KabukaGrillDisp();
  KakudaiRow = 1;
  KakudaiStartBar = 1;
  KabukaKakudaiOpen();
  TKabukaKakudaiDispForm* v = KabukaKakudaiDispForm;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->windowTitle().toStdString(), "株価拡大表示");
  EXPECT_EQ(v->size(), QSize(1032, 776));
  v->FormKeyDown(platform::VK_UP, 0);
  EXPECT_EQ(KakudaiBar(), 999);
  v->FormKeyDown(platform::VK_PRIOR, 0);
  EXPECT_EQ(KakudaiBar(), 987);
  v->FormKeyDown(platform::VK_SPACE, platform::ssShift);
  EXPECT_EQ(KakudaiBar(), 986);
  v->FormKeyDown(platform::VK_NEXT, 0);
  v->FormKeyDown(platform::VK_SPACE, 0);
  EXPECT_EQ(KakudaiBar(), 999);
  // The input-method key closes the view and the grid.
  v->FormKeyDown(platform::VK_PROCESSKEY, 0);
  Flush();
  EXPECT_EQ(KabukaKakudaiDispForm, nullptr);
  EXPECT_EQ(KabukaGrillDispForm, nullptr);
}

// F4 in the enlarged view loads the next stock; back in the grid, the grid
// shows that stock, so what the user edits is what the user sees.
TEST_F(PriceTableWindowsTest, TheGridShowsTheStockTheEnlargedViewLeftLoaded) {
  MakeStore(1301, 2, days, {{1332, 3, "白浜"}});
  Series other = DailySeries(Day(2023, 10, 27));
  for (size_t i = 1; i < other.size(); ++i) other[i].Close += 3;
  StoreRing(1, 1332, 3, other);
  Load(AshiType::Day);
  KabukaGrillDisp();
  TKabukaGrillDispForm* f = KabukaGrillDispForm;
  f->SetCurrentRow(3);
  QTest::keyClick(f->KabukaGrid, Qt::Key_F5);
  ASSERT_NE(KabukaKakudaiDispForm, nullptr);
  KabukaKakudaiDispForm->FormKeyDown(platform::VK_F4, 0);
  KabukaKakudaiDispForm->ExitKabuka1->trigger();
  Flush();
  EXPECT_EQ(f->windowTitle().toStdString(), "株価表示： 活動銘柄 [日足]   1332  白浜");
  EXPECT_EQ(f->KabukaGrid->item(0, 5)->text().toStdString(), AddComma(std::to_string(other[1000].Close)));
  EXPECT_EQ(f->Grid().Row, 3);
}

// Prices and volumes read whole: no padding, right-aligned, each column as
// wide as its widest text (the style's cell margins included), the window as
// wide as its columns.
TEST_F(PriceTableWindowsTest, GridCellsAreNotElided) {
  Series big = DailySeries(Day(2023, 10, 27));
  for (size_t i = 1; i < big.size(); ++i) {
    big[i].Open += 70000;
    big[i].High += 70000;
    big[i].Low += 70000;
    big[i].Close += 70000;
    big[i].Volume = 5251000.0f;
  }
  MakeStore(1301, 2, big);
  Load(AshiType::Day);
  KabukaGrillDisp();
  TKabukaGrillDispForm* f = KabukaGrillDispForm;
  ASSERT_NE(f, nullptr);
  QTableWidget* t = f->KabukaGrid;
  const QFontMetrics fm(t->font());
  const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
  int total = 0;
  for (int c = 0; c < t->columnCount(); ++c) total += t->columnWidth(c);
  EXPECT_GE(f->width(), total);
  int checked = 0;
  for (int r = 0; r < t->rowCount(); r += 37) {
    for (int c = 0; c < t->columnCount(); ++c) {
      const QTableWidgetItem* it = t->item(r, c);
      if (!it || it->text().isEmpty()) continue;
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c) + " \"" + it->text().toStdString() + "\"");
      EXPECT_EQ(it->text(), it->text().trimmed());
      EXPECT_LE(fm.horizontalAdvance(it->text()) + 2 * margin, t->columnWidth(c));
      if (c != 1) { EXPECT_TRUE(it->textAlignment() & Qt::AlignRight); }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  // the close with its thousands separators, whole
  EXPECT_EQ(t->item(0, 5)->text().toStdString(), Trim(f->Grid().Cell(5, 1)));
  EXPECT_EQ(t->item(0, 5)->text().size(), 6);  // "70,9xx"
}

// The output window's F8 to F11 work from the keyboard as their captions
// say, with the focus in any of its boxes or on the window itself.
TEST_F(PriceTableWindowsTest, OutputWindowFunctionKeysWorkFromTheKeyboard) {
  velmora_test::RecordingPrinter printer;
  KabukaOutPutOpen(Day(2023, 10, 2), Day(2023, 10, 27));
  TKabukaOutPutForm* o = KabukaOutPutForm;
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(OutPutToPrinter, 1);
  QSignalSpy f8(o->KabukaTextOutPut, &QAction::triggered), f9(o->N3, &QAction::triggered),
      f10(o->F101, &QAction::triggered), f11(o->KabukaPrint, &QAction::triggered);

  QTest::keyClick(o->LineNbrEdit, Qt::Key_F8);
  EXPECT_EQ(f8.count(), 1);
  EXPECT_EQ(OutPutToPrinter, 0);
  EXPECT_FALSE(o->GroupBoxOutPutFile->isHidden());
  EXPECT_EQ(o->ButtonOutPutDo->text().toStdString(), "Ｆｉｌｅ出力実行");

  QTest::keyClick(o, Qt::Key_F11);
  EXPECT_EQ(f11.count(), 1);
  EXPECT_EQ(OutPutToPrinter, 1);
  EXPECT_EQ(o->ButtonOutPutDo->text().toStdString(), "印刷実行");

  QTest::keyClick(o->EditFileName, Qt::Key_F10);
  EXPECT_EQ(f10.count(), 1);

  // F9 opens the font dialog; it is closed as soon as it shows
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFontDialog*>(w); d && d->isVisible()) d->reject();
  });
  closer.start(20);
  QTest::keyClick(o->Edit2, Qt::Key_F9);
  EXPECT_EQ(f9.count(), 1);
  EXPECT_EQ(f8.count() + f10.count() + f11.count(), 3);
}

TEST_F(PriceTableWindowsTest, OutputWindowModesAndRun) {
  KabukaOutPutOpen(Day(2023, 10, 2), Day(2023, 10, 27));
  TKabukaOutPutForm* o = KabukaOutPutForm;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->windowTitle().toStdString(), "株価出力");
  EXPECT_FALSE(o->GroupBoxOutPutFile->isVisible());
  EXPECT_TRUE(o->GroupBoxPrintLine->isVisible());
  EXPECT_TRUE(o->RadioButtonSokyu->isChecked());
  EXPECT_EQ(o->Edit5->text().toStdString(), "日足");

  o->KindList->click();
  EXPECT_EQ(o->Label1->text().toStdString(), "期日");
  EXPECT_EQ(o->Label5->text().toStdString(), "銘柄リスト");
  EXPECT_EQ(o->Edit2->text().toStdString(), "活動銘柄");
  EXPECT_FALSE(o->DateTimePickerStart->isVisible());
  EXPECT_EQ(o->Label8->text().toStdString(), "銘柄リスト・足を前以てチャート画面で選んでください。");
  o->KindSeries->click();
  EXPECT_EQ(o->Label1->text().toStdString(), "自");

  o->KabukaTextOutPut->trigger();
  EXPECT_EQ(OutPutToPrinter, 0);
  EXPECT_EQ(o->ButtonOutPutDo->text().toStdString(), "Ｆｉｌｅ出力実行");
  EXPECT_EQ(o->EditFileName->text().toStdString(), df + "ＣＳＶ/1301潮見日足231002_231027.txt");
  {
    velmora_test::ScriptedDialogs d;
    d.Yes().Yes();
    o->ButtonOutPutDo->click();
  }
  EXPECT_TRUE(platform::FileExists(df + "ＣＳＶ/1301潮見日足231002_231027.txt"));

  velmora_test::RecordingPrinter printer;
  o->KabukaPrint->trigger();
  o->LineNbrEdit->setText("10");
  EXPECT_EQ(OutPutLineCount, 10);
  o->LineNbrEdit->setText("x");
  EXPECT_EQ(OutPutLineCount, 10);
  o->LineNbrEdit->setText(QString::fromUtf8("１２"));  // as the input method types it
  EXPECT_EQ(OutPutLineCount, 12);
  o->LineNbrEdit->setText("10");
  o->ButtonOutPutDo->click();
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_EQ(printer.documents[0].pages.size(), 2u);  // 19 rows at 10 a page

  QTest::keyClick(o->LineNbrEdit, Qt::Key_Escape);
  Flush();
  EXPECT_EQ(KabukaOutPutForm, nullptr);
}

// The output file cannot be written: the window tells the user why, once, and
// the file from an earlier run stays as it was.
TEST_F(PriceTableWindowsTest, AFailedOutputWriteIsToldAndKeepsTheOldFile) {
  KabukaOutPutOpen(Day(2023, 10, 2), Day(2023, 10, 27));
  TKabukaOutPutForm* o = KabukaOutPutForm;
  ASSERT_NE(o, nullptr);
  o->KabukaTextOutPut->trigger();
  const std::string path = df + "ＣＳＶ/1301潮見日足231002_231027.txt";
  {
    velmora_test::ScriptedDialogs d;
    d.Yes().Yes();
    o->ButtonOutPutDo->click();
  }
  const std::string before = "an earlier run\r\n";
  ASSERT_TRUE(platform::WriteFileAtomic(path, before));

  velmora_test::ScriptedDialogs d;
  d.Yes().Yes();
  platform::FailNextAtomicWriteAfter(0);
  o->ButtonOutPutDo->click();
  platform::FailNextAtomicWriteAfter(-1);

  ASSERT_EQ(d.Shown().size(), 3u);  // the two questions and the failure
  EXPECT_EQ(d.Shown()[2].kind, "warning");
  EXPECT_EQ(d.Shown()[2].text.rfind("株価ファイル" + path + "を作成できませんでした。", 0), 0u) << d.Shown()[2].text;
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(path, after));
  EXPECT_EQ(after, before);
}

}  // namespace
