// The spread mode's lists across a restart, on the demo data: F8 opens
// 鞘基本 on 242 daily bars; on its pair 1 the entry form's D key stamps the
// position number with today's date (in memory); the chart's 注目鞘へ登録
// registers the pair in 鞘注目, saving the open list first; pair 2 goes to
// 鞘注目 with the form's 他リスト保存. The program ends and starts again on
// the same folder: F8 opens the first list of its order that holds pairs,
// 鞘注目 now, again on 242 daily bars. Both list files are read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>

#include <cstring>
#include <string>
#include <vector>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "PairListFile.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartLin.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"

namespace {

using velmora_test::ScriptedDialogs;

std::vector<SayaPairRecordType> OnDisk(const std::string& list) {
  return velmora_test::PairListOnDisk(SayaFolder + list + ".TRY");
}

void SettleOnce() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

// A key typed on a window, to its control that has the focus (the window
// itself when none has).
void TypeOn(QWidget* window, int vk) {
  ASSERT_TRUE(window);
  QWidget* to = QApplication::focusWidget();
  if (!to || to->window() != window) to = window;
  auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
  QApplication::sendEvent(to, down.get());
  auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
  if (QWidget* still = QApplication::focusWidget()) QApplication::sendEvent(still, up.get());
  SettleOnce();
}
void SpreadChartKey(int vk) {
  ASSERT_TRUE(SayaChartForm);
  TypeOn(SayaChartForm->Surface(), vk);
}

// The program started in the working folder, F8鞘チャート on its pair title.
void StartAndF8(ScriptedDialogs& dialogs) {
  RegisterAllWindows();
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  ASSERT_EQ(1, AppMode);  // the program starts in pair mode
  VelmoraForm->MenuSayaChartDirectClick();
  SettleOnce();
  ASSERT_TRUE(SayaChartForm);
}

TEST(SpreadListsRestart, F8AfterARestartOpensTheFirstListWithPairsOnItsBarCount) {
  velmora_test::TempDir dir;
  QString oldDir;
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir.path() + "/data/", &oldDir));
  const int32_t today = platform::Today();
  const int32_t stamp = MonthOf(today) * 100 + DayOf(today);
  int32_t first = 0, second = 0;
  {
    ScriptedDialogs dialogs;
    RegisterAllWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs));
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_EQ("鞘基本", SayaListName);
    EXPECT_EQ(242, VisibleBarCount);
    first = SayaListTable[1].PairCode;
    second = SayaListTable[2].PairCode;
    ASSERT_EQ(0, SayaListTable[1].TamaNo);

    // pair 1: N, I, D on the entry form: the number panel stamped, in memory
    SpreadChartKey('N');
    ASSERT_TRUE(SayaShikakeForm);
    TypeOn(SayaShikakeForm, 'I');
    TypeOn(SayaShikakeForm, 'D');
    ASSERT_TRUE(SayaShikakeForm);
    EXPECT_EQ(stamp, SayaListTable[1].TamaNo);
    EXPECT_EQ(0, OnDisk("鞘基本").at(0).TamaNo);

    // 注目鞘へ登録 on the chart: the open list saved, the pair registered in 鞘注目
    ASSERT_TRUE(SayaChartForm->MenuItem("MenuSayaChumokuTouroku"));
    SayaChartForm->MenuItem("MenuSayaChumokuTouroku")->trigger();
    SettleOnce();
    EXPECT_FALSE(SayaShikakeForm);
    EXPECT_EQ("鞘基本", SayaListName);

    // ↓, N and 他リスト保存 into 鞘注目: pair 2 there as well
    SpreadChartKey(platform::VK_DOWN);
    ASSERT_EQ(2, CurSayaIndex);
    SpreadChartKey('N');
    ASSERT_TRUE(SayaShikakeForm);
    dialogs.File(SayaFolder + "鞘注目.TRY");
    ASSERT_TRUE(SayaShikakeForm->Click("ButtonOtherListSave"));
    SettleOnce();
    EXPECT_EQ("鞘基本", SayaListName);
    EXPECT_EQ(2, CurSayaIndex);
    velmora_test::WindowsRelease();
  }

  // the program ends; a start again on the same folder
  app::ResetAllState();
  velmora_test::DemoClockSet();
  {
    ScriptedDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(StartAndF8(dialogs));
    EXPECT_EQ("鞘注目", SayaListName);
    EXPECT_EQ(2, SayaListCount);
    // the stamped pair first, with its number; pair 2 unstamped
    EXPECT_EQ(first, SayaListTable[1].PairCode);
    EXPECT_EQ(stamp, SayaListTable[1].TamaNo);
    EXPECT_EQ(second, SayaListTable[2].PairCode);
    EXPECT_EQ(0, SayaListTable[2].TamaNo);
    EXPECT_EQ(242, VisibleBarCount);
    const std::string caption = SayaChartForm->windowTitle().toStdString();
    EXPECT_NE(std::string::npos, caption.find("242日")) << caption;
    velmora_test::WindowsRelease();
  }

  // the files: the stamp went with the save of 注目鞘へ登録 into 鞘基本 and
  // with the copy into 鞘注目; pair 2 is unchanged in both
  const auto kihon = OnDisk("鞘基本");
  ASSERT_EQ(5u, kihon.size());
  EXPECT_EQ(first, kihon[0].PairCode);
  EXPECT_EQ(stamp, kihon[0].TamaNo);
  EXPECT_EQ(0, kihon[1].TamaNo);
  const auto chumoku = OnDisk("鞘注目");
  ASSERT_EQ(2u, chumoku.size());
  EXPECT_EQ(first, chumoku[0].PairCode);
  EXPECT_EQ(stamp, chumoku[0].TamaNo);
  EXPECT_EQ(second, chumoku[1].PairCode);
  EXPECT_EQ(0, chumoku[1].TamaNo);
  QDir::setCurrent(oldDir);
  app::ResetAllState();
}

}  // namespace
