#pragma once
// An asker for the spread chart's key tests: answers queued in order (an
// unanswered question is No, an unanswered input keeps the default) and
// every text it was shown kept.
#include <deque>
#include <string>
#include <vector>

#include "platform/Asker.h"

namespace saya_test {

struct KeyAsker : platform::Asker {
  std::deque<bool> answers;
  std::deque<std::string> inputs;
  std::vector<std::string> shown;
  bool YesNo(const std::string& q, const std::string& = "") override {
    shown.push_back(q);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string Input(const std::string& caption, const std::string&, const std::string& def) override {
    shown.push_back(caption);
    if (inputs.empty()) return def;
    std::string a = inputs.front();
    inputs.pop_front();
    return a;
  }
  std::optional<std::string> InputQuery(const std::string& c, const std::string& p, const std::string& d) override {
    return Input(c, p, d);
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string& t, const std::string& = "") override { shown.push_back(t); }
  void Warn(const std::string& t, const std::string& = "") override { shown.push_back(t); }
  bool Saw(const std::string& part) const {
    for (const std::string& s : shown)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace saya_test
