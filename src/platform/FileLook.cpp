#include "platform/FileLook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// ---- failures made for tests

std::atomic<int64_t> looksMade{0};
std::atomic<int64_t> failuresMade{0};
std::atomic<int64_t> failAt{-1};  // the number of the look that fails (LooksMade() then)
std::atomic<int> failAtErr{EIO};
std::atomic<bool> failingAt{false};  // FailLooksAt is on
std::atomic<bool> withoutBirth{false};
std::mutex failAtMutex;
FileId failAtId;
std::string failAtName, failAtPlace;  // as named (lexical), and where it is
int failAtLeft = 0;
int failAtLooksErr = EIO;

// The path of `name` in the folder open on `dir` (lexical), "" when not known.
std::string NameFrom(int dir, const std::string& name) {
  if (dir == AT_FDCWD || (!name.empty() && name[0] == '/')) return LexicalPath(name);
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(dir);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  if (n <= 0 || buf[0] != '/') return {};
  return LexicalPath(std::string(buf, static_cast<size_t>(n)) + "/" + name);
}

// Whether the look just made (numbered `n`, at `id` when it found
// something, by `name` in `dir` when it had one) is to fail, and with what.
int MadeToFail(int64_t n, const FileId& id, int dir, const std::string* name) {
  if (failAt.load(std::memory_order_relaxed) == n) {
    int64_t expected = n;
    if (failAt.compare_exchange_strong(expected, -1)) return failAtErr.load();
  }
  if (!failingAt.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> lock(failAtMutex);
  if (failAtLeft <= 0) return 0;
  bool hit = id.Known() && id == failAtId;
  if (!hit && name && !failAtName.empty()) {
    const std::string named = NameFrom(dir, *name);
    hit = named == failAtName || (!failAtPlace.empty() && named == failAtPlace);
  }
  if (!hit) return 0;
  if (--failAtLeft == 0) failingAt = false;
  return failAtLooksErr;
}

FileKind KindOf(uint32_t mode) {
  if (S_ISREG(mode)) return FileKind::File;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::Link;
  return FileKind::Other;
}

FileLook LookOf(const struct statx& sx) {
  FileLook l;
  l.mode = sx.stx_mode;
  l.kind = KindOf(sx.stx_mode);
  l.size = l.kind == FileKind::File ? static_cast<int64_t>(sx.stx_size) : 0;
  l.id = {static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};  // as st_dev
  l.links = sx.stx_nlink;
  l.modified = static_cast<int64_t>(sx.stx_mtime.tv_sec);
  if ((sx.stx_mask & STATX_BTIME) && !withoutBirth.load(std::memory_order_relaxed)) l.birth = {static_cast<int64_t>(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec, true};
  return l;
}

// An error of a look that says nothing has the name.
bool SaysAbsent(int err) { return err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG; }

// The one call that looks: statx, counted, and failed where a test asks.
// `name` null: a look through the descriptor itself.
Result<FileLook> Look(int dir, const std::string* name, int flags, const std::string& shown) {
  const int64_t n = looksMade.fetch_add(1, std::memory_order_relaxed);
  struct statx sx{};
  const char* at = name ? name->c_str() : "";
  if (!name) flags |= AT_EMPTY_PATH;
  int err = ::statx(dir, at, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 ? 0 : errno;
  FileId id;
  if (err == 0) id = {static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
  if (const int made = MadeToFail(n, id, dir, name); made != 0) {
    failuresMade.fetch_add(1, std::memory_order_relaxed);
    err = made;
  }
  if (err == 0) return LookOf(sx);
  if (name && SaysAbsent(err)) return FileLook{};
  return Status::FileError("ファイルの状態を調べられません。", shown, err);
}

}  // namespace

Result<FileLook> LookIn(int dir, const std::string& name, LookHow how, const std::string& shown) {
  const int flags = how == LookHow::NoFollow ? AT_SYMLINK_NOFOLLOW : 0;
  if (name.empty()) return Look(dir, nullptr, flags, shown.empty() ? std::string(".") : shown);
  return Look(dir, &name, flags, shown.empty() ? name : shown);
}

Result<FileLook> LookAtName(const std::string& path, LookHow how) {
  if (path.empty()) return FileLook{};  // no name names nothing
  return LookIn(AT_FDCWD, path, how, path);
}

Result<FileLook> LookAtFd(int fd, const std::string& shown) { return Look(fd, nullptr, 0, shown); }

// ---- names

std::string LexicalPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path a = std::filesystem::absolute(path.empty() ? "." : path, ec);
  std::string s = (ec ? std::filesystem::path(path) : a).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

namespace {
// The steps of a path ("" and "." left out; ".." kept).
void PushSteps(const std::string& path, std::deque<std::string>& steps, bool front) {
  std::deque<std::string> mine;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string step = path.substr(pos, next - pos);
    if (!step.empty() && step != ".") mine.push_back(std::move(step));
    pos = next + 1;
  }
  if (front) steps.insert(steps.begin(), mine.begin(), mine.end());
  else steps.insert(steps.end(), mine.begin(), mine.end());
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}
}  // namespace

namespace {
// ResolvedPath step by step, for a path whose folder is not there (the rest
// of it named as written).
Result<std::string> ResolvedByStep(const std::string& path) {
  std::string start = path.empty() ? "." : path;
  if (start[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return Status::FileError("作業フォルダーを調べられません。", path);
    start = std::string(cwd) + "/" + start;
  }
  std::deque<std::string> steps;
  PushSteps(start, steps, false);
  std::string at = "/";
  int hops = 0;
  while (!steps.empty()) {
    const std::string step = std::move(steps.front());
    steps.pop_front();
    if (step == "..") {
      at = FolderOfPath(at);
      continue;
    }
    const std::string next = Joined(at, step);
    Result<FileLook> look = LookAtName(next, LookHow::NoFollow);
    if (!look) return look.status();
    if (look.Value().Absent()) {
      // the rest does not exist: named as written from here
      std::string rest = next;
      for (const std::string& s : steps) rest = s == ".." ? FolderOfPath(rest) : Joined(rest, s);
      return rest;
    }
    if (!look.Value().IsLink()) {
      at = next;
      continue;
    }
    if (++hops > 40) return Status::FileError("ファイルの場所を調べられません。", path, ELOOP);
    char buf[PATH_MAX];
    const ssize_t len = ::readlink(next.c_str(), buf, sizeof buf - 1);
    if (len < 0) return Status::FileError("ファイルの場所を調べられません。", next);
    const std::string target(buf, static_cast<size_t>(len));
    if (!target.empty() && target[0] == '/') at = "/";
    PushSteps(target, steps, true);
  }
  return at;
}
}  // namespace

Result<std::string> ResolvedPath(const std::string& path) {
  // The folder opened (the system follows every link on the way, and ".."
  // after a link from where it leads) and named where it is; the last name
  // looked at itself, and a link there followed.
  std::string p = path.empty() ? "." : path;
  for (int hops = 0; hops < 40; ++hops) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const std::string leaf = PathLeaf(p);
    const bool whole = leaf.empty() || leaf == "." || leaf == ".." || p == "/";
    const std::string folder = whole ? p : FolderOfPath(p);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return ResolvedByStep(p);
      return Status::FileError("ファイルの場所を調べられません。", path);
    }
    Result<std::string> place = PlaceOfFd(fd, folder);
    if (!place || whole) {
      ::close(fd);
      return place;
    }
    Result<FileLook> look = LookIn(fd, leaf, LookHow::NoFollow, p);
    if (!look || !look.Value().IsLink()) {
      ::close(fd);
      if (!look) return look.status();
      return Joined(place.Value(), leaf);
    }
    char buf[PATH_MAX];
    const ssize_t len = ::readlinkat(fd, leaf.c_str(), buf, sizeof buf - 1);
    ::close(fd);
    if (len < 0) return Status::FileError("ファイルの場所を調べられません。", p);
    const std::string target(buf, static_cast<size_t>(len));
    p = !target.empty() && target[0] == '/' ? target : Joined(place.Value(), target);
  }
  return Status::FileError("ファイルの場所を調べられません。", path, ELOOP);
}

Result<std::string> PlaceOfFd(int fd, const std::string& shown) {
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  if (n < 0) return Status::FileError("ファイルの場所を調べられません。", shown);
  std::string place(buf, static_cast<size_t>(n));
  if (size_t(n) >= sizeof buf || place.empty() || place[0] != '/')
    return Status::FileError("ファイルの場所を調べられません。", shown, ENAMETOOLONG);
  static const std::string deleted = " (deleted)";
  if (place.size() > deleted.size() && place.compare(place.size() - deleted.size(), deleted.size(), deleted) == 0) {
    // The system's mark of a file removed, or a name that ends so: the name
    // is the file's own only while it leads to this very file.
    Result<FileLook> held = LookAtFd(fd, shown);
    if (!held) return held.status();
    Result<FileLook> named = LookAtName(place, LookHow::NoFollow);
    if (!named) return named.status();
    if (named.Value().Absent() || !(named.Value().id == held.Value().id))
      return Status::FileError("ファイルの場所を調べられません。", shown, ENOENT);
  }
  return place;
}

std::string FolderOfPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string PathLeaf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string FolderPrefixOf(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

bool PathWithin(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// ---- tests

void FailLookAfter(int64_t n, int err) {
  failAtErr = err == 0 ? EIO : err;
  failAt = n < 0 ? -1 : looksMade.load() + n;
}

void FailLooksAt(const std::string& path, int n, int err) {
  {
    std::lock_guard<std::mutex> lock(failAtMutex);
    failAtLeft = 0;
    failingAt = false;
  }
  if (path.empty() || n <= 0) return;
  // what it is and where it is, asked before any look is to fail
  FileId id;
  struct statx sx{};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &sx) == 0)
    id = {static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
  Result<std::string> place = ResolvedPath(path);
  std::lock_guard<std::mutex> lock(failAtMutex);
  failAtId = id;
  failAtName = LexicalPath(path);
  failAtPlace = place ? place.Value() : std::string();
  failAtLeft = n;
  failAtLooksErr = err == 0 ? EIO : err;
  failingAt = true;
}

int64_t LooksMade() { return looksMade.load(); }
int64_t LookFailuresMade() { return failuresMade.load(); }

void LooksWithoutBirth(bool without) { withoutBirth = without; }

void ResetLookFailures() {
  withoutBirth = false;
  failAt = -1;
  FailLooksAt("", 0);
}

namespace {
std::atomic<bool> failReads{false};
FileId failReadsId;
int64_t failReadsFrom = -1;
// FailReadOnce: the read of this turn fails alone (-1: every read from the place on)
std::atomic<int64_t> failReadTurn{-1};
std::atomic<int64_t> readsSinceArmed{0};
std::atomic<int64_t> readFailuresMade{0};

// The identity of what `fd` or `path` names, asked past the looks (a test's
// own hook does not count as a look, nor fail as one).
FileId IdPastLooks(int fd, const std::string* path) {
  struct statx sx{};
  const int r = path ? ::statx(AT_FDCWD, path->c_str(), 0, STATX_BASIC_STATS, &sx)
                     : ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx);
  if (r != 0) return {};
  return {static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
}
}  // namespace

void FailReadsFrom(const std::string& path, int64_t offset) {
  failReads = false;
  failReadTurn = -1;
  if (path.empty() || offset < 0) return;
  failReadsId = IdPastLooks(-1, &path);
  if (!failReadsId.Known()) return;
  failReadsFrom = offset;
  failReads = true;
}

void FailReadOnce(const std::string& path, int64_t offset, int64_t turn) {
  FailReadsFrom(path, offset);
  if (!failReads || turn < 0) {
    failReads = false;
    return;
  }
  readsSinceArmed = 0;
  failReadTurn = turn;
}

int64_t ReadFailuresMade() { return readFailuresMade.load(); }

namespace {
std::atomic<bool> recordReads{false};
std::mutex recordedMutex;
std::vector<ReadMade> recorded;

// The place of the file open on fd as the system names it, asked past the
// looks (as IdPastLooks).
std::string PlacePastLooks(int fd) {
  char link[PATH_MAX + 1];
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(proc.c_str(), link, PATH_MAX);
  return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}
}  // namespace

void RecordReads(bool on) {
  std::lock_guard<std::mutex> lock(recordedMutex);
  recorded.clear();
  recordReads = on;
}

std::vector<ReadMade> ReadsRecorded() {
  std::lock_guard<std::mutex> lock(recordedMutex);
  return recorded;
}

int64_t ReadableBytes(int fd, int64_t offset, int64_t n) {
  if (recordReads.load(std::memory_order_relaxed) && n > 0) {
    ReadMade made{PlacePastLooks(fd), offset};
    std::lock_guard<std::mutex> lock(recordedMutex);
    if (recordReads) recorded.push_back(std::move(made));
  }
  if (!failReads.load(std::memory_order_relaxed) || n <= 0) return n;
  const int64_t turn = failReadTurn.load();
  if (turn >= 0 && readsSinceArmed++ != turn) return n;
  if (offset + n <= failReadsFrom) return n;
  if (!(IdPastLooks(fd, nullptr) == failReadsId)) return n;
  ++readFailuresMade;
  return std::max<int64_t>(0, failReadsFrom - offset);
}

}  // namespace platform
