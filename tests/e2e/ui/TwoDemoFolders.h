#pragma once
// Two data folders for a change of folder: X, the demo folder the program
// starts on (held, its title read), and Y, a copy of it made after the start
// (without X's lock file). A fixture takes it beside its gtest base and calls
// FoldersEnter() from SetUp and FoldersLeave() from TearDown.
#include <QAction>
#include <QDir>
#include <QString>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ChartDrive.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/FolderLock.h"
#include "settings/ui/TeisuSet.h"

namespace velmora_test {

class TwoDemoFolders {
 public:
  void FoldersEnter() {
    x_ = dir_.path() + "/X/";
    y_ = dir_.path() + "/Y/";
    ASSERT_NO_FATAL_FAILURE(DemoFolderEnter(x_, &oldDir_));
    ASSERT_TRUE(platform::FolderLockTake(x_.substr(0, x_.size() - 1)));
    RegisterAllWindows();
    ASSERT_NO_FATAL_FAILURE(DemoTitleRead(dialogs_));
    dialogs_.AllowUnexpected(true);
    Flush();
    std::filesystem::copy(x_, y_, std::filesystem::copy_options::recursive);
    std::filesystem::remove(y_ + platform::FolderLockFileName);
  }
  void FoldersLeave() {
    WindowsRelease();
    Flush();
    platform::FolderLockRelease();
    QDir::setCurrent(oldDir_);
  }
  // The settings window's F2Dir設定 to a file of `to` (the window opened
  // when it is not); true when the data folder changed.
  bool SwitchTo(const std::string& to) {
    dialogs_.Clear();
    if (!TeisuSetForm) nav::Call(nav::TeisuSetForm);
    EXPECT_TRUE(TeisuSetForm);
    if (!TeisuSetForm) return false;
    dialogs_.File(to + "銘柄Data.dat");
    TeisuSetForm->DirSettei->trigger();
    Flush();
    return DataFolder == to;
  }

  TempDir dir_;
  std::string x_, y_;
  QString oldDir_;
  ScriptedDialogs dialogs_;
};

}  // namespace velmora_test
