// The results window and the results import window, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ResultsFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/CanvasWidget.h"
#include "platform/ui/TextGridView.h"
#include "results/KihoImport.h"
#include "results/ui/GyosekiDispForm.h"
#include "results/ui/GyskGetForm.h"
#include "util/TextAdm.h"

namespace results_test {
namespace {

void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class ResultsWindowsTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    RegisterResultsWindows();
    nav::Register(nav::TitleDisp, [this] { ++titles_; });
    nav::Register(nav::KabukaGrillDisp, [this] { ++priceTables_; });
    nav::Register(nav::ChartMeigaraNext, [this] {
      ++nexts_;
      nav::Call(nav::GyosekiFormRelease);  // as the chart does when it loads another code
    });
  }
  void TearDown() override {
    delete GyosekiDispForm.data();
    delete GyskGetForm.data();
    Flush();
    platform::SetEventPump(nullptr);
    ResultsTest::TearDown();
  }
  void Save(QWidget* w, const std::string& name) {
    w->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
  }
  int titles_ = 0, priceTables_ = 0, nexts_ = 0;
};

TEST_F(ResultsWindowsTest, HomeOpensOnTheChartsStockAndViewsSwitch) {
  Select(2);
  WriteRows({Row(2023, 3, 2, 900, 90, 40, 20, 4, 500), Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)},
            {Row(2024, 3, 4, 2000, 200, 100, 40, 6, 800)});
  GyosekiClear(0, 200);
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  TGyosekiDispForm* f = GyosekiDispForm;
  ASSERT_TRUE(f);
  EXPECT_NE(f->windowTitle().toStdString().find("2001  銘柄2001"), std::string::npos);
  EXPECT_EQ(Trim(f->Model().Gyoseki.Cell(1, 100)), "24/3/31");
  EXPECT_EQ(Trim(f->Model().Renketu.Cell(1, 100)), "24/3/31");
  EXPECT_TRUE(f->GyosekiGrid->isVisible());
  EXPECT_TRUE(f->RenketuGrid->isVisible());
  Save(f, "results_window.png");

  f->TanketuBtn->click();
  EXPECT_TRUE(f->GyosekiGrid->isVisible());
  EXPECT_FALSE(f->RenketuGrid->isVisible());
  f->RenketuBtn->click();
  EXPECT_FALSE(f->GyosekiGrid->isVisible());
  EXPECT_TRUE(f->RenketuGrid->isVisible());
  EXPECT_EQ(f->RenketuGrid->y(), f->KihoGrid->y() + f->KihoGrid->height());
  f->BothBtn->click();
  EXPECT_TRUE(f->GyosekiGrid->isVisible() && f->RenketuGrid->isVisible());
  EXPECT_EQ(f->GyosekiGrid->height(), f->RenketuGrid->height());

  // The header survives a repaint.
  auto* surface = static_cast<platform::CanvasWidget*>(f->Surface);
  surface->Invalidate();
  QImage before = surface->grab().toImage();
  surface->update();
  QApplication::processEvents();
  EXPECT_EQ(surface->grab().toImage(), before);
  bool header = false;
  for (const auto& t : f->Model().Header) header = header || t.text.find("基準日") != std::string::npos;
  EXPECT_TRUE(header);

  // Esc gives the chart back; End also opens the price table.
  QTest::keyClick(f->GyosekiGrid, Qt::Key_Escape);
  Flush();
  EXPECT_FALSE(GyosekiDispForm);
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  QTest::keyClick(GyosekiDispForm.data(), Qt::Key_End);
  Flush();
  EXPECT_FALSE(GyosekiDispForm);
  EXPECT_EQ(priceTables_, 1);
}

// The window opens on the stock at the list position with that stock's data
// record, whatever record was in hand before (the chart's stock's, when the
// list position moved without the chart loading the stock): it shows that
// stock's figures and saves nothing of another stock into its record.
TEST_F(ResultsWindowsTest, TheWindowTakesItsStocksOwnDataRecord) {
  for (int32_t i : {1, 2}) {
    Select(i);
    MeigaraData.HakkoKabusu = 1000 * i;
    SaveData();
  }
  Select(1);  // 1301's record in hand, as the chart on 1301 holds it
  CurMeigaraIndex = 2;  // the list position on 2001
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  ASSERT_TRUE(GyosekiDispForm);
  EXPECT_NE(GyosekiDispForm->windowTitle().toStdString().find("2001  銘柄2001"), std::string::npos);
  EXPECT_EQ(MeigaraData.Code, 2001);
  EXPECT_EQ(MeigaraData.HakkoKabusu, 2000);
  ASSERT_TRUE(MeigaraDataLoad(2001));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 2000);
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 1000);
}

TEST_F(ResultsWindowsTest, NextStockReleasesTheWindowAndClearsTheBaseDate) {
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  GyosekiKijunDate = D16(2024, 1, 1);
  GyosekiDispForm->findChild<QAction*>("NextCode")->trigger();
  Flush();
  EXPECT_EQ(nexts_, 1);
  EXPECT_EQ(GyosekiKijunDate, 0);
  EXPECT_FALSE(GyosekiDispForm);
}

TEST_F(ResultsWindowsTest, ImportWindowMenuAndKeys) {
  ASSERT_TRUE(nav::Call(nav::GyskGetForm));
  TGyskGetForm* f = GyskGetForm;
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle().toStdString(), "業績取得");
  QAction* hidden = f->Action("Broker2KihoYomikomi");
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_EQ(hidden->shortcut(), QKeySequence(Qt::Key_F6));
  {
    // The hidden item's key still runs it: its page dialog opens (cancelled here).
    velmora_test::ScriptedDialogs d;
    d.File("");
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f, Qt::Key_F6);
    ASSERT_EQ(d.Shown().size(), 1u);
    EXPECT_EQ(d.Shown()[0].kind, "open");
  }
  f->Action("BrokerKihoDownLoad")->trigger();
  EXPECT_TRUE(f->GroupBoxBroker->isVisible());
  {
    velmora_test::ScriptedDialogs d;
    d.File("");  // the re-read dialog cancelled: nothing runs
    f->ButtonBrokerSaiYomikomi->click();
    EXPECT_FALSE(platform::FileExists(KihoReportPath()));
  }
  Save(f, "results_import_window.png");
  QTest::keyClick(f, Qt::Key_Space);
  Flush();
  EXPECT_FALSE(GyskGetForm);
  EXPECT_EQ(titles_, 1);
}

// The hidden download items each show their broker's panel alone, where the
// window puts it; the panels' own buttons and "URL削除" do nothing and say
// nothing.
TEST_F(ResultsWindowsTest, HiddenDownloadItemsShowTheirPanelsAndTheInertButtonsStaySilent) {
  ASSERT_TRUE(nav::Call(nav::GyskGetForm));
  TGyskGetForm* f = GyskGetForm;
  ASSERT_TRUE(f);
  f->show();
  velmora_test::ScriptedDialogs d;
  struct Case {
    const char* item;
    QGroupBox* shown;
    std::vector<QLineEdit*> enabled;
  };
  const Case cases[] = {
      {"Broker2KihoDownLoad", f->GroupBoxBroker2,
       {f->EditBroker2KihoURL1, f->EditBroker2KihoURL2, f->EditBroker2KihoURL3}},
      {"Broker3KihoDL", f->GroupBoxBroker3, {f->EditBroker3KihoURL1}},
      {"BrokerKihoDownLoad", f->GroupBoxBroker, {f->EditBrokerKihoURL1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(c.shown);
    QAction* a = f->Action(c.item);
    ASSERT_TRUE(a);
    a->trigger();
    for (QGroupBox* box : {f->GroupBoxBroker, f->GroupBoxBroker2, f->GroupBoxBroker3})
      EXPECT_EQ(box->isVisible(), box == c.shown) << box->objectName().toStdString();
    EXPECT_TRUE(c.shown->isEnabled());
    EXPECT_EQ(c.shown->pos(), c.shown == f->GroupBoxBroker ? QPoint(50, 15) : QPoint(150, 15));
    for (QLineEdit* e : c.enabled) EXPECT_TRUE(e->isVisible() && e->isEnabled()) << e->objectName().toStdString();
  }
  EXPECT_EQ(f->EditBroker2KihoURL2->text().toStdString(), "Broker2業績誌ＵＲＬ 暗証");
  // The address typed into the first panel stays through "URL削除".
  f->EditBrokerKihoURL1->setText("https://broker.example/kiho?code=7203");
  f->ButtonUrlSakujyo->click();
  EXPECT_EQ(f->EditBrokerKihoURL1->text().toStdString(), "https://broker.example/kiho?code=7203");
  f->Action("Broker2KihoDownLoad")->trigger();
  for (QPushButton* b : f->GroupBoxBroker2->findChildren<QPushButton*>()) b->click();
  f->Action("Broker3KihoDL")->trigger();
  for (QPushButton* b : f->GroupBoxBroker3->findChildren<QPushButton*>()) b->click();
  EXPECT_TRUE(d.Shown().empty());
  EXPECT_TRUE(f->GroupBoxBroker3->isVisible());
}

// Esc in the middle of a run: events are handed out only while no batch is
// open, so Esc is seen at the last line of the first stock's page (the parser
// pumps at a line that is no rule); that stock is whole and written, the run
// stops before the next, and the released window is not drawn on.
struct EscPump : platform::EventPump {
  int calls = 0;
  bool outside = true;  // no pump ran inside a transaction
  void ProcessMessages() override {
    outside = outside && !platform::Transaction::Active();
    if (++calls == 1 && GyskGetForm) QTest::keyClick(GyskGetForm.data(), Qt::Key_Escape);
  }
  bool EscapePressed() override { return false; }
};

TEST_F(ResultsWindowsTest, EscMidImportIsSafe) {
  RunFlag = 1;
  const std::string folder = DataFolder + "texts/";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  for (int code : {1301, 2001, 3001})
    ASSERT_TRUE(platform::WriteTextLines(folder + KihoTextName(code), {"会社四季報ー【" + std::to_string(code) + "】銘柄／業績誌",
                                                                       "2024年5月15日更新", "見出しでない行"}));
  ASSERT_TRUE(nav::Call(nav::GyskGetForm));
  EscPump pump;
  platform::SetEventPump(&pump);
  velmora_test::ScriptedDialogs d;
  d.AllowUnexpected(true);
  d.File(folder + KihoTextName(1301));
  GyskGetForm->ButtonBrokerSaiYomikomi->click();
  Flush();
  EXPECT_FALSE(GyskGetForm);
  EXPECT_EQ(RunFlag, 0);
  EXPECT_TRUE(pump.outside);
  EXPECT_TRUE(platform::FileExists(folder + "退避/" + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(folder + KihoTextName(2001)));  // not reached
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, D16(2024, 5, 15));
}

}  // namespace
}  // namespace results_test
