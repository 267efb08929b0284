/*
 * Keeps the one pointer through which dialog calls reach a service; it starts at a built-in
 * service that shows nothing and answers at once.
 */
#include "platform/Dialogs.h"

namespace platform {
namespace {
struct SilentDialogs : DialogService {
  DialogResult ConfirmYesNo(const std::string&, const std::string&, DialogPos) override { return DialogResult::No; }
  DialogResult ConfirmYesNoCancel(const std::string&, const std::string&, DialogPos) override { return DialogResult::Cancel; }
  void Information(const std::string&, const std::string&, DialogPos) override {}
  void Warning(const std::string&, const std::string&, DialogPos) override {}
  std::string InputBox(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override { return std::nullopt; }
};
SilentDialogs silent;
// Not owned: nothing here deletes the service, so whoever sets one keeps it alive until another is
// set.
DialogService* current = &silent;
}  // namespace

DialogResult DialogService::Choose(const std::string&, const std::string&, DialogPos,
                                   const std::vector<DialogResult>& buttons) {
  // Yes, No, Cancel gives Cancel; an empty list is tested first because back() on it is undefined.
  return buttons.empty() ? DialogResult::Cancel : buttons.back();
}
std::optional<std::string> DialogService::PasswordBox(const std::string&, const std::string&) { return std::nullopt; }

DialogService& Dialogs() { return *current; }
// Null selects `silent`, so `current` is never null and Dialogs() can dereference it unchecked.
void SetDialogService(DialogService* service) { current = service ? service : &silent; }

}  // namespace platform
