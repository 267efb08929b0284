// The memo window opened while it is open: for the file it holds, or for
// another file. Typing is judged against the disk: opening the same file
// again keeps it unsaved; opening another file saves it into its own file
// first (dated for a memo, unchanged for a text with a target), and the other
// file starts from what is on disk for it. Files are read back from disk.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

constexpr int32_t kDay20231011 = 45210;

// The lines of a text file joined with LF; "<missing>" when there is none.
std::string OnDisk(const std::string& path) {
  if (!platform::FileExists(path)) return "<missing>";
  std::vector<std::string> lines;
  EXPECT_TRUE(platform::ReadTextLines(path, lines)) << path;
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

class MemoOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    RegisterFrameWindows();
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
    platform::SetFixedClock(kDay20231011, 10, 0);
    dialogs_.AllowUnexpected(true);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  // An opening as the chart's Insﾒﾓ makes it (no target), or as a help
  // text's (`target` set).
  static void Open(const std::string& file, const std::string& caption, const std::string& target = "") {
    MemoTargetFile = target;
    MemoFormOpen(file, caption);
    ASSERT_TRUE(MemoForm);
  }
  static void Type(const char* text) { MemoForm->MemoText->setPlainText(QString::fromUtf8(text)); }
  static std::string Shown() { return MemoForm->MemoText->toPlainText().toStdString(); }

  TempDir dir_;
  QString oldDir_;
  ScriptedDialogs dialogs_;
};

// Insﾒﾓ on a memo, text typed, Insﾒﾓ again on the same memo: the typing is
// still shown and still unsaved, whether the memo had a file or not, so the
// folder change's save writes it (dated) into that memo.
TEST_F(MemoOpening, TheSameMemoOpenedAgainKeepsTheTypingUnsaved) {
  for (const bool hasFile : {false, true}) {
    SCOPED_TRACE(hasFile ? "the memo has a file" : "the memo has no file yet");
    const std::string memo = MemoPathOf(1301);
    std::filesystem::remove(memo);
    if (hasFile) {
      ASSERT_TRUE(platform::WriteTextLines(memo, {"2023/10/10", "買い候補"}));
    }
    const std::string before = OnDisk(memo);
    ASSERT_NO_FATAL_FAILURE(Open(memo, "1301 潮見水産"));
    Type("2023/10/10\n買い候補\n様子見");
    ASSERT_NO_FATAL_FAILURE(Open(memo, "1301 潮見水産"));
    EXPECT_EQ("2023/10/10\n買い候補\n様子見", Shown());
    EXPECT_TRUE(MemoForm->Unsaved());
    EXPECT_EQ(before, OnDisk(memo)) << "opening again saved";
    ASSERT_TRUE(MemoForm->FolderSaveCheck());
    ASSERT_TRUE(MemoForm->FolderSave());
    EXPECT_EQ("2023/10/11\n買い候補\n様子見", OnDisk(memo));
    EXPECT_FALSE(MemoForm->Unsaved());
    // nothing typed since: opening again reads the file again
    ASSERT_NO_FATAL_FAILURE(Open(memo, "1301 潮見水産"));
    EXPECT_EQ(OnDisk(memo), Shown());
    MemoForm->ExitmemoClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The window holding typing for one file opened for another: the typing goes
// into its own file (a memo dated, a text with a target unchanged), the other
// file's window starts from that file (empty when it has none), and its
// F2:Save writes only its own typing into it.
TEST_F(MemoOpening, AnotherFileOpenedSavesTheTypingIntoItsOwnFileFirst) {
  struct Side {
    const char* what;
    std::string file, target, caption;
    std::vector<std::string> lines;  // on disk before (none: no file)
  };
  const std::string df = DataFolder;
  const Side memoWithFile{"a memo with a file", df + "メモ/1301.mem", "", "1301 潮見水産", {"2023/10/10", "買い候補"}};
  const Side memoNew{"a memo with no file", df + "メモ/1332.mem", "", "1332 白浜水産", {}};
  const Side pairMemo{"a pair memo with no file", df + "メモ/13017203.mem", "", "13017203:潮見水産vs東和自動車", {}};
  const Side help{"a help text", df + "Meigara.Hlp", df + "Meigara.Hlp", "ＨＥＬＰ", {"使い方"}};
  const Side otherHelp{"another help text", df + "Simultn.Hlp", df + "Simultn.Hlp", "ＨＥＬＰ２", {}};
  const struct {
    const Side& held;
    const Side& asked;
    const char* typed;
    std::string heldAfter;  // the held file on disk after the opening
  } cases[] = {
      {memoWithFile, memoNew, "2023/10/10\n買い候補\n追加", "2023/10/11\n買い候補\n追加"},
      {memoNew, memoWithFile, "新しいメモ", "2023/10/11\n新しいメモ"},
      {memoNew, pairMemo, "新しいメモ", "2023/10/11\n新しいメモ"},
      {pairMemo, memoNew, "鞘のメモ", "2023/10/11\n鞘のメモ"},
      {memoNew, help, "新しいメモ", "2023/10/11\n新しいメモ"},
      {help, memoNew, "使い方\n追記", "使い方\n追記"},
      {help, otherHelp, "使い方\n追記", "使い方\n追記"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.held.what) + " > " + c.asked.what);
    for (const Side* s : {&c.held, &c.asked}) {
      std::filesystem::remove(s->file);
      if (!s->lines.empty()) {
        ASSERT_TRUE(platform::WriteTextLines(s->file, s->lines));
      }
    }
    const std::string askedBefore = OnDisk(c.asked.file);
    ASSERT_NO_FATAL_FAILURE(Open(c.held.file, c.held.caption, c.held.target));
    Type(c.typed);
    dialogs_.Clear();
    ASSERT_NO_FATAL_FAILURE(Open(c.asked.file, c.asked.caption, c.asked.target));
    EXPECT_EQ(std::vector<std::string>{}, dialogs_.Texts());
    EXPECT_EQ(c.heldAfter, OnDisk(c.held.file)) << "the typing is not in its own file";
    EXPECT_EQ(askedBefore, OnDisk(c.asked.file)) << "the opening wrote the file opened";
    EXPECT_EQ(askedBefore == "<missing>" ? "" : askedBefore, Shown()) << "the window does not show the file opened";
    EXPECT_EQ(c.asked.caption, MemoForm->windowTitle().toStdString());
    EXPECT_EQ(c.asked.file, MemoFile);
    EXPECT_FALSE(MemoForm->Unsaved());
    // the file opened gets its own typing only
    Type("ここだけ");
    MemoForm->Save->trigger();
    EXPECT_EQ(c.asked.target.empty() ? "2023/10/11\nここだけ" : "ここだけ", OnDisk(c.asked.file));
    EXPECT_EQ(c.heldAfter, OnDisk(c.held.file));
    MemoForm->ExitmemoClick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(MemoForm);
  }
}

// The typing held cannot be saved into its own file: the opening of the
// other file is refused and said in Japanese; the window stays on its file
// with the typing, and nothing is written into the other file. Once the save
// can be made, the same opening goes through.
TEST_F(MemoOpening, ASaveThatFailsRefusesTheOpeningAndWritesNothingElsewhere) {
  const std::string held = MemoPathOf(1301), asked = MemoPathOf(1332);
  ASSERT_TRUE(platform::WriteTextLines(asked, {"2023/10/10", "様子見"}));
  ASSERT_NO_FATAL_FAILURE(Open(held, "1301 潮見水産"));
  Type("書きかけ");
  ASSERT_TRUE(platform::ForceDirectories(held));  // a folder at the memo's name: it cannot be written
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(Open(asked, "1332 白浜水産"));
  ASSERT_EQ(1u, dialogs_.Texts().size());
  const std::string told = dialogs_.Texts()[0];
  EXPECT_NE(std::string::npos, told.find("1301.mem")) << told;
  EXPECT_NE(std::string::npos, told.find("「1332 白浜水産」は開きませんでした")) << told;
  EXPECT_EQ("書きかけ", Shown());
  EXPECT_EQ("1301 潮見水産", MemoForm->windowTitle().toStdString());
  EXPECT_EQ(held, MemoFile);
  EXPECT_TRUE(MemoForm->Unsaved());
  EXPECT_EQ("2023/10/10\n様子見", OnDisk(asked));
  // F2:Save still aims at the window's own memo (and fails there, told)
  MemoForm->Save->trigger();
  EXPECT_EQ("2023/10/10\n様子見", OnDisk(asked));
  EXPECT_TRUE(platform::DirectoryExists(held));

  std::filesystem::remove(held);
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(Open(asked, "1332 白浜水産"));
  EXPECT_EQ(std::vector<std::string>{}, dialogs_.Texts());
  EXPECT_EQ("2023/10/11\n書きかけ", OnDisk(held));
  EXPECT_EQ("2023/10/10\n様子見", Shown());
  EXPECT_EQ(asked, MemoFile);
}

// Another window releases the memo window (the settings window's F1登録):
// the typing goes into its memo first; when it cannot, the user is told and
// the window stays with the typing.
TEST_F(MemoOpening, ReleasedByAnotherWindowTheTypingIsSavedFirst) {
  const std::string memo = MemoPathOf(1301);
  ASSERT_NO_FATAL_FAILURE(Open(memo, "1301 潮見水産"));
  Type("書きかけ");
  ASSERT_TRUE(platform::ForceDirectories(memo));
  dialogs_.Clear();
  nav::Call(nav::MemoFormRelease);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(MemoForm) << "the window went with the typing it could not save";
  EXPECT_EQ("書きかけ", Shown());
  ASSERT_EQ(1u, dialogs_.Texts().size());
  EXPECT_NE(std::string::npos, dialogs_.Texts()[0].find("閉じませんでした")) << dialogs_.Texts()[0];

  std::filesystem::remove(memo);
  nav::Call(nav::MemoFormRelease);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(MemoForm);
  EXPECT_EQ("2023/10/11\n書きかけ", OnDisk(memo));
  // nothing typed: released without a write
  ASSERT_NO_FATAL_FAILURE(Open(memo, "1301 潮見水産"));
  platform::SetFixedClock(kDay20231011 + 1, 10, 0);
  nav::Call(nav::MemoFormRelease);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(MemoForm);
  EXPECT_EQ("2023/10/11\n書きかけ", OnDisk(memo));
}

}  // namespace
