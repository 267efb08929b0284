#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "platform/ListingFault.h"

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

bool FolderPathWithin(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

namespace {

// What a lock file made for a hold that is not the data folder's says: one
// that a killed program left is known as such, and goes with the next hold
// of that folder beside the data folder.
constexpr char kBesideMark[] = "beside\n";

// One folder taken: the locks on the folder and on its lock file, let go
// when the last hold naming it goes. A lock file made for a hold that never
// became the data folder goes with it, before the locks (no other program
// takes the folder in between).
struct Locks {
  int dirFd = -1;
  int fileFd = -1;
  std::string folder, lockFile;
  bool made = false;    // the lock file goes with the hold
  bool marked = false;  // the lock file says kBesideMark
  pid_t owner = ::getpid();  // a copy of the process (a fork) lets go of nothing of it
  Locks() = default;
  Locks(const Locks&) = delete;
  Locks& operator=(const Locks&) = delete;
  ~Locks() {
    if (made && fileFd >= 0 && owner == ::getpid()) {
      // still the file this hold locks (not one put in its place since)
      struct stat held{}, named{};
      if (::fstat(fileFd, &held) == 0 && ::stat(lockFile.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino)
        ::unlink(lockFile.c_str());
    }
    if (fileFd >= 0) ::close(fileFd);
    if (dirFd >= 0) ::close(dirFd);
  }
  // The hold is the data folder's now: its lock file marks a data folder.
  void BecomeDataFolder() {
    made = false;
    if (marked && ::ftruncate(fileFd, 0) == 0) marked = false;
  }
};
using Hold = std::shared_ptr<Locks>;

// Read by the file helpers on any thread, changed by a start or a folder change.
std::mutex HeldMutex;
Hold Held;  // the data folder: the one this process writes
Hold Next;  // taken for a change of folder, not written yet
Hold Left;  // the folder a change left, still locked until the change is done
Hold Side;  // the folder held beside the data folder (SideFolderLock.h)
// Every folder this process held and left: never written again by it.
std::set<std::string> LeftFolders;

std::string Parent(const std::string& folder) {
  const size_t p = folder.find_last_of('/');
  if (p == std::string::npos || p == 0) return "/";
  return folder.substr(0, p);
}

std::string LockFileOf(const std::string& key) { return (key == "/" ? std::string() : key) + "/" + FolderLockFileName; }

bool HasLockFile(const std::string& folder) {
  struct stat st{};
  return ::stat(LockFileOf(folder).c_str(), &st) == 0;
}

// A failure of flock that says another process holds the lock.
bool Busy(int err) { return err == EWOULDBLOCK || err == EAGAIN; }

int LockNoWait(int fd, int how = LOCK_EX) {
  while (::flock(fd, how | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Whether a program holds the folder `folder` (the lock on the folder
// itself, which stays when its lock file was deleted). Asked with a shared
// lock, let go at once.
bool HeldByAProgram(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool busy = Busy(LockNoWait(fd, LOCK_SH));
  ::close(fd);
  return busy;
}

// What the checks need of the holds, taken at once.
struct Holds {
  std::string held, side;
  std::set<std::string> left;
};

Holds Snapshot() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Holds h;
  if (Held) h.held = Held->folder;
  if (Side) h.side = Side->folder;
  h.left = LeftFolders;
  return h;
}

bool Own(const std::string& d, const Holds& h) { return d == h.held || (!h.side.empty() && d == h.side); }

// Whether the folder `d` (a key) is a data folder that is not this
// process's: one it left, one with a lock file, or (asked only inside a
// folder this process holds, where nothing else takes a folder's lock) one
// a program holds whose lock file is gone.
bool OtherDataFolder(const std::string& d, const Holds& h, bool ask) {
  if (Own(d, h)) return false;
  return h.left.count(d) || HasLockFile(d) || (ask && HeldByAProgram(d));
}

// The nearest data folder at or above the folder `key`, and whether it is
// this process's; "" for none (a plain folder).
std::pair<std::string, bool> Nearest(const std::string& key, const Holds& h) {
  const bool inside = FolderPathWithin(key, h.held) || FolderPathWithin(key, h.side);
  for (std::string d = key;; d = Parent(d)) {
    if (Own(d, h)) return {d, true};
    if (OtherDataFolder(d, h, inside)) return {d, false};
    if (d == "/") return {"", false};
  }
}

Status Refused(const char* noun, const std::string& key, const std::string& refusedTail) {
  return Status::Error(std::string(noun) + " " + key + " は、別に起動している Velmora が使用中です。\n" + refusedTail);
}

// Takes the folder `key` (normalised): the folder's own lock first, then the
// lock file's. A lock on the folder holds when its file is deleted or
// replaced; the file's is what programs of earlier versions take. A file
// system that cannot lock a folder leaves the file's lock alone in charge.
// `beside`: not (yet) the data folder; a lock file it makes goes with it.
Status TakeInto(Hold& into, const std::string& key, const std::string& refusedTail, const char* noun, bool beside) {
  const std::string unusable = std::string(noun) + "を使用中にできません。";
  auto h = std::make_shared<Locks>();
  h->folder = key;
  h->lockFile = LockFileOf(key);
  h->dirFd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (h->dirFd < 0) return Status::FileError(unusable, key);
  if (const int err = LockNoWait(h->dirFd); err != 0) {
    if (Busy(err)) return Refused(noun, key, refusedTail);
    ::close(h->dirFd);
    h->dirFd = -1;
  }
  // flock, not a record lock: a record lock would go as soon as any other
  // descriptor of the file (a backup reading the folder) were closed.
  bool created = false;
  h->fileFd = ::open(h->lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (h->fileFd >= 0) created = true;
  else if (errno == EEXIST) h->fileFd = ::open(h->lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (h->fileFd < 0) return Status::FileError(unusable, h->lockFile, errno);
  if (const int err = LockNoWait(h->fileFd); err != 0) {
    if (Busy(err)) return Refused(noun, key, refusedTail);
    return Status::FileError(unusable, h->lockFile, err);
  }
  // Locked: what the file says is this hold's to keep or change.
  char mark[sizeof kBesideMark] = {};
  const ssize_t n = ::pread(h->fileFd, mark, sizeof mark, 0);
  h->marked = n == ssize_t(sizeof kBesideMark - 1) && std::string(mark, size_t(n)) == kBesideMark;
  if (beside) {
    if (created && ::pwrite(h->fileFd, kBesideMark, sizeof kBesideMark - 1, 0) == ssize_t(sizeof kBesideMark - 1))
      h->marked = true;
    h->made = created || h->marked;
  } else {
    h->BecomeDataFolder();
  }
  into = std::move(h);
  return {};
}

}  // namespace

Status FolderLockTake(const std::string& folder, const std::string& refusedTail) {
  const std::string key = FolderPathKey(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Held && Held->folder == key) return {};
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, refusedTail, "データフォルダー", false); !st) return st;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Held = std::move(taken);
  LeftFolders.erase(key);
  return {};
}

void FolderLockRelease() {
  Hold held, next, left, side;  // let go outside the mutex
  const std::lock_guard<std::mutex> hold(HeldMutex);
  held.swap(Held);
  next.swap(Next);
  left.swap(Left);
  side.swap(Side);
  LeftFolders.clear();
}

Status FolderLockTakeNext(const std::string& folder, const std::string& refusedTail) {
  const std::string key = FolderPathKey(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Next && Next->folder == key) return {};
    if (Held && Held->folder == key)
      return Status::Error("データフォルダー " + key + " は、今使用中のデータフォルダーです。");
    if (Held && FolderPathWithin(key, Held->folder))
      return Status::Error("フォルダー " + key + " は、使用中のデータフォルダー " + Held->folder +
                           " の中のフォルダーです。\nデータフォルダーの中のフォルダーはデータフォルダーにできないため、"
                           "データフォルダーは変更しません。");
    // the folder of a book of this program kept beside the data folder: taken over from that hold
    if (Side && Side->folder == key) {
      Next = Side;
      return {};
    }
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, refusedTail, "データフォルダー", true); !st) return st;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Next = std::move(taken);
  return {};
}

void FolderLockAdvance() {
  Hold left;  // the folder left before, let go outside the mutex
  const std::lock_guard<std::mutex> hold(HeldMutex);
  if (!Next) return;
  left = std::move(Left);
  if (Held) LeftFolders.insert(Held->folder);
  Left = std::move(Held);
  Held = std::move(Next);
  Held->BecomeDataFolder();
  LeftFolders.erase(Held->folder);
}

void FolderLockLeftRelease() {
  Hold left;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  left.swap(Left);
}

void FolderLockNextRelease() {
  Hold next;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  next.swap(Next);
}

std::string FolderLockHeld() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  return Held ? Held->folder : std::string();
}

bool FolderLockHolds(const std::string& folder) {
  const std::string held = FolderLockHeld();
  return held.empty() || FolderPathKey(folder) == held;
}

bool FolderLockCovers(const std::string& folder) {
  const Holds h = Snapshot();
  if (h.held.empty()) return true;
  return Nearest(FolderPathKey(folder), h).second;
}

Status FolderLockSideTake(const std::string& folder, const std::string& refusedTail) {
  const std::string key = FolderPathKey(folder);
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Side && Side->folder == key) return {};
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, refusedTail, "フォルダー", true); !st) return st;
  Hold before;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  before = std::move(Side);
  Side = std::move(taken);
  return {};
}

void FolderLockSideRelease() {
  Hold side;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  side.swap(Side);
}

std::string FolderLockSideHeld() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  return Side ? Side->folder : std::string();
}

Status FolderWriteCheck(const std::string& path) {
  const Holds h = Snapshot();
  if (h.held.empty()) return {};
  const std::string file = FolderPathKey(path);
  // the nearest data folder above the file decides
  const auto [folder, own] = Nearest(Parent(file), h);
  if (folder.empty() || own) return {};
  return Status::Error("データフォルダー " + folder + " は、この Velmora が使用中のフォルダーではないため、書き込みませんでした。",
                       "（使用中のデータフォルダー：" + h.held + "）\n" + path);
}

Result<std::vector<std::string>> FolderLockTree(const std::string& root) {
  const Holds h = Snapshot();
  std::string top = root.empty() ? "." : root;
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  // each folder as `root` names it (what journals recorded), and its key
  std::vector<std::pair<std::string, std::string>> tree{{top, FolderPathKey(top)}};
  for (size_t i = 0; i < tree.size(); ++i) {
    std::error_code ec;
    if (ListingFailsFor(tree[i].first)) return Status::FileError("フォルダーの中を調べられません。", tree[i].first, EIO);
    for (std::filesystem::directory_iterator it(tree[i].first, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code e2;
      if (it->is_symlink(e2) || !it->is_directory(e2)) continue;
      const std::string name = it->path().filename().string();
      std::string key = tree[i].second == "/" ? "/" + name : tree[i].second + "/" + name;
      if (!OtherDataFolder(key, h, true)) tree.emplace_back(tree[i].first + "/" + name, std::move(key));
    }
    if (ec && !(i > 0 && ec == std::errc::no_such_file_or_directory))
      return Status::FileError("フォルダーの中を調べられません。", tree[i].first, ec.value());
  }
  std::vector<std::string> out;
  for (auto& [path, key] : tree) out.push_back(std::move(path));
  return out;
}

}  // namespace platform
