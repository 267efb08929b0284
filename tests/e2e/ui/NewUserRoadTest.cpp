// A new user's first hour on the demo data, headless, on a 1366 x 768
// laptop screen: every window opened from its menu or key, a picture of each
// in the build's test-output folder, and in each: every control reachable
// by a click at its centre, no text cut by its control, no caption with
// control characters, every window inside the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "LayoutProbe.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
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
  EXPECT_TRUE(kScreen.contains(w->frameGeometry()))
      << shot << " at " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
      << w->frameGeometry().width() << "x" << w->frameGeometry().height();
}

void Key(QWidget* target, int vk, uint8_t shift = 0) {
  auto e = platform::VkToQKeyEvent(vk, shift);
  QApplication::sendEvent(target, e.get());
  QApplication::processEvents();
}

class NewUserRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string tool = std::string(VELMORA_BUILD_DIR) + "/velmora_demo";
    ASSERT_EQ(0, std::system((tool + " '" + dir_.path() + "/' > /dev/null").c_str()));
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetScreenSizeForTest(kScreen.size());
    platform::SetAvailableAreaForTest(kScreen);
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterSettingsWindows();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isWindow() && w->windowType() != Qt::Desktop) w->deleteLater();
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
