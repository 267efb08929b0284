// The spread chart's menu bar and the key map window, offscreen: the items by
// name with their captions, shortcuts and hidden items; the size item cycles
// the window; a function key on the chart runs its menu item; the key map
// opens on its plain page, switches pages by its keys, runs a button and
// closes by its "終了" button.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaKeyMap.h"
#include "pairs/SayaMenu.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaKBRForm.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowPlace.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"

namespace {

class SayaMenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir_.path());
    TeisuDefaultSet();
    platform::SetAvailableAreaForTest(QRect(0, 0, 1600, 1000));
    RegisterSayaChartWindows();
    RegisterSayaKBRWindows();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest(QRect());
    app::ResetAllState();
  }
  void Key(QWidget* w, int vk, uint8_t shift = 0) {
    auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
    QApplication::sendEvent(w, down.get());
    QApplication::processEvents();
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
};

TEST_F(SayaMenuWindowTest, MenuBarItemsAndTheSizeItem) {
  new TSayaChartForm;
  ASSERT_TRUE(SayaChartForm);
  for (const SayaMenuItem& i : SayaChartMenuItems()) {
    QAction* a = SayaChartForm->MenuItem(i.name);
    ASSERT_TRUE(a) << i.name;
    EXPECT_EQ(QString::fromUtf8(i.caption), a->text()) << i.name;
    EXPECT_EQ(i.visible, a->isVisible()) << i.name;
  }
  EXPECT_EQ(QKeySequence("Shift+Ctrl+F5"), SayaChartForm->MenuItem("MenuHashbouIdou")->shortcut());
  EXPECT_EQ(QKeySequence("F12"), SayaChartForm->MenuItem("SayaChartHelp")->shortcut());
  EXPECT_TRUE(SayaChartForm->SayaChartMenuWide->findChild<QMenu*>("SayaKihonMeigara"));

  // from the centred size the item cycles right half, full width, centred
  SayaChartLink.SetBounds(150, 0, 1300, 990);
  SayaChartLink.SetMenuCaption("Sizechng", "右辺");
  QAction* size = SayaChartForm->MenuItem("Sizechng");
  const struct {
    int width;
    const char* caption;
  } steps[] = {{864, "拡大"}, {1600, "中央"}, {1300, "右辺"}};
  for (const auto& s : steps) {
    size->trigger();
    EXPECT_NEAR(s.width, SayaChartForm->width(), 8) << s.caption;  // fitted inside the frame
    EXPECT_EQ(QString::fromUtf8(s.caption), size->text());
  }
}

TEST_F(SayaMenuWindowTest, FunctionKeyOnTheChartRunsItsMenuItem) {
  velmora_test::RecordingShell shell;
  WebHostsParse({"Help = https://help.example.jp"});
  new TSayaChartForm;
  SayaChartForm->show();
  Key(SayaChartForm->Surface(), 123);  // F12
  EXPECT_EQ((std::vector<std::string>{"https://help.example.jp/saya/course.html"}), shell.opened);
}

// K on the spread chart: the key map takes the keyboard; Esc closes it and
// the chart, still open, has the keyboard again.
TEST_F(SayaMenuWindowTest, TheKeyMapTakesTheKeyboardAndEscReturnsToTheChart) {
  new TSayaChartForm;
  SayaChartForm->show();
  SayaChartForm->activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(SayaChartForm.data(), QApplication::activeWindow());
  ASSERT_TRUE(nav::Call(nav::SayaKBRFormOpen));
  QApplication::processEvents();
  ASSERT_TRUE(SayaKBRForm);
  EXPECT_EQ(SayaKBRForm.data(), QApplication::activeWindow());
  Key(QApplication::activeWindow(), 27);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(SayaKBRForm);
  ASSERT_TRUE(SayaChartForm);
  EXPECT_TRUE(SayaChartForm->isVisible());
  EXPECT_EQ(SayaChartForm.data(), QApplication::activeWindow());
}

TEST_F(SayaMenuWindowTest, KeyMapPagesButtonsAndClose) {
  CurAshi = AshiType::Week;
  new TSayaChartForm;
  SayaKBRState.Page = SayaKBRPage::Cntrl;
  ASSERT_TRUE(nav::Call(nav::SayaKBRFormOpen));  // the chart's K key
  ASSERT_TRUE(SayaKBRForm);
  TSayaKBRForm* f = SayaKBRForm;
  EXPECT_EQ(QString("鞘ＫｅｙＢｏａｒｄＲｅｆｅｒｅｎｃｅ"), f->windowTitle());
  // at least its drawn size, wider where its captions need it to show whole
  EXPECT_GE(f->width(), 845);
  EXPECT_GE(f->height(), 235);
  EXPECT_TRUE(f->GroupBoxSayaNrmal->isVisible());
  EXPECT_FALSE(f->GroupBoxShiftSaya->isVisible());
  EXPECT_FALSE(f->GroupBoxCntSaya->isVisible());
  EXPECT_EQ(QString("日足"), f->Button("ButtonLeftAshi")->text());
  EXPECT_EQ(QString("月足"), f->Button("ButtonRightAshiCntrl")->text());
  EXPECT_EQ(QString("次銘柄"), f->Button("ButtonNextCode")->text());

  Key(f, 16);  // Shift
  EXPECT_TRUE(f->GroupBoxShiftSaya->isVisible());
  EXPECT_FALSE(f->GroupBoxSayaNrmal->isVisible());
  Key(f, 17);  // Ctrl
  EXPECT_TRUE(f->GroupBoxCntSaya->isVisible());
  EXPECT_FALSE(f->GroupBoxShiftSaya->isVisible());
  f->Button("Button182")->click();  // back to the plain page
  EXPECT_TRUE(f->GroupBoxSayaNrmal->isVisible());

  TeisuRec.SayaChartFlags = 0;
  f->Button("ButtonHe")->click();
  EXPECT_EQ(8, TeisuRec.SayaChartFlags);

  f->Button("ButtonEsc")->click();
  QApplication::processEvents();
  EXPECT_FALSE(SayaKBRForm);
  // Esc on the window closes it too
  nav::Call(nav::SayaKBRFormOpen);
  ASSERT_TRUE(SayaKBRForm);
  Key(SayaKBRForm, 27);
  EXPECT_FALSE(SayaKBRForm);
}

}  // namespace
