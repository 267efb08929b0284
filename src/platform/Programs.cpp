#include "platform/Programs.h"

#include "platform/FileLook.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

bool Executable(const std::string& path) {
  Result<FileLook> look = LookAtName(path);
  return look && look.Value().IsFile() && ::access(path.c_str(), X_OK) == 0;
}

struct DetachedLauncher : ProgramLauncher {
  // Two forks: the program is adopted by init, so nothing waits for it and no
  // zombie is left behind.
  bool Start(const std::string& path) override {
    if (!Executable(path)) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      ::setsid();
      if (::fork() == 0) {
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execv(path.c_str(), argv);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return true;
  }
};

DetachedLauncher g_real;
ProgramLauncher* g_launcher = &g_real;

}  // namespace

std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    // only absolute folders: a relative entry would depend on where we run
    if (!dir.empty() && dir[0] == '/') {
      const std::string full = dir + (dir.back() == '/' ? "" : "/") + name;
      if (Executable(full)) return full;
    }
    start = end + 1;
  }
  return "";
}

bool StartProgram(const std::string& path) { return g_launcher->Start(path); }

void SetProgramLauncher(ProgramLauncher* launcher) { g_launcher = launcher ? launcher : &g_real; }

}  // namespace platform
