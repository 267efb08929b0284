// A start on a data folder without its 玉帳記録 folder: the demo folder,
// started and read once, its 玉帳記録 then removed. The start makes the
// folder as a change of data folder does, so the pair title's F7チャート直行
// opens the chart with nothing said about its trade records, and the chart
// makes the trade-record file there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <filesystem>
#include <string>

#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/State.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "platform/Files.h"
#include "store/BaibaiIO.h"

namespace {

using velmora_test::ScriptedDialogs;

void SettleAfterStart() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

TEST(StartNoBookFolder, F7ChartDirectOpensTheChartWithoutAWordAboutTheTradeRecords) {
  velmora_test::TempDir dir;
  QString oldDir;
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir.path() + "/data/", &oldDir));
  {
    ScriptedDialogs dialogs;
    RegisterAllWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs));
    velmora_test::WindowsRelease();
  }
  const std::string book = DataFolder + "玉帳記録";
  ASSERT_TRUE(platform::DirectoryExists(book));
  std::filesystem::remove_all(book);

  // the program ends; a start again on the same folder, in pair mode
  app::ResetAllState();
  velmora_test::DemoClockSet();
  {
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    RegisterAllWindows();
    new TVelmoraForm;
    ASSERT_TRUE(VelmoraForm);
    ASSERT_EQ(1, AppMode);
    EXPECT_TRUE(platform::DirectoryExists(book));
    VelmoraForm->MenuChartDirect->trigger();
    SettleAfterStart();
    EXPECT_TRUE(DremaltForm && DremaltForm->isVisible());
    for (const std::string& t : dialogs.Texts()) {
      EXPECT_EQ(t.find("作成できません"), std::string::npos) << t;
      EXPECT_EQ(t.find("玉帳記録"), std::string::npos) << t;
    }
    EXPECT_TRUE(platform::FileExists(book + "/" + BaibaiFileName));
    velmora_test::WindowsRelease();
  }
  QDir::setCurrent(oldDir);
  app::ResetAllState();
}

}  // namespace
