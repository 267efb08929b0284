// F2Dir設定 with a price typed on pair 1 of X's 鞘基本 in the entry form and
// left in the list in memory (the form moved on, or was let go): the change
// saves it into X's list file, the folder it was typed for, before it leaves
// X; Y's list stays as it was. After Esc中止 the typing is gone, in memory
// and on disk. The list files are read back from disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "PairListFile.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TwoDemoFolders.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "lists/ui/MeigaraListForm.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "platform/FolderLock.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "settings/ui/TeisuSet.h"
#include "store/Saya_IO.h"

namespace {

using velmora_test::Told;
using velmora_test::ReleaseOn;

using velmora_test::DiskBytes;
using velmora_test::Flush;

void SpreadSurfaceKey(int vk) {
  ASSERT_TRUE(SayaChartForm);
  auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
  QApplication::sendEvent(SayaChartForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
  if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  Flush();
}

// How the entry form leaves pair 1 after the typing, and whether the typing
// is to be in X's file after the change (else it was undone).
struct Leave {
  const char* name;
  std::function<void()> leave;
  bool kept;
};

const Leave kLeaves[] = {
    {"FollowsTheChartsDown", [] { SpreadSurfaceKey(platform::VK_DOWN); }, true},
    {"ReleasedWithN", [] { SpreadSurfaceKey('N'); }, true},
    {"PairListWindowOpensPair2",
     [] {
       SpreadSurfaceKey('L');
       SpreadSurfaceKey('L');
       ASSERT_TRUE(MeigaraListForm);
       MeigaraListForm->MeigaraGridMouseUp(0, 2, 0);
       Flush();
     },
     true},
    // no pair window left open at the change: the title shows
    {"FormAndSpreadChartClosedToTheTitle",
     [] {
       SpreadSurfaceKey('N');
       SpreadSurfaceKey(platform::VK_ESCAPE);
       ASSERT_FALSE(SayaChartForm && SayaChartForm->isVisible()) << "the spread chart stayed";
     },
     true},
    {"EscChushiThenDownAndN",
     [] {
       ASSERT_TRUE(SayaShikakeForm);
       SayaShikakeForm->Buttons["ButtonExit"]->click();
       Flush();
       SpreadSurfaceKey(platform::VK_DOWN);
       SpreadSurfaceKey('N');
     },
     false},
};

class PairTypingFolderChange : public ::testing::TestWithParam<Leave>, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }

};

TEST_P(PairTypingFolderChange, ThePriceLeftOnPair1IsSavedIntoTheFolderItWasTypedFor) {
  const Leave& l = GetParam();
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  SpreadSurfaceKey('N');
  ASSERT_TRUE(SayaShikakeForm);
  ASSERT_EQ(1, CurSayaIndex);
  const std::string list = SayaListPath;
  ASSERT_EQ(0u, list.rfind(x_, 0)) << list;
  const std::string inY = y_ + list.substr(x_.size());
  const std::vector<SayaPairRecordType> before = velmora_test::PairListOnDisk(list);
  const std::string yBefore = DiskBytes(inY);
  ASSERT_GE(before.size(), 2u);
  dialogs_.Input("1234");
  ReleaseOn(SayaShikakeForm->A.Kabuka);
  const SayaPairRecordType typed = SayaListTable[1];
  ASSERT_NE(before[0].ShikakeKabukaA, typed.ShikakeKabukaA) << "the typing did not reach pair 1 in memory";
  ASSERT_NO_FATAL_FAILURE(l.leave());
  ASSERT_EQ(before[0].ShikakeKabukaA, velmora_test::PairListOnDisk(list)[0].ShikakeKabukaA) << "leaving wrote pair 1";
  dialogs_.Clear();

  ASSERT_TRUE(SwitchTo(y_)) << "F2Dir設定 was refused:" << Told(dialogs_);
  const std::vector<SayaPairRecordType> after = velmora_test::PairListOnDisk(list);
  ASSERT_EQ(before.size(), after.size());
  if (l.kept) {
    EXPECT_EQ(0, std::memcmp(&typed, &after[0], sizeof typed))
        << "pair 1's typing is not in the folder left: leg A " << after[0].ShikakeKabukaA;
  } else {
    EXPECT_EQ(0, std::memcmp(&before[0], &after[0], sizeof typed)) << "the typing undone by Esc中止 was saved";
  }
  for (size_t i = 1; i < before.size(); ++i)
    EXPECT_EQ(0, std::memcmp(&before[i], &after[i], sizeof typed)) << "pair " << i + 1 << " was written";
  EXPECT_EQ(yBefore, DiskBytes(inY)) << "the typing went into the new folder";
}

INSTANTIATE_TEST_SUITE_P(Leaves, PairTypingFolderChange, ::testing::ValuesIn(kLeaves),
                         [](const ::testing::TestParamInfo<Leave>& i) { return std::string(i.param.name); });

}  // namespace
