#pragma once
// An Asker that puts the questions to the dialog service, for the old
// signatures kept beside routines that now take an Asker: callers not yet
// given their window's Asker reach the same dialogs through it.
#include "platform/Asker.h"
#include "platform/Dialogs.h"

namespace platform {

struct ServiceAsker : Asker {
  bool YesNo(const std::string& q, const std::string& caption = "") override { return AskYesNo(q, caption); }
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
  void Inform(const std::string& t, const std::string& caption = "") override { ShowMessage(t, caption); }
  void Warn(const std::string& t, const std::string& caption = "") override { ShowWarning(t, caption); }
  void InformAt(const std::string& t, const std::string& caption, DialogPos pos) override {
    ShowMessage(t, caption, pos);
  }
  DialogResult YesNoCancel(const std::string& q, const std::string& caption = "") override {
    return Dialogs().ConfirmYesNoCancel(q, caption, {});
  }
  DialogResult Choose(const std::string& text, const std::string& caption,
                      const std::vector<DialogResult>& buttons) override {
    return Dialogs().Choose(text, caption, {}, buttons);
  }
  std::optional<std::string> Password(const std::string& caption, const std::string& prompt) override {
    return Dialogs().PasswordBox(caption, prompt);
  }
};

// One for the kept signatures.
inline Asker& TheServiceAsker() {
  static ServiceAsker asker;
  return asker;
}

}  // namespace platform
