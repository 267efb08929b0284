#pragma once
// An Asker for the print tests that answers YesNo from a script and keeps
// every question and every text told, so a test sees what reached the job's
// own asker and nothing else.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Asker.h"

namespace print_test {

// Answers YesNo from a queue (No when empty), keeps every question asked and
// every text shown; the three-way and button questions are kept and answered
// as an asker without them would.
struct ScriptAsker : platform::Asker {
  std::deque<bool> answers;
  std::deque<platform::DialogResult> threeWay;  // YesNoCancel answers (Cancel when empty)
  std::vector<std::string> asked, told;
  bool YesNo(const std::string& q, const std::string& = "") override {
    asked.push_back(q);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string& t, const std::string& = "") override { told.push_back(t); }
  void Warn(const std::string& t, const std::string& = "") override { told.push_back(t); }
  platform::DialogResult YesNoCancel(const std::string& q, const std::string& = "") override {
    asked.push_back(q);
    if (threeWay.empty()) return platform::DialogResult::Cancel;
    const platform::DialogResult a = threeWay.front();
    threeWay.pop_front();
    return a;
  }
  platform::DialogResult Choose(const std::string& t, const std::string&,
                                const std::vector<platform::DialogResult>& buttons) override {
    asked.push_back(t);
    return buttons.empty() ? platform::DialogResult::Cancel : buttons.back();
  }
};

}  // namespace print_test
