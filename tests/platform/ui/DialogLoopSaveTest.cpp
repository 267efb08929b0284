// A dialog's own loop handles the windows' events while the command that
// asked waits, maybe inside a save of its own: a save another window makes
// meanwhile (a timer's, a click's) is a save of its own, on disk when it
// returns, never held in the asking command's transaction (nor dropped with
// it). Each kind of the program's boxes: a message, a yes/no question, a
// prompt, a file dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/ui/QtDialogs.h"

namespace {

struct DialogLoopCase {
  const char* name;
  const char* what;
  std::function<void(platform::QtDialogs&)> ask;
};

const DialogLoopCase kDialogLoopCases[] = {
    {"Message", "a message", [](platform::QtDialogs& d) { d.Information("お知らせ", "", {}); }},
    {"YesNo", "a yes/no question", [](platform::QtDialogs& d) { (void)d.ConfirmYesNo("よろしいですか？", "", {}); }},
    {"Prompt", "a prompt", [](platform::QtDialogs& d) { (void)d.InputQuery("記入", "金額を記入", "0"); }},
    {"FileDialog", "a file dialog", [](platform::QtDialogs& d) { (void)d.OpenFileName("開く", "", "*.*"); }},
};

class DialogLoopSave : public ::testing::TestWithParam<DialogLoopCase> {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    asked_ = dir_ / "asked.dat";
    window_ = dir_ / "window.dat";
    velmora_test::Spit(asked_, "before");
    velmora_test::Spit(window_, "before");
  }
  void TearDown() override { platform::ResetJournalState(); }

  velmora_test::TempDir dir_;
  std::string asked_, window_;
};

TEST_P(DialogLoopSave, AWindowsSaveWhileTheBoxWaitsIsOnDiskWhenItReturns) {
  const DialogLoopCase& c = GetParam();
  platform::QtDialogs dialogs;
  std::string onDiskInLoop;
  bool ranInLoop = false;
  {
    platform::Transaction command;  // the asking command's save, held
    ASSERT_TRUE(platform::WriteFileAtomic(asked_, "asked"));
    QTimer::singleShot(0, [&] {
      ranInLoop = true;
      EXPECT_TRUE(platform::WriteFileAtomic(window_, "window"));  // the other window's save
      onDiskInLoop = velmora_test::DiskBytes(window_);
      if (QWidget* box = QApplication::activeModalWidget())
        if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
    });
    c.ask(dialogs);
    ASSERT_TRUE(ranInLoop) << "the box's loop ran nothing";
    // the asking command goes no further: its save dropped
  }
  EXPECT_EQ("window", onDiskInLoop) << "the window's save, made while " << c.what << " waited, was held";
  EXPECT_EQ("window", velmora_test::DiskBytes(window_)) << "the window's save went with the asking command's";
  EXPECT_EQ("before", velmora_test::DiskBytes(asked_));
}

INSTANTIATE_TEST_SUITE_P(Boxes, DialogLoopSave, ::testing::ValuesIn(kDialogLoopCases),
                         [](const ::testing::TestParamInfo<DialogLoopCase>& i) { return std::string(i.param.name); });

}  // namespace
