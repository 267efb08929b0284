#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>

namespace platform {

const char* const FolderLockFileName = "Velmora.lock";
const char* const FolderLockStartRefused = "同じフォルダーを二つの Velmora で使うとデータが壊れるため、起動を中止します。";

std::string FolderPathKey(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
  if (ec) p = std::filesystem::absolute(folder, ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

namespace {

// One folder taken: the locks on the folder and on its lock file.
struct Hold {
  int dirFd = -1;
  int fileFd = -1;
  std::string folder;
  bool Taken() const { return fileFd >= 0; }
  void Let() {
    if (fileFd >= 0) ::close(fileFd);
    if (dirFd >= 0) ::close(dirFd);
    dirFd = fileFd = -1;
    folder.clear();
  }
};

// Read by the file helpers on any thread, changed by a start or a folder change.
std::mutex HeldMutex;
Hold Held;  // the data folder: the one this process writes
Hold Next;  // taken for a change of folder, not written yet
Hold Left;  // the folder a change left, still locked until the change is done
// Every folder this process held and left: never written again by it.
std::set<std::string> LeftFolders;
Hold Side;  // the folder held beside the data folder (SideFolderLock.h)

bool Within(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string Parent(const std::string& folder) {
  const size_t p = folder.find_last_of('/');
  if (p == std::string::npos || p == 0) return "/";
  return folder.substr(0, p);
}

bool HasLockFile(const std::string& folder) {
  struct stat st{};
  const std::string path = (folder == "/" ? std::string() : folder) + "/" + FolderLockFileName;
  return ::stat(path.c_str(), &st) == 0;
}

// A failure of flock that says another process holds the lock.
bool Busy(int err) { return err == EWOULDBLOCK || err == EAGAIN; }

int LockNoWait(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

Status Refused(const char* noun, const std::string& key, const std::string& refusedTail) {
  return Status::Error(std::string(noun) + " " + key + " は、別に起動している Velmora が使用中です。\n" + refusedTail);
}

// Takes the folder `key` (normalised): the folder's own lock first, then the
// lock file's. A lock on the folder holds when its file is deleted or
// replaced; the file's is what programs of earlier versions take. A file
// system that cannot lock a folder leaves the file's lock alone in charge.
Status TakeInto(Hold& into, const std::string& key, const std::string& refusedTail,
                const char* noun = "データフォルダー") {
  const std::string unusable = std::string(noun) + "を使用中にできません。";
  Hold h;
  h.folder = key;
  h.dirFd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (h.dirFd < 0) return Status::FileError(unusable, key);
  if (const int err = LockNoWait(h.dirFd); err != 0) {
    if (Busy(err)) {
      h.Let();
      return Refused(noun, key, refusedTail);
    }
    ::close(h.dirFd);
    h.dirFd = -1;
  }
  const std::string path = (key == "/" ? std::string() : key) + "/" + FolderLockFileName;
  // flock, not a record lock: a record lock would go as soon as any other
  // descriptor of the file (a backup reading the folder) were closed.
  h.fileFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (h.fileFd < 0) {
    const int err = errno;
    h.Let();
    return Status::FileError(unusable, path, err);
  }
  if (const int err = LockNoWait(h.fileFd); err != 0) {
    h.Let();
    if (Busy(err)) return Refused(noun, key, refusedTail);
    return Status::FileError(unusable, path, err);
  }
  into = h;
  return {};
}

}  // namespace

Status FolderLockTake(const std::string& folder, const std::string& refusedTail) {
  const std::string key = FolderPathKey(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Held.Taken() && Held.folder == key) return {};
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, refusedTail); !st) return st;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Held.Let();
  Held = taken;
  LeftFolders.erase(key);
  return {};
}

void FolderLockRelease() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Held.Let();
  Next.Let();
  Left.Let();
  LeftFolders.clear();
}

Status FolderLockTakeNext(const std::string& folder, const std::string& refusedTail) {
  const std::string key = FolderPathKey(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Next.Taken() && Next.folder == key) return {};
    if (Held.Taken() && Held.folder == key)
      return Status::Error("データフォルダー " + key + " は、今使用中のフォルダーです。");
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, refusedTail); !st) return st;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Next.Let();
  Next = taken;
  return {};
}

void FolderLockAdvance() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  if (!Next.Taken()) return;
  Left.Let();
  if (Held.Taken()) LeftFolders.insert(Held.folder);
  Left = Held;
  Held = Next;
  Next = Hold{};
  LeftFolders.erase(Held.folder);
}

void FolderLockLeftRelease() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Left.Let();
}

void FolderLockNextRelease() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Next.Let();
}

std::string FolderLockHeld() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  return Held.Taken() ? Held.folder : std::string();
}

bool FolderLockHolds(const std::string& folder) {
  const std::string held = FolderLockHeld();
  return held.empty() || FolderPathKey(folder) == held;
}

bool FolderLockCovers(const std::string& folder) {
  std::string held;
  std::set<std::string> left;
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (!Held.Taken()) return true;
    held = Held.folder;
    left = LeftFolders;
  }
  const std::string key = FolderPathKey(folder);
  if (!Within(key, held)) return false;
  // a data folder of its own inside the one held is another program's to repair
  for (std::string d = key; d != held && d.size() > held.size(); d = Parent(d))
    if (left.count(d) || HasLockFile(d)) return false;
  return true;
}

Status FolderLockSideTake(const std::string& folder, const std::string& refusedTail) {
  const std::string key = FolderPathKey(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Side.Taken() && Side.folder == key) return {};
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, refusedTail, "フォルダー"); !st) return st;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Side.Let();
  Side = taken;
  return {};
}

void FolderLockSideRelease() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Side.Let();
}

std::string FolderLockSideHeld() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  return Side.folder;
}

bool FolderLockSideCovers(const std::string& folder) {
  const std::string side = FolderLockSideHeld();
  return !side.empty() && Within(FolderPathKey(folder), side);
}

Status FolderWriteCheck(const std::string& path) {
  std::string held;
  std::set<std::string> left;
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (!Held.Taken()) return {};
    held = Held.folder;
    left = LeftFolders;
  }
  const std::string file = FolderPathKey(path);
  // the nearest data folder above the file decides; the outside folder this
  // program holds beside the data folder (SideFolderLock.h) is its own too
  for (std::string d = Parent(file);; d = Parent(d)) {
    if (d == held) return {};
    if (FolderLockSideCovers(d)) return {};
    if (left.count(d) || HasLockFile(d))
      return Status::Error("データフォルダー " + d + " は、この Velmora が使用中のフォルダーではないため、書き込みませんでした。",
                           "（使用中のデータフォルダー：" + held + "）\n" + path);
    if (d == "/") return {};
  }
}

}  // namespace platform
