// Key and mouse events sent to the real chart window offscreen: paging,
// bar-kind steps, Shift and Ctrl held, Esc, a free line drawn with the mouse
// and shown again after the chart is opened anew, the crosshair, clicks and
// menu items.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>

#include <cstring>

#include "FileHelpers.h"
#include "KeyFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "chart/ChartPointer.h"
#include "chart/ui/Dremalt.h"
#include "lists/ListMenuTable.h"
#include "platform/Clock.h"
#include "platform/ui/Keys.h"
#include "store/FreeLineIO.h"

namespace chart_test {
namespace {

class KeyWindow : public KeyTest {
 protected:
  void SetUp() override {
    KeyTest::SetUp();
    ChartCanvas = nullptr;  // the window's buffer
    ChartReturnTo = OpenerTag::RtDaylyKabuka;
    ChartDisp();
    ASSERT_TRUE(DremaltForm);
    QApplication::processEvents();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetClock(nullptr);
    KeyTest::TearDown();
  }
  QWidget* Surface() { return DremaltForm->Surface(); }
  void Key(int vk, uint8_t shift = 0) {
    auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
    QApplication::sendEvent(Surface(), down.get());
    if (!DremaltForm) return;
    auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
    QApplication::sendEvent(Surface(), up.get());
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
             Qt::MouseButtons held = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(p), QPointF(Surface()->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(Surface(), &e);
  }
  void Move(QPoint p, Qt::MouseButtons held = Qt::NoButton) { Mouse(QEvent::MouseMove, p, Qt::NoButton, held); }
  void Click(QPoint p) {
    Move(p);
    Mouse(QEvent::MouseButtonPress, p);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  QImage Image() { return DremaltForm->Surface()->Canvas().Image().copy(); }
  QPoint At(int32_t bar, int32_t price) { return {ChartBarToX(bar) + 1, PriceToY(price)}; }
};

TEST_F(KeyWindow, PagingAndBarKindSteps) {
  Key(platform::VK_DOWN);
  EXPECT_EQ(CurMeigaraIndex, 3);
  Key(platform::VK_DOWN);
  EXPECT_EQ(CurMeigaraIndex, 1);  // past the end: the first
  Key(platform::VK_UP);
  EXPECT_EQ(CurMeigaraIndex, 3);
  Key(platform::VK_RIGHT);
  EXPECT_EQ(CurAshi, AshiType::Week);
  Key(platform::VK_RIGHT);
  EXPECT_EQ(CurAshi, AshiType::Month);
  Key(platform::VK_LEFT);
  EXPECT_EQ(CurAshi, AshiType::Week);
  Key(platform::VK_RIGHT, platform::ssCtrl);  // the cycle: Week -> Day
  EXPECT_EQ(CurAshi, AshiType::Day);
  Key(platform::VK_RIGHT, platform::ssCtrl);
  EXPECT_EQ(CurAshi, AshiType::Year);
  EXPECT_EQ(ChartDrawDone, 1);
}

TEST_F(KeyWindow, ShiftAndCtrlHeldWhileDown) {
  auto down = platform::VkToQKeyEvent(platform::VK_SHIFT, platform::ssShift, QEvent::KeyPress);
  QApplication::sendEvent(Surface(), down.get());
  EXPECT_EQ(ShiftHeld, 1);
  auto up = platform::VkToQKeyEvent(platform::VK_SHIFT, 0, QEvent::KeyRelease);
  QApplication::sendEvent(Surface(), up.get());
  EXPECT_EQ(ShiftHeld, 0);
  Key(platform::VK_CONTROL, platform::ssCtrl);
  EXPECT_EQ(waited, 500);
  EXPECT_EQ(CtrlHeld, 0);  // released again
}

TEST_F(KeyWindow, ViewKeysMoveOnlyTheView) {
  Key(platform::VK_LEFT, platform::ssShift);
  EXPECT_EQ(ViewFirstBar, 758);
  EXPECT_EQ(ViewLastBar, 999);
  Key(platform::VK_NEXT, platform::ssShift);  // half a year back
  EXPECT_LT(ViewLastBar, 900);
  Key(platform::VK_PRIOR, platform::ssCtrl);  // a year on: the newest bar again
  EXPECT_EQ(ViewLastBar, 1000);
  Key(platform::VK_OEM_COMMA, platform::ssCtrl);  // the ladder
  EXPECT_EQ(VisibleBarCount, 487);
}

TEST_F(KeyWindow, EscClosesTheChart) {
  Key(platform::VK_ESCAPE);
  QApplication::processEvents();
  EXPECT_TRUE(DremaltForm.isNull());
  EXPECT_EQ(ChartCanvas, nullptr);
}

TEST_F(KeyWindow, FreeLineDrawnWithTheMouseIsShownAgainAfterReopening) {
  platform::SetFixedClock(EncodeDay(2024, 6, 17));
  TeisuRec.ChartToolFlags = 1;
  TeisuRec.NiniLineColor = 0x0000FF;
  Key(platform::VK_OEM_PLUS, platform::ssShift);  // Shift+";": drawing
  ASSERT_EQ(TeisuRec.ChartToolFlags, 1 | 4);
  ChartOpen();
  const QPoint a = At(800, BarArray[800].High + 200), b = At(950, BarArray[950].High + 200);
  Move(a);
  Mouse(QEvent::MouseButtonPress, a);
  Move((a + b) / 2, Qt::LeftButton);
  Move(b, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(FreeLineLoad(7203));
  ASSERT_NE(FreeLineTable[1].DrawDate, 0);
  EXPECT_EQ(FreeLineTable[1].StartDate, BarArray[950].Date);
  EXPECT_EQ(FreeLineTable[2].DrawDate, 0);
  CloseChart();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm.isNull());
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  QApplication::processEvents();
  // the line's pixels between its ends, in its colour
  const QImage img = Image();
  img.save(QString::fromStdString(velmora_test::OutputDir() + "/chart-free-line.png"));
  const QPoint a2 = At(800, BarArray[800].High + 200), b2 = At(950, BarArray[950].High + 200);
  int red = 0;
  for (int k = 1; k < 10; ++k) {
    const QPoint p = a2 + (b2 - a2) * k / 10;
    for (int dy = -3; dy <= 3; ++dy)
      if (img.pixelColor(p.x(), p.y() + dy) == QColor(255, 0, 0)) {
        ++red;
        break;
      }
  }
  EXPECT_GE(red, 8);
}

TEST_F(KeyWindow, CrosshairFromMouseMovesLeavesNoTrace) {
  const QImage clean = Image();
  Move({20, 300});
  Move({25, 340});
  EXPECT_NE(Image(), clean);
  CrosshairErase();
  EXPECT_EQ(Image(), clean);
}

TEST_F(KeyWindow, ClickSetsTheMarkerAndADoubleClickCountsTime) {
  TeisuRec.SimDispFlags = 1;
  TeisuRec.ChartToolFlags = 0;
  Click(At(900, BarArray[900].Close));
  EXPECT_EQ(SikakeMark.ShikakeDay, BarArray[901].Date);
  // the second press of a double click makes no click of its own
  TeisuRec.ChartToolFlags = 32;
  const int32_t entry = SikakeMark.ShikakeDay;
  const QPoint p = At(850, BarArray[850].Close);
  Move(p);
  Mouse(QEvent::MouseButtonPress, p);
  Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);  // an exit before the entry: none
  Mouse(QEvent::MouseButtonDblClick, p);
  Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(SikakeMark.ShikakeDay, entry);
  EXPECT_EQ(SikakeMark.KessaiDay, 0);
}

TEST_F(KeyWindow, MenuItemsRunTheirCommands) {
  TeisuRec.GraphType = 1;
  DremaltForm->MenuItem("touhislct")->trigger();
  EXPECT_EQ(TeisuRec.GraphType, 4);
  MeigaraList[2].Jyotai = 0;
  DremaltForm->MenuItem("HyojiHoryu")->trigger();
  EXPECT_EQ(MeigaraList[2].Jyotai, 64);
  velmora_test::ScriptedDialogs d;
  d.Input("短期");
  DremaltForm->MenuItem("GroupBChng")->trigger();
  EXPECT_EQ(DremaltForm->MenuItem("GroupBChng")->text().toStdString(), "短期");
  EXPECT_EQ(DremaltForm->MenuItem("SyoyuGroupB")->text().toStdString(), "Ｂ：短期");
  DremaltForm->MenuItem("kakudai")->trigger();
  EXPECT_EQ(ScreenSplitFlags, 1 | 2);
  DremaltForm->MenuItem("ChartUp")->trigger();
  EXPECT_NE(ChartShiftY, 0);
  // the window sizes: centred, then the left half
  DremaltForm->MenuItem("MenuNil")->setText(QString::fromUtf8("中央"));
  DremaltForm->MenuItem("MenuNil")->trigger();
  EXPECT_EQ(DremaltForm->MenuItem("MenuNil")->text().toStdString(), "左辺");
}

// F1記入 lists, after the holding and group items, the marks that have no
// command: each is there (債務超過 hidden, as the chart hides what it does not
// offer) and does nothing: no box, no mark, no file written. The bar-kind
// arrows of the menu bar say in their hints what they show.
TEST_F(KeyWindow, TheRecordMenuListsItsMarksWithNoCommandAndTheArrowsSayWhatTheyShow) {
  // the window again, with the menus the lists hand over
  nav::Register(nav::ListTopMenus, ListTopMenus);
  nav::Register(nav::ListMenuItems, ListMenuItems);
  delete DremaltForm.data();
  QApplication::processEvents();
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  QMenu* f1 = DremaltForm->findChild<QMenu*>("DataRecord");
  ASSERT_TRUE(f1);
  std::vector<std::string> tail;
  for (QAction* a : f1->actions())
    if (!a->isSeparator()) tail.push_back(a->objectName().toStdString());
  const std::vector<std::string> marks = {"SayaMeigara", "FewYearDown", "Down3dan", "Soko2ban", "Triangle",
                                          "NisshoKessai", "JIninShisanSEiri", "SaimuTyoka"};
  ASSERT_GE(tail.size(), marks.size() + 1);
  tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(marks.size() + 1));
  EXPECT_EQ(tail.front(), "SyoyuGroupC");
  tail.erase(tail.begin());
  EXPECT_EQ(tail, marks);
  const struct {
    const char* item;
    const char* caption;
    bool shown;
  } items[] = {{"SayaMeigara", "鞘銘柄", true},          {"FewYearDown", "４～５年下げ", true},
               {"Down3dan", "３段下げ", true},            {"Soko2ban", "２番底", true},
               {"Triangle", "３角形", true},              {"NisshoKessai", "日証決済", true},
               {"JIninShisanSEiri", "人整資売却", true}, {"SaimuTyoka", "債務超過", false}};
  const std::string master = velmora_test::DiskBytes(MeigaraListPath());
  const MeigaraRecordType entry = MeigaraList[CurMeigaraIndex];
  velmora_test::ScriptedDialogs dialogs;  // any box would fail the test
  for (const auto& i : items) {
    SCOPED_TRACE(i.item);
    QAction* a = DremaltForm->MenuItem(i.item);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text().toStdString(), i.caption);
    EXPECT_EQ(a->isVisible(), i.shown);
    a->trigger();
    QApplication::processEvents();
    EXPECT_EQ(std::memcmp(&entry, &MeigaraList[CurMeigaraIndex], sizeof entry), 0);
  }
  EXPECT_EQ(velmora_test::DiskBytes(MeigaraListPath()), master);
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(DremaltForm->MenuItem("HidariYa")->toolTip().toStdString(), "週足表示（←と同じ）");
  EXPECT_EQ(DremaltForm->MenuItem("MigiYa")->toolTip().toStdString(), "月足表示（→と同じ）");
}

}  // namespace
}  // namespace chart_test
