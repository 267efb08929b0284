#include "platform/DiskChange.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>

namespace platform::disk {

namespace {

// ---- the watcher of the steps (tests)

std::atomic<bool> watching{false};
std::mutex watchMutex;
std::shared_ptr<const std::function<void(const Step&)>> watcher;

std::atomic<int> failLocks{0};
std::atomic<int> failLocksErr{ENOLCK};
std::mutex failLocksMutex;
int failLocksAfter = 0;  // calls of the lock let through before those that fail
std::atomic<bool> marksRefused{false};
std::atomic<bool> noReplaceRefused{false};

// Calls of the system's made to answer an error for a test, counted (the
// reads, the flushes): the call `k` calls from when it is armed (of the file
// `only`, when known) fails, or every call from it on.
struct CallFailures {
  std::atomic<int64_t> made{0};
  std::atomic<int64_t> failed{0};
  std::atomic<bool> active{false};  // armed, or spent and still counting
  std::mutex mutex;
  bool armed = false;
  int64_t left = 0;     // calls let through before the one that fails
  int64_t matched = 0;  // calls of the file `only` (of any, when unknown) since armed
  int err = EIO;
  bool onward = false;
  FileId only;
  // The error the call on `fd` answers instead of the system's (0: the system's).
  int Next(int fd) {
    made.fetch_add(1, std::memory_order_relaxed);
    if (!active.load(std::memory_order_acquire)) return 0;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!active) return 0;
    if (only.Known()) {
      struct stat st{};
      if (::fstat(fd, &st) != 0 || !(FileId{static_cast<uint64_t>(st.st_dev), st.st_ino} == only)) return 0;
    }
    ++matched;
    if (!armed) return 0;
    if (left > 0) {
      --left;
      return 0;
    }
    if (!onward) armed = false;
    failed.fetch_add(1, std::memory_order_relaxed);
    return err;
  }
  void Arm(int64_t k, int e, bool on, const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex);
    active = armed = false;
    matched = 0;
    if (k < 0) return;
    only = {};
    if (!path.empty()) {
      struct stat st{};
      if (::stat(path.c_str(), &st) != 0) return;
      only = {static_cast<uint64_t>(st.st_dev), st.st_ino};
    }
    left = k;
    err = e == 0 ? EIO : e;
    onward = on;
    active = armed = true;
  }
  int64_t Matched() {
    const std::lock_guard<std::mutex> lock(mutex);
    return matched;
  }
};
CallFailures readCalls, flushCalls;

// What the system names the descriptor now ("" when it does not say).
std::string NameOfFd(int fd) {
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
}

std::string NameOf(const Place& at) {
  if (at.dir == AT_FDCWD || (!at.name.empty() && at.name[0] == '/')) return LexicalPath(at.name);
  return LexicalPath(NameOfFd(at.dir) + "/" + at.name);
}

template <class Names>
void Tell(Step::Kind kind, Names names) {
  if (!watching.load(std::memory_order_acquire)) return;
  Step step{kind, {}, {}};
  names(step);
  std::shared_ptr<const std::function<void(const Step&)>> watch;
  {
    const std::lock_guard<std::mutex> lock(watchMutex);
    watch = watcher;
  }
  // told outside the lock: a watcher may make steps of its own
  if (watch) (*watch)(step);
}

void TellAt(Step::Kind kind, const Place& at) {
  Tell(kind, [&](Step& s) { s.path = NameOf(at); });
}

void TellFd(Step::Kind kind, int fd) {
  Tell(kind, [&](Step& s) { s.path = NameOfFd(fd); });
}

// The error number of a look that failed (EIO when it carries none).
int ErrorOf(const Status& st) { return st.SystemError() != 0 ? st.SystemError() : EIO; }

// The folder `at` names its file in, opened to flush it.
int OpenFolderOf(const Place& at) {
  const std::string folder = FolderOfPath(at.name);
  return ::openat(at.dir, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A copy of the file open on `from` made at `at` (over a copy an earlier
// move cut short left) with the mode `mode` (as far as the file system keeps
// modes), flushed: its descriptor in `w`.
int MakeCopy(const Place& at, int from, mode_t mode, int& w, FileId* id = nullptr) {
  int err = Make(at, Making::Over, w, id, mode & 07777);
  if (err != 0) return err;
  // the mode itself, not as the process's mask leaves it (a file system
  // that keeps no modes keeps the copy as it makes it)
  (void)::fchmod(w, mode & 07777);
  err = CopyBytes(from, w);
  return err != 0 ? err : Flush(w);
}

// What stands at `to` kept by a second name (`kept`) while another file is
// put there: a second name of it, or, where the file system has none, a copy
// of it, flushed. Nothing to keep (nothing there, a folder) is no failure;
// `keeping` says whether anything is kept.
int KeepWhatStands(const Place& to, const Place& kept, bool& keeping) {
  keeping = false;
  Result<FileLook> there = LookIn(to.dir, to.name, LookHow::NoFollow, to.Shown());
  if (!there) return ErrorOf(there.status());
  if (!there.Value().IsFile()) return 0;
  (void)Remove(kept);  // one a move cut short left: a name of a file kept then
  if (::linkat(to.dir, to.name.c_str(), kept.dir, kept.name.c_str(), 0) == 0) {
    TellAt(Step::Make, kept);
    keeping = true;
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) return errno;
  const int r = ::openat(to.dir, to.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (r < 0) return errno;
  int w = -1;
  int err = MakeCopy(kept, r, there.Value().mode, w);
  ::close(r);
  if (w >= 0 && ::close(w) != 0 && err == 0) err = errno;
  if (err != 0) (void)Remove(kept);
  keeping = err == 0;
  return err;
}

// A copy put at its place, to be undone until it is done with: what stood
// there kept by a second name meanwhile.
struct PlacedCopy {
  Place to, kept;
  FileId copied;
  bool keeping = false;
  // The place as it was: what stood there put back, or the copy removed
  // where nothing stood (while it is still the copy).
  void Undo() {
    if (keeping) (void)Replace(kept, to);
    else (void)RemoveIfStill(to, copied);
    keeping = false;
    (void)FlushFolder(to);
  }
  // Done: what stood there goes.
  void Done() {
    if (keeping) (void)Remove(kept);
    keeping = false;
  }
};

// The file open on `from` copied beside `to` with the mode `mode`, flushed,
// put at `to` (replacing what stands there, kept meanwhile; or only where
// nothing stands) and flushed with its folder. A failure leaves `to` as it
// was and answers why; done, `placed` undoes it until it is done with.
int PlaceCopy(int from, mode_t mode, const Place& to, bool replace, PlacedCopy& placed) {
  const Place copy = to.Beside(".tmp~");
  int w = -1;
  int err = MakeCopy(copy, from, mode, w, &placed.copied);
  if (w >= 0 && ::close(w) != 0 && err == 0) err = errno;
  if (err != 0) {
    (void)Remove(copy);
    return err;
  }
  placed.to = to;
  placed.kept = to.Beside(".kept.tmp~");
  if (replace) err = KeepWhatStands(to, placed.kept, placed.keeping);
  if (err == 0) err = replace ? Replace(copy, to) : PlaceNew(copy, to);
  if (err != 0) {
    (void)Remove(copy);
    placed.Done();
    return err;
  }
  // the copy's name on the disk before anything counts on it
  if ((err = FlushFolder(to)) != 0) placed.Undo();
  return err;
}

// The system's flush of the file open on `fd` (`whole`: with its record, as
// a folder's names or a file's attributes need; else its data), or the
// answer a test makes it give; one interrupted is made again.
int FlushCall(int fd, bool whole) {
  for (;;) {
    int err = flushCalls.Next(fd);
    if (err == 0 && (whole ? ::fsync(fd) : ::fdatasync(fd)) != 0) err = errno;
    if (err != EINTR) return err;
  }
}

// The system's rename only where nothing stands, or the answer of a file
// system without it where a test asks for one.
int RenameNoReplace(const Place& from, const Place& to) {
  if (noReplaceRefused.load()) {
    errno = EINVAL;
    return -1;
  }
  return ::renameat2(from.dir, from.name.c_str(), to.dir, to.name.c_str(), RENAME_NOREPLACE);
}

// The call of the system's lock, or the answer a test makes it give.
int LockCall(int fd, int how) {
  if (failLocks.load() > 0) {
    const std::lock_guard<std::mutex> lock(failLocksMutex);
    if (failLocksAfter > 0) {
      --failLocksAfter;
    } else if (failLocks > 0) {
      --failLocks;
      errno = failLocksErr.load();
      return -1;
    }
  }
  return ::flock(fd, how);
}

}  // namespace

int Make(const Place& at, Making how, int& fd, FileId* id, mode_t mode, int access) {
  fd = -1;
  int flags = access | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  if (how == Making::New) flags |= O_EXCL;
  if (how == Making::Over) flags |= O_TRUNC;
  const int made = ::openat(at.dir, at.name.c_str(), flags, mode);
  if (made < 0) return errno;
  TellAt(Step::Make, at);
  if (id) {
    Result<FileLook> look = LookAtFd(made, at.Shown());
    if (!look) {
      ::close(made);
      // made a moment ago where nothing stood: surely this one, not to be known
      if (how == Making::New) (void)Remove(at);
      return ErrorOf(look.status());
    }
    *id = look.Value().id;
  }
  fd = made;
  return 0;
}

int WriteAll(int fd, const void* bytes, int64_t n) {
  const char* p = static_cast<const char*>(bytes);
  TellFd(Step::Write, fd);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, static_cast<size_t>(n));
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= w;
  }
  return 0;
}

int WriteAllAt(int fd, const void* bytes, int64_t n, int64_t offset) {
  const char* p = static_cast<const char*>(bytes);
  TellFd(Step::Write, fd);
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, static_cast<size_t>(n), offset);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= w;
    offset += w;
  }
  return 0;
}

int64_t Read(int fd, void* bytes, int64_t n) {
  for (;;) {
    ssize_t r = -1;
    if (const int made = readCalls.Next(fd); made != 0) errno = made;
    else r = ::read(fd, bytes, static_cast<size_t>(n));
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

int64_t ReadAt(int fd, void* bytes, int64_t n, int64_t offset) {
  for (;;) {
    ssize_t r = -1;
    if (const int made = readCalls.Next(fd); made != 0) errno = made;
    else r = ::pread(fd, bytes, static_cast<size_t>(n), static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

int CopyBytes(int from, int to) {
  std::string buf(size_t(1) << 16, '\0');
  for (;;) {
    const int64_t n = Read(from, buf.data(), static_cast<int64_t>(buf.size()));
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (const int err = WriteAll(to, buf.data(), n); err != 0) return err;
  }
}

int CopyOnto(int from, const Place& to) {
  Result<FileLook> source = LookAtFd(from, to.Shown());
  if (!source) return ErrorOf(source.status());
  if (!source.Value().IsFile()) return EINVAL;
  Result<FileLook> there = LookIn(to.dir, to.name, LookHow::NoFollow, to.Shown());
  if (!there) return ErrorOf(there.status());
  if (!there.Value().Absent() && there.Value().id == source.Value().id) return EEXIST;
  // a file replaced keeps its mode; a new one takes the mode of the file copied
  const mode_t mode = there.Value().IsFile() ? there.Value().mode : source.Value().mode;
  PlacedCopy placed;
  if (const int err = PlaceCopy(from, mode, to, true, placed); err != 0) return err;
  placed.Done();
  return 0;
}

int Resize(int fd, int64_t size) {
  TellFd(Step::Write, fd);
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int Flush(int fd) {
  TellFd(Step::Flush, fd);
  return FlushCall(fd, false);
}

int FlushFolder(const Place& at) {
  const int d = OpenFolderOf(at);
  if (d < 0) return errno;
  TellFd(Step::FlushFolder, d);
  const int err = FlushCall(d, true);
  ::close(d);
  // a file system that keeps no flush of a folder (the system's answer for a
  // file that cannot be flushed) has nothing to flush
  return err == EINVAL || err == EROFS ? 0 : err;
}

int PlaceNew(const Place& from, const Place& to) {
  const auto told = [&] {
    Tell(Step::Place, [&](Step& s) {
      s.path = NameOf(from);
      s.to = NameOf(to);
    });
    return 0;
  };
  if (RenameNoReplace(from, to) == 0) return told();
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // no such rename here: a second name (made only where nothing stands),
  // then the first removed
  if (::linkat(from.dir, from.name.c_str(), to.dir, to.name.c_str(), 0) != 0) return errno;
  TellAt(Step::Make, to);
  if (::unlinkat(from.dir, from.name.c_str(), 0) != 0) {
    // the file stays where it was, at that name alone
    const int err = errno;
    (void)::unlinkat(to.dir, to.name.c_str(), 0);
    return err;
  }
  return told();
}

int Replace(const Place& from, const Place& to) {
  if (::renameat(from.dir, from.name.c_str(), to.dir, to.name.c_str()) != 0) return errno;
  Tell(Step::Replace, [&](Step& s) {
    s.path = NameOf(from);
    s.to = NameOf(to);
  });
  return 0;
}

int MakeFolder(const Place& at) {
  if (::mkdirat(at.dir, at.name.c_str(), 0777) != 0) return errno;
  TellAt(Step::Make, at);
  return 0;
}

int Remove(const Place& at, bool folder) {
  // named before it goes: a watcher is told what was removed
  std::string name;
  if (watching.load(std::memory_order_acquire)) name = NameOf(at);
  if (::unlinkat(at.dir, at.name.c_str(), folder ? AT_REMOVEDIR : 0) != 0) return errno;
  Tell(Step::Remove, [&](Step& s) { s.path = name; });
  return 0;
}

int RemoveIfStill(const Place& at, const FileId& id) {
  if (!id.Known()) return ESTALE;
  Result<FileLook> now = LookIn(at.dir, at.name, LookHow::NoFollow, at.Shown());
  if (!now) return ErrorOf(now.status());
  if (now.Value().Absent()) return ENOENT;
  if (!(now.Value().id == id)) return ESTALE;
  return Remove(at);
}

int MoveAcross(const Place& from, const Place& to, bool replace) {
  const int r = ::openat(from.dir, from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (r < 0) return errno;
  Result<FileLook> source = LookAtFd(r, from.Shown());
  if (!source || !source.Value().IsFile()) {
    ::close(r);
    // only a file is copied: anything else is not moved to another disk
    return source ? EXDEV : ErrorOf(source.status());
  }
  Result<FileLook> there = LookIn(to.dir, to.name, LookHow::NoFollow, to.Shown());
  if (!there) {
    ::close(r);
    return ErrorOf(there.status());
  }
  // The file itself at the place (one entry seen through two mounts, which
  // the system answers as two disks; or another name of it): nothing moves,
  // as a rename onto the file itself moves nothing.
  if (!there.Value().Absent() && there.Value().id == source.Value().id) {
    ::close(r);
    return replace ? 0 : EEXIST;
  }
  // the copy, whole in place with its name on the disk, before the file goes
  PlacedCopy placed;
  const int err = PlaceCopy(r, source.Value().mode, to, replace, placed);
  ::close(r);
  if (err != 0) return err;
  // The file goes from where it was only while it is still the file copied
  // (the copy put at a place that is that very name is not): otherwise it
  // stays, and the place gets back what stood there.
  if (const int gone = RemoveIfStill(from, source.Value().id); gone != 0) {
    placed.Undo();
    return gone;
  }
  // (a removal that does not reach the disk leaves the file at both names
  // after a power cut, nowhere lost)
  (void)FlushFolder(from);
  placed.Done();
  return 0;
}

LockAnswer TryLock(int fd, int how) {
  for (;;) {
    if (LockCall(fd, how | LOCK_NB) == 0) {
      TellFd(Step::Lock, fd);
      return {LockAnswer::Taken, 0};
    }
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK || errno == EAGAIN) return {LockAnswer::Busy, errno};
    return {LockAnswer::Unknown, errno};
  }
}

int SetMark(const std::string& path, const char* attr, const std::string& value) {
  if (marksRefused.load()) return ENOTSUP;
  if (::lsetxattr(path.c_str(), attr, value.data(), value.size(), 0) != 0) return errno;
  Tell(Step::Mark, [&](Step& s) { s.path = LexicalPath(path); });
  return 0;
}

int TakeMarkOff(const std::string& path, const char* attr) {
  if (::lremovexattr(path.c_str(), attr) != 0) return errno == ENODATA ? 0 : errno;
  Tell(Step::Mark, [&](Step& s) { s.path = LexicalPath(path); });
  return 0;
}

int SetMarkOn(int fd, const char* attr, const std::string& value) {
  if (marksRefused.load()) return ENOTSUP;
  if (::fsetxattr(fd, attr, value.data(), value.size(), 0) != 0) return errno;
  TellFd(Step::Mark, fd);
  TellFd(Step::Flush, fd);
  return FlushCall(fd, true);
}

int ClaimMarkOn(int fd, const char* attr, const std::string& value) {
  if (marksRefused.load()) return ENOTSUP;
  if (::fsetxattr(fd, attr, value.data(), value.size(), XATTR_CREATE) != 0) return errno;
  TellFd(Step::Mark, fd);
  TellFd(Step::Flush, fd);
  return FlushCall(fd, true);
}

int TakeMarkOffOn(int fd, const char* attr) {
  if (::fremovexattr(fd, attr) != 0) return errno == ENODATA ? 0 : errno;
  TellFd(Step::Mark, fd);
  return 0;
}

void MarksRefused(bool refused) { marksRefused = refused; }

bool MarksRefusedNow() { return marksRefused.load(); }

void NoReplaceRefused(bool refused) { noReplaceRefused = refused; }

void FailReadCall(int64_t k, int err, bool onward, const std::string& path) { readCalls.Arm(k, err, onward, path); }
int64_t ReadCallsMade() { return readCalls.made.load(); }
int64_t ReadCallFailuresMade() { return readCalls.failed.load(); }
int64_t ReadCallsOfArmedMade() { return readCalls.Matched(); }

void FailFlushCall(int64_t k, int err, bool onward) { flushCalls.Arm(k, err, onward, {}); }
int64_t FlushCallsMade() { return flushCalls.made.load(); }
int64_t FlushCallFailuresMade() { return flushCalls.failed.load(); }

void FailNextLocks(int n, int err, int after) {
  const std::lock_guard<std::mutex> lock(failLocksMutex);
  failLocksErr = err == 0 ? ENOLCK : err;
  failLocksAfter = after < 0 ? 0 : after;
  failLocks = n < 0 ? 0 : n;
}

void WatchSteps(std::function<void(const Step&)> watch) {
  const std::lock_guard<std::mutex> lock(watchMutex);
  watcher = watch ? std::make_shared<const std::function<void(const Step&)>>(std::move(watch)) : nullptr;
  watching.store(static_cast<bool>(watcher), std::memory_order_release);
}

}  // namespace platform::disk
