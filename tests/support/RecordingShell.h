#pragma once
// A browser stand-in for tests: installs itself and keeps every address it is asked to open.
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace velmora_test {

struct RecordingShell : platform::ShellService {
  std::vector<std::string> opened;
  RecordingShell() { platform::SetShellService(this); }
  ~RecordingShell() override { platform::SetShellService(nullptr); }
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

}  // namespace velmora_test
