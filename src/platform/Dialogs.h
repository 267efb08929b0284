#pragma once
// One service for message boxes, input prompts and file dialogs.
// Widgets and core code use it, never QMessageBox directly; tests script it.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/DialogTypes.h"
#include "platform/Status.h"

namespace platform {

struct DialogService {
  virtual ~DialogService() = default;
  virtual DialogResult ConfirmYesNo(const std::string& text, const std::string& caption, DialogPos pos) = 0;
  virtual DialogResult ConfirmYesNoCancel(const std::string& text, const std::string& caption, DialogPos pos) = 0;
  virtual void Information(const std::string& text, const std::string& caption, DialogPos pos) = 0;
  virtual void Warning(const std::string& text, const std::string& caption, DialogPos pos) = 0;
  // Input prompt: Cancel returns the default text.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) = 0;
  // Input prompt that tells OK from Cancel: empty optional when cancelled.
  // A service that cannot tell them apart answers as if cancelled.
  virtual std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) {
    return std::nullopt;
  }
  // File dialogs: empty optional when cancelled.
  virtual std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder, const std::string& filter) = 0;
  virtual std::optional<std::string> SaveFileName(const std::string& caption, const std::string& folder, const std::string& filter) = 0;
  // The desktop's colour dialog, opened on `initial` (0x00BBGGRR); empty when cancelled.
  virtual std::optional<uint32_t> ChooseColor(uint32_t initial) {
    (void)initial;
    return std::nullopt;
  }
  // A question with the given buttons in this order (the first is the default,
  // the last answers Esc). The base asks nothing and gives the last button.
  virtual DialogResult Choose(const std::string& text, const std::string& caption, DialogPos pos,
                              const std::vector<DialogResult>& buttons);
  // A masked password prompt: empty optional when cancelled. The base asks nothing.
  virtual std::optional<std::string> PasswordBox(const std::string& caption, const std::string& prompt);
};

DialogService& Dialogs();
void SetDialogService(DialogService* service);  // nullptr: a service that answers No/Cancel silently

// Short forms.
inline bool AskYesNo(const std::string& text, const std::string& caption = "", DialogPos pos = {}) {
  return Dialogs().ConfirmYesNo(text, caption, pos) == DialogResult::Yes;
}
inline void ShowMessage(const std::string& text, const std::string& caption = "", DialogPos pos = {}) {
  Dialogs().Information(text, caption, pos);
}
inline void ShowWarning(const std::string& text, const std::string& caption = "", DialogPos pos = {}) {
  Dialogs().Warning(text, caption, pos);
}

// ---- window commands ----------------------------------------------------------
// A window command tells the user of a failure once, here: the status's
// message and detail in a warning box. Returns whether the status is ok.
inline bool ReportStatus(const Status& status, const std::string& caption = "") {
  if (!status) ShowWarning(status.Text(), caption);
  return status.Ok();
}

namespace detail {
template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};
}  // namespace detail

// Runs the work of a window command and reports its outcome: `run` returns a
// Status, a Result<T> or nothing. An exception that gets this far (memory
// exhausted, a fault in the program) ends the command with its text, and the
// program and the window go on. Returns true when the command succeeded.
//
//   void TTamaForm::ButtonSaveClick() { platform::RunCommand([] { return BookSave(); }); }
template <class F>
bool RunCommand(F&& run, const std::string& caption = "") noexcept {
  try {
    using R = std::decay_t<decltype(run())>;
    if constexpr (std::is_same_v<R, Status>) {
      return ReportStatus(run(), caption);
    } else if constexpr (detail::IsResult<R>::value) {
      return ReportStatus(run().status(), caption);
    } else {
      run();
      return true;
    }
  } catch (const std::exception& ex) {
    try {
      ShowWarning(ex.what(), caption);
    } catch (...) {
    }
  } catch (...) {
    try {
      ShowWarning("処理中にエラーが発生しました。", caption);
    } catch (...) {
    }
  }
  return false;
}

}  // namespace platform
