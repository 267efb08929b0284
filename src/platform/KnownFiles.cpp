#include "platform/KnownFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "app/State.h"
#include "platform/Files.h"
#include "platform/JournalState.h"
#include "platform/KnownFilesCommit.h"
#include "platform/PendingWrites.h"

namespace platform {

namespace {

uint64_t HashOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

const char* const kChangedWords = " は、読み込んだ後で変わったため、書き込みませんでした。";
const char* const kUnreadWords = " を読み込めなかったため、書き込みませんでした（ファイルはそのままです）。";
const char* const kUntoldWords = " が読み込んだときのままか確かめられないため、書き込みませんでした。";

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}


// What this program holds of one file.
enum class Hold : uint8_t {
  Absent,  // nothing stood there: a save makes it where nothing stands
  Whole,   // read whole (or written): its identity, size and hash
  Parts,   // stretches of it read: each by its place, length and hash
  Unread,  // a load could not read it: nothing is written into it
};

struct Part {
  int64_t length = 0;
  uint64_t hash = 0;
};

struct Entry {
  std::string name;   // the path made absolute and normal, the case of its steps as on the disk
  std::string place;  // where it is, every link followed ("" when that could not be told)
  Hold hold = Hold::Absent;
  FileId id;
  int64_t size = 0;
  uint64_t hash = 0;
  std::map<int64_t, Part> parts;
  std::string why;  // Unread: the load's failure
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
  // What the commit checked last will hold once written (CommitLanded).
  struct Renewal {
    std::string name, place;
    Hold hold = Hold::Whole;
    FileId id;
    int64_t size = 0;
    uint64_t hash = 0;
    std::map<int64_t, Part> parts;  // Parts: the stretches written, renewed
  };
  std::vector<Renewal> landing;
};

Registry& Known() {
  static Registry r;
  return r;
}

// Nothing held (asked before a path is resolved: most saves hold nothing).
bool NothingHeld(Registry& r) {
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.entries.empty();
}

const app::StateReset KnownFilesReset{"platform/KnownFiles", [] { KnownFilesForget(); }, app::AtFolderChange::LetGoAll()};

// The name and place a path is known by.
struct Names {
  std::string name, place;
};
Names NamesOf(const std::string& path) {
  Names n;
  n.name = LexicalPath(ResolvePath(path));
  const Result<std::string> place = ResolvedPath(n.name);
  if (place) n.place = place.Value();
  return n;
}

Entry* Find(std::vector<Entry>& entries, const std::string& name, const std::string& place) {
  for (Entry& e : entries)
    if (e.name == name || (!place.empty() && e.place == place)) return &e;
  return nullptr;
}

Entry& Take(std::vector<Entry>& entries, const Names& n) {
  if (Entry* e = Find(entries, n.name, n.place)) {
    e->name = n.name;
    e->place = n.place;
    return *e;
  }
  Entry e;
  e.name = n.name;
  e.place = n.place;
  entries.push_back(std::move(e));
  return entries.back();
}

// Reads `length` bytes at `offset` of the file open on `fd` (`size` bytes
// long) as they are on the disk: zeros past its end.
Status ReadOnDisk(int fd, const std::string& shown, int64_t size, int64_t offset, int64_t length, std::string& out) {
  out.assign(static_cast<size_t>(std::max<int64_t>(length, 0)), '\0');
  const int64_t end = std::min(size, offset + length);
  int64_t at = offset;
  while (at < end) {
    const ssize_t got = ::pread(fd, out.data() + (at - offset), static_cast<size_t>(end - at), at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return CannotRead(shown);
    }
    if (got == 0) break;  // shorter than it was a moment ago: the rest reads as zeros
    if (ReadableBytes(fd, at, got) < got) return CannotRead(shown, EIO);
    at += got;
  }
  return {};
}

// The file at `path` opened to be read (never waiting on a pipe); -1 with
// errno set when it cannot be.
int OpenToRead(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

bool NothingThere(int err) { return err == ENOENT || err == ENOTDIR; }

// Holds what stands at e.name now: nothing, or the file whole, or (held by
// stretches) each stretch of it; a failure holds it unread.
void HoldAsItIsNow(Entry& e) {
  const int fd = OpenToRead(e.name);
  if (fd < 0) {
    const int err = errno;
    if (NothingThere(err)) {
      e.hold = Hold::Absent;
      e.parts.clear();
      return;
    }
    e.hold = Hold::Unread;
    e.why = CannotOpen(e.name, err).Text();
    return;
  }
  const Result<FileLook> look = LookAtFd(fd, e.name);
  std::string bytes;
  Status st = look ? Status() : look.status();
  if (st && !look.Value().IsFile()) st = Status::Error("通常のファイルではありません。", e.name);
  if (st && e.hold == Hold::Parts) {
    // another file put there by this program: none of its stretches read yet
    if (!(look.Value().id == e.id)) e.parts.clear();
    for (auto& [offset, part] : e.parts) {
      if (st = ReadOnDisk(fd, e.name, look.Value().size, offset, part.length, bytes); !st) break;
      part.hash = HashOf(bytes);
    }
  } else if (st) {
    if (st = ReadOnDisk(fd, e.name, look.Value().size, 0, look.Value().size, bytes); st) {
      e.hold = Hold::Whole;
      e.parts.clear();
      e.size = static_cast<int64_t>(bytes.size());
      e.hash = HashOf(bytes);
    }
  }
  ::close(fd);
  if (!st) {
    e.hold = Hold::Unread;
    e.why = st.Text();
    return;
  }
  e.id = look.Value().id;
}

}  // namespace

void KnownFileRead(const std::string& path) {
  if (path.empty()) return;
  const Names n = NamesOf(path);
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  Entry& e = Take(r.entries, n);
  e.hold = Hold::Whole;  // read whole now, whatever was held before
  e.parts.clear();
  HoldAsItIsNow(e);
}

Status KnownFileLoad(const std::string& path) {
  if (path.empty()) return {};
  const Result<FileLook> look = LookAt(path);
  if (look) {
    KnownFileRead(path);
    return {};
  }
  const Names n = NamesOf(path);
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  Entry& e = Take(r.entries, n);
  e.hold = Hold::Unread;
  e.parts.clear();
  e.why = look.status().Text();
  return look.status();
}

void KnownFileRead(const std::string& path, const FileId& id, const std::string& bytes) {
  if (path.empty()) return;
  // bytes read through a transaction's held writes are not the disk's
  if (!id.Known() || pending::Holds(id)) return KnownFileRead(path);
  const Names n = NamesOf(path);
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  Entry& e = Take(r.entries, n);
  e.hold = Hold::Whole;
  e.parts.clear();
  e.id = id;
  e.size = static_cast<int64_t>(bytes.size());
  e.hash = HashOf(bytes);
}

void KnownPartRead(const std::string& path, int64_t offset, int64_t length) {
  if (path.empty() || offset < 0 || length <= 0) return;
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  // a file held already under the name given needs no look at its steps
  // (a run over the list reads a stretch of it for every stock)
  Names n;
  n.name = LexicalPath(path);
  if (const Entry* e = Find(r.entries, n.name, ""); e && e->hold == Hold::Parts)
    n.place = e->place;
  else
    n = NamesOf(path);
  const int fd = OpenToRead(n.name);
  if (fd < 0) return;  // not there (read as empty lines, made at the save) or not to be read: nothing held
  const Result<FileLook> look = LookAtFd(fd, n.name);
  std::string bytes;
  const bool read = look && look.Value().IsFile() &&
                    ReadOnDisk(fd, n.name, look.Value().size, offset, length, bytes).Ok();
  ::close(fd);
  if (!read) return;
  Entry& e = Take(r.entries, n);
  if (e.hold == Hold::Whole || e.hold == Hold::Unread) return;  // held whole: that stays the check
  // stretches of another file than the one held before were read from that one
  if (e.hold != Hold::Parts || !(e.id == look.Value().id)) e.parts.clear();
  e.hold = Hold::Parts;
  e.id = look.Value().id;
  // a stretch read again replaces any it overlaps (the stretches held never overlap)
  auto it = e.parts.lower_bound(offset);
  if (it != e.parts.begin() && std::prev(it)->first + std::prev(it)->second.length > offset) --it;
  while (it != e.parts.end() && it->first < offset + length) it = e.parts.erase(it);
  e.parts[offset] = Part{length, HashOf(bytes)};
}

Status KnownFileRefusal(const std::string& file, const std::string& what) {
  return Status::Error(file + kChangedWords, what);
}

bool KnownFileRefused(const Status& st) {
  if (st) return false;
  return EndsWith(st.Message(), kChangedWords) || EndsWith(st.Message(), kUnreadWords) ||
         EndsWith(st.Message(), kUntoldWords);
}

void KnownFilesForget() {
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.entries.clear();
  r.landing.clear();
}

size_t KnownFilesCount() {
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.entries.size();
}

namespace {

const char* const kCame = "読み込んだときには無かったファイルが、今はあります。";
const char* const kGone = "読み込んだファイルが、今はありません。";
const char* const kOther = "読み込んだときとは別のファイルになっています。";
const char* const kBytes = "読み込んだときと中身が違います。";

Status UnreadRefusal(const Entry& e) {
  return Status::Error(e.name + kUnreadWords, e.why);
}

Status UntoldRefusal(const std::string& file, const Status& why) {
  return Status::Error(file + kUntoldWords, why.Text());
}

// The file a save holds writes for, as the commit will leave it: the disk's
// bytes under the writes held (zeros where the file was cut or grown).
struct HeldView {
  const journal::Held& h;
  const std::string& disk;  // the disk's bytes from `from`
  int64_t from;
  std::string Bytes(int64_t offset, int64_t length) const {
    std::string out(static_cast<size_t>(std::max<int64_t>(length, 0)), '\0');
    const int64_t end = std::min(offset + length, h.size);
    const int64_t diskEnd = std::min({end, h.zeroFrom, from + static_cast<int64_t>(disk.size())});
    for (int64_t a = std::max(offset, from); a < diskEnd; ++a)
      out[static_cast<size_t>(a - offset)] = disk[static_cast<size_t>(a - from)];
    auto it = h.regions.upper_bound(offset);
    if (it != h.regions.begin()) --it;
    for (; it != h.regions.end() && it->first < end; ++it) {
      const int64_t at = it->first;
      const std::string& bytes = it->second;
      const int64_t a = std::max(offset, at), b = std::min(end, at + static_cast<int64_t>(bytes.size()));
      if (a < b) std::copy(bytes.begin() + (a - at), bytes.begin() + (b - at), out.begin() + (a - offset));
    }
    return out;
  }
};

// The stretches held of a file (offsets into `parts`) that the save's writes
// into `h` reach: a region written, or the bytes from a cut (or the old end)
// on. Each once, in order.
std::vector<int64_t> PartsTouched(const journal::Held& h, int64_t diskSize, const std::map<int64_t, Part>& parts) {
  std::vector<int64_t> touched;
  const auto reach = [&](int64_t a, int64_t b) {
    if (a >= b) return;
    auto it = parts.lower_bound(a);
    if (it != parts.begin() && std::prev(it)->first + std::prev(it)->second.length > a) --it;
    for (; it != parts.end() && it->first < b; ++it) touched.push_back(it->first);
  };
  for (const auto& [at, bytes] : h.regions) reach(at, at + static_cast<int64_t>(bytes.size()));
  reach(std::min({h.zeroFrom, h.size, diskSize}), std::max(h.size, diskSize));
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  return touched;
}

bool MadeByThisSave(const FileId& id) {
  for (const journal::MadeFile& m : journal::Cur().made)
    if (m.key == id) return true;
  return false;
}

// The check of one file the save holds writes for.
Status CheckHeld(Registry& r, Entry& e, const journal::Held& h) {
  const bool made = MadeByThisSave(h.key);
  if (e.hold == Hold::Unread) return UnreadRefusal(e);
  if (e.hold == Hold::Absent && !made) return KnownFileRefusal(e.name, kCame);
  // a file this save made stands where the file read was, unless what was
  // read is the file this save made (a load inside the save)
  if (e.hold != Hold::Absent && !(e.id == h.key)) return KnownFileRefusal(e.name, made ? kGone : kOther);
  const int fd = OpenToRead(h.path);
  if (fd < 0) return UntoldRefusal(e.name, CannotOpen(h.path));
  const Result<FileLook> look = LookAtFd(fd, h.path);
  Status st = look ? Status() : look.status();
  Registry::Renewal renew;
  renew.name = e.name;
  renew.place = e.place;
  renew.id = h.key;
  if (st && !(look.Value().id == h.key)) st = KnownFileRefusal(e.name, kOther);
  if (st && e.hold == Hold::Parts) {
    renew.hold = Hold::Parts;
    std::string disk;
    for (const int64_t offset : PartsTouched(h, look.Value().size, e.parts)) {
      const Part& part = e.parts.at(offset);
      if (Status rd = ReadOnDisk(fd, h.path, look.Value().size, offset, part.length, disk); !rd) {
        st = UntoldRefusal(e.name, rd);
        break;
      }
      if (HashOf(disk) != part.hash) {
        st = KnownFileRefusal(e.name, kBytes);
        break;
      }
      renew.parts[offset] = Part{part.length, HashOf(HeldView{h, disk, offset}.Bytes(offset, part.length))};
    }
  } else if (st) {
    std::string disk;
    if (Status rd = ReadOnDisk(fd, h.path, look.Value().size, 0, look.Value().size, disk); !rd) {
      st = UntoldRefusal(e.name, rd);
    } else if (e.hold == Hold::Whole &&
               (static_cast<int64_t>(disk.size()) != e.size || HashOf(disk) != e.hash)) {
      st = KnownFileRefusal(e.name, kBytes);
    } else {
      const std::string now = HeldView{h, disk, 0}.Bytes(0, h.size);
      renew.hold = Hold::Whole;
      renew.size = h.size;
      renew.hash = HashOf(now);
    }
  }
  ::close(fd);
  if (st) r.landing.push_back(std::move(renew));
  return st;
}

// The check of a file the save made whole (written at once, no writes held).
Status CheckMade(Registry& r, Entry& e, const journal::MadeFile& m) {
  if (e.hold == Hold::Unread) return UnreadRefusal(e);
  if (e.hold != Hold::Absent && !(e.id == m.key)) return KnownFileRefusal(e.name, kGone);
  Registry::Renewal renew;
  renew.name = e.name;
  renew.place = e.place;
  const int fd = OpenToRead(m.path);
  if (fd < 0) return UntoldRefusal(e.name, CannotOpen(m.path));
  const Result<FileLook> look = LookAtFd(fd, m.path);
  Status st = look ? Status() : look.status();
  std::string bytes;
  if (st) st = ReadOnDisk(fd, m.path, look.Value().size, 0, look.Value().size, bytes);
  ::close(fd);
  if (!st) return UntoldRefusal(e.name, st);
  // read after this save made it: still as read
  if (e.hold == Hold::Whole && (static_cast<int64_t>(bytes.size()) != e.size || HashOf(bytes) != e.hash))
    return KnownFileRefusal(e.name, kBytes);
  if (e.hold == Hold::Parts) return {};
  renew.hold = Hold::Whole;
  renew.id = look.Value().id;
  renew.size = static_cast<int64_t>(bytes.size());
  renew.hash = HashOf(bytes);
  r.landing.push_back(std::move(renew));
  return {};
}

}  // namespace

namespace known {

Status CommitCheck() {
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.landing.clear();
  if (r.entries.empty()) return {};
  journal::State& s = journal::Cur();
  std::vector<FileId> checked;
  for (const journal::Held& h : s.files) {
    Entry* e = Find(r.entries, LexicalPath(h.named), h.path);
    if (!e) continue;
    checked.push_back(h.key);
    if (Status st = CheckHeld(r, *e, h); !st) {
      r.landing.clear();
      return st;
    }
  }
  for (const journal::MadeFile& m : s.made) {
    if (std::find(checked.begin(), checked.end(), m.key) != checked.end()) continue;
    Entry* e = Find(r.entries, m.path, m.path);
    if (!e) continue;
    if (Status st = CheckMade(r, *e, m); !st) {
      r.landing.clear();
      return st;
    }
  }
  return {};
}

void CommitLanded() {
  Registry& r = Known();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (Registry::Renewal& n : r.landing) {
    Entry* e = Find(r.entries, n.name, n.place);
    if (!e) continue;
    if (n.hold == Hold::Parts) {
      if (e->hold != Hold::Parts || !(e->id == n.id)) continue;
      for (const auto& [offset, part] : n.parts) e->parts[offset] = part;
      continue;
    }
    e->hold = Hold::Whole;
    e->parts.clear();
    e->id = n.id;
    e->size = n.size;
    e->hash = n.hash;
  }
  r.landing.clear();
}

bool Held(const std::string& path) {
  Registry& r = Known();
  if (NothingHeld(r)) return false;
  const Names n = NamesOf(path);
  std::lock_guard<std::mutex> lock(r.mutex);
  return Find(r.entries, n.name, n.place) != nullptr;
}

void Touched(const std::string& path) {
  Registry& r = Known();
  if (NothingHeld(r)) return;
  const Names n = NamesOf(path);
  std::lock_guard<std::mutex> lock(r.mutex);
  Entry* e = Find(r.entries, n.name, n.place);
  if (!e) return;
  e->place = n.place;
  if (e->hold != Hold::Parts) e->hold = Hold::Whole;
  HoldAsItIsNow(*e);
}

void Moved(const std::string& from, const std::string& to) {
  Registry& r = Known();
  if (NothingHeld(r)) return;
  const Names a = NamesOf(from), b = NamesOf(to);
  std::lock_guard<std::mutex> lock(r.mutex);
  // `from` is gone from its old name: found by that name alone
  auto held = std::find_if(r.entries.begin(), r.entries.end(), [&](const Entry& e) { return e.name == a.name; });
  if (held == r.entries.end()) {
    // nothing held moved: what stands at `to` is held as it is now
    if (Entry* e = Find(r.entries, b.name, b.place)) {
      e->place = b.place;
      HoldAsItIsNow(*e);
    }
    return;
  }
  Entry moved = std::move(*held);
  r.entries.erase(held);
  std::erase_if(r.entries, [&](const Entry& e) { return e.name == b.name || (!b.place.empty() && e.place == b.place); });
  moved.name = b.name;
  moved.place = b.place;
  // moved to another disk: a copy, known by its own identity now
  if (const Result<FileLook> look = LookAtName(b.name); look && look.Value().IsFile()) moved.id = look.Value().id;
  r.entries.push_back(std::move(moved));
}

void MadeEmpty(const std::string& path) {
  Registry& r = Known();
  if (NothingHeld(r)) return;
  const Names n = NamesOf(path);
  std::lock_guard<std::mutex> lock(r.mutex);
  Entry* e = Find(r.entries, n.name, n.place);
  if (!e || e->hold != Hold::Absent) return;
  const Result<FileLook> look = LookAtName(n.name);
  if (!look || !look.Value().IsFile() || look.Value().size != 0) return;
  e->hold = Hold::Whole;
  e->id = look.Value().id;
  e->size = 0;
  e->hash = HashOf({});
}

}  // namespace known

bool KnownFileChanged(const std::string& path) {
  Registry& r = Known();
  const Names n = NamesOf(path);
  std::lock_guard<std::mutex> lock(r.mutex);
  const Entry* e = Find(r.entries, n.name, n.place);
  if (!e || e->hold == Hold::Unread) return false;
  const int fd = OpenToRead(n.name);
  if (fd < 0) return NothingThere(errno) && e->hold != Hold::Absent;
  bool changed = false;
  const Result<FileLook> look = LookAtFd(fd, n.name);
  if (look) {
    const FileLook& is = look.Value();
    std::string bytes;
    if (e->hold == Hold::Absent || !is.IsFile() || !(is.id == e->id)) {
      changed = true;
    } else if (e->hold == Hold::Whole) {
      changed = ReadOnDisk(fd, n.name, is.size, 0, is.size, bytes).Ok() &&
                (static_cast<int64_t>(bytes.size()) != e->size || HashOf(bytes) != e->hash);
    } else {
      for (const auto& [offset, part] : e->parts)
        if (ReadOnDisk(fd, n.name, is.size, offset, part.length, bytes).Ok() && HashOf(bytes) != part.hash) {
          changed = true;
          break;
        }
    }
  }
  ::close(fd);
  return changed;
}

}  // namespace platform
