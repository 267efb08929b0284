#pragma once
// An Asker for core tests that puts the questions to the dialog service, as a
// window's DialogAsker does, so ScriptedDialogs answers and records them.
#include "platform/Asker.h"
#include "platform/Dialogs.h"

namespace velmora_test {

struct DialogsAsker : platform::Asker {
  bool YesNo(const std::string& q, const std::string& caption = "") override { return platform::AskYesNo(q, caption); }
  std::string Input(const std::string& caption, const std::string& prompt, const std::string& def) override {
    return platform::Dialogs().InputBox(caption, prompt, def);
  }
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
};

}  // namespace velmora_test
