#pragma once
// A real X display for the tests of what only a display shows: a virtual
// display (Xvfb) with a window manager (openbox) that the test starts itself,
// and the program's windows run in a child process of the test program on it
// (one DISABLED_ test, run by its parent with the display in DISPLAY).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <utility>
#include <vector>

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

  // The display started ("" ), or why it could not be.
  std::string Start(const std::string& readyFile) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (xvfb.isEmpty()) return "Xvfb is not installed";
    if (openbox.isEmpty()) return "openbox is not installed";
    // -displayfd: Xvfb takes a free display and writes its number when ready
    x_.start(xvfb, {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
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

  // Runs this test program's `childTest` (a DISABLED_ test) on the display,
  // with `vars` added to its environment; it fails with the child's output
  // when the child fails.
  void RunChild(const std::string& childTest, const std::vector<std::pair<const char*, std::string>>& vars,
                const std::string& what) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(name_));
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const auto& [name, value] : vars) env.insert(name, QString::fromStdString(value));
    // the child runs its one test whole, wherever this one's results go
    for (const char* v : {"GTEST_OUTPUT", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
      env.remove(v);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", QString::fromStdString("--gtest_filter=" + childTest)});
    ASSERT_TRUE(child.waitForFinished(120000)) << what << " did not end";
    const std::string said = QString::fromLocal8Bit(child.readAll()).toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << what << " crashed:\n" << said;
    ASSERT_EQ(child.exitCode(), 0) << what << " failed:\n" << said;
  }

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

// Waits until the window manager has framed the shown window and left it
// where it is; false when it does not within five seconds.
inline bool Framed(QWidget* w) {
  QElapsedTimer t;
  t.start();
  QPoint last(-100000, -100000);
  int still = 0;
  while (t.elapsed() < 5000) {
    QTest::qWait(20);
    if (!w->windowHandle() || w->windowHandle()->frameMargins().isNull()) continue;
    if (w->pos() != last) {
      last = w->pos();
      still = 0;
    } else if (++still == 5) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora_test
