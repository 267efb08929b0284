#include "platform/SharedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <sstream>

#include "platform/DiskChange.h"
#include "platform/FolderLock.h"

namespace platform {

namespace {

// The mount number in a look through a descriptor (Linux 5.8 and later).
#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif

// A name of the table with its escapes (\040 for a blank, \011, \012, \134) undone.
std::string Unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::atomic<bool> mountsFail{false};

std::optional<std::vector<MountEntry>> ReadMounts() {
  if (mountsFail.load()) return std::nullopt;
  const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[16384];
  int64_t n = 0;
  while ((n = disk::Read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return MountsFromText(text);
}

}  // namespace

std::optional<std::vector<MountEntry>> MountsFromText(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) return std::nullopt;
    MountEntry m;
    try {
      size_t used = 0;
      m.id = std::stoull(id, &used);
      if (used != id.size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    m.device = device;
    m.root = Unescaped(root);
    m.point = Unescaped(point);
    if (m.point.empty() || m.point[0] != '/') return std::nullopt;
    // a mount of no folder tree (a namespace's file: "net:[4026532008]") shows no file of one
    if (m.root.empty() || m.root[0] != '/') continue;
    mounts.push_back(std::move(m));
  }
  return mounts;
}

namespace {

// Where a place is within its file system: the mount it is reached through,
// and its path from the file system's root. Nothing when no mount shows it.
struct FsPlace {
  const MountEntry* by = nullptr;
  std::string path;
};
std::optional<FsPlace> FsPlaceOf(const std::vector<MountEntry>& mounts, const MountedPlace& at) {
  const MountEntry* by = nullptr;
  if (at.mount != 0)
    for (const MountEntry& m : mounts)
      if (m.id == at.mount) by = &m;
  if (!by)
    // the deepest mount point above the place; of two at one point the later, mounted over the other
    for (const MountEntry& m : mounts)
      if (PathWithin(at.path, m.point) && (!by || m.point.size() >= by->point.size())) by = &m;
  if (!by || !PathWithin(at.path, by->point)) return std::nullopt;
  const std::string below = by->point == "/" ? at.path : at.path.substr(by->point.size());
  // the root's own path when the place is the mount point
  FsPlace p{by, by->root == "/" ? below : by->root + below};
  if (p.path.empty()) p.path.push_back('/');
  return p;
}

uint64_t MountOf(int dir, const char* path, int flags) {
  struct statx sx{};
  if (::statx(dir, path, flags, STATX_MNT_ID, &sx) == 0 && (sx.stx_mask & STATX_MNT_ID) != 0) return sx.stx_mnt_id;
  return 0;
}

}  // namespace

bool ShownElsewhere(const std::vector<MountEntry>& mounts, const MountedPlace& file, const MountedPlace& home) {
  const std::optional<FsPlace> f = FsPlaceOf(mounts, file);
  if (!f) return true;
  std::optional<FsPlace> d;
  if (!home.path.empty() && !(d = FsPlaceOf(mounts, home))) return true;
  // the file inside the data folder's own place on its file system
  const bool inHome = d && d->by->device == f->by->device && PathWithin(f->path, d->path);
  for (const MountEntry& m : mounts) {
    if (&m == f->by || m.device != f->by->device || !PathWithin(f->path, m.root)) continue;
    // this mount shows the file; inside the data folder when it shows that whole
    if (inHome && PathWithin(d->path, m.root)) continue;
    return true;
  }
  return false;
}

bool SharedFiles::Shared(int fd, const FileLook& look, const std::string& place) {
  if (!home_.empty() && !PathWithin(place, home_)) return true;
  if (look.links > 1) return true;
  if (!read_) {
    mounts_ = ReadMounts();
    if (!home_.empty()) homeMount_ = MountOf(AT_FDCWD, home_.c_str(), 0);
    read_ = true;
  }
  return !mounts_ || ShownElsewhere(*mounts_, {place, MountOf(fd, "", AT_EMPTY_PATH)}, {home_, homeMount_});
}

}  // namespace platform

namespace platform {

namespace {

// The file this process holds (SharedFileHoldTake): its descriptor, locked,
// and the process that took it (a child forked since holds nothing: the
// description it shares is its parent's hold).
std::mutex HoldMutex;
int HoldFd = -1;
FileId HoldId;
pid_t HoldPid = 0;

bool HoldsNow() { return HoldFd >= 0 && HoldPid == ::getpid(); }

}  // namespace

bool SharedFileOpen(int fd, const std::string& shown) {
  Result<FileLook> look = LookAtFd(fd, shown);
  if (!look) return true;
  Result<std::string> place = PlaceOfFd(fd, shown);
  if (!place) return true;
  const std::string held = FolderLockHeld();
  SharedFiles files(held.empty() ? std::string() : FolderPathKey(held));
  return files.Shared(fd, look.Value(), place.Value());
}

Status SharedFileHoldTake(const std::string& path, const std::string& refusedTail, bool* busy) {
  if (busy) *busy = false;
  const auto untold = [&](int err) {
    return Status::FileError("ファイル " + path + " を別に起動している Velmora が使用中か調べられません。\n" + refusedTail,
                             path, err);
  };
  // a name that is no file (a pipe) does not keep the open waiting
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return untold(errno);
    SharedFileHoldRelease();  // nothing there to share: its making and load say what there is
    return {};
  }
  // (a file not known by what it is could not be told from another by its saves)
  Result<FileLook> look = LookAtFd(fd, path);
  if (!look) {
    ::close(fd);
    return untold(look.status().SystemError());
  }
  if (!look.Value().IsFile() || !SharedFileOpen(fd, path)) {
    ::close(fd);
    SharedFileHoldRelease();
    return {};
  }
  const FileId id = look.Value().id;
  {
    const std::lock_guard<std::mutex> lock(HoldMutex);
    if (HoldsNow() && HoldId == id) {
      ::close(fd);
      return {};
    }
  }
  const disk::LockAnswer answer = disk::TryLock(fd, LOCK_EX);
  if (answer.kind != disk::LockAnswer::Taken) {
    ::close(fd);
    if (answer.kind == disk::LockAnswer::Busy) {
      if (busy) *busy = true;
      return Status::Error("ファイル " + path + " は、別に起動している Velmora が使用中です。\n" + refusedTail);
    }
    return untold(answer.err);
  }
  int before = -1;
  {
    const std::lock_guard<std::mutex> lock(HoldMutex);
    before = HoldFd;
    HoldFd = fd;
    HoldId = id;
    HoldPid = ::getpid();
  }
  if (before >= 0) ::close(before);
  return {};
}

void SharedFileHoldRelease() {
  int fd = -1;
  {
    const std::lock_guard<std::mutex> lock(HoldMutex);
    fd = HoldFd;
    HoldFd = -1;
    HoldId = {};
  }
  if (fd >= 0) ::close(fd);
}

bool SharedFileHeld(const FileId& id) {
  if (!id.Known()) return false;
  const std::lock_guard<std::mutex> lock(HoldMutex);
  return HoldsNow() && HoldId == id;
}

namespace {
std::atomic<int> asksFail{0};
std::atomic<int> asksFailErr{ENOLCK};
}  // namespace

SharedAsk SharedFileAsk(int fd, const FileId& id, bool exclusive) {
  if (SharedFileHeld(id)) return {SharedAsk::Taken, 0};
  for (int left = asksFail.load(); left > 0;)
    if (asksFail.compare_exchange_weak(left, left - 1)) return {SharedAsk::Unknown, asksFailErr.load()};
  // A reader asks through a description of its own, let go at once: the
  // caller's descriptor (a file open to be written later in a save) never
  // keeps a reader's lock against this program's own save.
  int asked = fd;
  if (!exclusive) {
    asked = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (asked < 0) return {SharedAsk::Unknown, errno};
  }
  const disk::LockAnswer answer = disk::TryLock(asked, exclusive ? LOCK_EX : LOCK_SH);
  if (asked != fd) ::close(asked);
  if (answer.kind == disk::LockAnswer::Taken) return {SharedAsk::Taken, 0};
  if (answer.kind == disk::LockAnswer::Busy) return {SharedAsk::Busy, answer.err};
  return {SharedAsk::Unknown, answer.err};
}

void MountTableFailsForTest(bool fails) { mountsFail = fails; }

void SharedAsksFailForTest(int n, int err) {
  asksFailErr = err == 0 ? ENOLCK : err;
  asksFail = n < 0 ? 0 : n;
}

}  // namespace platform
