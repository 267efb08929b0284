#pragma once
// The questions and messages a command puts to the user while it runs, given
// to it by its window. A core routine that must ask mid-way takes an Asker;
// it never opens a dialog itself. The window passes DialogAsker
// (platform/ui/DialogAsker.h), tests pass their own answers.
#include <optional>
#include <string>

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
};

}  // namespace platform
