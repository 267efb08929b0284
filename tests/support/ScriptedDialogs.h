#pragma once
// Scripted dialog service for tests: answers are queued, every shown text is
// recorded, and a dialog with no queued answer fails the test.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace velmora_test {

struct ShownDialog {
  std::string kind;  // "yesno", "yesnocancel", "choose", "info", "warning", "input", "password", "open", "save", "colour"
  std::string text;
  std::string caption;
  platform::DialogPos pos;
};

class ScriptedDialogs : public platform::DialogService {
 public:
  ScriptedDialogs();   // installs itself
  ~ScriptedDialogs() override;  // uninstalls; fails when answers are left over

  // Queue answers in the order the dialogs will appear.
  ScriptedDialogs& Answer(platform::DialogResult r);
  ScriptedDialogs& Yes() { return Answer(platform::DialogResult::Yes); }
  ScriptedDialogs& No() { return Answer(platform::DialogResult::No); }
  ScriptedDialogs& Cancel() { return Answer(platform::DialogResult::Cancel); }
  ScriptedDialogs& Input(const std::string& text);  // input prompt answer
  ScriptedDialogs& InputCancel();  // prompt cancelled: InputBox returns the default, InputQuery nothing
  ScriptedDialogs& File(const std::string& path);     // file dialog answer ("" = cancelled)
  ScriptedDialogs& Colour(uint32_t colour);           // colour dialog answer (0x00BBGGRR)
  ScriptedDialogs& ColourCancel();
  // Information and warning boxes need no answer; they are only recorded.
  // With AllowUnexpected(true), unanswered questions get No / Cancel / default.
  void AllowUnexpected(bool allow) { allowUnexpected_ = allow; }

  const std::vector<ShownDialog>& Shown() const { return shown_; }
  std::vector<std::string> Texts() const;
  bool Saw(const std::string& fragment) const;
  void Clear() { shown_.clear(); }
  // Drops the answers no dialog took (a road that may stop before it asks).
  void DropAnswers() { answers_.clear(); }

  platform::DialogResult ConfirmYesNo(const std::string& text, const std::string& caption, platform::DialogPos pos) override;
  platform::DialogResult ConfirmYesNoCancel(const std::string& text, const std::string& caption, platform::DialogPos pos) override;
  void Information(const std::string& text, const std::string& caption, platform::DialogPos pos) override;
  void Warning(const std::string& text, const std::string& caption, platform::DialogPos pos) override;
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) override;
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt, const std::string& def) override;
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder, const std::string& filter) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& folder, const std::string& filter) override;
  std::optional<uint32_t> ChooseColor(uint32_t initial) override;
  // Takes a queued button answer (recorded as "choose"); a password prompt
  // takes a queued Input text or InputCancel (recorded as "password").
  platform::DialogResult Choose(const std::string& text, const std::string& caption, platform::DialogPos pos,
                                const std::vector<platform::DialogResult>& buttons) override;
  std::optional<std::string> PasswordBox(const std::string& caption, const std::string& prompt) override;
  ScriptedDialogs& Abort() { return Answer(platform::DialogResult::Abort); }
  ScriptedDialogs& Ok() { return Answer(platform::DialogResult::Ok); }

 private:
  struct Answer_ {
    enum Kind { Result, Text, TextCancel, FilePath, Color, ColorCancel } kind;
    platform::DialogResult result{};
    std::string text;
    uint32_t colour = 0;
  };
  bool Take(const char* kind, Answer_& out);
  std::deque<Answer_> answers_;
  std::vector<ShownDialog> shown_;
  bool allowUnexpected_ = false;
};

// Installed by the test main: restores the silent dialog service after each test.
class DialogGuardListener : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { platform::SetDialogService(nullptr); }
};

}  // namespace velmora_test
