#include "platform/SideFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace platform {

namespace {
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

Status SideFolderLockTake(const std::string& folder, const std::string& refusedTail) {
  const std::string key = Normal(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    // held already: a journal a failed save of this program left is rolled back
    if (HeldFd >= 0 && HeldFolder == key) return JournalRecover(key);
  }
  const std::string path = key + "/" + FolderLockFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Status::FileError("フォルダーを使用中にできません。", path);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return Status::Error("フォルダー " + key + " は、別に起動している Velmora が使用中です。\n" + refusedTail);
    return Status::FileError("フォルダーを使用中にできません。", path, err);
  }
  SideFolderLockRelease();
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    HeldFd = fd;
    HeldFolder = key;
  }
  FolderLockSideSet(key);  // written and repaired as the data folder is
  // Held now: a journal here is a save of this program's that was cut short.
  return JournalRecover(key);
}

void SideFolderLockRelease() {
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (HeldFd >= 0) ::close(HeldFd);
    HeldFd = -1;
    HeldFolder.clear();
  }
  FolderLockSideSet("");
}

bool SideFolderLockCovers(const std::string& folder) {
  std::string held;
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (HeldFd < 0) return false;
    held = HeldFolder;
  }
  const std::string key = Normal(folder);
  if (held == "/") return true;
  return key.compare(0, held.size(), held) == 0 && (key.size() == held.size() || key[held.size()] == '/');
}

}  // namespace platform
