#pragma once
// What the tests on a real X display share. The offscreen platform draws no
// frames, moves no windows, hands no keyboard over and shows no pointer: where
// windows open once a window manager has framed them, who has the keyboard
// after a window closed and what the pointer's resting shows are seen only on
// a display. A test starts its own virtual display (Xvfb) with a window
// manager (openbox) and runs the program in a child process of its own test
// program there (a disabled test the parent names), which reports back by its
// exit and, where the parent compares starts, by a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <vector>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "frame/ui/Velmora.h"

namespace velmora_test {

// A virtual X display with a window manager, for as long as it lives.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() {
    Stop(wm_);
    Stop(x_);
  }

  // The display started (""), or why it could not be.
  std::string Start(const std::string& readyFile, const QString& size = "1920x1080") {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (xvfb.isEmpty()) return "Xvfb is not installed";
    if (openbox.isEmpty()) return "openbox is not installed";
    // -displayfd: Xvfb takes a free display and writes its number when ready
    x_.start(xvfb, {"-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp"});
    if (!x_.waitForStarted(5000)) return "Xvfb did not start: " + x_.errorString().toStdString();
    QByteArray number;
    QElapsedTimer t;
    t.start();
    while (!number.contains('\n') && t.elapsed() < 10000 && x_.state() == QProcess::Running)
      if (x_.waitForReadyRead(100)) number += x_.readAllStandardOutput();
    if (!number.contains('\n'))
      return "Xvfb gave no display: " + QString::fromLocal8Bit(x_.readAllStandardError()).toStdString();
    name_ = ":" + number.trimmed().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(name_));
    wm_.setProcessEnvironment(env);
    wm_.start(openbox, {"--sm-disable", "--startup", QString::fromStdString("touch " + readyFile)});
    if (!wm_.waitForStarted(5000)) return "openbox did not start: " + wm_.errorString().toStdString();
    t.restart();
    while (!QFile::exists(QString::fromStdString(readyFile)) && t.elapsed() < 10000 && wm_.state() == QProcess::Running)
      wm_.waitForFinished(50);
    if (!QFile::exists(QString::fromStdString(readyFile)))
      return "openbox did not come up: " + QString::fromLocal8Bit(wm_.readAllStandardError()).toStdString();
    return "";
  }
  const std::string& Name() const { return name_; }

 private:
  static void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
      p.kill();
      p.waitForFinished(3000);
    }
  }
  QProcess x_, wm_;
  std::string name_;
};

// Why a test that drives the pointer or moves windows as a user does cannot
// run here ("" when it can).
inline std::string XdotoolMissing() {
  return QStandardPaths::findExecutable("xdotool").isEmpty()
             ? "xdotool is not installed (scripts/install-deps.sh installs it)"
             : "";
}

// xdotool with these arguments on the display the program runs on; true when
// it did what it was asked.
inline bool Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

// Waits until the window manager has framed the shown window and left it
// where it is; false when it does not within five seconds.
inline bool Framed(QWidget* w) {
  QElapsedTimer t;
  t.start();
  QPoint last(-100000, -100000);
  int still = 0;
  while (t.elapsed() < 5000) {
    QTest::qWait(20);
    if (!w || !w->isVisible() || !w->windowHandle() || w->windowHandle()->frameMargins().isNull()) continue;
    if (w->pos() != last) {
      last = w->pos();
      still = 0;
    } else if (++still == 5) {
      return true;
    }
  }
  return false;
}

// Closed windows deleted and the events they leave handled.
inline void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::qWait(50);
}

// The demo folder made in `folder` (a path ending in "/"), taken over at a
// first start and its prices read, offscreen in this process: the windows
// the children open need read prices.
inline void DemoFolderRead(const std::string& folder) {
  QString oldDir;
  ASSERT_NO_FATAL_FAILURE(DemoFolderEnter(folder, &oldDir));
  {
    RegisterAllWindows();
    ScriptedDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(DemoTitleRead(dialogs));
    WindowsRelease();
  }
  QDir::setCurrent(oldDir);
}

// A child's start: the program on the display in the folder its parent made
// (named by `folderVar`), on the demo's clock, the title shown; `dialogs`
// answers what it asks.
inline void ChildProgramStart(const char* folderVar, const char* parent, ScriptedDialogs& dialogs) {
  const char* folder = std::getenv(folderVar);
  ASSERT_TRUE(folder) << "run by " << parent;
  DemoClockSet();
  QDir::setCurrent(QString::fromUtf8(folder));
  RegisterAllWindows();
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
}

// Runs the disabled test `childTest` (Suite.DISABLED_Name) of this program on
// the display, with `vars` added to its environment; fails the calling test
// with the child's output when it fails or does not end within `seconds`.
inline void RunOnDisplay(const VirtualDisplay& display, const std::string& childTest,
                         const std::vector<std::pair<std::string, std::string>>& vars, int seconds = 180) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display.Name()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  for (const auto& [k, v] : vars) env.insert(QString::fromStdString(k), QString::fromStdString(v));
  // the child runs its one test whole, wherever this one's results go
  for (const char* v : {"GTEST_OUTPUT", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
    env.remove(v);
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", QString::fromStdString("--gtest_filter=" + childTest)});
  ASSERT_TRUE(child.waitForFinished(seconds * 1000)) << childTest << " did not end";
  const std::string said = QString::fromLocal8Bit(child.readAll()).toStdString();
  ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << childTest << " crashed:\n" << said;
  ASSERT_EQ(child.exitCode(), 0) << childTest << " failed:\n" << said;
  ASSERT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << childTest << " ran no test:\n" << said;
}

// The skip of a test that found no display to run on.
#define VELMORA_SKIP_WITHOUT_DISPLAY(why)                                                              \
  GTEST_SKIP() << "no virtual display with a window manager (" << (why)                               \
               << "): window frames, the keyboard's owner and the pointer need a real display; "     \
                  "scripts/install-deps.sh installs Xvfb and openbox"

}  // namespace velmora_test
