// The price grid window on a pair (End on the spread chart): the pair's
// menu only, keys that edit stock rows inert, the stock rows' menu back on
// the next stock fill, and the refill after a reversal while it is shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTableWidget>

#include "TableFixture.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/WindowPlace.h"
#include "prices/ui/KabukaGrillDispForm.h"
#include "store/Saya_IO.h"
#include "util/TextAdm.h"

using namespace prices_test;

namespace {

class SayaPriceGridWindowTest : public TableStoreTest {
 protected:
  void SetUp() override {
    TableStoreTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    LoadedBarCount = 1000;
    ViewLastBar = 1000;
    SayaListName = "鞘任意";
    SayaMeigaraNameA = "潮見";
    SayaMeigaraNameB = "白浜";
    SayaBarTable[1000].Date = Day(2024, 6, 14);
    SayaBarTable[1000].OpenA = 100000;
    SayaBarTable[1000].OpenB = 50000;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    TableStoreTest::TearDown();
  }
};

TEST_F(SayaPriceGridWindowTest, PairMenuAndStockMenuBack) {
  RegisterSayaKabukaGrillWindows();
  ASSERT_TRUE(nav::Registered(nav::SayaKabukaGrillDisp));
  nav::Call(nav::SayaKabukaGrillDisp);
  TKabukaGrillDispForm* f = KabukaGrillDispForm;
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->MenuSayaPrint->isVisible());
  for (QAction* a : {f->KabukaCrrctnAuth, f->Kakudai, f->Reverse, f->ZousiWarimodosi, f->KabukaSakujyo,
                     f->KabukaOutPut, f->Help})
    EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
  EXPECT_TRUE(f->Exit1->isVisible());
  EXPECT_EQ(f->KabukaGrid->columnCount(), 11);
  EXPECT_EQ(f->KabukaGrid->rowCount(), 1000);
  EXPECT_EQ(f->KabukaGrid->item(0, 0)->text().toStdString(), "1000");
  EXPECT_EQ(f->windowTitle().toStdString().find(" 鞘株価表示：鞘任意銘柄"), 0u);
  // F1 does not open corrections on spread rows
  const uint8_t before = KabukaCrrctnAllowed;
  f->FormKeyDown(platform::VK_F1, 0);
  EXPECT_EQ(KabukaCrrctnAllowed, before);

  // a reversal while the grid shows the pair: the rows follow the rebuilt series
  std::swap(SayaBarTable[1000].OpenA, SayaBarTable[1000].OpenB);
  nav::Call(nav::SayaKabukaGrillRefresh);
  EXPECT_EQ(f->Grid().Cell(2, 1), FormatNum2(500, 6));

  // the stock grid again: its own menu
  KabukaGrillDisp();
  EXPECT_FALSE(f->MenuSayaPrint->isVisible());
  EXPECT_TRUE(f->KabukaOutPut->isVisible());
  EXPECT_TRUE(f->Kakudai->isVisible());
  EXPECT_FALSE(f->Grid().SayaMode);
}

}  // namespace
