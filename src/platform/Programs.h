#pragma once
// Starting a desktop program of the user's (the calculator). Only programs
// found by name in the folders of PATH are started, without a shell and
// without arguments; tests install their own launcher.
#include <string>

namespace platform {

// Full path of the executable file `name` in the folders of PATH; "" when none.
std::string FindOnPath(const std::string& name);

struct ProgramLauncher {
  virtual ~ProgramLauncher() = default;
  virtual bool Start(const std::string& path) = 0;  // true when started
};

// Starts the program at `path` on its own (it outlives no wait of ours).
bool StartProgram(const std::string& path);
void SetProgramLauncher(ProgramLauncher* launcher);  // nullptr: the real one

}  // namespace platform
