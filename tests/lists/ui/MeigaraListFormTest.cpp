// The stock list window: the chart's items open their layouts, the close box
// hides it and keeps its bounds per layout, the exit releases it, its header
// sorts rebuild it in place, its keys; pictures of the three layouts.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "FileHelpers.h"
#include "LayoutProbe.h"
#include "MeigaraListFixture.h"
#include "WindowsRelease.h"
#include "app/ListMenuItem.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "lists/KeyBdAlf.h"
#include "lists/ListMenu.h"
#include "lists/ListMenuTable.h"
#include "lists/MeigaraSayaList.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace lists_test {
namespace {

class MeigaraListFormTest : public MeigaraListTest {
 protected:
  void SetUp() override {
    MeigaraListTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    ScreenWidth = 1920;
    ScreenHeight = 1080;
    RegisterMeigaraListWindows();
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "総銘柄";
    CurMeigaraIndex = 2;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    MeigaraListTest::TearDown();
  }
  static void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void RunItem(const std::string& name) {
    for (const auto& item : ListMenuItems())
      if (item.name == name) {
        ASSERT_TRUE(item.command) << name;
        item.command();
        return;
      }
    ADD_FAILURE() << "no item " << name;
  }
  // Where a header cell is drawn, in the grid's viewport.
  static QPoint HeaderPoint(int col) {
    return MeigaraListForm->Grid()->CellRect(col, 0).center();
  }
  static void ClickHeader(int col) {
    QTest::mouseClick(MeigaraListForm->Grid()->viewport(), Qt::LeftButton, {}, HeaderPoint(col));
    Flush();
  }
};

TEST_F(MeigaraListFormTest, EachChartItemOpensItsLayout) {
  ChartKind = ChartKindType::Kabuka;
  struct Case {
    const char* item;
    uint8_t mode;
    int cols;
    const char* head1;
  } cases[] = {{"MeigaraHyo", ListModeShosai, 26, "Code"},
               {"MeigaraHyoFull", ListModeFai, 36, "Code"},
               {"Meigaranomi", ListModeBasic, 11, "Code"}};
  for (const auto& c : cases) {
    RunItem(c.item);
    Flush();
    ASSERT_TRUE(MeigaraListForm) << c.item;
    EXPECT_TRUE(MeigaraListForm->isVisible()) << c.item;
    EXPECT_EQ(MeigaraListMode, c.mode) << c.item;
    EXPECT_EQ(MeigaraListForm->Grid()->Grid(), &MeigaraGrid);
    EXPECT_EQ(MeigaraGrid.ColCount(), c.cols) << c.item;
    EXPECT_EQ(MeigaraListForm->windowTitle().toStdString(), "銘柄リスト： 総銘柄");
    // The current stock's row is selected.
    EXPECT_EQ(MeigaraListForm->Grid()->Row(), c.mode == ListModeFai ? 3 : 2) << c.item;
  }
  // The key map's button and the list-window key step reach the basic list too.
  delete MeigaraListForm.data();
  Flush();
  const auto& buttons = KeyMapButtons();
  const auto b =
      std::find_if(buttons.begin(), buttons.end(), [](const KeyMapButton& k) { return k.name == "MeigarList"; });
  ASSERT_TRUE(b != buttons.end() && b->action);
  b->action();
  ASSERT_TRUE(MeigaraListForm);
  EXPECT_EQ(MeigaraListMode, ListModeBasic);
}

TEST_F(MeigaraListFormTest, AnEmptyListIsRefusedWithoutAWindow) {
  MeigaraCount = 0;
  for (auto disp : {&MeigaraListDisp, &ShosaiMeigaraListDisp, &FaiListDisp}) {
    disp();
    EXPECT_FALSE(MeigaraListForm);
  }
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません。"));
}

TEST_F(MeigaraListFormTest, FirstOpeningIsCentredAtTheComputedSize) {
  ShosaiMeigaraListDisp();
  TMeigaraListForm* f = MeigaraListForm;
  ASSERT_TRUE(f);
  // The grid stands at 10, 10 with the builder's width; the window is centred.
  EXPECT_EQ(f->Grid()->geometry().topLeft(), QPoint(10, 10));
  EXPECT_EQ(f->Grid()->width(), MeigaraGridWidthOf(MeigaraGrid));
  EXPECT_EQ(f->Grid()->height(), MeigaraGridHeightFor(MeigaraCount, MeigaraGrid.RowCount()));
  const QRect frame = f->frameGeometry();
  EXPECT_NEAR(frame.center().x(), 960, 2);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MeigaraListFormTest, CloseHidesAndKeepsTheBoundsPerLayout) {
  ShosaiMeigaraListDisp();
  TMeigaraListForm* f = MeigaraListForm;
  ASSERT_TRUE(f);
  f->resize(700, 400);
  f->move(100, 120);
  ASSERT_TRUE(f->close());
  Flush();
  EXPECT_EQ(MeigaraListForm.data(), f);  // hidden, not released
  EXPECT_FALSE(f->isVisible());
  int32_t h = 0, w = 0, l = 0, t = 0;
  ASSERT_TRUE(FormPositionLoad("詳細銘柄リスト", h, w, l, t).Value());
  EXPECT_EQ(w, 700);
  EXPECT_EQ(h, 400);

  // The Fai list has its own key: its first opening is centred at its own size.
  FaiListDisp();
  EXPECT_EQ(MeigaraListForm.data(), f);  // the hidden window rebuilt in place
  EXPECT_TRUE(f->isVisible());
  EXPECT_GT(f->width(), 1000);
  f->close();
  Flush();

  // The detailed list comes back with the bounds it was closed with.
  ShosaiMeigaraListDisp();
  EXPECT_EQ(f->size(), QSize(700, 400));
  EXPECT_EQ(f->pos(), QPoint(l, t));
  EXPECT_EQ(l, 100);

  // The basic list takes only the place of its remembered bounds.
  MeigaraListDisp();
  f->move(200, 150);
  f->close();
  Flush();
  MeigaraListDisp();
  EXPECT_EQ(f->width(), MeigaraGridWidthOf(MeigaraGrid) + 20);
  ASSERT_TRUE(FormPositionLoad("銘柄リスト", h, w, l, t).Value());
  EXPECT_EQ(f->pos(), QPoint(l, t));
  EXPECT_EQ(l, 200);
}

TEST_F(MeigaraListFormTest, ExitReleasesAndTheNextBuilderCreatesAFreshWindow) {
  ShosaiMeigaraListDisp();
  QPointer<TMeigaraListForm> first = MeigaraListForm;
  first->Item("ExitMeigara")->trigger();
  EXPECT_FALSE(MeigaraListForm);
  Flush();
  EXPECT_FALSE(first);  // released
  FaiListDisp();
  ASSERT_TRUE(MeigaraListForm);
  EXPECT_EQ(MeigaraListMode, ListModeFai);
}

// Opened a second time after an Esc, each layout stands where its first
// opening put it (centred), not in the screen's corner.
TEST_F(MeigaraListFormTest, ASecondOpeningAfterEscStandsWhereTheFirstDid) {
  const struct {
    const char* what;
    void (*open)();
  } layouts[] = {{"basic", MeigaraListDisp}, {"detailed", ShosaiMeigaraListDisp}, {"Fai", FaiListDisp}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.what);
    l.open();
    Flush();  // shown and framed: its corner settled
    ASSERT_TRUE(MeigaraListForm);
    const QRect first = MeigaraListForm->frameGeometry();
    EXPECT_NEAR(first.center().x(), 960, 2);
    QTest::keyClick(MeigaraListForm->Grid(), Qt::Key_Escape);
    Flush();
    ASSERT_FALSE(MeigaraListForm);
    l.open();
    Flush();
    ASSERT_TRUE(MeigaraListForm);
    EXPECT_EQ(MeigaraListForm->frameGeometry().topLeft(), first.topLeft());
    QTest::keyClick(MeigaraListForm->Grid(), Qt::Key_Escape);
    Flush();
  }
}

TEST_F(MeigaraListFormTest, EscAndLInTheGridExitPauseStopsARun) {
  for (int key : {int(Qt::Key_Escape), int(Qt::Key_L)}) {
    MeigaraListDisp();
    QPointer<TMeigaraListForm> f = MeigaraListForm;
    RunFlag = 1;
    QTest::keyClick(f->Grid(), Qt::Key_Pause);
    EXPECT_EQ(RunFlag, 0);
    QTest::keyClick(f->Grid(), Qt::Key(key));
    Flush();
    EXPECT_FALSE(f) << key;
  }
  MeigaraListDisp();
  CtrlHeld = 0;
  QTest::keyPress(MeigaraListForm->Grid(), Qt::Key_Control);
  EXPECT_EQ(CtrlHeld, 1);
}

TEST_F(MeigaraListFormTest, LayoutItemsAndTheSilentShortSellingFeeItem) {
  MeigaraListDisp();
  TMeigaraListForm* f = MeigaraListForm;
  EXPECT_TRUE(f->Item("ListPrint2")->isVisible());
  EXPECT_TRUE(f->Item("YamaTaniYearRatio")->isVisible());
  EXPECT_FALSE(f->Item("SayaNoClear")->isVisible());
  // "逆日歩表示" shows nothing, and says nothing
  const std::string master = velmora_test::Slurp(MeigaraListPath());
  for (ChartKindType kind : {ChartKindType::Kabuka, ChartKindType::Saya}) {
    ChartKind = kind;
    f->Item("GyakuHibu")->trigger();
    Flush();
  }
  ChartKind = ChartKindType::Kabuka;
  EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Texts().front();
  EXPECT_EQ(velmora_test::Slurp(MeigaraListPath()), master);
  ASSERT_EQ(MeigaraListForm.data(), f);
  EXPECT_TRUE(f->isVisible());
  ShosaiMeigaraListDisp();
  EXPECT_FALSE(f->AdmMenu()->menuAction()->isVisible());
}

// The detailed list offers its CSV file with a hint of what the item makes.
TEST_F(MeigaraListFormTest, TheDetailedListsCsvItemSaysWhatItMakes) {
  ShosaiMeigaraListDisp();
  ASSERT_TRUE(MeigaraListForm);
  QAction* csv = MeigaraListForm->Item("CSVMeigaraMake");
  ASSERT_TRUE(csv);
  EXPECT_TRUE(csv->isVisible());
  EXPECT_TRUE(csv->isEnabled());
  EXPECT_EQ(csv->toolTip().toStdString(), "銘柄ファイルを作成します");
}

// Every item of every menu of the window runs a command or is one of the
// items named as having no action: chosen, none answers "この機能はまだ使えません。".
// Each item is chosen as the user would, hidden and disabled ones too (another
// layout offers them), with every question answered no or cancel. The windows
// and the detections of the areas above the lists (memo, spread print, spread
// chart) are stood in for here, as the program registers them.
TEST_F(MeigaraListFormTest, NoMenuItemAnswersThatItIsNotAvailable) {
  nav::Register(nav::MemoFormOpen, [](const std::string&, const std::string&) {});
  nav::Register(nav::SayaPrintFormOpen, [](int32_t) {});
  SayaListDetectSet([](const std::string&) { return true; });
  MeigaraListDisp();
  std::vector<std::string> names;
  for (QAction* a : MeigaraListForm->findChildren<QAction*>()) {
    const std::string name = a->objectName().toStdString();
    if (name.empty() || a->menu() || a->isSeparator()) continue;
    names.push_back(name);
  }
  EXPECT_GT(names.size(), 20u);
  dialogs_.AllowUnexpected(true);
  std::string notAvailable;
  for (const std::string& name : names) {
    if (!MeigaraListForm) MeigaraListDisp();  // an item closed the window
    ASSERT_TRUE(MeigaraListForm) << name;
    QAction* a = MeigaraListForm->findChild<QAction*>(QString::fromStdString(name));
    ASSERT_TRUE(a) << name;
    const std::string text = a->text().toStdString();
    dialogs_.Clear();
    a->setEnabled(true);
    a->trigger();
    Flush();
    if (dialogs_.Saw(nav::NotAvailableText)) notAvailable += "  " + name + " (" + text + ")\n";
  }
  SayaListDetectSet(nullptr);
  nav::Unregister(nav::SayaPrintFormOpen);
  nav::Unregister(nav::MemoFormOpen);
  EXPECT_TRUE(notAvailable.empty()) << notAvailable;
}

TEST_F(MeigaraListFormTest, HeaderClickSortsAndShowsTheBasicListFromAnyLayout) {
  ShosaiMeigaraListDisp();
  TMeigaraListForm* f = MeigaraListForm;
  // Code order descending first, so that the code header has work to do.
  for (int32_t i = 1, j = MeigaraCount; i < j; ++i, --j) std::swap(MeigaraList[i], MeigaraList[j]);
  ShosaiMeigaraListDisp();
  ClickHeader(1);
  ASSERT_EQ(MeigaraListForm.data(), f);
  EXPECT_EQ(MeigaraListMode, ListModeBasic);
  for (int32_t i = 2; i <= MeigaraCount; ++i) EXPECT_LT(MeigaraList[i - 1].Code, MeigaraList[i].Code);
  EXPECT_EQ(MeigaraGrid.Cell(1, 1), std::to_string(MeigaraList[1].Code));
}

// F2 opens the edit lock; sorting by a header shows the list again with the
// lock still open and its menus as F2 left them.
TEST_F(MeigaraListFormTest, AHeaderClickKeepsTheEditLockOpen) {
  MeigaraListDisp();
  QPointer<TMeigaraListForm> f = MeigaraListForm;
  f->Item("CrrctnAuth")->trigger();
  Flush();
  ASSERT_EQ(MeigaraEditEnabled, 1);
  for (int col : {9, 1}) {
    ClickHeader(col);
    ASSERT_TRUE(f);
    EXPECT_EQ(MeigaraEditEnabled, 1) << col;
    EXPECT_EQ(f->Item("CrrctnAuth")->text().toStdString(), "F2登録修正可能") << col;
    EXPECT_TRUE(f->Item("MeigaraJyogai")->isVisible()) << col;
    EXPECT_FALSE(f->AdmMenu()->menuAction()->isVisible()) << col;
  }
}

TEST_F(MeigaraListFormTest, BasicListRebuiltFromItsOwnHeaderClicksDoesNotCrash) {
  MeigaraListDisp();
  QPointer<TMeigaraListForm> f = MeigaraListForm;
  for (int col : {1, 2, 7, 9, 9, 10, 10, 7, 1}) {
    ClickHeader(col);
    ASSERT_TRUE(f) << col;
    EXPECT_EQ(MeigaraListForm.data(), f.data());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Grid()->Grid(), &MeigaraGrid);
  }
  // Column 9 was clicked twice: the trading unit again.
  EXPECT_EQ(MeigaraGrid.Cell(9, 0), "単位");
  QImage img = f->Grid()->RenderImage();
  EXPECT_FALSE(img.isNull());
}

TEST_F(MeigaraListFormTest, PairContextStartsThePairGrid) {
  ChartKind = ChartKindType::Saya;
  SayaListCount = 40;
  MeigaraListMode = ListModeSaya;
  MeigaraListForm = new TMeigaraListForm;  // a new window in a pair context
  ASSERT_TRUE(MeigaraListForm);
  EXPECT_EQ(MeigaraGrid.RowCount(), 42);
  // the grid's height is capped at 800 (42 rows need more); the window adds 20 below the menu bar
  EXPECT_EQ(MeigaraListForm->height() - MeigaraListForm->menuBar()->sizeHint().height(), 820);
  // the close box: the spread chart may draw again, the stock chart is left alone
  SayaChartReady = 0;
  ChartDrawDone = 0;
  MeigaraListForm->close();
  EXPECT_EQ(SayaChartReady, 1);
  EXPECT_EQ(ChartDrawDone, 0);
  int32_t h = 0, w = 0, l = 0, t = 0;
  EXPECT_TRUE(FormPositionLoad("鞘リスト", h, w, l, t).Value());
  MeigaraListMode = ListModeSayaPara;
  MeigaraListForm->ExitMeigaraClick();
  EXPECT_EQ(MeigaraListMode, 0);
}

TEST_F(MeigaraListFormTest, ListBitClearingShowsOnlyForNamedLists) {
  struct Case {
    const char* title;
    bool shown;
  } cases[] = {{"注目銘柄", true}, {"活動銘柄", false}, {"信用買銘柄", true}, {"長期", true}, {"", false}};
  TeisuRec.MeigaraGroupName[3].Set("長期");
  for (const auto& c : cases) {
    delete MeigaraListForm.data();
    Flush();
    ListTitle = c.title;
    ShosaiMeigaraListDisp();
    ASSERT_TRUE(MeigaraListForm);
    EXPECT_EQ(MeigaraListForm->Item("RegistAllKaijyo")->isVisible(), c.shown) << c.title;
  }
}

TEST_F(MeigaraListFormTest, HelpOpensTheHelpTextInTheMemoWindow) {
  std::string file, caption;
  nav::Register(nav::MemoFormOpen, [&](const std::string& f, const std::string& c) {
    file = f;
    caption = c;
  });
  MeigaraListDisp();
  EXPECT_FALSE(MeigaraListForm->Item("Help")->isVisible());
  MeigaraListForm->HelpClick();
  // the file shown is the file a save writes: the data folder's, not one of
  // the same name in the program's working folder
  EXPECT_EQ(MemoTargetFile, DataFolder + "Meigara.Hlp");
  EXPECT_EQ(file, DataFolder + "Meigara.Hlp");
  EXPECT_EQ(caption, "ＨＥＬＰ：Velmora[銘柄Ｌｉｓｔ]の使い方");
  nav::Unregister(nav::MemoFormOpen);
}

TEST_F(MeigaraListFormTest, PicturesOfTheThreeLayouts) {
  ChartKind = ChartKindType::Kabuka;
  MeigaraList[1].Hoyu = 3;
  MeigaraList[2].FaiFlags1 = 0x30;
  struct Shot {
    void (*disp)();
    const char* file;
  } shots[] = {{&ShosaiMeigaraListDisp, "meigara_list_shosai.png"},
               {&FaiListDisp, "meigara_list_fai.png"},
               {&MeigaraListDisp, "meigara_list_basic.png"}};
  for (const auto& s : shots) {
    s.disp();
    ASSERT_TRUE(MeigaraListForm);
    velmora_test::ShowAndShoot(MeigaraListForm, s.file);
    const QImage img = MeigaraListForm->Grid()->RenderImage();
    ASSERT_FALSE(img.isNull());
    // The header row is drawn: its cells are not all the background colour.
    const QRect head = MeigaraListForm->Grid()->CellRect(1, 0);
    bool ink = false;
    const QRgb bg = img.pixel(head.left() + 1, head.top() + 1);
    for (int x = head.left(); x < head.right() && !ink; ++x)
      for (int y = head.top(); y < head.bottom() && !ink; ++y) ink = img.pixel(x, y) != bg;
    EXPECT_TRUE(ink) << s.file;
  }
}

}  // namespace
}  // namespace lists_test
