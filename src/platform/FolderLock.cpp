#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

namespace platform {

const char* const FolderLockFileName = "Velmora.lock";
const char* const FolderLockStartRefused = "同じフォルダーを二つの Velmora で使うとデータが壊れるため、起動を中止します。";

namespace {
// Read by the file helpers on any thread, changed by a start or a folder change.
std::mutex HeldMutex;
int HeldFd = -1;
std::string HeldFolder;

std::string Normal(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
  if (ec) p = std::filesystem::absolute(folder, ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

Status FolderLockTake(const std::string& folder, const std::string& refusedTail) {
  const std::string key = Normal(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (HeldFd >= 0 && HeldFolder == key) return {};
  }
  const std::string path = key + "/" + FolderLockFileName;
  // flock, not a record lock: a record lock would go as soon as any other
  // descriptor of the file (a backup reading the folder) were closed.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Status::FileError("データフォルダーを使用中にできません。", path);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return Status::Error("データフォルダー " + key +
                           " は、別に起動している Velmora が使用中です。\n" + refusedTail);
    return Status::FileError("データフォルダーを使用中にできません。", path, err);
  }
  FolderLockRelease();
  const std::lock_guard<std::mutex> hold(HeldMutex);
  HeldFd = fd;
  HeldFolder = key;
  return {};
}

bool FolderLockCovers(const std::string& folder) {
  std::string held;
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (HeldFd < 0) return true;
    held = HeldFolder;
  }
  const std::string key = Normal(folder);
  if (held == "/") return true;
  return key.compare(0, held.size(), held) == 0 && (key.size() == held.size() || key[held.size()] == '/');
}

void FolderLockRelease() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  if (HeldFd >= 0) ::close(HeldFd);
  HeldFd = -1;
  HeldFolder.clear();
}

}  // namespace platform
