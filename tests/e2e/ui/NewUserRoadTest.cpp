// A new user's first hour on the demo data, headless, on a 1366 x 768
// laptop screen: every window opened from its menu or key, a picture of each
// in the build's test-output folder, and in each: every control reachable
// by a click at its centre, no text cut by its control, no caption with
// control characters, every window inside the screen. Then the book, the
// lists, the trade windows, printing, company results and pair mode on a
// 1600 x 1000 screen, with a book of wide figures: no grid cell or box cuts
// its figure either.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../book/BookFixture.h"
#include "LayoutProbe.h"
#include "WindowsRelease.h"
#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaBookFile.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDraw.h"
#include "chart/ui/Dremalt.h"
#include "lists/ui/KeyBdAlfForm.h"
#include "lists/ui/KeyBdNbForm.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/WindowPlace.h"
#include "prices/ui/KabukaGrillDispForm.h"
#include "pairs/ui/SayaChartForm.h"
#include "prices/ui/KabukaGtForm.h"
#include "prices/ui/KabukaJikeiretsuForm.h"
#include "prices/ui/KabukaKakudaiDispForm.h"
#include "prices/ui/KabukaOutPutForm.h"
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "settings/ui/TeisuSet.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

const QRect kScreen(0, 0, 1366, 768);
QRect screen = kScreen;  // the screen of the test running

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// The window as the user sees it: its picture, its layout, its place.
void Look(QWidget* w, const std::string& shot) {
  ASSERT_TRUE(w) << shot;
  velmora_test::ShowAndShoot(w, "road-" + shot + ".png");
  EXPECT_TRUE(w->isVisible()) << shot;
  const std::vector<std::string> faults = velmora_test::LayoutFaults(w);
  EXPECT_TRUE(faults.empty()) << shot << ":" << Joined(faults);
  EXPECT_TRUE(screen.contains(w->frameGeometry()))
      << shot << " at " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
      << w->frameGeometry().width() << "x" << w->frameGeometry().height();
}

// Every window on the screen now, as the user sees it.
void LookAll(const std::string& shot) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() &&
        (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog || w->windowType() == Qt::Tool))
      Look(w, shot + "-" + w->metaObject()->className());
}

void Key(QWidget* target, int vk, uint8_t shift = 0) {
  auto e = platform::VkToQKeyEvent(vk, shift);
  QApplication::sendEvent(target, e.get());
  QApplication::processEvents();
}

class NewUserRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    SetScreenSizeForTest(screen.size());
    platform::SetAvailableAreaForTest(screen);
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterSettingsWindows();
  }
  void TearDown() override {
    screen = kScreen;
    velmora_test::WindowsRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QDir::setCurrent(oldDir_);
    SetScreenSizeForTest({});
    platform::SetAvailableAreaForTest({});
  }
  TempDir dir_;
  QString oldDir_;
};

TEST_F(NewUserRoad, EveryWindowFromItsMenuIsUsable) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();  // the first-install confirmation
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  TVelmoraForm* title = VelmoraForm;
  Look(title, "01-title");

  // F1 株価読込: the price window; its F2 reads the delivered day files
  title->KabukaShutoku->trigger();
  ASSERT_TRUE(KabuGetForm);
  Look(KabuGetForm, "02-price-window");
  KabuGetForm->HiasiKabukaLoad->trigger();
  Look(KabuGetForm, "03-price-read-done");

  // its F11 株価読込設定, and F4 the re-read face of the same window
  KabuGetForm->KabukaGetAdm->trigger();
  Look(KabukaSyutokuSetteiForm, "04-price-load-settings");
  KabukaSyutokuSetteiForm->EscClick();
  QApplication::processEvents();
  KabuGetForm->HiasiKabukaLoadAgain->trigger();
  ASSERT_TRUE(KabukaSyutokuSetteiForm);
  Look(KabukaSyutokuSetteiForm, "05-price-reread");
  KabukaSyutokuSetteiForm->EscClick();
  QApplication::processEvents();

  // its F3 特定日株価読込 and 株式分割読込 panels
  KabuGetForm->TRYKBKDL->trigger();
  Look(KabuGetForm, "05-price-specific-day");
  KabuGetForm->OrbelinBunkatuDL->trigger();
  Look(KabuGetForm, "05-price-splits");

  // its F6 週月年足作成: the time-series window
  ASSERT_TRUE(KabuGetForm);
  KabuGetForm->GouseiAshiMakeClick();
  QApplication::processEvents();
  ASSERT_TRUE(KabukaJikeiretuForm);
  Look(KabukaJikeiretuForm, "06-time-series");
  KabukaJikeiretuForm->EscKabukaGet2Click();
  QApplication::processEvents();

  // back to the title screen
  if (KabuGetForm) KabuGetForm->EscKabukaGetClick();
  QApplication::processEvents();
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());

  // 株価読込設定 from the title screen
  VelmoraForm->KabukaSettei->trigger();
  Look(KabukaSyutokuSetteiForm, "07-price-load-settings-from-title");
  KabukaSyutokuSetteiForm->EscClick();
  QApplication::processEvents();

  // the settings window, every page
  VelmoraForm->TeisuSet->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(TeisuSetForm);
  for (int page = 1; page <= 7; ++page) {
    TeisuSetForm->ShowPage(page);
    Look(TeisuSetForm, "08-settings-page" + std::to_string(page));
  }
  TeisuSetForm->Esc->trigger();
  QApplication::processEvents();

  // F7 the chart
  VelmoraForm->MenuChartDirect->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  EXPECT_FALSE(VelmoraForm->isVisible());
  Look(DremaltForm, "09-chart");

  // K: the key map, its three pages
  Key(DremaltForm->Surface(), 'K');
  ASSERT_TRUE(KeyRefAlfabt);
  Look(KeyRefAlfabt, "10-keymap");
  KeyRefAlfabt->Button("ButtonNrmlToShift")->click();
  Look(KeyRefAlfabt, "10-keymap-shift");
  KeyRefAlfabt->Button("ButtonShiftToCntrl")->click();
  Look(KeyRefAlfabt, "10-keymap-ctrl");
  // K again: the numeric key window in its place; K once more closes it
  Key(DremaltForm->Surface(), 'K');
  ASSERT_TRUE(KeyRefNumero);
  Look(KeyRefNumero, "10-keymap-numbers");
  Key(DremaltForm->Surface(), 'K');
  QApplication::processEvents();

  // End: the price grid; its F5 the enlarged view, its F11 the output window
  Key(DremaltForm->Surface(), platform::VK_END);
  ASSERT_TRUE(KabukaGrillDispForm);
  Look(KabukaGrillDispForm, "11-price-grid");
  Key(KabukaGrillDispForm->KabukaGrid, platform::VK_F5);
  ASSERT_TRUE(KabukaKakudaiDispForm);
  Look(KabukaKakudaiDispForm, "12-enlarged");
  KabukaKakudaiDispForm->close();
  QApplication::processEvents();
  if (KabukaGrillDispForm) {
    KabukaGrillDispForm->KabukaOutPut->trigger();
    ASSERT_TRUE(KabukaOutPutForm);
    Look(KabukaOutPutForm, "13-output-print");
    Key(KabukaOutPutForm, platform::VK_F8);
    Look(KabukaOutPutForm, "13-output-file");
    KabukaOutPutForm->KindList->click();
    Look(KabukaOutPutForm, "13-output-list");
    KabukaOutPutForm->close();
    KabukaGrillDispForm->close();
    QApplication::processEvents();
  }

  // Ins: the memo window
  ASSERT_TRUE(DremaltForm);
  if (QAction* memo = DremaltForm->MenuItem("MemoShow")) memo->trigger();
  QApplication::processEvents();
  if (MemoForm) {
    Look(MemoForm, "14-memo");
    MemoForm->close();
    QApplication::processEvents();
  }

  // closing the chart brings the title screen back
  CloseChart();
  QApplication::processEvents();
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_FALSE(DremaltForm);
}

}  // namespace

namespace {

class NewUserRoadLarge : public NewUserRoad {
 protected:
  void SetUp() override {
    screen = QRect(0, 0, 1600, 1000);
    NewUserRoad::SetUp();
    RegisterBookWindows();
    RegisterKityoWindows();
    RegisterTradeWindows();
    RegisterPrintWindows();
    RegisterResultsWindows();
    RegisterPairsWindows();
  }
};

// A book of the figures a user meets: twenty million paid in, a buy still
// open (cost 500,000), a buy of 12,500,000 closed by a sale that moves
// 13,498,900.
void WriteWideBook() {
  using book_test::E;
  using book_test::Make;
  const int32_t d = TodayDate - 40;
  book_test::WriteBook(
      TamaKirokuFolder + TamaDefaultFileName(1), book_test::Header(4, TamaBookFormatDate, TodayDate, "玉帳List"),
      {Make({.pstn = 1, .code = 100, .date = d, .kabuka = 20000000}),
       Make({.pstn = 2, .code = 1301, .kind = 0, .date = d + 1, .kabuka = 50000, .kabusu = 1000, .t = 500, .z = 50,
             .name = "青葉水産"}),
       Make({.pstn = 3, .code = 1375, .kind = 0, .date = d + 2, .kabuka = 250000, .kabusu = 5000, .t = 1000,
             .z = 100, .kesai = {4}, .kesaiVol = {5000}, .name = "朝霧水産"}),
       Make({.pstn = 4, .code = 1375, .kind = 2, .date = d + 9, .kabuka = 270000, .kabusu = 5000, .t = 1000,
             .z = 100, .kesai = {3}, .kesaiVol = {5000}, .name = "朝霧水産"})});
}

void CloseAll() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != VelmoraForm.data()) w->close();
  QApplication::processEvents();
}

TEST_F(NewUserRoadLarge, TheBookListsTradePrintAndPairWindowsFitAndShowTheirFigures) {
  ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs));

  // the book: ledger, valuation list, tax report and submission document
  WriteWideBook();
  AppMode = 0;
  VelmoraForm->TamaDispClick();
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm);
  LookAll("20-book");
  TamaForm->CheckBoxKurikosiiHyoji->click();
  LookAll("20-book-carried");
  nav::Call(nav::TamaTaxPanelOpen);
  QApplication::processEvents();
  LookAll("21-book-assistant");
  nav::Call(nav::TamaZeimuSinkokuDisp, 0);
  QApplication::processEvents();
  LookAll("22-book-tax-report");
  nav::Call(nav::TamaZeimuSinkokuDisp, 1);
  QApplication::processEvents();
  LookAll("22-book-tax-submission");
  CloseAll();

  // the sale in the entry window: 資金移動 13,498,900
  VelmoraForm->TamaDispClick();
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm);
  int sale = 0;
  for (int r = 1; r < TamaGrid.RowCount() && !sale; ++r)
    if (TamaGrid.Cell(tamacol::Code, r).find("1375") != std::string::npos && r > 0 &&
        TamaGrid.Cell(tamacol::Kind, r).find("売") != std::string::npos)
      sale = r;
  ASSERT_GT(sale, 0);
  TamaGridClickRow = sale;
  TamaForm->DataCrctnClick();
  QApplication::processEvents();
  ASSERT_TRUE(KityoForm);
  EXPECT_NE(KityoForm->ShikinIdouEdit->text().toStdString().find("13,498,900"), std::string::npos)
      << KityoForm->ShikinIdouEdit->text().toStdString();
  LookAll("23-entry");
  CloseAll();

  // the chart and what it opens
  VelmoraForm->MenuChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  struct Step {
    const char* shot;
    std::function<void()> open;
  } steps[] = {
      {"24-stock-list", [] { nav::Call(nav::MeigaraListDisp); }},
      {"24-stock-list-detailed", [] { nav::Call(nav::ShosaiMeigaraListDisp); }},
      {"24-stock-list-fai", [] { nav::Call(nav::FaiListDisp); }},
      {"25-print-settings", [] { nav::Call(nav::ChartPrintSetteiOpen); }},
      {"26-order", [] { nav::Call(nav::OrderDisp); }},
      {"27-trade-records", [] { nav::Call(nav::BaibaiFormOpen); }},
      {"28-results-book", [] { nav::Call(nav::KabukaSimRecordOpen); }},
      {"29-company-results", [] { nav::Call(nav::GyosekiHyojiOpen); }},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.shot);
    if (!DremaltForm) VelmoraForm->MenuChartDirectClick();
    QApplication::processEvents();
    st.open();
    QApplication::processEvents();
    LookAll(st.shot);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != DremaltForm.data() && w != VelmoraForm.data()) w->close();
    QApplication::processEvents();
  }
  CloseChart();
  QApplication::processEvents();
  CloseAll();
  ASSERT_TRUE(VelmoraForm);

  // from the title screen: the list maker, the simulation, the portfolio
  struct TitleStep {
    const char* shot;
    void (TVelmoraForm::*open)();
  } titleSteps[] = {
      {"30-list-maker", &TVelmoraForm::MeigaraSakuseiClick},
      {"31-simulation", &TVelmoraForm::WeekQVZSihyoSimClick},
      {"32-portfolio", &TVelmoraForm::PortFolioShowClick},
  };
  for (const TitleStep& st : titleSteps) {
    SCOPED_TRACE(st.shot);
    ASSERT_TRUE(VelmoraForm);
    if (!VelmoraForm->isVisible()) VelmoraForm->show();
    (VelmoraForm->*st.open)();
    QApplication::processEvents();
    LookAll(st.shot);
    CloseChart();
    CloseAll();
  }

  // pair mode: the pair book, the screens, the spread chart, its key map and entry form
  AppMode = 1;
  struct PairStep {
    const char* shot;
    void (TVelmoraForm::*open)();
  } pairSteps[] = {
      {"40-pair-book", &TVelmoraForm::SayaTamaDispClick},
      {"41-pair-eligible", &TVelmoraForm::SayaTekikakuMeigaraClick},
      {"42-pair-combination", &TVelmoraForm::SayaKumiawaseClick},
  };
  for (const PairStep& st : pairSteps) {
    SCOPED_TRACE(st.shot);
    ASSERT_TRUE(VelmoraForm);
    if (!VelmoraForm->isVisible()) VelmoraForm->show();
    (VelmoraForm->*st.open)();
    QApplication::processEvents();
    LookAll(st.shot);
    CloseAll();
  }
  VelmoraForm->show();
  VelmoraForm->MenuSayaChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(SayaChartForm);
  LookAll("43-spread-chart");
  for (int vk : {'K', 'N'}) {
    Key(SayaChartForm->Surface(), vk);
    LookAll(std::string("44-spread-") + char(vk));
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != SayaChartForm.data() && w != VelmoraForm.data()) w->close();
    QApplication::processEvents();
  }
  CloseAll();
}

}  // namespace
