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
std::atomic<bool> marksRefused{false};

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

// What stands at `to` kept by a second name (`kept`) while a move puts
// another file there: a second name of it, or, where the file system has
// none, a copy of it, flushed. Nothing to keep (nothing there, a folder) is
// no failure; `keeping` says whether anything is kept.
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

int CopyBytes(int from, int to) {
  std::string buf(size_t(1) << 16, '\0');
  for (;;) {
    const ssize_t n = ::read(from, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (const int err = WriteAll(to, buf.data(), n); err != 0) return err;
  }
}

int Resize(int fd, int64_t size) {
  TellFd(Step::Write, fd);
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int Flush(int fd) {
  TellFd(Step::Flush, fd);
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

int FlushFolder(const Place& at) {
  const int d = OpenFolderOf(at);
  if (d < 0) return errno;
  TellFd(Step::FlushFolder, d);
  const int err = ::fsync(d) == 0 ? 0 : errno;
  ::close(d);
  return err;
}

int PlaceNew(const Place& from, const Place& to) {
  const auto told = [&] {
    Tell(Step::Place, [&](Step& s) {
      s.path = NameOf(from);
      s.to = NameOf(to);
    });
    return 0;
  };
  if (::renameat2(from.dir, from.name.c_str(), to.dir, to.name.c_str(), RENAME_NOREPLACE) == 0) return told();
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(from.dir, from.name.c_str(), to.dir, to.name.c_str(), 0) != 0) return errno;
  (void)::unlinkat(from.dir, from.name.c_str(), 0);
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
  // the copy, beside the place, whole on the disk before anything counts on it
  const Place copy = to.Beside(".tmp~");
  int w = -1;
  FileId copied;
  int err = MakeCopy(copy, r, source.Value().mode, w, &copied);
  ::close(r);
  if (w >= 0 && ::close(w) != 0 && err == 0) err = errno;
  if (err != 0) {
    (void)Remove(copy);
    return err;
  }
  // what stands at the place is kept until the file is gone from where it was
  const Place kept = to.Beside(".kept.tmp~");
  bool keeping = false;
  if (replace) err = KeepWhatStands(to, kept, keeping);
  if (err == 0) err = replace ? Replace(copy, to) : PlaceNew(copy, to);
  if (err != 0) {
    (void)Remove(copy);
    if (keeping) (void)Remove(kept);
    return err;
  }
  (void)FlushFolder(to);
  if (const int gone = Remove(from); gone != 0) {
    // the file stays where it was: the place gets back what stood there
    if (keeping) (void)Replace(kept, to);
    else (void)RemoveIfStill(to, copied);
    (void)FlushFolder(to);
    return gone;
  }
  (void)FlushFolder(from);
  if (keeping) (void)Remove(kept);
  return 0;
}

LockAnswer TryLock(int fd, int how) {
  for (int left = failLocks.load(); left > 0;)
    if (failLocks.compare_exchange_weak(left, left - 1)) return {LockAnswer::Unknown, failLocksErr.load()};
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) {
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
  return ::fsync(fd) == 0 ? 0 : errno;
}

int ClaimMarkOn(int fd, const char* attr, const std::string& value) {
  if (marksRefused.load()) return ENOTSUP;
  if (::fsetxattr(fd, attr, value.data(), value.size(), XATTR_CREATE) != 0) return errno;
  TellFd(Step::Mark, fd);
  TellFd(Step::Flush, fd);
  return ::fsync(fd) == 0 ? 0 : errno;
}

int TakeMarkOffOn(int fd, const char* attr) {
  if (::fremovexattr(fd, attr) != 0) return errno == ENODATA ? 0 : errno;
  TellFd(Step::Mark, fd);
  return 0;
}

void MarksRefused(bool refused) { marksRefused = refused; }

bool MarksRefusedNow() { return marksRefused.load(); }

void FailNextLocks(int n, int err) {
  failLocksErr = err == 0 ? ENOLCK : err;
  failLocks = n < 0 ? 0 : n;
}

void WatchSteps(std::function<void(const Step&)> watch) {
  const std::lock_guard<std::mutex> lock(watchMutex);
  watcher = watch ? std::make_shared<const std::function<void(const Step&)>>(std::move(watch)) : nullptr;
  watching.store(static_cast<bool>(watcher), std::memory_order_release);
}

}  // namespace platform::disk
