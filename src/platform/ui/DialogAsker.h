#pragma once
// The Asker a window gives its commands: the questions and messages in the
// program's dialogs (scripted in tests).
#include "platform/Asker.h"
#include "platform/Dialogs.h"

namespace platform {

struct DialogAsker : Asker {
  bool YesNo(const std::string& question, const std::string& caption = "") override {
    return AskYesNo(question, caption);
  }
  std::string Input(const std::string& caption, const std::string& prompt, const std::string& def) override {
    return Dialogs().InputBox(caption, prompt, def);
  }
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& def) override {
    return Dialogs().InputQuery(caption, prompt, def);
  }
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder,
                                          const std::string& filter) override {
    return Dialogs().OpenFileName(caption, folder, filter);
  }
  void Inform(const std::string& text, const std::string& caption = "") override { ShowMessage(text, caption); }
  void Warn(const std::string& text, const std::string& caption = "") override { ShowWarning(text, caption); }
  void InformAt(const std::string& text, const std::string& caption, DialogPos pos) override {
    ShowMessage(text, caption, pos);
  }
  DialogResult YesNoCancel(const std::string& question, const std::string& caption = "") override {
    return Dialogs().ConfirmYesNoCancel(question, caption, {});
  }
  DialogResult Choose(const std::string& text, const std::string& caption,
                      const std::vector<DialogResult>& buttons) override {
    return Dialogs().Choose(text, caption, {}, buttons);
  }
  std::optional<std::string> Password(const std::string& caption, const std::string& prompt) override {
    return Dialogs().PasswordBox(caption, prompt);
  }
};

}  // namespace platform
