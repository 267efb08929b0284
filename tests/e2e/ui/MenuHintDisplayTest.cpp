// Hints of menu-bar items, on a real X display: the pointer, moved by xdotool
// as the user moves the mouse, rests on an item of a window's menu bar and
// the item's hint comes up beside it with its text; an item without a hint
// of its own shows none (not its caption again). Qt's menu bar shows no hint
// for its own items, so the chart's 前, 月足, 週足 and 年足 and the stock list
// window's 銘柄CSV File作成 showed nothing. Offscreen there is no pointer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include <cstdlib>
#include <string>

#include "OnDisplay.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/ui/MeigaraListForm.h"

namespace {

using velmora_test::Framed;

constexpr const char* kMenuHintFolderVar = "VELMORA_MENU_HINT_FOLDER";

// The hint on the screen now (its text), empty when none shows.
std::string HintShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible())
      if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  return "";
}

// The pointer moved away from every menu, until no hint shows.
void PointerAway(QWidget* window) {
  const QPoint away = window->mapToGlobal(window->rect().center());
  velmora_test::Xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())});
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 3000 && !HintShown().empty()) QTest::qWait(50);
}

// The pointer at rest on the item `name` of `bar`: the hint that comes up
// within three seconds (empty when none does).
std::string HintOf(QMenuBar* bar, QAction* item) {
  const QRect r = bar->actionGeometry(item);
  if (r.isEmpty()) return "(the item is not on the menu bar)";
  const QPoint at = bar->mapToGlobal(r.center());
  velmora_test::Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 3000) {
    QTest::qWait(50);
    if (const std::string shown = HintShown(); !shown.empty()) return shown;
  }
  return "";
}

void HintsOf(QWidget* window, QMenuBar* bar,
             const std::vector<std::pair<std::string, std::string>>& items) {  // caption, hint ("" none)
  ASSERT_TRUE(window && bar);
  ASSERT_TRUE(Framed(window));
  window->activateWindow();
  for (const auto& [caption, hint] : items) {
    SCOPED_TRACE(caption);
    QAction* item = nullptr;
    for (QAction* a : bar->actions())
      if (a->text().toStdString() == caption) item = a;
    ASSERT_TRUE(item) << "no item " << caption;
    PointerAway(window);
    EXPECT_EQ(HintOf(bar, item), hint);
  }
  PointerAway(window);
}

// The child: the chart from the stock title, then its stock list window.
TEST(MenuHintOnDisplay, DISABLED_PointerOnTheItems) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kMenuHintFolderVar, "HintsOfMenuBarItemsShowWhereThePointerRests", dialogs));
  ASSERT_TRUE(Framed(VelmoraForm));
  AppMode = 0;
  VelmoraForm->MenuChartDirectClick();
  ASSERT_TRUE(DremaltForm);
  ASSERT_NO_FATAL_FAILURE(HintsOf(DremaltForm, DremaltForm->ChartMenu,
                                  {{"前", "前銘柄（↑と同じ）"},
                                   {"月足", "週足表示（←と同じ）"},
                                   {"週足", "月足表示（→と同じ）"},
                                   {"年足", "年足表示（Ｓｈｉｆｔ＋→と同じ）"},
                                   {"次", ""}}));
  nav::Call(nav::MeigaraListDisp);
  ASSERT_TRUE(MeigaraListForm);
  ASSERT_NO_FATAL_FAILURE(HintsOf(MeigaraListForm, MeigaraListForm->menuBar(),
                                  {{"銘柄CSV File作成", "銘柄ファイルを作成します"}}));
  velmora_test::WindowsRelease();
}

TEST(MenuHintOnDisplay, HintsOfMenuBarItemsShowWhereThePointerRests) {
  velmora_test::TempDir dir;
  velmora_test::VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty())
    VELMORA_SKIP_WITHOUT_DISPLAY(why);
  if (const std::string why = velmora_test::XdotoolMissing(); !why.empty())
    GTEST_SKIP() << why << ": the pointer is moved as the user moves the mouse";
  const std::string folder = dir.path() + "/data/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(folder));
  ASSERT_NO_FATAL_FAILURE(
      velmora_test::RunOnDisplay(display, "MenuHintOnDisplay.DISABLED_PointerOnTheItems", {{kMenuHintFolderVar, folder}}));
}

}  // namespace
