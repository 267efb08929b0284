// The spread chart window's keys: a key pressed on the window reaches the
// chart's key table, and a shortcut of its menu runs the menu item first.
#include <gtest/gtest.h>

#include <QApplication>

#include "TempDir.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/ui/SayaChartForm.h"
#include "../SayaShownPair.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

TEST(SayaChartKeyForm, KeysAndMenuShortcuts) {
  app::ResetAllState();
  velmora_test::TempDir dir;
  SetDataFolder(dir.path());
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  TeisuDefaultSet();
  RegisterSayaChartWindows();
  SayaListPath = SayaFolder + "鞘基本.TRY";
  for (int32_t i = 1; i <= 3; ++i) {
    SayaListTable[i] = SayaPairRecordType{};
    SayaListTable[i].PairCode = (1300 + i) * 10000 + 2300 + i;
    SayaListTable[i].UnitA = SayaListTable[i].UnitB = 1;
  }
  SayaListCount = 3;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  auto* form = new TSayaChartForm;
  saya_test::ShowPair(1);  // the chart shows pair 1
  ASSERT_NE(nullptr, SayaKeyLink.Ask);  // questions go to the window's dialogs
  int key = 'H';
  uint8_t shift = 0;
  form->FormKeyDown(key, shift);  // the table: display bits step
  EXPECT_EQ(1, TeisuRec.SayaChartFlags & 3);
  key = 'M';
  shift = platform::ssCtrl;
  form->FormKeyDown(key, shift);  // the menu's "↑前": the previous pair (wraps to the last)
  EXPECT_EQ(3, CurSayaIndex);
  key = 'H';
  form->FormKeyDown(key, shift);  // Ctrl+H belongs to the menu: the table's H does not run
  EXPECT_EQ(1, TeisuRec.SayaChartFlags & 3);
  delete form;
  app::ResetAllState();
}

}  // namespace
