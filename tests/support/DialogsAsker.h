/*
 * Forwards each question or message of the Asker interface to the platform dialog functions and
 * hands their answer back unchanged, keeping nothing itself, so that code taking an Asker can be
 * driven by whatever answers those dialogs in a test.
 */
#pragma once
// An Asker for core tests that puts the questions to the dialog service, as a
// window's DialogAsker does, so ScriptedDialogs answers and records them.
#include "platform/Asker.h"
#include "platform/Dialogs.h"

namespace velmora_test {

struct DialogsAsker : platform::Asker {
  // Default arguments follow the static type: a call through platform::Asker& takes the defaults
  // declared there, not the ones repeated in these overrides.
  bool YesNo(const std::string& q, const std::string& caption = "") override { return platform::AskYesNo(q, caption); }
  std::string Input(const std::string& caption, const std::string& prompt, const std::string& def) override {
    return platform::Dialogs().InputBox(caption, prompt, def);
  }
  // The optional lets a caller tell no answer from an empty one, which the plain string of Input
  // cannot show.
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& def) override {
    return platform::Dialogs().InputQuery(caption, prompt, def);
  }
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder,
                                          const std::string& filter) override {
    return platform::Dialogs().OpenFileName(caption, folder, filter);
  }
  void Inform(const std::string& t, const std::string& caption = "") override { platform::ShowMessage(t, caption); }
  void Warn(const std::string& t, const std::string& caption = "") override { platform::ShowWarning(t, caption); }
  // Unlike Inform, this passes the caller's position on to the message.
  void InformAt(const std::string& text, const std::string& caption, platform::DialogPos pos) override {
    platform::ShowMessage(text, caption, pos);
  }
  platform::DialogResult YesNoCancel(const std::string& question, const std::string& caption = "") override {
    return platform::Dialogs().ConfirmYesNoCancel(question, caption, {});
  }
  platform::DialogResult Choose(const std::string& text, const std::string& caption,
                                const std::vector<platform::DialogResult>& buttons) override {
    return platform::Dialogs().Choose(text, caption, {}, buttons);
  }
  std::optional<std::string> Password(const std::string& caption, const std::string& prompt) override {
    return platform::Dialogs().PasswordBox(caption, prompt);
  }
};

// One for a test's commands.
inline platform::Asker& TestAsker() {
  // Built on the first call and shared by the whole process; DialogsAsker adds no fields, so it
  // carries nothing of its own from one test to the next.
  static DialogsAsker asker;
  return asker;
}

}  // namespace velmora_test
