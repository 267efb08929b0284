#pragma once
// The questions and messages a command puts to the user while it runs, given
// to it by its window. A core routine that must ask mid-way takes an Asker;
// it never opens a dialog itself. The window passes DialogAsker
// (platform/ui/DialogAsker.h), tests pass their own answers.
#include <optional>
#include <string>
#include <vector>

#include "platform/DialogTypes.h"
#include "platform/Status.h"

namespace platform {

struct Asker {
  virtual ~Asker() = default;
  // Yes: true.
  virtual bool YesNo(const std::string& question, const std::string& caption = "") = 0;
  // A typed answer; Cancel gives `def` back.
  virtual std::string Input(const std::string& caption, const std::string& prompt, const std::string& def) = 0;
  // A typed answer that tells OK from Cancel: empty when cancelled.
  virtual std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                                const std::string& def) = 0;
  // A file to open; empty when cancelled.
  virtual std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder,
                                                  const std::string& filter) = 0;
  // A message the command tells and goes on after (or ends on).
  virtual void Inform(const std::string& text, const std::string& caption = "") = 0;
  virtual void Warn(const std::string& text, const std::string& caption = "") = 0;
  // The same message placed on the screen (Inform when the asker has no place).
  virtual void InformAt(const std::string& text, const std::string& caption, DialogPos pos) {
    (void)pos;
    Inform(text, caption);
  }
  // Yes, No or Cancel; an asker without the question answers Cancel.
  virtual DialogResult YesNoCancel(const std::string& question, const std::string& caption = "") {
    (void)question;
    (void)caption;
    return DialogResult::Cancel;
  }
  // A question with these buttons in this order (the first is the default,
  // the last answers Esc); an asker without the question gives the last.
  virtual DialogResult Choose(const std::string& text, const std::string& caption,
                              const std::vector<DialogResult>& buttons) {
    (void)text;
    (void)caption;
    return buttons.empty() ? DialogResult::Cancel : buttons.back();
  }
  // A masked password; empty when cancelled (or not asked).
  virtual std::optional<std::string> Password(const std::string& caption, const std::string& prompt) {
    (void)caption;
    (void)prompt;
    return std::nullopt;
  }
};

// An asker with nobody to ask: questions are answered No (a typed answer
// keeps its default), choices Cancel, and messages go unseen. For commands
// run with no window.
struct DecliningAsker : Asker {
  bool YesNo(const std::string&, const std::string& = "") override { return false; }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string&, const std::string& = "") override {}
  void Warn(const std::string&, const std::string& = "") override {}
};

// The asker of the command that is running, for core routines whose callers
// cannot hand one down (commands run by name from key, menu and button
// tables, or through navigator keys). A window puts its own asker in place
// for the time of a command with AskerInPlace; with none in place it is the
// program's dialog asker (the scripted dialogs in tests). Both live in
// CommandAsker.cpp, above the service asker they fall back to.
Asker& CommandAsker();

class AskerInPlace {
 public:
  explicit AskerInPlace(Asker& ask);
  ~AskerInPlace();
  AskerInPlace(const AskerInPlace&) = delete;
  AskerInPlace& operator=(const AskerInPlace&) = delete;

 private:
  Asker* previous_;
};

// Tells a failed status once, in a warning; returns whether it is ok.
inline bool ReportStatus(Asker& ask, const Status& status, const std::string& caption = "") {
  if (!status) ask.Warn(status.Text(), caption);
  return status.Ok();
}

}  // namespace platform
