#include "platform/FolderLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/FolderReach.h"
#include "platform/ListingFault.h"

namespace platform {

const char* const FolderLockFileName = "Velmora.lock";
const char* const FolderLockStartRefused = "同じフォルダーを二つの Velmora で使うとデータが壊れるため、起動を中止します。";

std::string FolderPathKey(const std::string& folder) {
  Result<std::string> place = ResolvedPath(folder);
  return place ? std::move(place).Value() : LexicalPath(folder);
}

bool FolderPathWithin(const std::string& path, const std::string& folder) { return PathWithin(path, folder); }

Result<FileId> FolderIdOf(const std::string& folder) {
  Result<FileLook> look = LookAtName(folder.empty() ? "." : folder);
  if (!look) return look.status();
  return look.Value().IsFolder() ? look.Value().id : FileId{};
}

namespace {

// The folder `folder` is now, or unknown when nothing of that name is a
// folder or that cannot be told (what a comparison with a folder held
// takes: it then matches none).
FileId FolderIdOrNone(const std::string& folder) {
  Result<FileId> id = FolderIdOf(folder);
  return id ? id.Value() : FileId{};
}

// What a lock file made for a hold that is not the data folder's says: one
// that a killed program left is known as such, marks no data folder, and
// goes with the next hold of that folder.
constexpr char kBesideMark[] = "beside\n";

// How a folder is taken.
enum class TakeKind {
  Data,  // the data folder: its lock file made, or its mark cleared
  Next,  // a change of data folder into it: a lock file made says "beside" until the change is made
  Side,  // beside the data folder (a book kept there): no lock file is made
};

// The folder open on `fd` (unknown when that cannot be told).
FileId IdOfFd(int fd) {
  Result<FileLook> look = LookAtFd(fd, "");
  return look ? look.Value().id : FileId{};
}

// A descriptor, closed when it goes.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.fd, -1));
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  void Reset(int f = -1) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
  int Release() { return std::exchange(fd, -1); }
};

// How the walks open a folder: for its name and what is in it, which needs
// no permission to list it.
constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A folder's birth time (FileLook.h), unknown when it cannot be told.
Birth BirthOfFd(int fd) {
  Result<FileLook> look = LookAtFd(fd, "");
  return look ? look.Value().birth : Birth{};
}
Birth BirthOfPath(const std::string& folder) {
  Result<FileLook> look = LookAtName(folder);
  return look ? look.Value().birth : Birth{};
}

// Takes the lock of the folder or lock file open on `fd` for a hold.
disk::LockAnswer LockForHold(int fd) { return disk::TryLock(fd, LOCK_EX); }

// Whether the lock file open on `fd` says kBesideMark.
bool SaysBeside(int fd) {
  char mark[sizeof kBesideMark] = {};
  const ssize_t n = ::pread(fd, mark, sizeof mark, 0);
  return n == ssize_t(sizeof kBesideMark - 1) && std::string(mark, size_t(n)) == kBesideMark;
}

// One folder taken: the locks on the folder and on its lock file, let go
// when the last hold naming it goes. A lock file made for a hold that never
// became the data folder goes with it, before the locks (no other program
// takes the folder in between).
struct Locks {
  int dirFd = -1;            // the folder itself, open while it is held (locked or not)
  bool dirLocked = false;    // the lock on the folder itself is taken (a file system may refuse it)
  int fileFd = -1;
  std::string folder, lockFile;
  std::string given;    // the name the folder was taken by, links not followed (absolute)
  FileId id;          // the folder itself, whatever its name becomes
  bool made = false;    // the lock file goes with the hold
  bool marked = false;  // the lock file says kBesideMark
  pid_t owner = ::getpid();  // a copy of the process (a fork) lets go of nothing of it
  Locks() = default;
  Locks(const Locks&) = delete;
  Locks& operator=(const Locks&) = delete;
  ~Locks() {
    if (made && fileFd >= 0 && owner == ::getpid()) {
      // still the file this hold locks (not one put in its place since)
      if (Result<FileLook> held = LookAtFd(fileFd, lockFile); held)
        (void)disk::RemoveIfStill({AT_FDCWD, lockFile}, held.Value().id);
    }
    if (fileFd >= 0) ::close(fileFd);
    if (dirFd >= 0) ::close(dirFd);
  }
  // The hold is the data folder's now: its lock file marks a data folder (a
  // folder held beside it had none: it is made now, beside the folder's lock).
  void BecomeDataFolder() {
    made = false;
    if (fileFd < 0) {
      (void)disk::Make({AT_FDCWD, lockFile}, disk::Making::OrOpen, fileFd, nullptr, 0644, O_RDWR);
      if (fileFd >= 0 && LockForHold(fileFd).kind != disk::LockAnswer::Taken) {
        ::close(fileFd);
        fileFd = -1;
      }
      marked = fileFd >= 0 && SaysBeside(fileFd);
    }
    if (marked && fileFd >= 0 && disk::Resize(fileFd, 0) == 0) marked = false;
  }
  // Where the folder is now, from the descriptor held: "" when it was deleted.
  std::string Place() const {
    if (dirFd < 0) return folder;
    if (Result<std::string> place = PlaceOfFd(dirFd, folder); place) return std::move(place).Value();
    if (IdOfFd(dirFd).Known() && IdOfFd(dirFd) == FolderIdOrNone(folder)) return folder;  // the system does not say
    return {};
  }
};
using Hold = std::shared_ptr<Locks>;

// Read by the file helpers on any thread, changed by a start or a folder change.
std::mutex HeldMutex;
Hold Held;  // the data folder: the one this process writes
Hold Next;  // taken for a change of folder, not written yet
Hold Left;  // the folder a change left, still locked until the change is done
Hold Side;  // the folder held beside the data folder (SideFolderLock.h)
// Every folder this process held and left, never written again by it. The
// most recent are kept by a descriptor of their own (no lock on it): while
// one is open the system gives the folder's number to no other folder, and
// one deleted since is forgotten before anything is compared with it. The
// others are known by their number with their birth time, where the file
// system records one (a folder made later with the number of one deleted was
// born later); where it records none, by their lock file alone, which stays
// and marks a data folder (HasDataFolderMark). So however many folders a run
// leaves, they hold no more than kLeftKeptOpen descriptors.
constexpr size_t kLeftKeptOpen = 16;
struct LeftFolder {
  int fd = -1;
  Birth birth;
  uint64_t order = 0;  // when it was left: the oldest descriptor goes first
};
std::map<FileId, LeftFolder> LeftKept;
uint64_t LeftOrder = 0;
// The folders left known by their birth time alone, as the checks see them:
// shared with the snapshots taken, made anew when it changes.
using LeftBirths = std::map<FileId, Birth>;
std::shared_ptr<const LeftBirths> LeftByBirth;

void LeftByBirthSet(const FileId& id, const Birth* birth) {
  auto next = LeftByBirth ? std::make_shared<LeftBirths>(*LeftByBirth) : std::make_shared<LeftBirths>();
  if (birth) (*next)[id] = *birth;
  else next->erase(id);
  LeftByBirth = std::move(next);
}

void ForgetLeft(const FileId& id) {
  if (const auto it = LeftKept.find(id); it != LeftKept.end()) {
    ::close(it->second.fd);
    LeftKept.erase(it);
  }
  if (LeftByBirth && LeftByBirth->count(id)) LeftByBirthSet(id, nullptr);
}

void RememberLeft(const Locks& h) {
  if (!h.id.Known() || h.dirFd < 0 || LeftKept.count(h.id)) return;
  ForgetLeft(h.id);
  LeftFolder f;
  f.birth = BirthOfFd(h.dirFd);
  f.order = ++LeftOrder;
  // a description of its own: a copy of the hold's would keep its lock
  f.fd = ::openat(h.dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f.fd < 0) {
    // without one it is known by its birth time, or by its lock file alone
    if (f.birth.known) LeftByBirthSet(h.id, &f.birth);
    return;
  }
  LeftKept.emplace(h.id, f);
  while (LeftKept.size() > kLeftKeptOpen) {
    const auto oldest = std::min_element(LeftKept.begin(), LeftKept.end(),
                                         [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    ::close(oldest->second.fd);
    if (oldest->second.birth.known) LeftByBirthSet(oldest->first, &oldest->second.birth);
    LeftKept.erase(oldest);
  }
}

void ForgetAllLeft() {
  for (const auto& [id, f] : LeftKept) ::close(f.fd);
  LeftKept.clear();
  LeftByBirth.reset();
}

// The folders left kept by a descriptor that are still there; the ones
// deleted are forgotten.
std::set<FileId> LeftStillThere() {
  std::set<FileId> there;
  for (auto it = LeftKept.begin(); it != LeftKept.end();) {
    // one that cannot be looked at is kept: it may well be there still
    Result<FileLook> look = LookAtFd(it->second.fd, "");
    if (look && look.Value().links == 0) {
      ::close(it->second.fd);
      it = LeftKept.erase(it);
    } else {
      there.insert(it->first);
      ++it;
    }
  }
  return there;
}

std::string LockFileOf(const std::string& key) { return (key == "/" ? std::string() : key) + "/" + FolderLockFileName; }

// Whether the lock file `file` (named from the folder `dirfd`) is a data
// folder's: one that says "beside" (a change of folder or a hold beside the
// data folder, killed) marks nothing.
// A lock file that cannot be looked at may well be a data folder's: a
// failure, naming it, never "none".
Result<bool> MarkAt(int dirfd, const std::string& file) {
  Result<FileLook> look = LookIn(dirfd, file, LookHow::Follow);
  if (!look) return look.status();
  if (look.Value().Absent()) return false;
  if (look.Value().size != int64_t(sizeof kBesideMark - 1)) return true;
  const int fd = ::openat(dirfd, file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;  // unreadable: it may well be a data folder's
  const bool beside = SaysBeside(fd);
  ::close(fd);
  return !beside;
}

// Whether `folder` has a data folder's lock file.
Result<bool> HasDataFolderMark(const std::string& folder) { return MarkAt(AT_FDCWD, LockFileOf(folder)); }

// Whether a program holds the folder `name` of `dirfd` (the lock on the
// folder itself, which stays when its lock file was deleted). Asked with a
// shared lock on a description of its own, let go at once. Nothing there is
// held by none; a folder that cannot be opened to ask, or whose lock the
// system cannot answer for, cannot tell: a failure naming `shown`.
Result<bool> HeldByAProgramAt(int dirfd, const char* name, const std::string& shown) {
  const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return Status::FileError("フォルダーが使用中か調べられません。", shown);
  }
  const disk::LockAnswer lock = disk::TryLock(fd, LOCK_SH);
  ::close(fd);
  if (lock.kind == disk::LockAnswer::Unknown) return Status::FileError("フォルダーが使用中か調べられません。", shown, lock.err);
  return lock.kind == disk::LockAnswer::Busy;
}
Result<bool> HeldByAProgram(const std::string& folder) { return HeldByAProgramAt(AT_FDCWD, folder.c_str(), folder); }

// What the checks need of the holds, taken at once.
// The folders that symbolic links below the data folder lead to (the user's
// own: a price folder moved to another disk and linked back), as the walks
// met them. Reached through the data folder, each is its own, wherever it
// is: a name of one of its files, whether through the link or where it is,
// is a file of the data folder's. Shared with the snapshots taken, made
// anew when it changes; forgotten with the data folder.
using LinkedFolders = std::set<FileId>;
std::shared_ptr<const LinkedFolders> Linked;

void LinkedAdd(const FileId& id) {
  if (!id.Known()) return;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  if (Linked && Linked->count(id)) return;
  auto next = Linked ? std::make_shared<LinkedFolders>(*Linked) : std::make_shared<LinkedFolders>();
  next->insert(id);
  Linked = std::move(next);
}

// Writes withheld from the folder held (FolderLockWithholdWrites): that
// folder (by its name where none is held), and why. Made anew when it
// changes.
struct Withheld {
  FileId folder;
  std::string key;
  std::string why;
};
std::shared_ptr<const Withheld> WithheldWrites;

struct Holds {
  Hold held, side, next;
  std::set<FileId> left;                     // kept by a descriptor: surely these folders
  std::shared_ptr<const LeftBirths> leftByBirth;  // these numbers, with these birth times
  std::shared_ptr<const LinkedFolders> linked;
  std::shared_ptr<const Withheld> withheld;  // while it is the folder held's
};

Holds Snapshot() {
  const std::lock_guard<std::mutex> hold(HeldMutex);
  std::shared_ptr<const Withheld> withheld;
  if (WithheldWrites && (Held ? WithheldWrites->folder == Held->id : !WithheldWrites->key.empty()))
    withheld = WithheldWrites;
  return {Held, Side, Next, LeftStillThere(), LeftByBirth, Linked, std::move(withheld)};
}

bool LinkedTo(const FileId& id, const Holds& h) { return id.Known() && h.linked && h.linked->count(id); }

// Whether the folder `id` is one this process left; `birth` tells the
// folder's birth time when it is asked for.
template <class BirthOfIt>
bool IsLeft(const FileId& id, const Holds& h, BirthOfIt birth) {
  if (!id.Known()) return false;
  if (h.left.count(id)) return true;
  if (!h.leftByBirth) return false;
  const auto it = h.leftByBirth->find(id);
  if (it == h.leftByBirth->end()) return false;
  const Birth b = birth();
  return b.known && b == it->second;
}

bool Own(const FileId& id, const Holds& h) {
  return id.Known() && ((h.held && id == h.held->id) || (h.side && id == h.side->id));
}

// The hold whose name `d` is while `d` is another folder now (or none): the
// folder held was renamed, moved or deleted.
const Locks* MovedFrom(const std::string& d, const FileId& id, const Holds& h) {
  for (const Hold& x : {h.held, h.side})
    if (x && d == x->folder && !(id == x->id)) return x.get();
  return nullptr;
}

// Whether the folder `d` (a key; `id` what it is) is a data folder that is
// not this process's: one it left, one a change of folder took and does not
// write yet, one with a data folder's lock file, or (asked only inside a
// folder this process holds, where nothing else takes a folder's lock) one
// a program holds whose lock file is gone.
// A folder whose lock file cannot be looked at may be another's: a failure.
Result<bool> OtherDataFolder(const std::string& d, const FileId& id, const Holds& h, bool ask) {
  if (Own(id, h)) return false;
  if (IsLeft(id, h, [&] { return BirthOfPath(d); }) || (id.Known() && h.next && id == h.next->id)) return true;
  Result<bool> mark = HasDataFolderMark(d);
  if (!mark || mark.Value() || !ask || !id.Known()) return mark;
  return HeldByAProgram(d);
}

// The same for the folder open on `fd`.
Result<bool> OtherDataFolderAt(int fd, const FileId& id, const Holds& h, bool ask) {
  if (Own(id, h)) return false;
  if (IsLeft(id, h, [&] { return BirthOfFd(fd); }) || (id.Known() && h.next && id == h.next->id)) return true;
  Result<bool> mark = MarkAt(fd, FolderLockFileName);
  if (!mark || mark.Value() || !ask || !id.Known()) return mark;
  Result<std::string> place = PlaceOfFd(fd, ".");
  return HeldByAProgramAt(fd, ".", place ? place.Value() : std::string("."));
}

// The nearest data folder at or above a folder: whether it is this
// process's, and the hold whose old name it bears when the folder held has
// gone from that name. An empty folder: a plain folder.
struct Owner {
  std::string folder;
  bool own = false;
  const Locks* moved = nullptr;
  Status unknown;  // a folder on the way could not be looked at: whose it is is not known
};

// The nearest data folder at or above the folder open on `fd`, wherever it
// is: the folders above it are the ones the system has above it ("..", step
// by step), named as the system names them (`named`: the name it was reached
// by, where the system does not say).
Owner NearestAt(int fd, const Holds& h, const std::string& named) {
  struct Level {
    Fd fd;
    FileId id;
    std::string name;
  };
  std::vector<Level> chain;
  Result<std::string> place = PlaceOfFd(fd, named);
  std::string name = place ? std::move(place).Value() : named;  // the system does not say: as it was reached
  for (Fd cur(::openat(fd, ".", kWalkFlags)); cur.fd >= 0 && chain.size() < 256;) {
    Result<FileLook> look = LookAtFd(cur.fd, name);
    if (!look) return {name, false, nullptr, look.status()};
    const FileId id = look.Value().id;
    Fd up(::openat(cur.fd, "..", kWalkFlags));
    bool top = up.fd < 0;
    if (!top) {
      Result<FileLook> above = LookAtFd(up.fd, FolderOfPath(name));
      if (!above) return {name, false, nullptr, above.status()};
      top = above.Value().id == id;
    }
    chain.push_back({std::move(cur), id, name});
    if (top) break;
    cur = std::move(up);
    if (!name.empty()) name = FolderOfPath(name);
  }
  // the folder held, the one beside it, or a folder a link of the folder
  // held leads to (which is no data folder of its own)
  size_t own = chain.size();
  bool linked = false;
  for (size_t i = 0; i < chain.size() && own == chain.size(); ++i) {
    if (Own(chain[i].id, h)) own = i;
    else if (LinkedTo(chain[i].id, h)) own = i, linked = true;
  }
  const bool inside = own < chain.size();
  for (size_t i = 0; i < chain.size(); ++i) {
    const Level& l = chain[i];
    if (i == own && linked) {
      Result<bool> other = OtherDataFolderAt(l.fd.fd, l.id, h, false);
      if (!other) return {l.name, false, nullptr, other.status()};
      if (other.Value()) return {l.name, false, nullptr, {}};
    }
    if (i == own) return {l.name, true, nullptr, {}};
    if (const Locks* moved = MovedFrom(l.name, l.id, h)) return {l.name, false, moved, {}};
    Result<bool> other = OtherDataFolderAt(l.fd.fd, l.id, h, inside);
    if (!other) return {l.name, false, nullptr, other.status()};
    if (other.Value()) return {l.name, false, nullptr, {}};
  }
  return {};
}

Status Refused(const char* noun, const std::string& key, const std::string& refusedTail) {
  return Status::Error(std::string(noun) + " " + key + " は、別に起動している Velmora が使用中です。\n" + refusedTail);
}

// Whether some folder at or above `key` is the folder `id`.
Result<bool> Below(const std::string& key, const FileId& id) {
  if (!id.Known()) return false;
  for (std::string d = key;; d = FolderOfPath(d)) {
    Result<FileId> here = FolderIdOf(d);
    if (!here) return here.status();
    if (here.Value() == id) return true;
    if (d == "/" || d.empty()) return false;
  }
}

// Takes the folder `key` (normalised): the folder's own lock first, then the
// lock file's. A lock on the folder holds when its file is deleted or
// replaced; the file's is what programs of earlier versions take. A file
// system that cannot lock a folder leaves the file's lock alone in charge.
// Side: only a lock file there already (a data folder's) is locked; one
// that says "beside" (a hold killed) goes, and none is made while the
// folder itself is locked.
Status TakeInto(Hold& into, const std::string& key, const std::string& given, const std::string& refusedTail,
                const char* noun, TakeKind kind) {
  const std::string unusable = std::string(noun) + "を使用中にできません。";
  auto h = std::make_shared<Locks>();
  h->folder = key;
  h->given = given;
  h->lockFile = LockFileOf(key);
  h->dirFd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (h->dirFd < 0) return Status::FileError(unusable, key);
  // what the folder is: it is known by nothing else
  Result<FileLook> itself = LookAtFd(h->dirFd, key);
  if (!itself) return itself.status();
  h->id = itself.Value().id;
  // the descriptor stays open either way: it is what the folder is known by
  const disk::LockAnswer dirLock = LockForHold(h->dirFd);
  if (dirLock.kind == disk::LockAnswer::Busy) return Refused(noun, key, refusedTail);
  h->dirLocked = dirLock.kind == disk::LockAnswer::Taken;
  bool created = false;
  // beside the data folder the folder's own lock holds it: a lock file there
  // already is locked as well, none is made (unless the folder itself
  // cannot be locked: then a file saying "beside" holds it, and goes with it)
  if (kind == TakeKind::Side && h->dirLocked) {
    h->fileFd = ::open(h->lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (h->fileFd < 0 && errno != ENOENT) return Status::FileError(unusable, h->lockFile, errno);
  } else {
    // flock, not a record lock: a record lock would go as soon as any other
    // descriptor of the file (a backup reading the folder) were closed.
    const disk::Place file{AT_FDCWD, h->lockFile};
    int err = disk::Make(file, disk::Making::New, h->fileFd, nullptr, 0644, O_RDWR);
    created = err == 0;
    if (err == EEXIST) err = disk::Make(file, disk::Making::OrOpen, h->fileFd, nullptr, 0644, O_RDWR);
    if (err != 0) return Status::FileError(unusable, h->lockFile, err);
  }
  if (h->fileFd >= 0) {
    const disk::LockAnswer lock = LockForHold(h->fileFd);
    if (lock.kind == disk::LockAnswer::Busy) return Refused(noun, key, refusedTail);
    if (lock.kind == disk::LockAnswer::Unknown) return Status::FileError(unusable, h->lockFile, lock.err);
    // Locked: what the file says is this hold's to keep or change.
    h->marked = SaysBeside(h->fileFd);
  }
  switch (kind) {
    case TakeKind::Data:
      h->BecomeDataFolder();
      break;
    case TakeKind::Next:
      if (created && disk::WriteAllAt(h->fileFd, kBesideMark, sizeof kBesideMark - 1, 0) == 0)
        h->marked = true;
      h->made = created || h->marked;
      break;
    case TakeKind::Side:
      if (!h->dirLocked) {
        if (created && disk::WriteAllAt(h->fileFd, kBesideMark, sizeof kBesideMark - 1, 0) == 0)
          h->marked = true;
        h->made = created || h->marked;
      } else if (h->marked) {
        // left by a hold that was killed: it marks nothing, and goes
        (void)disk::Remove({AT_FDCWD, h->lockFile});
        ::close(h->fileFd);
        h->fileFd = -1;
        h->marked = false;
      }
      break;
  }
  into = std::move(h);
  return {};
}

}  // namespace

// The key of a folder about to be taken and what it is: a failure when
// either cannot be told.
Status TakenName(const std::string& folder, std::string& key, FileId& id) {
  Result<std::string> place = ResolvedPath(folder);
  if (!place) return place.status();
  key = std::move(place).Value();
  Result<FileId> found = FolderIdOf(key);
  if (!found) return found.status();
  id = found.Value();
  return {};
}

Status FolderLockTake(const std::string& folder, const std::string& refusedTail) {
  std::string key;
  FileId id;
  if (Status st = TakenName(folder, key, id); !st) return st;
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Held && id.Known() && Held->id == id) return {};
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, LexicalPath(folder), refusedTail, "データフォルダー", TakeKind::Data); !st) return st;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  ForgetLeft(taken->id);
  Held = std::move(taken);
  Linked.reset();
  WithheldWrites.reset();
  return {};
}

void FolderLockRelease() {
  Hold held, next, left, side;  // let go outside the mutex
  const std::lock_guard<std::mutex> hold(HeldMutex);
  held.swap(Held);
  next.swap(Next);
  left.swap(Left);
  side.swap(Side);
  ForgetAllLeft();
  Linked.reset();
  WithheldWrites.reset();
}

Status FolderLockTakeNext(const std::string& folder, const std::string& refusedTail) {
  std::string key;
  FileId id;
  if (Status st = TakenName(folder, key, id); !st) return st;
  Result<bool> below = false;
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Held) below = Below(key, Held->id);
  }
  if (!below) return below.status();
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Next && id.Known() && Next->id == id) return {};
    if (Held && id.Known() && Held->id == id)
      return Status::Error("データフォルダー " + key + " は、今使用中のデータフォルダーです。");
    if (Held && below.Value())
      return Status::Error("フォルダー " + key + " は、使用中のデータフォルダー " + Held->folder +
                           " の中のフォルダーです。\nデータフォルダーの中のフォルダーはデータフォルダーにできないため、"
                           "データフォルダーは変更しません。");
    // the folder of a book of this program kept beside the data folder: taken over from that hold
    if (Side && id.Known() && Side->id == id) {
      Next = Side;
      return {};
    }
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, LexicalPath(folder), refusedTail, "データフォルダー", TakeKind::Next); !st) return st;
  const std::lock_guard<std::mutex> hold(HeldMutex);
  Next = std::move(taken);
  return {};
}

void FolderLockAdvance() {
  Hold left;  // the folder left before, let go outside the mutex
  const std::lock_guard<std::mutex> hold(HeldMutex);
  if (!Next) return;
  left = std::move(Left);
  if (Held) RememberLeft(*Held);
  Left = std::move(Held);
  Held = std::move(Next);
  Held->BecomeDataFolder();
  ForgetLeft(Held->id);
  Linked.reset();  // the links of the folder left lead to none of the new one's
  WithheldWrites.reset();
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

std::string FolderLockHeldPlace() {
  const Hold held = Snapshot().held;
  return held ? held->Place() : std::string();
}

bool FolderLockHolds(const std::string& folder) {
  const Hold held = Snapshot().held;
  if (!held) return true;
  if (!held->id.Known()) return FolderPathKey(folder) == held->folder;
  // a folder that cannot be looked at is not known to be the one held
  const FileId id = FolderIdOrNone(folder);
  return id.Known() && id == held->id;
}

namespace {
// The refusal of a write by the name of the folder held, which is another
// folder (or none) now.
Status MovedAway(const Locks& held, const std::string& detail) {
  const std::string place = held.Place();
  return Status::Error("データフォルダー " + held.folder +
                           " は、この Velmora が使用している間に名前が変わったか、移動または削除されました。書き込みませんでした。",
                       (place.empty() ? std::string("（使用中のデータフォルダーは削除されています）")
                                      : "（使用中のデータフォルダーは今 " + place + " にあります）") +
                           (detail.empty() ? std::string() : "\n" + detail));
}
}  // namespace

Status FolderLockHeldAt(const std::string& folder) {
  const Hold held = Snapshot().held;
  if (!held || !held->id.Known()) return {};
  // by its name as written too: a link put at the name leads elsewhere
  const std::string lexical = LexicalPath(folder);
  const bool itsName = lexical == held->folder || lexical == held->given || FolderPathKey(folder) == held->folder;
  if (!itsName) return {};
  Result<FileId> now = FolderIdOf(folder);
  if (!now) return now.status();
  if (now.Value() == held->id) return {};
  return MovedAway(*held, "");
}


Status FolderLockSideTake(const std::string& folder, const std::string& refusedTail) {
  std::string key;
  FileId id;
  if (Status st = TakenName(folder, key, id); !st) return st;
  {
    const std::lock_guard<std::mutex> hold(HeldMutex);
    if (Side && id.Known() && Side->id == id) return {};
  }
  Hold taken;
  if (Status st = TakeInto(taken, key, LexicalPath(folder), refusedTail, "フォルダー", TakeKind::Side); !st) return st;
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

namespace {
// The refusal of a write into the data folder `o` (not this process's),
// reached by the name `path`; `via` the symbolic link that led there.
Status NotOursRefusal(const Owner& o, const Holds& h, const std::string& path, const std::string& via) {
  if (!o.unknown) return Status::Error("書き込み先のフォルダーがどのデータフォルダーのものか調べられないため、書き込みませんでした。",
                                      path + "\n" + o.unknown.Text());
  if (o.moved) return MovedAway(*o.moved, path);
  return Status::Error("データフォルダー " + o.folder + " は、この Velmora が使用中のフォルダーではないため、書き込みませんでした。",
                       "（使用中のデータフォルダー：" + h.held->Place() + "）\n" + path +
                           (via.empty() ? std::string() : "\n（" + via + " は、そこを指すシンボリックリンクです）"));
}

// What a name of a file (or of a folder) reaches.
struct Reached {
  Fd dir;                // the folder reached
  bool asNamed = false;  // none: the name is used as it is
  int err = 0;           // a folder on the way is missing, or is no folder
  bool own = false;      // the folder is this process's (FolderLockCovers)
  Status refused;        // a write into it is refused
  bool withheld = false;  // refused because writes are withheld from the folder held
  std::string leaf;      // the file's name in `dir`
  std::string place;     // where the file is, when a link at its name was followed
};

// The hold one of whose names (the one it was taken by, the one the lock
// gives it) `folder` is or lies below, and that name.
const Locks* HoldNamed(const std::string& folder, const Holds& h, std::string& name) {
  for (const Hold& x : {h.held, h.side})
    if (x)
      for (const std::string* n : {&x->folder, &x->given})
        if (!n->empty() && *n != "/" && FolderPathWithin(folder, *n)) {
          name = *n;
          return x.get();
        }
  return nullptr;
}

// Follows `steps` from the folder open on `from` (one this process holds,
// named `fromName`) into r.dir, checking each folder reached: a data folder
// of its own there refuses the write; a symbolic link on the
// way (the user's own: this program makes none) is followed, and the folder
// it leads to is checked where it is: a data folder not this process's at or
// above it refuses the write, a plain folder is the held folder's own,
// reached through it. A step missing (or no folder) stops the walk: what is
// made by that name is made inside, and r.err says why nothing is there.
void Walk(const Holds& h, int from, const std::string& fromName, const std::vector<std::string>& steps,
          const std::string& path, Reached& r) {
  r.dir.Reset(::openat(from, ".", kWalkFlags));
  if (r.dir.fd < 0) {
    r.err = errno;
    return;
  }
  r.own = true;
  bool inside = true;  // below the folder held itself, where no other program locks a folder
  std::string walked = fromName;
  for (const std::string& step : steps) {
    walked += "/" + step;
    for (int tries = 0;; ++tries) {
      Result<FileLook> look = LookIn(r.dir.fd, step, LookHow::NoFollow, walked);
      if (!look) {
        // a step that cannot be looked at is not "missing": the write is refused, telling why
        r.own = false;
        r.refused = look.status();
        return;
      }
      if (look.Value().Absent()) {
        r.err = ENOENT;
        return;
      }
      const bool link = look.Value().IsLink();
      if (!link && !look.Value().IsFolder()) {
        r.err = ENOTDIR;
        return;
      }
      Fd next(::openat(r.dir.fd, step.c_str(), kWalkFlags | (link ? 0 : O_NOFOLLOW)));
      if (next.fd < 0) {
        // a link put there since it was looked at: looked at again
        if (!link && (errno == ELOOP || errno == ENOTDIR) && tries < 3) continue;
        r.err = errno;
        return;
      }
      if (link) {
        const Owner o = NearestAt(next.fd, h, walked);
        if ((!o.own && !o.folder.empty()) || !o.unknown) {
          r.own = false;
          r.refused = NotOursRefusal(o, h, path, walked);
          return;
        }
        // a plain folder reached through the folder held: its own from now on, by any name
        if (!o.own) LinkedAdd(IdOfFd(next.fd));
        inside = o.own;
      } else {
        Result<FileLook> folder = LookAtFd(next.fd, walked);
        Result<bool> other = folder ? OtherDataFolderAt(next.fd, folder.Value().id, h, inside) : folder.status();
        if (!other || other.Value()) {
          Result<std::string> place = PlaceOfFd(next.fd, walked);
          r.own = false;
          r.refused = NotOursRefusal({place ? place.Value() : walked, false, nullptr, other ? Status() : other.status()},
                                     h, path, "");
          return;
        }
      }
      r.dir = std::move(next);
      break;
    }
  }
}

// A symbolic link at the file's name (the user's own) followed to the file it
// names: its folder is checked where it is, as the folder a link on the way
// leads to is; the file is written there, the link stays.
void FollowLeaf(const Holds& h, const std::string& path, Reached& r) {
  bool followed = false;
  for (int depth = 0;; ++depth) {
    Result<FileLook> look = LookIn(r.dir.fd, r.leaf, LookHow::NoFollow, path);
    if (!look) {
      // whether a link stands at the name cannot be told: not written on a guess
      r.refused = look.status();
      return;
    }
    if (!look.Value().IsLink()) break;
    char buf[PATH_MAX];
    const ssize_t n = depth < 40 ? ::readlinkat(r.dir.fd, r.leaf.c_str(), buf, sizeof buf) : -1;
    if (n <= 0 || size_t(n) >= sizeof buf) {
      r.err = depth >= 40 ? ELOOP : n < 0 ? errno : ENAMETOOLONG;
      return;
    }
    const std::string target(buf, size_t(n));
    const size_t slash = target.find_last_of('/');
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
      r.err = EISDIR;
      return;
    }
    if (slash != std::string::npos) {
      const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
      Fd next(::openat(r.dir.fd, folder.c_str(), kWalkFlags));
      if (next.fd < 0) {
        r.err = errno;
        return;
      }
      const Owner o = NearestAt(next.fd, h, folder);
      if ((!o.own && !o.folder.empty()) || !o.unknown) {
        r.refused = NotOursRefusal(o, h, path, path);
        return;
      }
      r.dir = std::move(next);
    }
    r.leaf = std::move(leaf);
    followed = true;
  }
  if (followed)
    if (Result<std::string> place = PlaceOfFd(r.dir.fd, path); place)
      r.place = (place.Value() == "/" ? std::string() : place.Value()) + "/" + r.leaf;
}

// Reaches the folder of the file `path` (`asFolder`: the folder `path`) for
// `how`: a name of a folder this process holds step by step from its
// descriptor, any other name from its folder opened as named (one not there
// yet checked where the nearest folder above it that is there is).
Reached ReachHeld(const Holds& h, const std::string& path, ReachFor how, bool asFolder) {
  Reached r;
  // (a read is of what the name leads to now: nothing is checked)
  if (!h.held || how == ReachFor::Read) {
    r.asNamed = true;
    r.own = true;
    // With no folder held (a tool, a test), a link at the file's name is
    // still the user's: a write goes where it leads, and the link stays.
    if (!h.held && (how == ReachFor::Write || how == ReachFor::Update) && !asFolder)
      if (Result<FileLook> leaf = LookAtName(path, LookHow::NoFollow); leaf && leaf.Value().IsLink())
        if (Result<std::string> place = ResolvedPath(path); place) r.place = place.Value();
    return r;
  }
  std::string lexical = LexicalPath(path);
  // A ".." after a symbolic link goes up from where the link leads, as every
  // open of the name goes: such a name is taken where it leads, so the file
  // written is the file read by the same name.
  bool up = false;
  for (const auto& part : std::filesystem::path(path)) up = up || part == "..";
  if (up) {
    Result<std::string> place = ResolvedPath(asFolder ? path : FolderOfPath(path));
    if (!place) {
      r.refused = place.status();
      return r;
    }
    lexical = asFolder ? place.Value() : (place.Value() == "/" ? "" : place.Value()) + "/" + PathLeaf(path);
  }
  std::string folder = lexical;
  if (!asFolder) {
    const size_t p = lexical.find_last_of('/');
    if (p == std::string::npos || p + 1 == lexical.size()) {
      r.asNamed = true;
      return r;
    }
    r.leaf = lexical.substr(p + 1);
    folder = p == 0 ? "/" : lexical.substr(0, p);
  }
  std::string name;
  if (const Locks* x = HoldNamed(folder, h, name)) {
    if (Result<FileId> named = FolderIdOf(name); !named) {
      r.refused = named.status();
      return r;
    } else if (!(named.Value() == x->id)) {
      // the name leads elsewhere than the folder held: renamed, moved or deleted
      r.refused = MovedAway(*x, path);
      return r;
    }
    std::vector<std::string> steps;
    for (const auto& part : std::filesystem::path(folder.substr(name.size())).relative_path())
      steps.push_back(part.string());
    Walk(h, x->dirFd, name, steps, path, r);
  } else {
    r.dir.Reset(::open(folder.c_str(), kWalkFlags));
    Fd above;
    if (r.dir.fd < 0) {
      r.err = errno;
      for (std::string d = folder; d != "/" && above.fd < 0;) {
        d = FolderOfPath(d);
        above.Reset(::open(d.c_str(), kWalkFlags));
      }
    }
    if (const int at = r.dir.fd >= 0 ? r.dir.fd : above.fd; at >= 0) {
      const Owner o = NearestAt(at, h, folder);
      r.own = o.own;
      if ((!o.own && !o.folder.empty()) || !o.unknown) {
        r.refused = NotOursRefusal(o, h, path, "");
        return r;
      }
    }
  }
  if ((how == ReachFor::Write || how == ReachFor::Update) && !asFolder && r.refused.Ok() && r.err == 0)
    FollowLeaf(h, path, r);
  return r;
}

// ReachHeld, and a file of this process's own refused for any change while
// writes are withheld from the folder held: as a folder that refuses writes
// refuses it, with why.
Reached Reach(const Holds& h, const std::string& path, ReachFor how, bool asFolder) {
  Reached r = ReachHeld(h, path, how, asFolder);
  if (!h.withheld || how == ReachFor::Read || asFolder || !r.refused.Ok()) return r;
  // with none held (a tool, a test), the folder withheld is known by its name
  const bool withheld =
      h.held ? r.own : FolderPathWithin(FolderPathKey(FolderOfPath(LexicalPath(path))), h.withheld->key);
  if (withheld) {
    r.refused = Status::Error(CannotWriteFolder({}, 0).Message(), path + "\n" + h.withheld->why);
    r.withheld = true;
  }
  return r;
}
}  // namespace

void FolderLockWithholdWrites(const std::string& folder, const std::string& why) {
  const std::string key = why.empty() || folder.empty() ? std::string() : FolderPathKey(folder);
  const std::lock_guard<std::mutex> hold(HeldMutex);
  if (key.empty()) {
    WithheldWrites.reset();
    return;
  }
  WithheldWrites = std::make_shared<const Withheld>(Withheld{Held ? Held->id : FileId{}, key, why});
}

Status FolderWriteCheck(const std::string& path) { return Reach(Snapshot(), path, ReachFor::Write, false).refused; }

bool FolderLockCovers(const std::string& folder) {
  const Reached r = Reach(Snapshot(), folder, ReachFor::Write, true);
  return r.refused.Ok() && r.own;
}

Status FolderReachFile(const std::string& path, ReachFor how, FolderReach& out) {
  out.Reset();
  if (how == ReachFor::Read) {
    out.name_ = out.path_ = path;
    return {};
  }
  Reached r = Reach(Snapshot(), path, how, false);
  // an update a write would refuse is opened by its name: its commit refuses
  // it (one withheld is refused at once, as a folder that refuses writes
  // refuses its open)
  if (!r.refused && (how != ReachFor::Update || r.withheld)) return r.refused;
  out.path_ = r.place.empty() || !r.refused ? path : r.place;
  if (r.asNamed || !r.refused) {
    out.name_ = r.asNamed && !r.place.empty() ? r.place : path;
    return {};
  }
  out.err_ = r.err;
  out.name_ = r.leaf;
  out.noFollow_ = true;
  if (r.err == 0) out.dir_ = r.dir.Release();
  return {};
}

FolderTree FolderLockTreeWalk(const std::string& root) {
  std::string top = root.empty() ? "." : root;
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  // each folder as `root` names it (what journals recorded), and its key; a
  // folder a symbolic link leads to is named where it is
  struct Folder {
    std::string path, key;
    bool listed = true;
  };
  std::vector<Folder> tree{{top, FolderPathKey(top)}};
  FolderTree out;
  std::set<FileId> seen;  // each folder walked once, whatever leads to it
  if (Result<FileLook> itself = LookAtName(top); itself && itself.Value().IsFolder()) seen.insert(itself.Value().id);
  std::vector<std::string> links;  // links to folders met, entered after the folders of their own
  Holds h = Snapshot();
  const auto walk = [&](size_t from) {
    for (size_t i = from; i < tree.size(); ++i) {
      int err = ListingFailsFor(tree[i].path) ? EIO : 0;
      std::vector<std::string> names;
      if (err == 0) {
        if (DIR* d = ::opendir(tree[i].path.c_str())) {
          for (;;) {
            errno = 0;
            const dirent* e = ::readdir(d);
            if (!e) break;
            const std::string n = e->d_name;
            if (n != "." && n != ".." && (e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN))
              names.push_back(n);
          }
          err = errno;
          ::closedir(d);
        } else {
          err = errno;
        }
      }
      for (const std::string& name : names) {
        const std::string path = tree[i].path + "/" + name;
        // the name itself; one that cannot be looked at is a folder that
        // cannot be walked, told
        Result<FileLook> look = LookAtName(path, LookHow::NoFollow);
        if (!look) {
          out.unlisted.push_back({path, look.status().SystemError()});
          continue;
        }
        if (look.Value().IsLink()) {
          links.push_back(path);
          continue;
        }
        if (!look.Value().IsFolder() || !seen.insert(look.Value().id).second) continue;
        std::string key = tree[i].key == "/" ? "/" + name : tree[i].key + "/" + name;
        Result<bool> other = OtherDataFolder(key, look.Value().id, h, true);
        if (!other) {
          out.unlisted.push_back({path, other.status().SystemError()});
          continue;
        }
        if (!other.Value()) tree.push_back({path, std::move(key)});
      }
      // one gone while walked holds nothing; the folder walked must be there
      if (err != 0 && !(i > 0 && err == ENOENT)) {
        tree[i].listed = false;
        out.unlisted.push_back({tree[i].path, err});
      }
    }
  };
  walk(0);
  // A link to a folder (the user's own: a folder moved to another disk and
  // linked back) is entered once, where it leads, unless a data folder not
  // this process's stands there or above it; the folder it leads to is the
  // data folder's own from then on (LinkedAdd). One that leads to a file,
  // nowhere, or round in a circle is passed.
  for (size_t k = 0; k < links.size(); ++k) {
    const std::string& link = links[k];
    Result<FileLook> target = LookAtName(link);
    if (!target) {
      out.unlisted.push_back({link, target.status().SystemError()});
      continue;
    }
    if (!target.Value().IsFolder() || !seen.insert(target.Value().id).second) continue;
    Fd at(::open(link.c_str(), kWalkFlags));
    if (at.fd < 0) {
      out.unlisted.push_back({link, errno});
      continue;
    }
    h = Snapshot();
    if (h.held) {
      const Owner o = NearestAt(at.fd, h, link);
      if (!o.unknown) {
        out.unlisted.push_back({link, o.unknown.SystemError()});
        continue;
      }
      if (!o.own && !o.folder.empty()) continue;  // another's data folder: its program's to walk
      if (!o.own) {
        LinkedAdd(target.Value().id);
        h = Snapshot();
      }
    }
    Result<std::string> place = PlaceOfFd(at.fd, link);
    if (!place) continue;
    const size_t from = tree.size();
    tree.push_back({place.Value(), place.Value()});
    walk(from);
  }
  for (Folder& f : tree)
    if (f.listed) out.folders.push_back(std::move(f.path));
  return out;
}

Result<std::vector<std::string>> FolderLockTree(const std::string& root) {
  FolderTree tree = FolderLockTreeWalk(root);
  if (!tree.unlisted.empty())
    return Status::FileError("フォルダーの中を調べられません。", tree.unlisted.front().folder, tree.unlisted.front().error);
  return std::move(tree.folders);
}

}  // namespace platform
