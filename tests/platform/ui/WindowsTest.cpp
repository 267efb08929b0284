// Where windows and boxes open, the keys their captions name, and Qt's own
// dialogs in Japanese.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QLocale>
#include <QToolButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>

#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/WindowPlace.h"

namespace {

TEST(WindowPlace, BoundsAreFittedToTheFreeArea) {
  const QRect area(0, 0, 1366, 728);  // 1366 x 768 less a task bar
  const QMargins frame(4, 28, 4, 4);
  struct Case {
    const char* what;
    QRect wanted, expected;
  } cases[] = {
      {"inside stays", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"off the right edge moves left", {700, 100, 998, 600}, {364, 100, 998, 600}},
      {"title bar above the screen moves down", {100, 0, 800, 600}, {100, 28, 800, 600}},
      {"left of the screen moves right", {-300, 50, 800, 600}, {4, 50, 800, 600}},
      {"below the screen moves up", {100, 500, 800, 600}, {100, 124, 800, 600}},
      {"wider and higher than the screen shrinks", {50, 0, 1800, 1000}, {4, 28, 1358, 696}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect got = platform::FitToArea(c.wanted, area, frame);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(area.contains(got.marginsAdded(frame)));
  }
  // an area that does not start at 0, 0 (a task bar on the left)
  EXPECT_EQ(platform::FitToArea({0, 0, 400, 300}, {60, 0, 1306, 768}, {}), QRect(60, 0, 400, 300));
}

TEST(WindowPlace, PlaceWindowUsesTheAreaSetForTests) {
  platform::SetAvailableAreaForTest({0, 0, 1366, 728});
  QWidget w;
  platform::PlaceWindow(&w, {900, -40, 1400, 900});
  EXPECT_TRUE(QRect(0, 0, 1366, 728).contains(w.frameGeometry()));
  EXPECT_EQ(w.width(), 1366 - platform::FrameOf(&w).left() - platform::FrameOf(&w).right());
  platform::SetAvailableAreaForTest({});
}

// Between two boxes no window is active: a box opens over the program's
// always-on-top window, else it would open beneath it.
TEST(DialogParent, BoxesOpenOverTheAlwaysOnTopWindow) {
  QWidget chart;
  chart.show();
  QMainWindow grid;
  grid.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  grid.show();
  QWidget hidden;
  const QWidgetList tops{&hidden, &chart, &grid};
  EXPECT_EQ(platform::DialogParentAmong(nullptr, tops), &grid);
  // the chart active: the grid would still cover the box
  EXPECT_EQ(platform::DialogParentAmong(&chart, tops), &grid);
  // the grid itself active, or no window on top: the active window
  EXPECT_EQ(platform::DialogParentAmong(&grid, tops), &grid);
  grid.hide();
  EXPECT_EQ(platform::DialogParentAmong(&chart, tops), &chart);
  EXPECT_EQ(platform::DialogParentAmong(nullptr, tops), &chart);
  chart.hide();
  EXPECT_EQ(platform::DialogParentAmong(nullptr, tops), nullptr);
}

TEST(CaptionKeys, FunctionKeyOfACaption) {
  const struct {
    const char* caption;
    int vk;
  } cases[] = {{"Ｆ8株価ファイル出力", platform::VK_F8}, {"F9ＦＯＮＴ設定", platform::VK_F9},
               {"F10プリンター設定", platform::VK_F10}, {"F11株価印刷", platform::VK_F11},
               {"F1ESC:終了", platform::VK_F1},        {"F12Help", platform::VK_F12},
               {"Ｆ１０全角", platform::VK_F10},        {"F11:株価OUT PUT", platform::VK_F11},
               {"Esc終了", 0},                          {"Ｆｉｌｅ出力", 0},
               {"F13", 0},                              {"F0", 0},
               {"", 0},                                 {"FONT", 0}};
  for (const auto& c : cases) EXPECT_EQ(platform::CaptionFunctionKey(QString::fromUtf8(c.caption)), c.vk) << c.caption;
}

TEST(CaptionKeys, TheShownItemOfTheKeyRuns) {
  QMainWindow w;
  QAction* hidden = w.menuBar()->addAction(QString::fromUtf8("F11鞘株価印刷"));
  hidden->setVisible(false);
  QAction* shown = w.menuBar()->addAction(QString::fromUtf8("F11株価印刷"));
  QAction* off = w.menuBar()->addAction(QString::fromUtf8("F10プリンター設定"));
  off->setEnabled(false);
  QSignalSpy hiddenSpy(hidden, &QAction::triggered), shownSpy(shown, &QAction::triggered),
      offSpy(off, &QAction::triggered);
  EXPECT_TRUE(platform::TriggerCaptionKey(w.menuBar(), platform::VK_F11));
  EXPECT_FALSE(platform::TriggerCaptionKey(w.menuBar(), platform::VK_F10));
  EXPECT_FALSE(platform::TriggerCaptionKey(w.menuBar(), platform::VK_F9));
  EXPECT_EQ(hiddenSpy.count(), 0);
  EXPECT_EQ(shownSpy.count(), 1);
  EXPECT_EQ(offSpy.count(), 0);
}

TEST(QtCatalogue, QtsOwnDialogsSpeakJapanese) {
  ASSERT_TRUE(platform::LoadQtJapanese(*QCoreApplication::instance()))
      << "Qt's Japanese catalogue is missing (scripts/install-deps.sh installs it)";
  const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
  EXPECT_NE(cancel, QStringLiteral("Cancel"));
  EXPECT_EQ(cancel, QString::fromUtf8("キャンセル"));
}

// A machine whose locale is C still gets Japanese month and day names in the
// date pickers' calendars and Japanese dates and sizes in the file dialogs.
TEST(QtCatalogue, WidgetsSpeakJapaneseOnAMachineOfAnotherLocale) {
  const QLocale machine;
  QLocale::setDefault(QLocale::c());
  ASSERT_TRUE(platform::LoadQtJapanese(*QCoreApplication::instance()));
  QCalendarWidget calendar;
  calendar.setSelectedDate(QDate(2026, 11, 20));
  EXPECT_EQ(calendar.locale().language(), QLocale::Japanese);
  auto* month = calendar.findChild<QToolButton*>("qt_calendar_monthbutton");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text(), QString::fromUtf8("11月"));
  EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QString::fromUtf8("月"));
  const QString when = QLocale().toString(QDateTime(QDate(2026, 12, 13), QTime(21, 41, 44)), QLocale::ShortFormat);
  EXPECT_TRUE(when.startsWith("2026/12/13")) << when.toStdString();
  EXPECT_FALSE(QLocale().formattedDataSize(485).contains("bytes")) << QLocale().formattedDataSize(485).toStdString();
  QLocale::setDefault(machine);
}

}  // namespace
