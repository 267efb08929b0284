// F2Dir設定 from a pair's leg chart, on a real X display with a window
// manager, every key typed by xdotool where the keyboard is: pair title F8
// (the spread chart), F1 (leg A on the stock chart), Ctrl+T (the settings
// window), F2 with a file of the other data folder picked. The change
// closes the leg chart and the spread chart, which go down to the title
// screen; the user is still on the settings window, in front of the title
// and with the keyboard, and its Esc goes down to the title (not the
// title's quit question). Both ways: from the folder the program started on
// to its copy, and back. Offscreen the window manager's putting the title
// over the settings window is played by the test: the settings window
// comes back in front with the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ChartDrive.h"
#include "OnDisplay.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "app/Kinds.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/FolderLock.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "settings/ui/TeisuSet.h"

namespace {

using velmora_test::Framed;

constexpr const char* kFromVar = "VELMORA_SETTINGS_CHANGE_FROM";
constexpr const char* kToVar = "VELMORA_SETTINGS_CHANGE_TO";

// The window of the program the window manager has made active (null: none
// of the program's).
QWidget* ActiveOnDisplay() {
  QProcess p;
  p.start("xdotool", {"getactivewindow"});
  if (!p.waitForFinished(3000) || p.exitCode() != 0) return nullptr;
  const WId id = p.readAllStandardOutput().trimmed().toULongLong();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->internalWinId() == id) return w;
  return nullptr;
}

// The program's shown windows from the bottom of the screen's stack to its
// top, as the window manager stacks them.
std::vector<QWidget*> Stacked() {
  QProcess p;
  p.start("xprop", {"-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
  std::vector<QWidget*> out;
  if (!p.waitForFinished(3000) || p.exitCode() != 0) return out;
  const QString said = QString::fromLocal8Bit(p.readAllStandardOutput());
  const int at = said.indexOf('#');
  if (at < 0) return out;
  for (const QString& part : said.mid(at + 1).split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const WId id = part.trimmed().toULongLong(&ok, 16);
    if (!ok) continue;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->internalWinId() == id) out.push_back(w);
  }
  return out;
}

// Whether `top` stands over `below` on the screen.
bool Over(QWidget* top, QWidget* below) {
  const std::vector<QWidget*> s = Stacked();
  const auto t = std::find(s.begin(), s.end(), top), b = std::find(s.begin(), s.end(), below);
  return t != s.end() && b != s.end() && t > b;
}

// Waits until `want()` has the keyboard, for the window manager and for Qt,
// and stands over the title when `overTitle`: that window, or null after
// five seconds. A moment more then, for a window shown late to come over it.
QWidget* KeyboardWith(const std::function<QWidget*()>& want, bool overTitle = false) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    QTest::qWait(50);
    QWidget* w = want();
    if (!w || !w->isVisible()) continue;
    if (ActiveOnDisplay() != w || QApplication::activeWindow() != w || !Framed(w)) continue;
    if (overTitle && !Over(w, VelmoraForm.data())) continue;
    QTest::qWait(700);
    if (ActiveOnDisplay() != w || (overTitle && !Over(w, VelmoraForm.data()))) continue;
    return w;
  }
  return nullptr;
}

std::string Where() {
  std::string s = "active: ";
  s += ActiveOnDisplay() ? ActiveOnDisplay()->objectName().toStdString() : "none";
  s += "; stacked:";
  for (QWidget* w : Stacked()) s += " " + w->objectName().toStdString();
  return s;
}

void TypeInSettings(const char* key, const std::function<QWidget*()>& then, const char* what, bool overTitle = false) {
  ASSERT_TRUE(velmora_test::Xdotool({"key", key})) << key;
  ASSERT_TRUE(KeyboardWith(then, overTitle)) << "after " << key << " " << what << " does not have the keyboard"
                                             << (overTitle ? " in front of the title" : "") << " (" << Where()
                                             << ")";
}

QWidget* Title() { return VelmoraForm.data(); }
QWidget* Spread() { return SayaChartForm.data(); }
QWidget* Leg() { return DremaltForm.data(); }
QWidget* Settings() { return TeisuSetForm.data(); }

// The child: the program on the display in the first folder.
TEST(SettingsFolderChangeOnDisplay, DISABLED_FromALegChart) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kFromVar, "SettingsStayInFrontAfterAChangeFromALegChart", dialogs));
  const std::string folders[] = {std::getenv(kToVar), std::getenv(kFromVar)};
  ASSERT_TRUE(KeyboardWith(Title)) << "the title screen does not have the keyboard at the start";
  for (const std::string& to : folders) {
    SCOPED_TRACE("to " + to);
    ASSERT_NO_FATAL_FAILURE(TypeInSettings("F8", Spread, "the spread chart"));
    ASSERT_NO_FATAL_FAILURE(TypeInSettings("F1", Leg, "the leg chart"));
    ASSERT_TRUE(IsSayaLegKind(ChartKind));
    ASSERT_NO_FATAL_FAILURE(TypeInSettings("ctrl+t", Settings, "the settings window"));
    dialogs.Clear();
    dialogs.File(to + "WebHosts.txt");
    ASSERT_NO_FATAL_FAILURE(TypeInSettings("F2", Settings, "the settings window", true));
    EXPECT_EQ(to, DataFolder) << ::testing::PrintToString(dialogs.Texts());
    EXPECT_FALSE(SayaChartForm && SayaChartForm->isVisible());
    EXPECT_FALSE(DremaltForm && DremaltForm->isVisible());
    // Esc: the settings window closes down to the title, which has the keyboard
    dialogs.Clear();
    ASSERT_NO_FATAL_FAILURE(TypeInSettings("Escape", Title, "the title"));
    EXPECT_FALSE(TeisuSetForm && TeisuSetForm->isVisible());
    EXPECT_FALSE(dialogs.Saw("終了しますか")) << "Esc asked to quit";
  }
  velmora_test::WindowsRelease();
}

TEST(SettingsFolderChangeOnDisplay, SettingsStayInFrontAfterAChangeFromALegChart) {
  velmora_test::TempDir dir;
  velmora_test::VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty())
    VELMORA_SKIP_WITHOUT_DISPLAY(why);
  if (const std::string why = velmora_test::XdotoolMissing(); !why.empty())
    GTEST_SKIP() << why << ": the keys are typed where the window manager has the keyboard";
  if (QStandardPaths::findExecutable("xprop").isEmpty())
    GTEST_SKIP() << "xprop is not installed: the windows' stacking is read with it";
  const std::string x = dir.path() + "/X/", y = dir.path() + "/Y/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(x));
  std::filesystem::copy(x, y, std::filesystem::copy_options::recursive);
  std::filesystem::remove(y + platform::FolderLockFileName);
  ASSERT_NO_FATAL_FAILURE(velmora_test::RunOnDisplay(display, "SettingsFolderChangeOnDisplay.DISABLED_FromALegChart",
                                                     {{kFromVar, x}, {kToVar, y}}));
}

// Offscreen, the same road; the window manager's part played by the test:
// the title the change showed again is activated, as a window manager
// activates a window it maps. The settings window takes the keyboard back.
class SettingsFolderChangeOffscreen : public ::testing::Test, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }
};

TEST_F(SettingsFolderChangeOffscreen, TheSettingsWindowTakesTheKeyboardBackFromTheTitleTheChangeShowed) {
  for (const std::string& to : {y_, x_}) {
    SCOPED_TRACE("to " + to);
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    {
      auto down = platform::VkToQKeyEvent(platform::VK_F1, 0, QEvent::KeyPress);
      QApplication::sendEvent(SayaChartForm->Surface(), down.get());
      auto up = platform::VkToQKeyEvent(platform::VK_F1, 0, QEvent::KeyRelease);
      if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
      velmora_test::Flush();
    }
    ASSERT_TRUE(DremaltForm && IsSayaLegKind(ChartKind)) << "F1 showed no leg chart";
    ASSERT_FALSE(VelmoraForm->isVisible()) << "the title is in sight over the spread chart";
    velmora_test::ChartKey('T', platform::ssCtrl);
    ASSERT_TRUE(TeisuSetForm);
    ASSERT_TRUE(SwitchTo(to)) << ::testing::PrintToString(dialogs_.Texts());
    ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible()) << "the change did not go down to the title";
    ASSERT_TRUE(TeisuSetForm && TeisuSetForm->isVisible());
    // the window manager maps the title and hands it the keyboard
    VelmoraForm->raise();
    VelmoraForm->activateWindow();
    velmora_test::Flush();
    QTest::qWait(20);
    velmora_test::Flush();
    EXPECT_EQ(static_cast<QWidget*>(TeisuSetForm), QApplication::activeWindow())
        << "the title the change showed kept the keyboard";
    // Esc: down to the title
    TeisuSetForm->EscClick();
    velmora_test::Flush();
    EXPECT_FALSE(TeisuSetForm && TeisuSetForm->isVisible());
    ASSERT_TRUE(VelmoraForm && VelmoraForm->isVisible());
  }
}

}  // namespace
