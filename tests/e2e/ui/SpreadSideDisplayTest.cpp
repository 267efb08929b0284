// The first opening of the windows that open beside the spread chart (the
// pair entry form 鞘仕掛設定, the conditions windows 仕掛決裁検出設定 and
// 鞘シミュレーション設定), on a real X display with a window manager: each
// stands against the chart's right edge at its top where the screen has room
// there, and else at the chart's right end below its menu; either way its frame
// covers neither the chart's menu bar nor any text the chart drew (the legs'
// labels, 鞘平均, the scale and the messages of the form's b key). They stood
// at the screen's top-left corner, over the menu and the labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <string>

#include "OnDisplay.h"
#include "TempDir.h"
#include "TextProbe.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaDraw.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaSimCndtnForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowPlace.h"

namespace {

using velmora_test::Framed;
using velmora_test::Settle;

constexpr const char* kSpreadSideFolderVar = "VELMORA_SPREAD_SIDE_FOLDER";

std::string At(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// What the spread chart shows now, in screen coordinates: its menu bar, and
// every text its redraw writes (through a probe on its canvas).
struct ChartShows {
  QRect frame, menu;
  std::vector<std::pair<QRect, std::string>> texts;
};

ChartShows ChartNow() {
  ChartShows s;
  TSayaChartForm* chart = SayaChartForm;
  s.frame = chart->frameGeometry();
  QMenuBar* bar = chart->menuBar();
  s.menu = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  velmora_test::TextProbe probe(chart->Surface()->Canvas());
  const auto keep = SayaChartLink.Canvas;
  SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
  nav::Call(nav::SayaChartDraw);
  SayaChartLink.Canvas = keep;
  const QPoint origin = chart->Surface()->mapToGlobal(QPoint(0, 0));
  for (const auto& t : probe.texts)
    if (t.right > t.left && t.bottom > t.top)
      s.texts.emplace_back(QRect(QPoint(t.left, t.top), QPoint(t.right - 1, t.bottom - 1)).translated(origin), t.text);
  return s;
}

// The window beside the chart: on the screen, clear of the chart's menu and
// texts; against the chart's right edge at its top where the screen has the
// room.
void StandsBeside(QWidget* w, const char* name) {
  ASSERT_TRUE(w) << name << " did not open";
  ASSERT_TRUE(Framed(w)) << name << " was not framed";
  const QRect frame = w->frameGeometry();
  const ChartShows chart = ChartNow();
  ASSERT_GE(chart.texts.size(), 10u) << "the chart drew no texts";
  EXPECT_TRUE(platform::AvailableArea().contains(frame)) << name << " at " << At(frame);
  EXPECT_FALSE(frame.intersects(chart.menu)) << name << " at " << At(frame) << " over the menu at " << At(chart.menu);
  for (const auto& [r, text] : chart.texts)
    EXPECT_FALSE(frame.intersects(r)) << name << " at " << At(frame) << " over 「" << text << "」 at " << At(r);
  const bool room = chart.frame.right() + 1 + frame.width() <= platform::AvailableArea().right() + 1;
  if (room) {
    EXPECT_EQ(frame.left(), chart.frame.right() + 1) << name;
    EXPECT_EQ(frame.top(), chart.frame.top()) << name;
  } else {
    // at the chart's right end, below its menu
    EXPECT_GT(frame.left(), chart.frame.center().x()) << name << " at " << At(frame);
    EXPECT_GT(frame.top(), chart.menu.bottom()) << name << " at " << At(frame);
  }
}

// The child: the spread chart from the title, then the three windows' first
// openings (the position file knows none of them).
TEST(SpreadSideOnDisplay, DISABLED_FirstOpenings) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kSpreadSideFolderVar, "WindowsBesideTheSpreadChartLeaveItsMenuAndTextsInSight", dialogs));
  ASSERT_TRUE(Framed(VelmoraForm));
  AppMode = 1;
  VelmoraForm->MenuSayaChartDirectClick();
  ASSERT_TRUE(SayaChartForm);
  ASSERT_TRUE(Framed(SayaChartForm));

  nav::Call(nav::SayaShikakeOpen);
  ASSERT_NO_FATAL_FAILURE(StandsBeside(SayaShikakeForm, "鞘仕掛設定"));
  // the form's b: a message on the chart, in sight
  for (int k = 0; k < 2; ++k) {
    auto press = platform::VkToQKeyEvent('B', 0, QEvent::KeyPress);
    QApplication::sendEvent(SayaShikakeForm, press.get());
    Settle();
  }
  ASSERT_NO_FATAL_FAILURE(StandsBeside(SayaShikakeForm, "鞘仕掛設定 after b"));
  nav::Call(nav::SayaShikakeFormRelease);
  Settle();

  nav::Call(nav::SayaKensyutuJokenOpen);
  ASSERT_NO_FATAL_FAILURE(StandsBeside(SayaSimCndtnForm, "仕掛決裁検出設定"));
  velmora_test::WindowsRelease();
}

// The simulation layout of the conditions window keeps the same place as the
// detection layout: its own first opening, in a folder of its own.

TEST(SpreadSideOnDisplay, DISABLED_FirstSimulationOpening) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kSpreadSideFolderVar, "WindowsBesideTheSpreadChartLeaveItsMenuAndTextsInSight", dialogs));
  ASSERT_TRUE(Framed(VelmoraForm));
  AppMode = 1;
  VelmoraForm->MenuSayaChartDirectClick();
  ASSERT_TRUE(SayaChartForm);
  ASSERT_TRUE(Framed(SayaChartForm));
  nav::Call(nav::SayaSimJokenOpen);
  ASSERT_NO_FATAL_FAILURE(StandsBeside(SayaSimCndtnForm, "鞘シミュレーション設定"));
  velmora_test::WindowsRelease();
}

TEST(SpreadSideOnDisplay, WindowsBesideTheSpreadChartLeaveItsMenuAndTextsInSight) {
  velmora_test::TempDir dir;
  const std::string read = dir.path() + "/read/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(read));
  // the walk's screen, where the chart leaves no room at its right, and a
  // wide one that has the room
  for (const char* size : {"1600x1000", "2560x1440"}) {
    SCOPED_TRACE(size);
    velmora_test::VirtualDisplay display;
    if (const std::string why = display.Start(dir.path() + "/wm-ready-" + size, size); !why.empty())
      VELMORA_SKIP_WITHOUT_DISPLAY(why);
    for (const char* child : {"SpreadSideOnDisplay.DISABLED_FirstOpenings", "SpreadSideOnDisplay.DISABLED_FirstSimulationOpening"}) {
      // a fresh copy of the read folder: no window has a place there yet
      const std::string folder = dir.path() + "/" + size + "-" + std::to_string(std::hash<std::string>{}(child)) + "/";
      ASSERT_EQ(QProcess::execute("cp", {"-a", QString::fromStdString(read), QString::fromStdString(folder)}), 0);
      ASSERT_NO_FATAL_FAILURE(velmora_test::RunOnDisplay(display, child, {{kSpreadSideFolderVar, folder}}));
    }
  }
}

}  // namespace
