// The stock list window on a pair list: shown by SayaListDisp (nothing for an
// empty list), its pair menu, a sort run from its menu shows the list again in
// the new order, the CSV item opens the spread print window's output panel,
// and the spread chart's Esc closes it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "MeigaraCmdFixture.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "lists/MeigaraSayaList.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/ui/WindowPlace.h"

namespace lists_test {
namespace {

class SayaListViewFormTest : public MeigaraCmdTest {
 protected:
  void SetUp() override {
    MeigaraCmdTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    RegisterMeigaraListWindows();
    ChartKind = ChartKindType::Saya;
    MeigaraListMode = ListModeSaya;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    nav::Unregister(nav::SayaPrintFormOpen);
    platform::SetAvailableAreaForTest({});
    MeigaraCmdTest::TearDown();
  }
  static void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(SayaListViewFormTest, ShownSortedAndClosed) {
  WritePairs({});
  nav::Call(nav::SayaListDisp);
  EXPECT_FALSE(MeigaraListForm);  // no pair: no window

  // first above last: the code sort takes the rising order
  WritePairs({30014001, 13012001, 20012002});
  CurSayaIndex = 2;
  nav::Call(nav::SayaListDisp);
  ASSERT_TRUE(MeigaraListForm);
  TMeigaraListForm* f = MeigaraListForm;
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle().toStdString(), "鞘銘柄リスト" + SayaListPath);
  EXPECT_EQ(MeigaraGrid.Cell(2, 2), "13012001");
  for (const char* item : {"SortA", "SortB", "SayaCodeJunSort", "SortSayaMbr", "MenuSortSeisekiJun", "SayaNoClear",
                           "DupeSakujyo", "MenuAllSakujyo", "MenuSakujyoRow", "SayaListCSVMake"})
    EXPECT_TRUE(f->Item(item)->isVisible()) << item;
  EXPECT_EQ(f->Item("SayaCodeJunSort")->text().toStdString(), "ＳＯＲＴ-鞘ＣＯＤＥ順");

  // a sort from the menu: a new window with the rows in the new order
  f->Item("SayaCodeJunSort")->trigger();
  Flush();
  ASSERT_TRUE(MeigaraListForm);
  EXPECT_EQ(MeigaraGrid.Cell(2, 1), "13012001");
  EXPECT_EQ(MeigaraGrid.Cell(2, 3), "30014001");
  EXPECT_EQ(PairOnDisk(1).PairCode, 13012001);

  // the CSV item: the spread print window on its output panel
  int32_t panel = -1;
  nav::Register(nav::SayaPrintFormOpen, [&](int32_t p) { panel = p; });
  MeigaraListForm->Item("SayaListCSVMake")->trigger();
  EXPECT_EQ(panel, 1);

  // the detection menu runs the spread chart's detections by the items' names
  static std::vector<std::string> detected;
  detected.clear();
  SayaListDetectSet([](const std::string& item) {
    detected.push_back(item);
    return true;
  });
  for (const char* item : {"MenuShikakeKenshutuStcas", "MenuShikakeKenshutuMacd", "MenuShikakeKenshutuPara",
                           "MenuShikakeKenshutuBoli", "MenuKesaiKenshutu"}) {
    EXPECT_TRUE(MeigaraListForm->Item(item)->isVisible()) << item;
    MeigaraListForm->Item(item)->trigger();
  }
  SayaListDetectSet(nullptr);
  EXPECT_EQ(detected, (std::vector<std::string>{"MenuShikakeKenshutuStcas", "MenuShikakeKenshutuPara",
                                                "MenuShikakeKenshutuBoli", "MenuKesaiKenshutu"}));

  // Esc on the spread chart closes the view
  nav::Call(nav::SayaListViewClose);
  Flush();
  EXPECT_FALSE(MeigaraListForm);
}

TEST_F(SayaListViewFormTest, RowDeleteFromTheMenuAsksAndShowsTheRest) {
  WritePairs({20012002, 13012001});
  nav::Call(nav::SayaListDisp);
  ASSERT_TRUE(MeigaraListForm);
  MeigaraEditEnabled = 1;
  CurSayaIndex = 1;
  dialogs_.Yes();  // delete that row alone
  MeigaraListForm->Item("MenuSakujyoRow")->trigger();
  Flush();
  EXPECT_TRUE(dialogs_.Saw("1行] 銘柄20012002"));
  ASSERT_TRUE(MeigaraListForm);
  EXPECT_EQ(SayaListCount, 1);
  EXPECT_EQ(MeigaraGrid.Cell(2, 1), "13012001");
}

}  // namespace
}  // namespace lists_test
