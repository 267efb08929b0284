// The trade record window, the planned entries and the portfolio offscreen,
// as a new user meets them on a stock of a generated price store: 買売記録
// over the chart, a target drawn on the chart at once and again by the
// redraw after Esc, O opening and closing the plan window, Shift+F3 the
// portfolio and Esc back to the chart.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

#include "StoreSetUp.h"
#include "StockSubject.h"
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "LayoutProbe.h"
#include "WindowsRelease.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ui/Dremalt.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/TextGridView.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "trade/BaibaiState.h"
#include "trade/OrderState.h"
#include "trade/Portfolio.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/PortFolioForm.h"
#include "trade/ui/SikakeForm.h"
#include "trade/ui/SimRecordForm.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

constexpr int32_t kCode = 1301;

class BaibaiFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    TeisuDefaultSet();
    TeisuFilePath = DataFolder + "定数List141129.Dat";
    ASSERT_TRUE(TeisuSave(TeisuFilePath));
    newest_ = PrevTradingDay(EncodeDay(2019, 9, 28));
    platform::SetFixedClock(newest_, 10, 0);
    StoreWrite();
    MeigaraRecordType r{};
    r.Code = kCode;
    r.Slot = 1;
    r.Name.Set("デモ水産");
    r.Hoyu = 1;
    r.Tani = 100;
    r.RecNo = 1;
    std::string bytes(3 * sizeof r, '\0');
    std::memcpy(bytes.data() + sizeof r, &r, sizeof r);
    MeigaraRecordType end{};
    end.Code = 9999;
    std::memcpy(bytes.data() + 2 * sizeof r, &end, sizeof end);
    ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "保有銘柄";
    CurMeigaraIndex = 1;
    CurAccountNo = 1;
    ChartKind = ChartKindType::Kabuka;
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterTradeWindows();
    RegisterPrintWindows();
  }
  void TearDown() override {
    platform::SetDialogService(nullptr);  // a test's own service is gone with it
    velmora_test::WindowsRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    platform::SetClock(nullptr);
    platform::SetAvailableAreaForTest({});
  }
  // 1,000 daily bars of the stock, closes around 1,000 yen, the last fifty at 1,000.
  void StoreWrite() {
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    ASSERT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = static_cast<uint16_t>(newest_);
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    int32_t d = newest_;
    for (int i = 1000; i >= 1; --i) {
      KabukaBarRecordType& b = BarArray[i];
      b = {};
      b.Date = static_cast<uint16_t>(d);
      b.Close = i > 950 ? 1000 : 900 + (i * 37) % 200;
      b.Open = b.Close;
      b.High = b.Close + 10;
      b.Low = b.Close - 10;
      b.Volume = 10000;
      d = PrevTradingDay(d);
    }
    ASSERT_TRUE(velmora_test::BarBlockPut(kCode, 1));
    KabukaFileSetClose();
  }
  void ChartOpenOnStock() {
    PrevMeigaraCode = 0;
    ASSERT_TRUE(nav::Call(nav::ChartDisp));
    QApplication::processEvents();
    ASSERT_TRUE(DremaltForm);
    ASSERT_EQ(ChartDrawDone, 1);
    ASSERT_EQ(CurMeigaraCode, kCode);
  }
  void Key(QWidget* w, int vk, uint8_t shift = 0) {
    auto e = platform::VkToQKeyEvent(vk, shift);
    QApplication::sendEvent(w, e.get());
    QApplication::processEvents();
  }
  void ClickEdit(QLineEdit* e) {
    ASSERT_TRUE(e);
    QTest::mouseClick(e, Qt::LeftButton);
    QApplication::processEvents();
  }
  // Whether the pixel at (x, y) of the chart differs from the chart's background.
  bool Ink(int x, int y) const {
    const platform::Color bg = platform::SystemColorToRgb(TeisuRec.GamenColor);
    return ChartCanvas->GetPixel(x, y) != bg;
  }

  velmora_test::TempDir dir_;
  int32_t newest_ = 0;
};

TEST_F(BaibaiFormTest, TradeRecordsOverTheChartDrawTargetsAtOnceAndAfterTheRedraw) {
  ChartOpenOnStock();
  velmora_test::ScriptedDialogs dlg;
  // F1記入 → 買売記録
  QAction* item = DremaltForm->MenuItem("BaiBaiRecord");
  ASSERT_TRUE(item);
  item->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(BaibaiForm);
  TBaibaiForm& f = *BaibaiForm;
  EXPECT_EQ(f.CodeEdit->text(), "1301");
  EXPECT_EQ(f.CoNameEdit->text().toStdString(), "デモ水産");
  EXPECT_EQ(Trim(f.JikaEdit->text().toStdString()), "1,000");

  // A buy typed into row 1: price, the unit and the figures against the close.
  dlg.Input("９５０");
  ClickEdit(f.Edit(1));
  EXPECT_EQ(Trim(f.Edit(1)->text().toStdString()), "950");
  EXPECT_EQ(Trim(f.Edit(31)->text().toStdString()), "100");
  EXPECT_EQ(Trim(f.Edit(41)->text().toStdString()), "5,000");
  EXPECT_EQ(Trim(f.Edit(61)->text().toStdString()), "5.3");
  dlg.Input("1,000");
  ClickEdit(f.Edit(1));
  EXPECT_EQ(f.BuyAvgEdit->text().toStdString(), "");  // not counted yet
  f.CheckBox(1)->click();                             // 集計加算
  EXPECT_EQ(Trim(f.BuyAvgEdit->text().toStdString()), "1,000");
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 100000);

  // The target rule: +5 % of the buy average, drawn on the chart at once.
  const int32_t x0 = ChartBarToX(1000);
  const int32_t y = PriceToY(1050);
  ChartDraw();
  const bool before = Ink(x0 - 25, y);
  // an empty block reads 売仕掛: one click on the direction makes it 買仕掛
  EXPECT_EQ(f.StopDirctn->text().toStdString(), "売仕掛");
  ClickEdit(f.StopDirctn);
  EXPECT_EQ(f.StopDirctn->text().toStdString(), "買仕掛");
  f.OrderKabukaButton->click();
  QApplication::processEvents();
  EXPECT_EQ(f.OrderKabukaButton->text().toStdString(), "+　５ %");
  EXPECT_EQ(f.StopDirctn->text().toStdString().empty(), false);
  EXPECT_FALSE(before);
  EXPECT_TRUE(Ink(x0 - 25, y));

  // 表示 on, then Esc: the block is saved and the chart's redraw draws the stored target.
  f.BtnOrder->click();
  QApplication::processEvents();
  EXPECT_EQ(f.BtnOrder->text().toStdString(), "表示");
  Key(&f, platform::VK_ESCAPE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(BaibaiForm);
  EXPECT_EQ(ChartDrawDone, 1);
  EXPECT_TRUE(Ink(x0 - 25, PriceToY(1050)));
  ASSERT_TRUE(BaibaiRead(kCode).Ok());
  EXPECT_EQ(BaibaiBlock[11].Kabuka, 105000);
  EXPECT_EQ(BaibaiBlock[11].Kubun & 1, 1);
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 100000);
}

// F1 on the chart: the trade record takes the keyboard; Esc closes it, not
// the chart behind, which has the keyboard again.
TEST_F(BaibaiFormTest, TheTradeRecordTakesTheKeyboardAndEscReturnsToTheChart) {
  ChartOpenOnStock();
  velmora_test::ScriptedDialogs dlg;
  dlg.AllowUnexpected(true);
  DremaltForm->activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(DremaltForm.data(), QApplication::activeWindow());
  Key(DremaltForm->Surface(), platform::VK_F1);
  ASSERT_TRUE(BaibaiForm);
  EXPECT_EQ(BaibaiForm.data(), QApplication::activeWindow());
  Key(QApplication::activeWindow(), platform::VK_ESCAPE);  // where the keyboard is
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(BaibaiForm);
  ASSERT_TRUE(DremaltForm);
  EXPECT_TRUE(DremaltForm->isVisible());
  EXPECT_EQ(DremaltForm.data(), QApplication::activeWindow());
}

// The prompts of 売買記録 as the program's own boxes show them: each opens
// over 売買記録 (placed there by the program, not left to the window
// manager), and when it closes, answered or refused, 売買記録 has the
// keyboard again: Esc then closes 売買記録, not the chart behind it.
TEST_F(BaibaiFormTest, AfterEachPromptTheTradeRecordHasTheKeyboard) {
  ChartOpenOnStock();
  platform::QtDialogs boxes;  // the program's own boxes, not scripted answers
  platform::SetDialogService(&boxes);
  platform::SetAvailableAreaForTest(QRect(0, 0, 1600, 1000));
  platform::PlaceWindow(DremaltForm, QRect(0, 0, 1600, 1000));
  DremaltForm->activateWindow();
  QApplication::processEvents();
  Key(DremaltForm->Surface(), platform::VK_F1);
  ASSERT_TRUE(BaibaiForm);
  platform::PlaceWindow(BaibaiForm, QRect(700, 400, BaibaiForm->width(), BaibaiForm->height()));
  ASSERT_EQ(BaibaiForm.data(), QApplication::activeWindow());
  const QRect record = BaibaiForm->frameGeometry();

  struct Box {
    QRect bounds;
    bool placed = false;
  };
  std::vector<Box> shown;
  QString answer;
  // Answers every box while it is up: the prompt with `answer`, a message with OK.
  QTimer answerer;
  answerer.setInterval(5);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    shown.push_back({box->frameGeometry(), box->testAttribute(Qt::WA_Moved)});
    if (auto* prompt = qobject_cast<QInputDialog*>(box)) {
      prompt->setTextValue(answer);
      prompt->accept();
    } else {
      box->close();
    }
  });

  struct Case {
    const char* what;
    int edit;
    const char* answer;
    int boxes;  // the prompt, and the refusal when there is one
  } cases[] = {
      {"株価記入", 1, "950", 1},
      {"期日訂正 refused", 11, "25/02/30", 2},
      {"売買株数", 31, "200", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    answer = QString::fromUtf8(c.answer);
    answerer.start();
    ClickEdit(BaibaiForm->Edit(c.edit));
    answerer.stop();
    QApplication::processEvents();
    ASSERT_EQ(shown.size(), size_t(c.boxes));
    for (const Box& b : shown) {
      EXPECT_TRUE(b.placed);
      EXPECT_TRUE(record.contains(b.bounds.center()))
          << b.bounds.x() << "," << b.bounds.y() << " " << b.bounds.width() << "x" << b.bounds.height();
    }
    EXPECT_EQ(BaibaiForm.data(), QApplication::activeWindow());
  }
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 95000);
  EXPECT_EQ(BaibaiBlock[1].Kabusu, 200);

  Key(QApplication::activeWindow(), platform::VK_ESCAPE);  // where the keyboard is
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_FALSE(BaibaiForm);
  ASSERT_TRUE(DremaltForm);
  EXPECT_TRUE(DremaltForm->isVisible());
}

// Closing the chart releases the windows that live on its stock: the
// planned entries (unsaved), the stock list (it stays on top and would cover
// the title screen) and the print settings; 売買記録 stays, its edit in the file.
TEST_F(BaibaiFormTest, ClosingTheChartReleasesThePlanListAndPrintWindows) {
  ChartOpenOnStock();
  velmora_test::ScriptedDialogs dlg;
  dlg.AllowUnexpected(true);
  Key(DremaltForm->Surface(), 'O');
  ASSERT_TRUE(DateKansuForm);
  QTest::mouseClick(DateKansuForm->Plan[1].VolDown, Qt::LeftButton);  // an unsaved change
  ASSERT_TRUE(nav::Call(nav::MeigaraListDisp));
  ASSERT_TRUE(MeigaraListForm);
  ASSERT_TRUE(nav::Call(nav::ChartPrintSetteiOpen));
  auto printWindow = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ChartPrintForm" && w->isVisible()) return true;
    return false;
  };
  ASSERT_TRUE(printWindow());
  BaibaiFormOpen();
  ASSERT_TRUE(BaibaiForm);
  dlg.Input("950");
  ClickEdit(BaibaiForm->Edit(1));

  CloseChart();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_FALSE(DremaltForm);
  EXPECT_FALSE(DateKansuForm);
  EXPECT_FALSE(MeigaraListForm);
  EXPECT_FALSE(printWindow());
  MeigaraData = {};
  ASSERT_TRUE(MeigaraDataLoad(kCode));
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 0);  // the plan was not saved
  ASSERT_TRUE(BaibaiForm);
  BaibaiClear(0, BaibaiBlockSize);
  ASSERT_TRUE(BaibaiRead(kCode).Ok());
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 95000);
}

TEST_F(BaibaiFormTest, WindowLayoutAndMarkCaptions) {
  ChartOpenOnStock();
  BaibaiFormOpen();
  ASSERT_TRUE(BaibaiForm);
  EXPECT_EQ(BaibaiForm->ItemCaption("SyoyuMeigara"), "F4保有銘柄");
  EXPECT_EQ(BaibaiForm->ItemCaption("SinyouUriMeigara"), "F5否信用売建");
  for (const auto& fault : velmora_test::LayoutFaults(BaibaiForm)) ADD_FAILURE() << fault;
  velmora_test::ShowAndShoot(BaibaiForm, "baibai_window.png");
  // F4 releases the held mark: formerly held comes on.
  Key(BaibaiForm, platform::VK_F4);
  EXPECT_EQ(BaibaiForm->ItemCaption("SyoyuMeigara"), "F4保有解除");
  EXPECT_EQ(BaibaiForm->ItemCaption("MotoSyoyuMeigara"), "F7元保有");
  EXPECT_EQ(MeigaraList[1].Hoyu & 9, 8);
}

TEST_F(BaibaiFormTest, PlanWindowOpensAndClosesWithO) {
  ChartOpenOnStock();
  QWidget* surface = DremaltForm->Surface();
  Key(surface, 'O');
  ASSERT_TRUE(DateKansuForm);
  EXPECT_EQ(DateKansuForm->windowTitle().toStdString(), "売買データー記録");
  EXPECT_EQ(DateKansuForm->LabelCode->text(), "1301");
  for (const auto& fault : velmora_test::LayoutFaults(DateKansuForm)) ADD_FAILURE() << fault;
  velmora_test::ShowAndShoot(DateKansuForm, "plan_window.png");
  // 本日 and 単位株 on plan 1, 買, then Esc saves.
  QTest::mouseClick(DateKansuForm->Plan[1].DateButton, Qt::LeftButton);
  QTest::mouseClick(DateKansuForm->Plan[1].VolDown, Qt::LeftButton);
  DateKansuForm->Plan[1].Baibai[0]->setChecked(true);
  EXPECT_EQ(DateKansuForm->Plan[1].DateButton->text().toStdString(), "－");
  EXPECT_EQ(Trim(DateKansuForm->Plan[1].Kabusu->text().toStdString()), "100");
  Key(DateKansuForm, platform::VK_ESCAPE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(DateKansuForm);
  MeigaraData = {};
  ASSERT_TRUE(MeigaraDataLoad(kCode));
  EXPECT_EQ(MeigaraData.Shikake1Date, newest_);
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 100);
  EXPECT_EQ(MeigaraData.Shikake1Baibai, 1);
  // O twice: opened and closed without saving.
  Key(surface, 'O');
  ASSERT_TRUE(DateKansuForm);
  Key(surface, 'O');
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(DateKansuForm);
}

// The 指南 shares are typed into their box and read only at the save: a
// text that is no share count is refused naming the box and the text, the
// window stays open with the text to correct, and the record keeps its
// plans; a count then saves.
TEST_F(BaibaiFormTest, PlanWindowReadsTheTypedShinanSharesAtTheSave) {
  ChartOpenOnStock();
  Key(DremaltForm->Surface(), 'O');
  ASSERT_TRUE(DateKansuForm);
  struct Case {
    const char* typed;
    int32_t stored;  // -1: refused
  };
  for (const Case& c : {Case{"abc", -1}, Case{"1.5", -1}, Case{"3,00", -1}, Case{"３００", 300}}) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(DateKansuForm);
    velmora_test::ScriptedDialogs dlg;
    DateKansuForm->Plan[3].Kabusu->setText(QString::fromStdString(c.typed));
    Key(DateKansuForm, platform::VK_ESCAPE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    MeigaraData = {};
    ASSERT_TRUE(MeigaraDataLoad(kCode));
    if (c.stored < 0) {
      EXPECT_TRUE(dlg.Saw("指南の株数")) << ::testing::PrintToString(dlg.Texts());
      EXPECT_TRUE(dlg.Saw(c.typed)) << ::testing::PrintToString(dlg.Texts());
      EXPECT_TRUE(dlg.Saw("保存しませんでした"));
      EXPECT_TRUE(DateKansuForm) << "the window closed on a refused box";
      EXPECT_EQ(MeigaraData.ShinanKabusu, 0);
    } else {
      EXPECT_FALSE(DateKansuForm);
      EXPECT_EQ(MeigaraData.ShinanKabusu, c.stored);
    }
  }
}

TEST_F(BaibaiFormTest, PortfolioFromTheChartAndBack) {
  // a held cash buy of 1,000 shares at 900 yen with a stop at 850
  BaibaiClear(0, BaibaiBlockSize);
  BaibaiBlock[1].Kabuka = 90000;
  BaibaiBlock[1].Kabusu = 1000;
  BaibaiBlock[1].Hizuke = static_cast<uint16_t>(newest_ - 30);
  BaibaiBlock[1].Koza = 1;
  BaibaiBlock[1].Syukei = 1;
  BaibaiBlock[12].Kabuka = 85000;
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(kCode)));
  TeisuRec.Kouza[0].KouzaGenkin = 1000000;
  TeisuRec.Kouza[0].KouzaMMF = 0;
  TeisuRec.Kouza[0].KouzaSoneki = 0;
  ChartOpenOnStock();
  Key(DremaltForm->Surface(), platform::VK_F3, platform::ssShift);
  ASSERT_TRUE(PortFolioForm);
  EXPECT_EQ(PortFolioCallerName, OpenerTag::Chart);
  EXPECT_EQ(Trim(PortFolioGrid.Cell(pfcol::Code, 1)), "1301");
  EXPECT_EQ(Trim(PortFolioGrid.Cell(pfcol::Risk, 1)), "50,000");
  EXPECT_EQ(Trim(PortFolioForm->Percnt6Edit->text().toStdString()), "120,000");
  const QImage grid = PortFolioForm->PortFolioGridView->RenderImage();
  EXPECT_FALSE(grid.isNull());
  for (const auto& fault : velmora_test::LayoutFaults(PortFolioForm)) ADD_FAILURE() << fault;
  velmora_test::ShowAndShoot(PortFolioForm, "portfolio_window.png");

  // A balance corrected by the user is saved; F8's font goes to the grid and the print.
  velmora_test::ScriptedDialogs dlg;
  dlg.Input("1,500,000");
  QTest::mouseClick(PortFolioForm->Koza_Genkin, Qt::LeftButton);
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaGenkin, 1500000);
  PortFolioFontAsk = [](const PortFolioFontChoice&) { return PortFolioFontChoice{"IPAGothic", 12}; };
  Key(PortFolioForm, platform::VK_F8);
  EXPECT_EQ(PortFolioState.PrintFontSize, 12);
  velmora_test::RecordingPrinter printer(2878, 4000);
  Key(PortFolioForm, platform::VK_F11);
  ASSERT_EQ(printer.documents.size(), 1u);

  // Esc: back to the chart.
  Key(PortFolioForm, platform::VK_ESCAPE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_FALSE(PortFolioForm);
  ASSERT_TRUE(DremaltForm);
  EXPECT_TRUE(DremaltForm->isVisible());
  EXPECT_EQ(CurMeigaraIndex, 1);
}

// The live quote turned on (I) without a quote source: the chart's live bar
// stays empty. 売買記録 and the order line value the position at the last close
// (1,000), never at 0 (a buy read as a total loss, 時価 0 stored as the
// stock's latest close), and a new entry is dated as on the last close.
TEST_F(BaibaiFormTest, WithoutAQuoteTheLastCloseValuesThePosition) {
  struct QuoteModeOff {
    ~QuoteModeOff() { CurrentQuoteMode = 0; }
  } off;
  ChartOpenOnStock();
  // the next trading day, the market open: I turns the live quote on
  platform::SetFixedClock(NextTradingDay(newest_), 10, 0);
  LatestDataDate = newest_;
  Key(DremaltForm->Surface(), 'I');
  ASSERT_EQ(CurrentQuoteMode, 1);
  ASSERT_EQ(ViewLastBar, 1001);
  ASSERT_EQ(BarArray[1001].Close, 0);  // no quote came in
  velmora_test::ScriptedDialogs dlg;
  dlg.AllowUnexpected(true);
  DremaltForm->MenuItem("BaiBaiRecord")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(BaibaiForm);
  TBaibaiForm& f = *BaibaiForm;
  EXPECT_EQ(Trim(f.JikaEdit->text().toStdString()), "1,000");
  dlg.Input("950");
  ClickEdit(f.Edit(1));
  EXPECT_EQ(Trim(f.Edit(31)->text().toStdString()), "100");
  EXPECT_EQ(Trim(f.Edit(41)->text().toStdString()), "5,000");
  EXPECT_EQ(Trim(f.Edit(61)->text().toStdString()), "5.3");
  EXPECT_EQ(BaibaiBlock[1].Hizuke, NextTradingDay(newest_));  // 翌立会日 of the last close
  EXPECT_EQ(Trim(f.Edit(11)->text().toStdString()), DateToYmd(NextTradingDay(newest_)));

  // 現物買 from the trade record: the order line's price and value.
  QPushButton* buy = f.findChild<QPushButton*>("GenbutuBuy");
  ASSERT_TRUE(buy);
  QTest::mouseClick(buy, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_GE(OrderLineCount, 1);
  EXPECT_EQ(Trim(OrderGrid.Cell(ordercol::Jika, OrderLineCount)), "1,000");
  EXPECT_EQ(Trim(OrderGrid.Cell(ordercol::JikaSogaku, OrderLineCount)), "100,000");
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Jika, 1000);
}

// F2 in 売買記録 opens the stock's results book; the chart behind moves to
// the screen's left edge, keeping its top and size, to make room for it.
TEST_F(BaibaiFormTest, TheResultsBookMovesTheChartToTheLeftEdge) {
  ChartOpenOnStock();
  DremaltForm->move(DremaltForm->x() + 120, DremaltForm->y());
  QApplication::processEvents();
  const QRect before = DremaltForm->geometry();
  ASSERT_GT(before.left(), 60);
  velmora_test::ScriptedDialogs dlg;
  dlg.AllowUnexpected(true);
  DremaltForm->MenuItem("BaiBaiRecord")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(BaibaiForm);
  Key(BaibaiForm, platform::VK_F2);
  ASSERT_TRUE(SayaSimRecordForm);
  const QRect after = DremaltForm->geometry();
  EXPECT_LT(after.left(), 60);
  EXPECT_EQ(after.top(), before.top());
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(BaibaiFormTest, DatePromptsRefuseADateThatDoesNotExist) {
  BaibaiClear(0, BaibaiBlockSize);
  BaibaiBlock[1].Kabuka = 90000;
  BaibaiBlock[1].Kabusu = 1000;
  BaibaiBlock[1].Hizuke = static_cast<uint16_t>(newest_ - 30);
  BaibaiBlock[1].Koza = 1;
  BaibaiBlock[1].Syukei = 1;
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(kCode)));
  ChartOpenOnStock();
  velmora_test::ScriptedDialogs dlg;
  // 売買記録: the trade date of row 1
  DremaltForm->MenuItem("BaiBaiRecord")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(BaibaiForm);
  // "1", "01" and "0001" were once day 1, shown 99/12/31, and stored
  for (const char* bad : {"25/02/30", "250230", "26/13/45", "1", "01", "0001", "abc"}) {
    dlg.Input(bad);
    ClickEdit(BaibaiForm->Edit(11));
    EXPECT_TRUE(dlg.Saw(std::string("「") + bad + "」は受け付けられません。")) << bad;
    EXPECT_TRUE(dlg.Saw("期日は YYMMDD か YY/MM/DD")) << bad;
    EXPECT_EQ(BaibaiBlock[1].Hizuke, newest_ - 30) << bad;
  }
  dlg.Input("19/09/02");
  ClickEdit(BaibaiForm->Edit(11));
  EXPECT_EQ(BaibaiBlock[1].Hizuke, EncodeDay(2019, 9, 2));
  BaibaiForm->close();
  QApplication::processEvents();

  // the portfolio's date (F3): refused by name, the day shown stays
  Key(DremaltForm->Surface(), platform::VK_F3, platform::ssShift);
  ASSERT_TRUE(PortFolioForm);
  const int32_t bar = CurBarIndex;
  dlg.Clear();
  dlg.Input("25/02/30");
  Key(PortFolioForm, platform::VK_F3);
  EXPECT_TRUE(dlg.Saw("「25/02/30」は受け付けられません。"));
  EXPECT_EQ(bar, CurBarIndex);
}

// The figures a user types into 売買記録 and the portfolio are read by the one
// reader: full-width with separators they are those figures; a separator
// where none belongs ("1,5", which a reading without separators took for 15)
// is refused, naming the box and the answer, and nothing changes.
TEST_F(BaibaiFormTest, TypedFiguresTakeFullWidthAndRefuseAMisplacedSeparator) {
  BaibaiClear(0, BaibaiBlockSize);
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(kCode)));
  TeisuRec.Kouza[0].KouzaGenkin = 1000000;
  TeisuRec.Kouza[0].KouzaMMF = 0;
  TeisuRec.Kouza[0].KouzaSoneki = 0;
  ChartOpenOnStock();
  velmora_test::ScriptedDialogs dlg;
  DremaltForm->MenuItem("BaiBaiRecord")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(BaibaiForm);
  using Get = int64_t (*)();
  const struct {
    const char* what;
    std::function<void()> click;
    const char* wide;
    int64_t value;
    const char* name;
    Get get;
  } cases[] = {
      {"price", [] { QTest::mouseClick(BaibaiForm->Edit(1), Qt::LeftButton); }, "１，２３４．５", 123450, "株価",
       [] { return int64_t(BaibaiBlock[1].Kabuka); }},
      {"shares", [] { QTest::mouseClick(BaibaiForm->Edit(31), Qt::LeftButton); }, "２，０００", 2000, "株数",
       [] { return int64_t(BaibaiBlock[1].Kabusu); }},
      {"cash", [] { QTest::mouseClick(PortFolioForm->Koza_Genkin, Qt::LeftButton); }, "１，５００，０００", 1500000,
       "現金残高", [] { return int64_t(TeisuRec.Kouza[0].KouzaGenkin); }},
      {"bonds", [] { QTest::mouseClick(PortFolioForm->Koza_MMF, Qt::LeftButton); }, "２５０，０００", 250000,
       "債権（ＭＭＦ）残高", [] { return int64_t(TeisuRec.Kouza[0].KouzaMMF); }},
      {"profit", [] { QTest::mouseClick(PortFolioForm->Koza_Soneki, Qt::LeftButton); }, "－５０，０００", -50000,
       "損益残高", [] { return int64_t(TeisuRec.Kouza[0].KouzaSoneki); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "cash") {
      BaibaiForm->close();
      QApplication::processEvents();
      Key(DremaltForm->Surface(), platform::VK_F3, platform::ssShift);
      ASSERT_TRUE(PortFolioForm);
    }
    dlg.Clear();
    dlg.Input(c.wide);
    c.click();
    QApplication::processEvents();
    EXPECT_EQ(c.value, c.get());
    dlg.Input("1,5");
    c.click();
    QApplication::processEvents();
    EXPECT_EQ(c.value, c.get());
    EXPECT_TRUE(dlg.Saw("「1,5」")) << testing::PrintToString(dlg.Texts());
    EXPECT_TRUE(dlg.Saw(std::string(c.name) + "は")) << testing::PrintToString(dlg.Texts());
  }
}

TEST_F(BaibaiFormTest, PortfolioPrintsToPdf) {
  BaibaiClear(0, BaibaiBlockSize);
  BaibaiBlock[1].Kabuka = 90000;
  BaibaiBlock[1].Kabusu = 1000;
  BaibaiBlock[1].Hizuke = static_cast<uint16_t>(newest_ - 30);
  BaibaiBlock[1].Koza = 1;
  BaibaiBlock[1].Syukei = 1;
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(kCode)));
  ASSERT_TRUE(PortFolioMake());
  const std::string pdf = dir_.path() + "/portfolio.pdf";
  platform::QtPrinterService printer;
  platform::SetPrinterService(&printer);
  printer.PrintToPdf(pdf);
  ASSERT_TRUE(PortFolioPrint(velmora_test::TestAsker()));
  platform::SetPrinterService(nullptr);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(pdf, bytes));
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
}

// The list position moved to another stock without the chart showing it (as
// the list window's deletion prompt answered No could leave it): the trade
// record window shows the chart's stock with its records, saves its row edits
// for that stock, and refuses the commands on "the current stock" (erase all,
// the marks); nothing of the other stock changes.
TEST_F(BaibaiFormTest, TheWindowActsOnTheChartsStockNotOnAMovedListPosition) {
  MeigaraRecordType r[2]{};
  r[0].Code = kCode;
  r[0].Slot = 1;
  r[0].Name.Set("デモ水産");
  r[0].Tani = 100;
  r[0].RecNo = 1;
  r[1].Code = 1332;
  r[1].Slot = 2;
  r[1].Name.Set("別の水産");
  r[1].Tani = 100;
  r[1].RecNo = 2;
  std::string bytes(4 * sizeof(MeigaraRecordType), '\0');
  std::memcpy(bytes.data() + sizeof(MeigaraRecordType), r, sizeof r);
  MeigaraRecordType end{};
  end.Code = 9999;
  std::memcpy(bytes.data() + 3 * sizeof(MeigaraRecordType), &end, sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t code : {kCode, 1332}) {
    BaibaiClear(0, BaibaiBlockSize);
    BaibaiBlock[1].Kabuka = code == kCode ? 90000 : 70000;
    BaibaiBlock[1].Kabusu = 100;
    BaibaiBlock[1].Hizuke = static_cast<uint16_t>(newest_ - 30);
    BaibaiBlock[1].Koza = 1;
    ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(code)));
  }
  CurMeigaraIndex = 1;
  ChartOpenOnStock();
  const std::string listBefore = velmora_test::Slurp(MeigaraListPath());
  CurMeigaraIndex = 2;  // moved, the chart not loaded
  CurMeigaraCode = 1332;
  CurMeigaraSlot = 2;

  velmora_test::ScriptedDialogs dlg;
  DremaltForm->MenuItem("BaiBaiRecord")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(BaibaiForm);
  TBaibaiForm& f = *BaibaiForm;
  EXPECT_EQ(f.CodeEdit->text(), "1301");
  EXPECT_EQ(f.CoNameEdit->text().toStdString(), "デモ水産");
  EXPECT_EQ(Trim(f.Edit(1)->text().toStdString()), "900");
  EXPECT_EQ(CurMeigaraIndex, 1);  // the chart's command put its stock back first
  CurMeigaraIndex = 2;            // moved again while the window is open
  CurMeigaraCode = 1332;
  CurMeigaraSlot = 2;

  Key(&f, platform::VK_F11);  // 記録消去: refused before its question
  EXPECT_TRUE(dlg.Saw("売買記録の銘柄 1301 と現在の銘柄 1332 が違うため、実行できません。"));
  EXPECT_EQ(Trim(f.Edit(1)->text().toStdString()), "900");
  dlg.Clear();
  Key(&f, platform::VK_F4);  // 保有 mark of the current stock
  EXPECT_TRUE(dlg.Saw("が違うため、実行できません。"));
  EXPECT_EQ(velmora_test::Slurp(MeigaraListPath()), listBefore);

  dlg.Input("950");  // a new buy in row 2, saved for 1301
  ClickEdit(f.Edit(2));
  Key(&f, platform::VK_ESCAPE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(BaibaiRead(1332).Ok());
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 70000);
  EXPECT_EQ(BaibaiBlock[2].Kabuka, 0);
  ASSERT_TRUE(BaibaiRead(kCode).Ok());
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 95000);  // newest first
  EXPECT_EQ(BaibaiBlock[2].Kabuka, 90000);
}

}  // namespace
