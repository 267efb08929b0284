/*
 * Runs a Python FTP server script as a child process and ties its life to the object. The
 * constructor makes the folders, forks, and waits on the child's output for a line giving the
 * ports; the child's input pipe stays open as the sign to keep running. Stop closes that pipe and
 * reaps the child, and serves both the destructor and a failed start.
 */
#include "LocalFtpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmora_test {
namespace {

const char* const kPython = "/usr/bin/python3";

std::string Script() { return std::string(VELMORA_SOURCE_DIR) + "/tests/support/ftp_server.py"; }

}  // namespace

bool LocalFtpServer::Available() {
  // The import is tried once per process and the answer kept, since each try starts a shell and
  // Python.
  static const bool ok = std::system((std::string(kPython) + " -c 'import pyftpdlib' 2>/dev/null").c_str()) == 0;
  return ok;
}

LocalFtpServer::LocalFtpServer(const LocalFtpOptions& o) {
  std::filesystem::create_directories(o.root);
  if (!o.httpRoot.empty()) std::filesystem::create_directories(o.httpRoot);
  std::vector<std::string> args = {kPython, Script(), "--root", o.root, "--user", o.user, "--password", o.password};
  if (!o.httpRoot.empty()) args.insert(args.end(), {"--http-root", o.httpRoot});
  if (!o.certFile.empty()) args.insert(args.end(), {"--tls", o.certFile, o.keyFile});
  if (!o.dropOn.empty()) args.insert(args.end(), {"--drop", o.dropOn});

  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child must close its copy of its own input's write end, or it would never see that input
  // end when the parent closes it.
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    // The pointers refer to the strings in `args`, which stay alive until execv replaces the
    // process; execv needs the closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(kPython, argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  stdinFd_ = in[1];
  // Wait for "READY <ftp> <http>".
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // Waits in 200 ms slices so that the 20 second deadline is checked even while the child stays
    // silent.
    if (::poll(&p, 1, 200) <= 0) continue;
    char buf[128];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    // End of output means the child has gone, for instance with 127 after a failed execv, so there
    // is no use waiting longer.
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  // Both numbers are required, even without an httpRoot: "READY 2121 8080" passes, "READY 2121"
  // does not.
  if (std::sscanf(line.c_str(), "READY %d %d", &ftpPort_, &httpPort_) != 2) {
    // A constructor that throws gets no destructor call, so the child is ended here.
    Stop();
    throw std::runtime_error("the FTP server did not start: " + line);
  }
}

LocalFtpServer::~LocalFtpServer() { Stop(); }

// May be called again: the descriptor and the pid are set to -1 once dealt with.
void LocalFtpServer::Stop() {
  if (stdinFd_ >= 0) ::close(stdinFd_);  // the server ends when its input closes
  stdinFd_ = -1;
  if (pid_ <= 0) return;
  // 50 tries 20 ms apart give the child about a second to end by itself before it is killed.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Both paths are filled in even when the result is false.
bool MakeTestCertificate(const std::string& folder, std::string& certFile, std::string& keyFile) {
  std::filesystem::create_directories(folder);
  certFile = folder + "/cert.pem";
  keyFile = folder + "/key.pem";
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                          "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                          keyFile + "' -out '" + certFile + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && std::filesystem::exists(certFile);
}

}  // namespace velmora_test
