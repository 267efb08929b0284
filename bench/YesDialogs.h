/*
 * Overrides the dialog service with answers that return at once, so timed code that asks something
 * does not wait for a user; the struct keeps no state, so one object can serve calls in whatever
 * order they come.
 */
#pragma once
// The benchmarks' dialogs: every question answered Yes, every message taken
// silently, every input box left at its default.
#include <optional>
#include <string>

#include "platform/Dialogs.h"

namespace bench_dialogs {

struct YesDialogs : platform::DialogService {
  platform::DialogResult ConfirmYesNo(const std::string&, const std::string&, platform::DialogPos) override {
    return platform::DialogResult::Yes;
  }
  platform::DialogResult ConfirmYesNoCancel(const std::string&, const std::string&, platform::DialogPos) override {
    return platform::DialogResult::Yes;
  }
  void Information(const std::string&, const std::string&, platform::DialogPos) override {}
  void Warning(const std::string&, const std::string&, platform::DialogPos) override {}
  std::string InputBox(const std::string&, const std::string&, const std::string& def) override { return def; }
  // The two file pickers return an empty optional, which carries no path, so code that needs a
  // file must get its name another way.
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

}  // namespace bench_dialogs
