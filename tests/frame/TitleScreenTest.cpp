// The main window end to end on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "frame/AppGlobals.h"
#include "frame/StartUp.h"
#include "frame/Velmora.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

// 2023-10-11
constexpr int32_t kDay20231011 = 45210;

class TitleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppGlobals();
    ResetFrameState();
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    platform::SetFixedClock(kDay20231011, 10, 0);
  }
  void TearDown() override {
    if (VelmoraForm) delete VelmoraForm.data();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
  }
  void Shot(const char* name) {
    QPixmap pm = VelmoraForm->grab();
    pm.save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
  }
  TempDir dir_;
  QString oldDir_;
};

TEST_F(TitleScreenTest, ShowsPairTitleThenStockTitle) {
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  platform::WriteWholeFile(dir_ / "株日_9.DAY", std::string(24, '\1'));
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_EQ(1, AppMode);
  EXPECT_TRUE(VelmoraForm->isVisible());
  EXPECT_TRUE(VelmoraForm->MainMenuSaya->isVisible());
  EXPECT_FALSE(VelmoraForm->MainMenuKabu->isVisible());
  EXPECT_EQ("Fenwarp", VelmoraForm->LabelTiTle->text());
  Shot("title-pair.png");
  VelmoraForm->VelmoraClick();
  EXPECT_EQ(0, AppMode);
  EXPECT_EQ("Velmora", VelmoraForm->LabelTiTle->text());
  Shot("title-stock.png");
}

}  // namespace
