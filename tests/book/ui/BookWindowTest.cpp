// The position book window offscreen: opened from the main menu and from the
// chart, the account keys, the closings, the header toggles, a press on a
// stock opening its chart, and the way back to each opener.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaBookCmd.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartHandoff.h"
#include "frame/ui/Velmora.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/TextGridView.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

class BookWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    dialogs_.AllowUnexpected(true);
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    platform::SetFixedClock(EncodeDay(2024, 6, 20), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    // the stock list the book's stocks are found in
    ASSERT_NO_FATAL_FAILURE(StockListWrite({{1301, "潮見水産"}, {7203, "東和自動車"}}));
    WriteBook(BookPath(1), Header(4, TamaBookFormatDate, 45000, "玉帳List"),
              {Make({.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 2000000}),
               Make({.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 2, 5), .kabuka = 50000,
                     .kabusu = 1000, .t = 500, .kesai = {3}, .kesaiVol = {400}, .name = "潮見水産"}),
               Make({.pstn = 3, .code = 1301, .kind = 2, .date = EncodeDay(2024, 3, 5), .kabuka = 60000,
                     .kabusu = 400, .kesai = {2}, .kesaiVol = {400}, .name = "潮見水産"}),
               Make({.pstn = 4, .code = 7203, .kind = 1, .date = EncodeDay(2024, 5, 7), .kabuka = 200000,
                     .kabusu = 100, .name = "東和自動車"})});
    CurAccountNo = 1;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  std::string BookPath(int account) const { return TamaKirokuFolder + TamaDefaultFileName(account); }
  void Key(int vk, uint8_t shift = 0) {
    ASSERT_TRUE(TamaForm);
    EXPECT_TRUE(TamaForm->FormKeyDown(vk, shift));
    QApplication::processEvents();
  }
  int RowOf(const std::string& label, int col = Name) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(col, r)) == label) return r;
    return 0;
  }
  void Shot(const std::string& name) {
    ASSERT_TRUE(TamaForm);
    const QImage img = TamaForm->grab().toImage();
    ASSERT_FALSE(img.isNull());
    img.save(QString::fromStdString(velmora_test::OutputDir() + "/" + name + ".png"));
  }
  // Presses a grid cell as the user does, scrolling it into view first.
  void Press(int col, int row) {
    platform::TextGridView* g = TamaForm->TamaGridView;
    if (row > 0) g->SetTopRow(row);
    QApplication::processEvents();
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
};

TEST_F(BookWindow, OpensFromTheMainMenuStepsThroughItsViewsAndGoesBack) {
  new TVelmoraForm;
  ASSERT_TRUE(platform::WriteWholeFile(DataFolder + "株日_9.DAY", std::string(24, '\1')));
  VelmoraForm->TamaDisp->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm);
  EXPECT_TRUE(TamaForm->isVisible());
  EXPECT_EQ(OpenerTag::Title, TamaCallerName);
  EXPECT_EQ("玉帳", TamaForm->windowTitle().toStdString());
  EXPECT_EQ("玉帳List", TamaForm->KozaEdit->text().toStdString());
  EXPECT_EQ("潮見水産", Trim(TamaGrid.Cell(Name, 2)));
  const int sum = RowOf("当期累計");
  ASSERT_GT(sum, 0);
  EXPECT_GT(RowOf("元利計"), sum);  // the valuation list under the ledger
  // the summary row is drawn where the grid shows it
  Press(Name, sum);
  const QImage img = TamaForm->TamaGridView->RenderImage();
  const QRect cell = TamaForm->TamaGridView->CellRect(Name, sum);
  int dark = 0;
  for (int x = cell.left(); x <= cell.right(); ++x)
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      if (qGray(img.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 5);
  Shot("book_ledger");

  Key(platform::VK_F5);
  EXPECT_EQ(4, TamaDispMode & 0xC);
  EXPECT_NE(std::string::npos, TamaForm->LabelGatuji->text().toStdString().find("月期決算"));
  EXPECT_GT(RowOf("当月累計"), 0);
  EXPECT_TRUE(TamaForm->TamaKishuMonthEdit->isVisible());
  Shot("book_monthly");
  Key(platform::VK_F6);
  EXPECT_EQ(8, TamaDispMode & 0xC);
  EXPECT_NE(std::string::npos, TamaForm->LabelGatuji->text().toStdString().find("年次決算"));
  EXPECT_GT(RowOf("当期累計"), 0);
  Shot("book_yearly");

  // F3 steps back to the ledger, a second F3 leaves for the title screen
  Key(platform::VK_F3);
  ASSERT_TRUE(TamaForm);
  EXPECT_EQ(1, TamaDispMode & 0xF);
  Key(platform::VK_F3);
  QApplication::processEvents();
  EXPECT_TRUE(TamaForm.isNull());
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());

  // 終了Esc leaves for the title screen too
  VelmoraForm->TamaDisp->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(TamaForm->Run("TamaExit"));
  QApplication::processEvents();
  EXPECT_TRUE(TamaForm.isNull());
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
}

TEST_F(BookWindow, OpensFromTheChartAndReturnsToItsStock) {
  int charts = 0, daily = 0;
  nav::Register(nav::ChartDisp, [&] { ++charts; });
  nav::Register(nav::HiashiSelect, [&] { ++daily; });
  CurMeigaraIndex = 2;
  TamaChoClick();
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm);
  EXPECT_EQ(OpenerTag::Chart, TamaCallerName);
  EXPECT_EQ(2, ReturnMeigaraIndex);

  // a press on a stock's code opens its chart, which comes back to the book
  const int row = RowOf("7203", Code);
  ASSERT_GT(row, 0);
  Press(Code, row);
  EXPECT_EQ(1, daily);
  EXPECT_EQ(7203, CurMeigaraCode);
  EXPECT_EQ(2, CurMeigaraIndex);
  EXPECT_EQ(OpenerTag::TamaCho, ChartReturnTo);

  // 終了Esc goes back to the chart on the stock it showed
  CurMeigaraIndex = 1;
  ASSERT_TRUE(TamaForm->Run("TamaExit"));
  QApplication::processEvents();
  EXPECT_TRUE(TamaForm.isNull());
  EXPECT_EQ(1, charts);
  EXPECT_EQ(2, CurMeigaraIndex);

  // and F3 from the ledger the same way
  TamaChoClick();
  QApplication::processEvents();
  Key(platform::VK_F3);
  QApplication::processEvents();
  EXPECT_TRUE(TamaForm.isNull());
  EXPECT_EQ(2, charts);
}

TEST_F(BookWindow, AccountKeysAndHeaderToggles) {
  WriteBook(BookPath(3), Header(1, TamaBookFormatDate, 45000, "玉帳List_B"),
            {Make({.pstn = 1, .code = 100, .date = EncodeDay(2023, 4, 3), .kabuka = 5000})});
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  Key(platform::VK_F2);
  EXPECT_EQ(3, CurAccountNo);
  EXPECT_EQ("玉帳List_B", TamaForm->KozaEdit->text().toStdString());
  EXPECT_EQ(1, TamaRecCount);
  Key(platform::VK_F2, platform::ssShift);
  EXPECT_EQ(1, CurAccountNo);
  EXPECT_EQ(4, TamaRecCount);

  // the date header switches to settlement dates
  Press(Date, 0);
  EXPECT_EQ("受渡日", TamaGrid.Cell(Date, 0));
  EXPECT_EQ(DateToYymmdd(EncodeDay(2024, 1, 5) + 3), Trim(TamaGrid.Cell(Date, 1)));
  // the fund columns collapse from the fund header and expand from the funds header
  TamaForm->TamaGridMouseDown(Fund, 0);
  EXPECT_EQ(-1, TamaGrid.ColWidth(Fund));
  EXPECT_EQ(70, TamaGrid.ColWidth(Funds));
  TamaForm->TamaGridMouseDown(Funds, 0);
  EXPECT_EQ(70, TamaGrid.ColWidth(Fund));
  EXPECT_EQ(0, TamaGrid.ColWidth(Funds));
  // F8 to the stock order and back
  Key(platform::VK_F8);
  EXPECT_EQ(2, TamaDispMode & 3);
  EXPECT_TRUE(TamaForm->EditYobidasiCode->isVisibleTo(TamaForm));
  Key(platform::VK_F3);
  EXPECT_EQ(1, TamaDispMode & 3);
  Shot("book_after_toggles");
}

TEST_F(BookWindow, LaterWindowsAreToldAsNotYetAvailable) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  Key(platform::VK_F9);
  EXPECT_TRUE(dialogs_.Saw(nav::NotAvailableText));
  dialogs_.Clear();
  nav::Unregister(nav::TamaDupRemove);  // a menu item whose command is not there
  ASSERT_TRUE(TamaForm->Run("TamaDupRemove"));
  EXPECT_TRUE(dialogs_.Saw(nav::NotAvailableText));

  // with the entry window there, F9 hands it a new line after the last
  int entries = 0;
  nav::Register(nav::KityoDisp, [&] { ++entries; });
  Key(platform::VK_F9);
  EXPECT_EQ(1, entries);
  EXPECT_EQ(TamaRecCount + 1, TamaCurLine);
  EXPECT_EQ(TamaCurLine, TamaRec(TamaRecCount + 2).LineNo);
  // a press on a line's kind hands that entry over
  const int row = RowOf("7203", Code);
  Press(Kind, row);
  EXPECT_EQ(2, entries);
  EXPECT_EQ(4, TamaRec(TamaRecCount + 2).Pstn);
}

TEST_F(BookWindow, ThePairModeOpenerGetsThePairTitleScreenBack) {
  int pairTitles = 0;
  nav::Register(nav::SayaTitleDisp, [&] { ++pairTitles; });
  SayaTamaMode = 1;
  TamaCallerName = OpenerTag::SayaTitle;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  EXPECT_FALSE(dialogs_.Saw(nav::NotAvailableText));  // the pair book is shown
  EXPECT_EQ(1, SayaTamaMode);
  EXPECT_EQ("鞘玉帳", TamaForm->LabelTamaTitle->text().toStdString());
  TamaForm->close();  // the close box
  QApplication::processEvents();
  EXPECT_TRUE(TamaForm.isNull());
  EXPECT_EQ(1, pairTitles);
}

TEST_F(BookWindow, BrokerPagesAndHelpOpenOnlyWebAddresses) {
  velmora_test::RecordingShell shell;
  TeisuRec.SyokenName[0].Set("Broker");
  TeisuRec.SyokenUrl[0].Set("https://broker.example/");
  TeisuRec.SyokenName[2].Set("Broker2");
  TeisuRec.SyokenUrl[2].Set("file:///etc/passwd");
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  // the selector skips brokers without a name: 1 -> 3 -> 1
  TamaForm->MenuSyokenCoClick();
  EXPECT_EQ("Broker2", TamaForm->SyokenkaisyaMei->text().toStdString());
  EXPECT_EQ("(ＵＲＬ：file:///etc/passwd)", TamaForm->LabelURL->text().toStdString());
  TamaForm->MenuURLClick();
  EXPECT_TRUE(shell.opened.empty());  // not a web address: refused
  TamaForm->MenuSyokenCoClick();
  EXPECT_EQ("Broker", TamaForm->SyokenkaisyaMei->text().toStdString());
  TamaForm->MenuURLClick();
  ASSERT_EQ(1u, shell.opened.size());
  EXPECT_EQ("https://broker.example/", shell.opened[0]);
  // help from the help host of WebHosts.txt only
  TamaForm->HelpClick();
  EXPECT_EQ(1u, shell.opened.size());
  EXPECT_TRUE(dialogs_.Saw(HelpHostMissingText));
  WebHostsParse({"Help = https://help.example/"});
  TamaForm->HelpClick();
  ASSERT_EQ(2u, shell.opened.size());
  EXPECT_EQ(0u, shell.opened[1].rfind("https://help.example/", 0));
}


// A window left small: the ledger is longer than the grid. It opens on its
// latest line with the totals under it; the bar and the wheel reach the rest.
TEST_F(BookWindow, OpensOnItsLatestLinesWithTheTotalsBelowAndScrolls) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaForm->setGeometry(40, 50, 900, 240);
  QApplication::processEvents();
  Key(platform::VK_F3);  // leaves, the bounds kept
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm.isNull());
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  QApplication::processEvents();
  platform::TextGridView* g = TamaForm->TamaGridView;
  const int latest = RowOf("7203", Code), sum = RowOf("当期累計");
  ASSERT_GT(latest, 0);
  ASSERT_GT(sum, latest);
  ASSERT_LT(g->VisibleRowCount(), TamaGrid.RowCount() - 1);  // longer than its window
  EXPECT_LE(g->mapTo(TamaForm.data(), QPoint(0, g->height())).y(), TamaForm->height());  // inside the window
  EXPECT_FALSE(g->CellRect(Code, latest).isEmpty());
  EXPECT_FALSE(g->CellRect(Name, sum).isEmpty());
  EXPECT_TRUE(g->verticalScrollBar()->isVisible());
  EXPECT_EQ(g->TopRow() - 1, g->verticalScrollBar()->value());
  Shot("book_small_window");
  // the wheel reaches the last line and the first
  auto wheel = [&](int notches) {
    for (int k = 0; k < 10; ++k) {
      QWheelEvent e(QPointF(20, 40), g->viewport()->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, 120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(g->viewport(), &e);
    }
  };
  wheel(-1);
  EXPECT_EQ(TamaGrid.RowCount() - g->VisibleRowCount(), g->TopRow());
  wheel(1);
  EXPECT_EQ(1, g->TopRow());
}

// 記帳 → 削除: the book shows the ledger without the entry at once.
TEST_F(BookWindow, ADeletedEntryLeavesTheGridAtOnce) {
  RegisterKityoWindows();
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  const int rows = TamaGrid.RowCount();
  const int row = RowOf("7203", Code);
  ASSERT_GT(row, 0);
  Press(Kind, row);  // the entry in the entry window
  ASSERT_TRUE(KityoForm);
  dialogs_.Yes().Yes();
  KityoForm->ButtonDeleteKicho->click();
  QApplication::processEvents();
  EXPECT_EQ(3, TamaRecCount);
  EXPECT_EQ(0, RowOf("7203", Code));
  EXPECT_LT(TamaGrid.RowCount(), rows);  // its line and its holding in the list under the ledger
  EXPECT_EQ(TamaGrid.RowCount(), TamaForm->TamaGridView->Grid()->RowCount());
}

// The commands reach the window through its base while it is open; once it
// has gone a redraw asked by another area finds nothing and touches nothing.
TEST_F(BookWindow, CommandsReachTheWindowOnlyWhileItIsOpen) {
  EXPECT_EQ(nullptr, TamaWindowGet());
  ASSERT_TRUE(nav::Call(nav::TamaChoOpen, 0));
  ASSERT_TRUE(TamaForm);
  EXPECT_EQ(static_cast<TTamaWindow*>(TamaForm.data()), TamaWindowGet());
  const int row = RowOf("7203", Code);
  ASSERT_GT(row, 0);
  TamaGrid.Set(Code, row, "");
  ASSERT_TRUE(nav::Call(nav::TamaGridDisp));  // rebuilt from the book
  EXPECT_EQ(row, RowOf("7203", Code));

  TamaForm->TamaChoClose();
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm.isNull());
  EXPECT_EQ(nullptr, TamaWindowGet());
  const int rows = TamaGrid.RowCount();
  const int left = RowOf("7203", Code);
  EXPECT_TRUE(nav::Call(nav::TamaGridDisp));
  TamaGridDisp();
  EXPECT_EQ(rows, TamaGrid.RowCount());
  EXPECT_EQ(left, RowOf("7203", Code));
}

// A window opened over the book takes the keyboard; Esc closes it and the
// book has the keyboard again.
TEST_F(BookWindow, TheEntryWindowTakesTheKeyboardAndEscGivesItBack) {
  RegisterKityoWindows();
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  QApplication::processEvents();
  EXPECT_EQ(TamaForm.data(), QApplication::activeWindow());
  Key(platform::VK_F9);
  ASSERT_TRUE(KityoForm);
  EXPECT_EQ(KityoForm.data(), QApplication::activeWindow());
  QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(KityoForm.isNull());
  ASSERT_TRUE(TamaForm);
  EXPECT_EQ(TamaForm.data(), QApplication::activeWindow());
}

// Esc does what the menu item 終了Esc says: the book closes, an entry window
// beside it closes with it, and the window it was opened from comes back with
// the keyboard.
TEST_F(BookWindow, EscLeavesTheBookAsItsMenuItemSays) {
  RegisterKityoWindows();
  new TVelmoraForm;
  ASSERT_TRUE(platform::WriteWholeFile(DataFolder + "株日_9.DAY", std::string(24, '\1')));
  VelmoraForm->TamaDisp->trigger();
  QApplication::processEvents();
  // the title window gave way to the book, as the event loop would have it
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(VelmoraForm.isNull());
  ASSERT_TRUE(TamaForm);
  EXPECT_EQ("終了Esc", TamaForm->findChild<QAction*>("TamaExit")->text().toStdString());
  Key(platform::VK_F9);
  ASSERT_TRUE(KityoForm);
  TamaForm->activateWindow();
  QApplication::processEvents();
  QTest::keyClick(TamaForm->TamaGridView, Qt::Key_Escape);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(TamaForm.isNull());
  EXPECT_TRUE(KityoForm.isNull());
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_EQ(VelmoraForm.data(), QApplication::activeWindow());
}

// F12 is the help the menu names; Shift+F12 still writes the text file.
TEST_F(BookWindow, F12IsTheHelpTheMenuNames) {
  velmora_test::RecordingShell shell;
  WebHostsParse({"Help = https://help.example/"});
  int reads = 0, writes = 0;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  nav::Register(nav::TamaTextRead, [&] { ++reads; });
  nav::Register(nav::TamaTextWrite, [&] { ++writes; });
  Key(platform::VK_F12);
  EXPECT_EQ(0, reads);
  ASSERT_EQ(1u, shell.opened.size());
  EXPECT_EQ(0u, shell.opened[0].rfind("https://help.example/", 0));
  Key(platform::VK_F12, platform::ssShift);
  EXPECT_EQ(1, writes);
}

// 管理 > テキストファイル読込 tells what it reads when the pointer rests on it
// (its hint was not set).
TEST_F(BookWindow, TheTextReadItemTellsWhatItReads) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  QAction* read = TamaForm->findChild<QAction*>("TextRead");
  ASSERT_TRUE(read);
  EXPECT_EQ("玉帳で出力した書式での再読込", read->toolTip().toStdString());
  EXPECT_EQ("玉帳で出力した書式での再読込", read->statusTip().toStdString());
  const QList<QObject*> menus = read->associatedObjects();
  ASSERT_FALSE(menus.isEmpty());
  auto* menu = qobject_cast<QMenu*>(menus.front());
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->toolTipsVisible());
}

// The default brokers carry names but no web address: URL接続 says so; and a
// machine without a browser is told, as Help tells a missing help host.
TEST_F(BookWindow, UrlConnectTellsAMissingAddressAndAMissingBrowser) {
  const TeisuRecordType kept = TeisuRec;
  TeisuDefaultSet();
  EXPECT_FALSE(TeisuRec.SyokenName[0].Get().empty());  // the default's name stays
  for (int i = 0; i < 8; ++i) EXPECT_EQ("", TeisuRec.SyokenUrl[i].Get()) << i;
  TeisuRec = kept;
  TeisuRec.SyokenName[0].Set("証券会社Ａ");
  TeisuRec.SyokenUrl[0].Set("");
  velmora_test::RecordingShell shell;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaForm->MenuURLClick();
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(dialogs_.Saw(platform::WebAddressMissingText));
  struct NoBrowser : platform::ShellService {
    bool OpenUrl(const std::string&) override { return false; }
  } none;
  platform::SetShellService(&none);
  TeisuRec.SyokenUrl[0].Set("https://broker.example/");
  TamaForm->MenuURLClick();
  EXPECT_TRUE(dialogs_.Saw(platform::BrowserMissingText));
  platform::SetShellService(&shell);
}

}  // namespace

TEST_F(BookWindow, TheWindowComesBackWhereTheUserLeftIt) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaForm->setGeometry(40, 50, 900, 600);
  QApplication::processEvents();
  const QRect left = TamaForm->geometry();
  Key(platform::VK_F3);  // back: the window closes
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm.isNull());
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  QApplication::processEvents();
  EXPECT_EQ(left.size(), TamaForm->size());
  // the grid fills the window below its controls
  EXPECT_EQ(TamaForm->height() - 90, TamaForm->TamaGridView->height());
}
