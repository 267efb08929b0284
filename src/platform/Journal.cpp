#include "platform/Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/ListingFault.h"
#include "platform/MadeForSave.h"
#include "platform/PendingWrites.h"
#include "platform/Pump.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

using pending::FileKey;

// One file with held writes.
struct Held {
  FileKey key;
  std::string path;
  int64_t size = 0;      // size with the held writes
  int64_t zeroFrom = 0;  // disk bytes from here on read as zeros (a shortening)
  std::map<int64_t, std::string> regions;  // neither overlapping nor touching
};

struct State {
  int depth = 0;
  int64_t writes = 0;   // writes held since the process started (a nested level's share)
  bool doomed = false;  // a nested level ended without committing
  // Set while the open transaction may not commit: a journal of an earlier
  // commit could not be undone. Kept until the outermost level ends.
  std::optional<Status> refused;
  std::vector<Held> files;
  std::vector<std::function<void()>> after;
  // Files made for the save (absolute paths): an undo of it removes them.
  std::vector<std::string> made;
  // Files that did not exist before this transaction made them: removed
  // again unless a commit writes them. Each is known by a descriptor kept
  // open on it until the save is decided: while it is open the file's
  // identity is given to no other file (the number of one removed is given
  // to the next file made). One that could not be kept open is left.
  struct Made {
    std::string path;
    pending::FileKey key;
    int fd = -1;
  };
  std::vector<Made> created;
  int64_t bytes = 0;
  // The outermost transaction has committed: what is written after it, while
  // it is still open, is a save of its own (a Transaction opened then is an
  // outermost one), never held for a commit that would not come.
  bool closed = false;
  // A transaction is open at the level and holds what is written (not closed).
  bool holding = false;
};

// The transaction state of each pump level (Pump.h): a transaction belongs
// to the level it was opened at, and what is written at a level is held by
// that level's transaction, or is a save of its own when none is open there.
// A window's save made while a long run pumps is so never held in the run's
// batch. A level's state stays allocated (its place in the deque) once made.
std::deque<State> Levels;
// The level a Transaction's own call works on (-1: the current pump level).
int Working = -1;
// The levels whose transaction holds what is written (Transaction::Active,
// read without walking the levels).
std::atomic<int> HoldingLevels{0};

State& Level(int n) {
  while (Levels.size() <= static_cast<size_t>(n)) Levels.emplace_back();
  return Levels[static_cast<size_t>(n)];
}
int CurrentLevel() { return Working >= 0 ? Working : PumpLevel(); }
// The state of the level being worked on.
State& Cur() { return Level(CurrentLevel()); }

// What is written at the level is held for its transaction's commit.
bool HoldingAt(const State& s) { return s.holding; }
void SetHolding(State& s, bool holding) {
  if (s.holding == holding) return;
  s.holding = holding;
  HoldingLevels.fetch_add(holding ? 1 : -1, std::memory_order_relaxed);
}

// A Transaction's call works on the level the Transaction was opened at.
struct WorkOn {
  int saved;
  explicit WorkOn(int level) : saved(Working) { Working = level; }
  ~WorkOn() { Working = saved; }
  WorkOn(const WorkOn&) = delete;
  WorkOn& operator=(const WorkOn&) = delete;
};
int64_t FailJournalAfter = -1;
int64_t FailApplyAfter = -1;
bool FailApplyCrash = false;
int FailThreadStarts = 0;
bool FailFlush = false;
int FailUndos = 0;
bool FailRemoval = false;
bool CrashAfterWrites = false;
// Tests: the next opens of this file for a read (a mark, a journal) fail.
std::mutex FailOpenMutex;
std::string FailOpenPath;
std::atomic<int> FailOpenCount{0};

std::mutex CheckedMutex;
std::set<std::string> CheckedFolders;

// The data folder: the journal of a commit stands in it (or below it) when
// any file of the commit does. Empty: none set.
std::mutex HomeMutex;
std::string Home;

// Journals this process left on disk: a commit that failed after writing and
// could not undo its writes. Until each is undone no commit writes anything
// and no file of the folders it names is opened (its bytes are torn).
struct LeftJournal {
  std::string path, folder;
  std::vector<std::string> folders;  // of the files it undoes, and its own
  Status failure;                    // why it could not be undone last time
  // The journal's bytes as the commit wrote them, where the file on disk may
  // have lost them (emptied when it could not be removed): undone from here.
  std::string held;
  // Not this process's own (a journal found where a commit would write its
  // own): it writes inside its folder only, as at a start.
  bool foreign = false;
};
std::mutex LeftMutex;
std::vector<LeftJournal> Left;
std::atomic<size_t> LeftCount{0};  // Left.size(), read without the lock

// Tries of an undo before a commit gives up and leaves its journal.
constexpr int kUndoTries = 3;

// Held exclusively while a commit or a roll-back writes into the files,
// shared by the readers of committed bytes (CommittedReadLock).
std::shared_mutex ApplyMutex;

// Journals name their files relative to the journal's own folder (a data
// folder moved or copied with its journal rolls back its own files), and
// record the folder they were written in. Journals of the first form named a
// file outside their folder by its absolute path, with no such record.
// Journals of the current form also seal each file outside their folder:
// what the file held before the save and what the save writes into it, so
// that the file is written back only while it holds nothing else (no save
// made after the one cut short is undone).
constexpr char kMagic[8] = {'V', 'M', 'R', 'J', 'N', 'L', '0', '3'};
constexpr char kMagicSecond[8] = {'V', 'M', 'R', 'J', 'N', 'L', '0', '2'};
constexpr char kMagicFirst[8] = {'V', 'M', 'R', 'J', 'N', 'L', '0', '1'};
// The mark beside a file outside the journal's folder while a save of it is
// under way: the journal that undoes it (its path and checksum).
constexpr char kMarkMagic[8] = {'V', 'M', 'R', 'J', 'M', 'A', 'R', 'K'};
constexpr char kTrailer[8] = {'V', 'M', 'R', 'J', 'E', 'N', 'D', '!'};

Status MarksOf(const std::string& folder, bool sweep);

Held* Find(const FileKey& key) {
  for (Held& h : Cur().files)
    if (h.key == key) return &h;
  return nullptr;
}

// The held writes of the file at the level being worked on or below it (the
// deepest level first: a file is held by one level at most, see HeldBelow).
const Held* FindAny(const FileKey& key) {
  for (int n = CurrentLevel(); n >= 0; --n)
    for (const Held& h : Level(n).files)
      if (h.key == key) return &h;
  return nullptr;
}

// A save at this level of the file `key` (named `path`) while a transaction
// of a level below holds it (its held writes, a whole file it replaces, a
// file it made): refused, nothing of the save written. The run holding that
// batch writes the file at its own commit, over what the save would write.
Status HeldBelow(const FileKey& key, const std::string& path) {
  for (int n = CurrentLevel() - 1; n >= 0; --n) {
    const State& s = Level(n);
    bool held = false;
    for (const Held& h : s.files) held = held || h.key == key;
    for (const State::Made& m : s.created) held = held || m.key == key;
    if (held)
      return Status::Error("実行中の処理が書き込んでいるファイルのため、保存できません。処理が終わってから、もう一度保存してください。",
                           path);
  }
  return {};
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const fs::path a = fs::absolute(path, ec);
  return ec ? path : a.lexically_normal().string();
}

Held& Enrol(int fd, const FileKey& key, const std::string& path) {
  ++Cur().writes;
  if (Held* h = Find(key)) return *h;
  struct stat st{};
  ::fstat(fd, &st);
  Held h;
  h.key = key;
  h.path = Absolute(path);
  h.size = h.zeroFrom = st.st_size;
  Cur().files.push_back(std::move(h));
  return Cur().files.back();
}

void Put(Held& h, int64_t off, const char* data, int64_t n) {
  if (n <= 0) return;
  const int64_t end = off + n;
  auto it = h.regions.upper_bound(off);
  if (it != h.regions.begin()) {
    auto p = std::prev(it);
    if (p->first + static_cast<int64_t>(p->second.size()) >= off) it = p;
  }
  auto last = it;
  int64_t ns = off, ne = end;
  int count = 0;
  while (last != h.regions.end() && last->first <= end) {
    ns = std::min(ns, last->first);
    ne = std::max(ne, last->first + static_cast<int64_t>(last->second.size()));
    ++last;
    ++count;
  }
  if (count == 1 && it->first == ns) {
    // Inside or at the end of one region: change it in place (a run of
    // neighbouring writes grows one region without copying it each time).
    std::string& r = it->second;
    Cur().bytes -= static_cast<int64_t>(r.size());
    if (static_cast<int64_t>(r.size()) < ne - ns) r.resize(static_cast<size_t>(ne - ns));
    std::memcpy(r.data() + (off - ns), data, static_cast<size_t>(n));
    Cur().bytes += static_cast<int64_t>(r.size());
  } else {
    std::string merged(static_cast<size_t>(ne - ns), '\0');
    for (auto j = it; j != last; ++j) {
      std::memcpy(merged.data() + (j->first - ns), j->second.data(), j->second.size());
      Cur().bytes -= static_cast<int64_t>(j->second.size());
    }
    std::memcpy(merged.data() + (off - ns), data, static_cast<size_t>(n));
    Cur().bytes += static_cast<int64_t>(merged.size());
    h.regions.erase(it, last);
    h.regions.emplace(ns, std::move(merged));
  }
  h.size = std::max(h.size, end);
}

void Shorten(Held& h, int64_t size) {
  h.size = size;
  h.zeroFrom = std::min(h.zeroFrom, size);
  for (auto it = h.regions.begin(); it != h.regions.end();) {
    const int64_t len = static_cast<int64_t>(it->second.size());
    if (it->first >= size) {
      Cur().bytes -= len;
      it = h.regions.erase(it);
      continue;
    }
    if (it->first + len > size) {
      Cur().bytes -= len - (size - it->first);
      it->second.resize(static_cast<size_t>(size - it->first));
    }
    ++it;
  }
}

// The files made stay (the save is written, or a dead process removes
// nothing): their descriptors are let go.
void KeepCreated() {
  for (const State::Made& m : Cur().created)
    if (m.fd >= 0) ::close(m.fd);
  Cur().created.clear();
}

void Drop() {
  // the files the dropped writes made anew go with them: a save not written
  // leaves no file it would have made (one put in its place since is left
  // alone: the descriptor kept open on the file made tells them apart)
  for (const State::Made& m : Cur().created) {
    pending::FileKey now;
    if (m.fd >= 0 && pending::KeyOfPath(m.path, now) && now == m.key) ::unlink(m.path.c_str());
  }
  KeepCreated();
  Cur().files.clear();
  Cur().after.clear();
  Cur().made.clear();
  Cur().bytes = 0;
  Cur().doomed = false;
}

// ---- the journal's bytes

void PutU32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void PutI64(std::string& b, int64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); }

constexpr uint64_t kFnvStart = 1469598103934665603ull;

// The journal's checksum, taken piece after piece.
uint64_t Fnv(const char* p, size_t n, uint64_t h = kFnvStart) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Buffers a commit fills again at every save, kept from one commit to the
// next so that a large save does not fault in fresh pages each time. Only
// the thread that saves uses them; a very large one is given back.
struct CommitBuffers {
  std::string regions;  // the journal's regions of old bytes
  std::string old;      // a held region's bytes as the disk has them
  void Clear() {
    constexpr size_t kKeep = size_t(16) << 20;
    for (std::string* b : {&regions, &old}) {
      b->clear();
      if (b->capacity() > kKeep) std::string().swap(*b);
    }
  }
};
CommitBuffers Buffers;

struct Reader {
  const std::string& b;
  size_t pos = 0;
  bool ok = true;
  bool Take(void* out, size_t n) {
    if (!ok || b.size() - pos < n) return ok = false;
    std::memcpy(out, b.data() + pos, n);
    pos += n;
    return true;
  }
};

struct JournalFile {
  std::string path;
  int64_t origSize = 0;  // kMadeForSave: the file did not belong to the files before the save
};
// The size a journal gives a file made for the save: undoing the save
// removes it (no file of the journal's earlier forms has a negative size).
constexpr int64_t kMadeForSave = -1;
struct JournalRegion {
  uint32_t file = 0;
  int64_t offset = 0;
  std::string bytes;
};
// What a save wrote into a file outside the journal's folder: the sums of
// the whole file before and after it, its size after it, and its writes.
struct JournalSeal {
  uint32_t file = 0;
  int64_t newSize = 0;
  uint64_t oldSum = 0, newSum = 0;
  std::vector<std::pair<int64_t, std::string>> writes;
};

// A journal read back: its files, the old bytes of their regions and, for
// journals of the later forms, the folder it was written in (and the seals
// of the files outside it).
struct ParsedJournal {
  bool first = false;  // of the first form
  std::string origin;
  std::vector<JournalFile> files;
  std::vector<JournalSeal> seals;
  std::vector<JournalRegion> regions;
};

// The largest size of a file a journal may give (a file's size before or
// after a save, an offset in it): every size read from a journal is checked
// against it before it is used.
constexpr int64_t kMaxFileSize = int64_t(1) << 40;

// What a journal read back is: whole (its trailer and checksum as written),
// torn (never completed, so no file was touched: it goes), or whole but of
// no use (a size or a number beyond what a save writes, a form unknown:
// damaged or not made by a save; it is refused, and stays). `why` says
// what is wrong with one of no use.
enum class JournalForm { Whole, Torn, Unusable };

JournalForm ParseJournal(const std::string& b, ParsedJournal& j, std::string* why = nullptr) {
  if (b.size() < sizeof kMagic + 8 + 8) return JournalForm::Torn;
  const size_t tail = b.size() - 16;
  if (std::memcmp(b.data() + tail, kTrailer, 8) != 0) return JournalForm::Torn;
  uint64_t sum;
  std::memcpy(&sum, b.data() + tail + 8, 8);
  if (Fnv(b.data(), tail) != sum) return JournalForm::Torn;
  const auto unusable = [why](const char* what) {
    if (why) *why = what;
    return JournalForm::Unusable;
  };
  j.first = std::memcmp(b.data(), kMagicFirst, 8) == 0;
  const bool sealed = std::memcmp(b.data(), kMagic, 8) == 0;
  if (!j.first && !sealed && std::memcmp(b.data(), kMagicSecond, 8) != 0) return unusable("形式が違います。");
  Reader r{b, 8};
  const auto cut = [&] { return unusable("途中で切れています。"); };
  if (!j.first) {
    uint32_t len = 0;
    if (!r.Take(&len, 4) || len > tail) return cut();
    j.origin.resize(len);
    if (!r.Take(j.origin.data(), len)) return cut();
  }
  uint32_t nf = 0;
  if (!r.Take(&nf, 4)) return cut();
  for (uint32_t i = 0; i < nf; ++i) {
    uint32_t len = 0;
    JournalFile f;
    if (!r.Take(&len, 4) || len > tail) return cut();
    f.path.resize(len);
    if (!r.Take(f.path.data(), len) || !r.Take(&f.origSize, 8)) return cut();
    if (f.path.empty() || (f.origSize != kMadeForSave && (f.origSize < 0 || f.origSize > kMaxFileSize)))
      return unusable("ファイルの大きさが正しくありません。");
    j.files.push_back(std::move(f));
  }
  if (sealed) {
    uint32_t ns = 0;
    if (!r.Take(&ns, 4)) return cut();
    for (uint32_t i = 0; i < ns; ++i) {
      JournalSeal seal;
      uint32_t nw = 0;
      if (!r.Take(&seal.file, 4) || !r.Take(&seal.newSize, 8) || !r.Take(&seal.oldSum, 8) ||
          !r.Take(&seal.newSum, 8) || !r.Take(&nw, 4) || nw > tail)
        return cut();
      if (seal.file >= j.files.size() || j.files[seal.file].origSize < 0 || seal.newSize < 0 ||
          seal.newSize > kMaxFileSize)
        return unusable("ファイルの大きさが正しくありません。");
      int64_t end = 0;  // the writes come in order, none over another
      for (uint32_t w = 0; w < nw; ++w) {
        int64_t off = 0;
        uint32_t len = 0;
        if (!r.Take(&off, 8) || !r.Take(&len, 4) || len > tail) return cut();
        if (off < end || off > seal.newSize || int64_t(len) > seal.newSize - off)
          return unusable("書き込みの位置が正しくありません。");
        end = off + int64_t(len);
        std::string bytes(len, '\0');
        if (!r.Take(bytes.data(), len)) return cut();
        seal.writes.emplace_back(off, std::move(bytes));
      }
      j.seals.push_back(std::move(seal));
    }
  }
  uint32_t nr = 0;
  if (!r.Take(&nr, 4)) return cut();
  for (uint32_t i = 0; i < nr; ++i) {
    JournalRegion g;
    uint32_t len = 0;
    if (!r.Take(&g.file, 4) || !r.Take(&g.offset, 8) || !r.Take(&len, 4) || len > tail) return cut();
    // the old bytes of a file lie inside it as it was
    if (g.file >= j.files.size() || g.offset < 0 || j.files[g.file].origSize < 0 ||
        g.offset > j.files[g.file].origSize || int64_t(len) > j.files[g.file].origSize - g.offset)
      return unusable("元に戻す位置が正しくありません。");
    g.bytes.resize(len);
    if (!r.Take(g.bytes.data(), len)) return cut();
    j.regions.push_back(std::move(g));
  }
  if (r.pos != tail) return unusable("余分なデータがあります。");
  return JournalForm::Whole;
}

std::string FolderOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return path.substr(0, p);
}

void SyncFolder(const std::string& folder) {
  const int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return;
  ::fsync(d);
  ::close(d);
}

bool PwriteAll(int fd, const char* p, int64_t n, int64_t off) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, static_cast<size_t>(n), off);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= w;
    off += w;
  }
  return true;
}

int64_t PreadAll(int fd, char* p, int64_t n, int64_t off) {
  int64_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, p + got, static_cast<size_t>(n - got), off + got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += r;
  }
  return got;
}

// Opens a mark or a journal to read it (-1, errno set, when it cannot be;
// a failure made for a test is an I/O error).
int OpenForRead(const std::string& path) {
  if (FailOpenCount.load() > 0) {
    std::lock_guard<std::mutex> lock(FailOpenMutex);
    if (FailOpenCount > 0 && Absolute(path) == FailOpenPath) {
      --FailOpenCount;
      errno = EIO;
      return -1;
    }
  }
  // a name that is no file (a pipe) does not keep the open waiting
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// ---- the marks beside the files outside a journal's folder

// A save that writes a file outside the folder its journal stands in (a book
// kept outside the data folder) leaves a mark beside that file while it is
// under way: "<file>.jnlmark", naming the journal and its checksum. Any
// program that opens the file meets the mark while that journal is on the
// disk, and refuses the file: the save is undone only by the program of the
// journal's folder, and nothing may be saved over it until then. A mark
// whose journal is gone (or is another one now) is stale: it marks nothing.
struct Mark {
  std::string journal;
  uint64_t sum = 0;
};

// What a read of a mark, or of the journal a mark names, found: nothing there
// (a mark missing or torn, a journal gone or another one now), the thing
// itself, or nothing known (the read failed: `err`). A read that failed is
// never taken for an absent file: what depends on it is refused.
struct Seen {
  enum Kind { Absent, Present, Unreadable } kind = Absent;
  int err = 0;
  static Seen Failed(int e) { return {Unreadable, e == 0 ? EIO : e}; }
};

// The longest mark there is: its head, a path and the checksum.
constexpr int64_t kMarkMax = 20 + 4096;

Seen ReadMark(const std::string& path, Mark& m) {
  const int fd = OpenForRead(path);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? Seen{} : Seen::Failed(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return Seen::Failed(err);
  }
  // a mark is written whole before the file it marks is touched: one cut
  // short (or of any other size), or no file, marks nothing
  if (!S_ISREG(st.st_mode) || st.st_size < 20 || st.st_size > kMarkMax) {
    ::close(fd);
    return {};
  }
  std::string b(static_cast<size_t>(st.st_size), '\0');
  const int64_t got = PreadAll(fd, b.data(), st.st_size, 0);
  const int err = errno;
  ::close(fd);
  if (got < 0) return Seen::Failed(err);
  if (got != st.st_size || std::memcmp(b.data(), kMarkMagic, 8) != 0) return {};
  uint32_t len = 0;
  std::memcpy(&len, b.data() + 8, 4);
  if (size_t(len) + 20 != b.size()) return {};
  m.journal = b.substr(12, len);
  std::memcpy(&m.sum, b.data() + 12 + len, 8);
  return {Seen::Present};
}

std::string MarkBytes(const std::string& journal, uint64_t sum) {
  std::string b(kMarkMagic, 8);
  PutU32(b, static_cast<uint32_t>(journal.size()));
  b += journal;
  b.append(reinterpret_cast<const char*>(&sum), 8);
  return b;
}

// Whether the journal a mark names is on the disk as the mark knows it (its
// trailer with that checksum): the save it marks is still to be undone.
// Present: it is; Absent: it is gone (or is another journal now).
Seen MarkLive(const Mark& m) {
  const int fd = OpenForRead(m.journal);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Seen{} : Seen::Failed(errno);
  struct stat st{};
  char t[16] = {};
  Seen seen;
  if (::fstat(fd, &st) != 0) {
    seen = Seen::Failed(errno);
  } else if (S_ISREG(st.st_mode) && st.st_size >= 16) {
    const int64_t got = PreadAll(fd, t, 16, st.st_size - 16);
    if (got < 0) seen = Seen::Failed(errno);
    else if (got == 16 && std::memcmp(t, kTrailer, 8) == 0 && std::memcmp(t + 8, &m.sum, 8) == 0) seen = {Seen::Present};
  }
  ::close(fd);
  return seen;
}

Status MarkRefusal(const std::string& file, const Mark& m) {
  return Status::Error("ファイル " + file + " は、保存が途中で終わったまま元に戻されていないため、読み書きしません。",
                       "中断された保存の控えファイル：" + m.journal +
                           "\nその控えファイルのあるデータフォルダーで Velmora を起動すると元に戻します。");
}

// The refusal of `file` whose mark, or the journal its mark names (`what`),
// cannot be read: whether a save of it is cut short is not known.
Status UnreadableRefusal(const std::string& file, const std::string& what, int err) {
  return Status::FileError("ファイル " + file +
                               " は、保存中の印または保存用の控えファイルを読めないため、読み書きしません。",
                           what, err);
}

// Removes the mark beside `file` when it names `journal` (a save ended or
// undone): a mark another save made since stays, and so does one that
// cannot be read (it refuses its file until it can).
void MarkRemove(const std::string& file, const std::string& journal) {
  const std::string path = file + ".jnlmark";
  Mark m;
  if (ReadMark(path, m).kind == Seen::Present && m.journal == journal) ::unlink(path.c_str());
}

// A name of a file in the journal's folder or below it: relative, no step up.
bool BelowName(const std::string& p) {
  if (p.empty() || p[0] == '/') return false;
  for (const fs::path& part : fs::path(p))
    if (part == "..") return false;
  return true;
}

// Where a recovery may write. `folder`: inside it only (the folder being
// recovered, or the data folder for the folders below it). `takeOutside`:
// the start, which takes the folder of a file outside the data folder that
// a journal of the data folder names (a book kept outside it, written by the
// save cut short) beside the data folder before it undoes the journal.
struct Bound {
  std::string folder;
  bool takeOutside = false;
};

void Leave(const std::string& journal, const std::string& folder, std::vector<std::string> folders, Status why,
           const std::string* held = nullptr, bool foreign = false);

// The folder of `file`, outside the folder held, that a journal of the data
// folder names, taken beside the data folder (bound->takeOutside, and none
// is held there yet): the file is this program's again. Fails with the
// reason when it cannot be taken (another program holds it).
Status TakeOutside(const std::string& file, const Bound& bound) {
  const std::string outside = FolderOf(file);
  if (!bound.takeOutside || !FolderLockSideHeld().empty() || FolderPathWithin(file, Absolute(bound.folder)))
    return Status::Error("フォルダー " + outside + " は、このデータフォルダーのファイルではありません。");
  return FolderLockSideTake(outside, "");
}

// The refusal of a journal whose file `file` lies in a data folder this
// program does not hold (another program's, one inside the data folder that
// is a data folder of its own, one left), with `why`. The journal stays, and
// until it can be undone nothing of its folders is read or saved over
// (its bytes are torn): it is left as a failed commit's is, and tried again
// at each save and each open of a file there.
Status NotOurs(const ParsedJournal& j, const std::string& folder, const std::string& journal, const std::string& file,
               const Status& why) {
  std::vector<std::string> folders;
  for (const JournalFile& f : j.files)
    if (!f.path.empty())
      folders.push_back(FolderOf(f.path[0] == '/' ? fs::path(f.path).lexically_normal().string()
                                                  : Absolute(folder + "/" + f.path)));
  Status st = Status::Error("中断された保存を元に戻せません。",
                            "控えファイル " + journal + " は、ファイル " + file +
                                " を元に戻すものですが、そのフォルダーはこの Velmora のものではありません。\n" + why.Text() +
                                "\nそのフォルダーを使用している Velmora を終了してから起動し直すと元に戻します。"
                                "元に戻すまで、この保存のファイルは読み書きしません。");
  Leave(journal, Absolute(folder), std::move(folders), st, nullptr, true);
  return st;
}

// Where the old bytes of each file of a journal found in `folder` go (an
// empty path: not written). A file named relative to the journal is the one
// beside or below it, wherever the folder has been moved or copied. A file
// named otherwise lies outside the journal's folder, and is written back only
// where it cannot be another copy's file:
// - a journal of the current form writes it only in the folder it was written
//   in; in a folder moved or copied since, the folder's own files are restored
//   and the one outside is left (named in `skipped`) to the journal where it was;
// - a journal of the first form also named files of its own data folder that
//   way: one inside the bound (the folder being recovered) is written; one
//   outside it is refused, and nothing of the journal is written.
// A file written back must be this program's (FolderLockCovers): one of a
// data folder it does not hold is another program's, or of a folder it has
// left; the journal is then not applied (NotOurs). The start first takes the
// folder of a book kept outside the data folder (TakeOutside).
// No bound: the journal of a commit of this process, where it was written.
Status Resolve(const ParsedJournal& j, const std::string& folder, const std::optional<Bound>& bound,
               const std::string& journal, std::vector<std::string>& paths, std::vector<std::string>& skipped) {
  const std::string here = Absolute(folder);
  const std::string limit = bound ? Absolute(bound->folder) : std::string();
  for (const JournalFile& f : j.files) {
    if (BelowName(f.path)) {
      const std::string below = folder + "/" + f.path;
      // a data folder of its own below the journal's is another program's
      if (bound && !FolderLockCovers(FolderOf(Absolute(below))))
        return NotOurs(j, folder, journal, below, Status::Error("別のデータフォルダーのファイルです。"));
      paths.push_back(below);
      continue;
    }
    const std::string full = f.path[0] == '/' ? fs::path(f.path).lexically_normal().string()
                                              : Absolute(folder + "/" + f.path);
    // the journal of a folder moved or copied since leaves the file outside
    // it to the journal where it was written
    if (!j.first && bound && here != j.origin) {
      paths.emplace_back();
      skipped.push_back(full);
      continue;
    }
    if (j.first && bound && !FolderPathWithin(full, limit))
      return Status::Error("中断された保存を元に戻せません。",
                           "控えファイル " + journal + " は、このフォルダーの外のファイル " + full +
                               " を元に戻すものです（データフォルダーが移動または複写されています）。\n"
                               "フォルダーを元の場所に戻して起動し直すと元に戻せます。"
                               "元に戻さずに使う時は、この控えファイルを削除してください。");
    if (bound && !FolderLockCovers(FolderOf(full)))
      if (Status taken = TakeOutside(full, *bound); !taken) return NotOurs(j, folder, journal, full, taken);
    paths.push_back(full);
  }
  return {};
}

// Writes the journal's old bytes back into its files (those with a path).
Status ApplyJournal(const std::string& folder, const std::vector<std::string>& paths, const ParsedJournal& j) {
  if (FailUndos > 0) {
    --FailUndos;
    return CannotWrite(paths.empty() ? folder : paths[0], EIO);
  }
  std::vector<int> fds(paths.size(), -1);
  Status st;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty()) continue;
    if (j.files[i].origSize == kMadeForSave) continue;
    fds[i] = ::open(paths[i].c_str(), O_RDWR | O_CLOEXEC);
    // A file removed since is left removed: there is nothing to restore.
    if (fds[i] < 0 && errno != ENOENT) st.Keep(CannotOpen(paths[i]));
  }
  for (const JournalRegion& g : j.regions) {
    const int fd = fds[g.file];
    if (fd < 0) continue;
    if (!PwriteAll(fd, g.bytes.data(), static_cast<int64_t>(g.bytes.size()), g.offset))
      st.Keep(CannotWrite(paths[g.file]));
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (fds[i] < 0) continue;
    if (::ftruncate(fds[i], j.files[i].origSize) != 0) st.Keep(CannotWrite(paths[i]));
    if (::fdatasync(fds[i]) != 0) st.Keep(CannotWrite(paths[i]));
    ::close(fds[i]);
  }
  // The files made for the save go last, once the others are whole again: a
  // copy kept of a file stays while that file may still be torn.
  if (!st) return st;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty() || j.files[i].origSize != kMadeForSave) continue;
    if (::unlink(paths[i].c_str()) != 0 && errno != ENOENT)
      st.Keep(Status::FileError("ファイルを削除できません。", paths[i]));
  }
  return st;
}

// The journal's checksum carried on over n zero bytes: each zero byte
// multiplies by the prime, so n of them multiply by its n-th power.
uint64_t FnvZeros(uint64_t h, int64_t n) {
  uint64_t p = 1099511628211ull;
  for (; n > 0; n >>= 1, p *= p)
    if (n & 1) h *= p;
  return h;
}

// Reads [from, to) of the file fd, a piece at a time, into `each(offset,
// bytes, count)`; false when a read fails or the file ends before `to`.
template <class Each>
bool ReadPieces(int fd, int64_t from, int64_t to, Each each) {
  constexpr int64_t kPiece = int64_t(1) << 20;
  std::string piece;
  for (int64_t at = from; at < to;) {
    const int64_t n = std::min(kPiece, to - at);
    piece.resize(static_cast<size_t>(n));
    if (PreadAll(fd, piece.data(), n, at) != n) return false;
    each(at, piece.data(), n);
    at += n;
  }
  return true;
}

// Whether the file fd (of `size` bytes) holds only what the save sealed by
// `seal` left there: all of it as before the save, or, byte for byte, what
// the save wrote or what was there before it (the save cut short part way),
// nothing else anywhere (the file as the whole save would leave it sums to
// the seal's, every byte of it compared). A save made after the one cut
// short fails it. The file is read a piece at a time: nothing is held of it
// whole. -1: it cannot be read.
int SealHolds(const JournalSeal& seal, const ParsedJournal& j, int fd, int64_t size) {
  const int64_t origSize = j.files[seal.file].origSize;
  if (size == origSize) {
    uint64_t h = kFnvStart;
    if (!ReadPieces(fd, 0, size, [&](int64_t, const char* p, int64_t n) { h = Fnv(p, size_t(n), h); })) return -1;
    if (h == seal.oldSum) return 1;
  }
  // The save shortens the file first and writes it after: a file longer
  // than the save leaves it has not been touched by it, and is as before it
  // (asked above) or holds another save.
  if (size > seal.newSize) return 0;
  // Each write of the save: the bytes there are the new ones, or the old
  // ones the journal keeps (not written yet), where the file reaches.
  for (const auto& write : seal.writes) {
    // named copies: a lambda below takes them (clang 14 takes no structured binding into a lambda)
    const int64_t off = write.first;
    const std::string& bytes = write.second;
    const int64_t end = std::min(off + int64_t(bytes.size()), size);
    if (off >= end) continue;
    std::string old(static_cast<size_t>(end - off), '\0');
    std::vector<char> known(static_cast<size_t>(end - off), 0);
    for (const JournalRegion& g : j.regions) {
      if (g.file != seal.file) continue;
      const int64_t a = std::max(off, g.offset), b = std::min(end, g.offset + int64_t(g.bytes.size()));
      for (int64_t k = a; k < b; ++k) {
        old[size_t(k - off)] = g.bytes[size_t(k - g.offset)];
        known[size_t(k - off)] = 1;
      }
    }
    bool holds = true;
    if (!ReadPieces(fd, off, end, [&](int64_t at, const char* p, int64_t n) {
          for (int64_t k = 0; holds && k < n; ++k) {
            const size_t i = size_t(at - off + k);
            holds = p[k] == bytes[size_t(at - off + k)] || (known[i] && p[k] == old[i]);
          }
        }))
      return -1;
    if (!holds) return 0;
  }
  // The file as the whole save leaves it: the bytes there, the writes over
  // them, zeros where the file does not reach yet.
  uint64_t h = kFnvStart;
  int64_t at = 0;
  const auto disk = [&](int64_t to) {
    const int64_t stop = std::min(to, size);
    if (at < stop && !ReadPieces(fd, at, stop, [&](int64_t, const char* p, int64_t n) { h = Fnv(p, size_t(n), h); }))
      return false;
    if (std::max(at, stop) < to) h = FnvZeros(h, to - std::max(at, stop));
    at = to;
    return true;
  };
  for (const auto& [off, bytes] : seal.writes) {
    if (!disk(off)) return -1;
    h = Fnv(bytes.data(), bytes.size(), h);
    at = off + int64_t(bytes.size());
  }
  if (!disk(seal.newSize)) return -1;
  return h == seal.newSum ? 1 : 0;
}

// Takes out of `paths` each sealed file that holds something the save cut
// short did not write (a save made after it): it is left as it is, named in
// `later`. Fails when such a file cannot be read.
Status Unsealed(const ParsedJournal& j, std::vector<std::string>& paths, std::vector<std::string>& later) {
  for (const JournalSeal& seal : j.seals) {
    std::string& path = paths[seal.file];
    if (path.empty()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed since: nothing to write back
      return CannotRead(path);
    }
    struct stat st{};
    int holds = -1;
    if (::fstat(fd, &st) == 0) holds = SealHolds(seal, j, fd, st.st_size);
    const int err = errno;
    ::close(fd);
    if (holds < 0) return CannotRead(path, err);
    if (holds == 1) continue;
    later.push_back(path);
    path.clear();
  }
  return {};
}

// A journal that cannot be read: the save it stands for may have left its
// files torn, so it is refused (and stays) rather than taken for none.
Status UnreadableJournal(const std::string& journal, int err) {
  return Status::FileError("中断された保存の控えファイルを読めないため、元に戻せません。元に戻せるまで、その保存のファイルは読み書きしません。",
                           journal, err);
}

// A journal whole as written but of no use (see JournalForm): refused, and
// it stays for the user to look at.
Status UnusableJournal(const std::string& journal, const std::string& why) {
  return Status::Error("中断された保存の控えファイルが壊れているため、元に戻せません。",
                       "控えファイル " + journal + "：" + why +
                           "\n元に戻さずに使う時は、この控えファイルを削除してください。");
}

// Undoes the journal whose bytes are `bytes` (found in `folder`) and removes
// it, then the marks its save left beside the files outside its folder. A
// file outside it that a later save wrote is left as that save made it
// (told, with the journal removed: the files of the journal's folder are
// undone). applyHeld: the caller holds ApplyMutex (a commit undoing its own
// writes).
Status RecoverBytes(const std::string& folder, const std::string& journal, const std::string& bytes,
                    const std::optional<Bound>& bound, bool applyHeld) {
  ParsedJournal j;
  std::vector<std::string> skipped, later, outside;
  std::string why;
  const JournalForm form = ParseJournal(bytes, j, &why);
  if (form == JournalForm::Unusable) return UnusableJournal(journal, why);
  if (form == JournalForm::Whole) {
    std::vector<std::string> paths;
    if (Status st = Resolve(j, folder, bound, journal, paths, skipped); !st) return st;
    for (const JournalSeal& seal : j.seals)
      if (!paths[seal.file].empty()) outside.push_back(paths[seal.file]);
    std::unique_lock<std::shared_mutex> applying(ApplyMutex, std::defer_lock);
    if (!applyHeld) applying.lock();
    Status st = Unsealed(j, paths, later);
    if (st) st = ApplyJournal(folder, paths, j);
    if (!st)
      return Status::Error("中断された保存を元に戻せません。", st.Detail());
  }
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT) return Status::FileError("ファイルを削除できません。", journal);
  SyncFolder(folder);
  for (const std::string& f : outside) MarkRemove(f, Absolute(journal));
  if (!later.empty()) {
    std::string names;
    for (const std::string& f : later) names += (names.empty() ? "" : "\n") + f;
    return Status::Error(
        "中断された保存を元に戻しました。ただし、次のファイルはその保存の後で別に保存されていたため、元に戻さずにその保存のままにしました。",
        names);
  }
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& f : skipped) names += (names.empty() ? "" : "\n") + f;
    return Status::Error(
        "中断された保存を元に戻しました。ただし、データフォルダーの外の次のファイルは元に戻していません"
        "（データフォルダーが移動または複写されています。元の場所のフォルダーの起動で元に戻ります）。",
        names);
  }
  return {};
}

// Undoes the journal file found in `folder` (see RecoverBytes). One that
// cannot be read, or is too large to hold, is refused and stays.
Status RecoverOne(const std::string& folder, const std::string& journal, const std::optional<Bound>& bound,
                  bool applyHeld = false) {
  std::string bytes;
  {
    const int fd = OpenForRead(journal);
    if (fd < 0) return errno == ENOENT ? Status() : UnreadableJournal(journal, errno);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      return UnreadableJournal(journal, err);
    }
    // a journal holds the old bytes of the files it undoes, and what it
    // writes into the files outside its folder: no more than they are
    if (st.st_size > kMaxFileSize) {
      ::close(fd);
      return UnusableJournal(journal, "大きすぎます。");
    }
    try {
      bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::exception&) {
      ::close(fd);
      return UnusableJournal(journal, "大きすぎて読み込めません。");
    }
    const int64_t got = PreadAll(fd, bytes.data(), st.st_size, 0);
    const int err = errno;
    ::close(fd);
    if (got < 0) return UnreadableJournal(journal, err);
    bytes.resize(static_cast<size_t>(got));
  }
  return RecoverBytes(folder, journal, bytes, bound, applyHeld);
}

// A journal of this process's own commit undone (from the bytes it wrote when
// given, else from its file), without throwing (a journal too large for
// memory, say).
Status RecoverOneNoThrow(const std::string& folder, const std::string& journal, bool applyHeld = false,
                         const std::string* held = nullptr, bool foreign = false) {
  try {
    if (held) return RecoverBytes(folder, journal, *held, std::nullopt, applyHeld);
    // one found on the disk writes inside its folder only, as at a start
    return RecoverOne(folder, journal, foreign ? std::optional<Bound>(Bound{folder, true}) : std::nullopt, applyHeld);
  } catch (const std::exception& e) {
    return Status::Error("中断された保存を元に戻せません。", journal + "\n" + e.what());
  }
}

bool HasLeft() { return LeftCount.load(std::memory_order_acquire) != 0; }

// Remembers a journal that could not be undone (with its bytes, where the
// file may have lost them).
void Leave(const std::string& journal, const std::string& folder, std::vector<std::string> folders, Status why,
           const std::string* held, bool foreign) {
  folders.push_back(folder);
  std::lock_guard<std::mutex> lock(LeftMutex);
  for (LeftJournal& l : Left)
    if (l.path == journal) {
      l.failure = why;
      if (held) l.held = *held;
      return;
    }
  Left.push_back({journal, folder, std::move(folders), std::move(why), held ? *held : std::string(), foreign});
  LeftCount = Left.size();
}

// Tries once more to undo every journal left; the first failure.
Status RecoverLeft() {
  std::vector<LeftJournal> left;
  {
    std::lock_guard<std::mutex> lock(LeftMutex);
    left = Left;
  }
  Status first;
  for (LeftJournal& l : left) {
    Status st = RecoverOneNoThrow(l.folder, l.path, false, l.held.empty() ? nullptr : &l.held, l.foreign);
    std::lock_guard<std::mutex> lock(LeftMutex);
    for (auto it = Left.begin(); it != Left.end(); ++it) {
      if (it->path != l.path) continue;
      if (st) Left.erase(it);
      else it->failure = st;
      break;
    }
    LeftCount = Left.size();
    first.Keep(st);
  }
  return first;
}

// The failure of a journal still left that undoes files of `folder`.
Status LeftCovering(const std::string& folder) {
  std::lock_guard<std::mutex> lock(LeftMutex);
  for (const LeftJournal& l : Left)
    for (const std::string& f : l.folders)
      if (f == folder) return l.failure;
  return {};
}

Status RefusedFor(const Status& why) {
  return Status::Error("先の保存の失敗を元に戻せないため、保存できません。", why.Detail().empty() ? why.Message() : why.Detail());
}

// The differing runs of `now` against `old` (same length), joined when close.
std::vector<std::pair<int64_t, int64_t>> ChangedRuns(const char* old, const char* now, int64_t n) {
  std::vector<std::pair<int64_t, int64_t>> runs;
  constexpr int64_t kJoin = 64;
  int64_t i = 0;
  while (i < n) {
    // Equal stretches eight bytes at a time.
    while (i + 8 <= n && std::memcmp(old + i, now + i, 8) == 0) i += 8;
    if (i >= n) break;
    if (old[i] == now[i]) {
      ++i;
      continue;
    }
    int64_t j = i + 1;
    int64_t lastDiff = i;
    while (j < n && j - lastDiff <= kJoin) {
      if (old[j] != now[j]) lastDiff = j;
      ++j;
    }
    runs.emplace_back(i, lastDiff + 1 - i);
    i = lastDiff + 1;
  }
  return runs;
}

// Starts a thread that flushes a file; std::system_error when the system
// cannot start one.
template <class F>
std::thread StartFlushThread(F&& flush) {
  if (FailThreadStarts > 0) {
    --FailThreadStarts;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "Resource temporarily unavailable");
  }
  return std::thread(std::forward<F>(flush));
}

// What a commit does to one file.
struct Plan {
  Held* held = nullptr;
  int fd = -1;
  int64_t origSize = 0;
  bool shorten = false;                          // ftruncate to zeroFrom first
  // New bytes, seen in the held regions (they stay until the commit ends).
  std::vector<std::pair<int64_t, std::string_view>> writes;
  bool resize = false;                           // ftruncate to held size last
};

// One commit's run: the plan of each file, and the journal of the old bytes
// that undoes them, built on the way.
struct CommitRun {
  // How far the commit got: what a failure has to undo.
  enum class Stage { Planning, Journal, Files, Done };
  Stage stage = Stage::Planning;
  std::vector<Plan> plans;
  std::string& regionsPart = Buffers.regions;
  uint32_t regionCount = 0;
  std::string journalPath, journalFolder;
  std::vector<JournalFile> jfiles;
  std::vector<size_t> jplans;         // the plan of each of jfiles (the files made for the save have none)
  std::vector<JournalSeal> seals;     // of the files outside the journal's folder
  std::vector<std::string> outside;   // those files, by their paths
  std::vector<std::string> marks;     // the marks made beside them
  // The journal's first and last pieces as written (its regions are
  // regionsPart): the bytes the commit holds of it.
  std::string head, tail;

  void CloseAll() {
    for (Plan& p : plans)
      if (p.fd >= 0) {
        ::close(p.fd);
        p.fd = -1;
      }
  }

  // The folders of the files the journal undoes, taken while the held files
  // are there (a failed commit drops them before it undoes its writes).
  std::vector<std::string> folders;
  std::vector<std::string> Folders() const {
    std::vector<std::string> v;
    for (const Plan& p : plans)
      if (p.held) v.push_back(FolderOf(p.held->path));
    return v;
  }

  // Writes the old bytes back from the journal (the caller holds ApplyMutex
  // when `applyHeld`), trying again when it fails. A journal that cannot be
  // applied is left: no later commit writes until it is.
  // With `fromHeld` the old bytes come from the journal as this commit wrote
  // it, not from its file (which may have been emptied).
  Status Undo(bool applyHeld, bool fromHeld = false) {
    Status st;
    const std::string held = fromHeld ? head + regionsPart + tail : std::string();
    for (int i = 0; i < kUndoTries; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20 * i));
      st = RecoverOneNoThrow(journalFolder, journalPath, applyHeld, fromHeld ? &held : nullptr);
      if (st) return st;
    }
    Leave(journalPath, journalFolder, folders, st, fromHeld ? &held : nullptr);
    Cur().refused = RefusedFor(st);
    return st;
  }

  // Old bytes of the file that is being planned (the next of jfiles).
  void JournalOld(int64_t off, const char* bytes, int64_t n) {
    PutU32(regionsPart, static_cast<uint32_t>(jfiles.size()));
    PutI64(regionsPart, off);
    PutU32(regionsPart, static_cast<uint32_t>(n));
    regionsPart.append(bytes, static_cast<size_t>(n));
    ++regionCount;
  }

  // Opens one file with held writes, checks it is still the file they were
  // held for and plans them: the shortening, the runs that differ from the
  // disk (their old bytes into the journal) and the bytes past the old end.
  Status PlanFile(Held& h) {
    Plan p;
    p.held = &h;
    p.fd = ::open(h.path.c_str(), O_RDWR | O_CLOEXEC);
    if (p.fd < 0) return CannotOpen(h.path);
    struct stat sb{};
    ::fstat(p.fd, &sb);
    if (static_cast<uint64_t>(sb.st_dev) != h.key.dev || static_cast<uint64_t>(sb.st_ino) != h.key.ino) {
      Status st = Status::Error("保存中のファイルが置き換えられました。", h.path);
      ::close(p.fd);
      return st;
    }
    p.origSize = sb.st_size;
    Status st;
    const int64_t keepLimit = std::min(h.zeroFrom, p.origSize);  // disk bytes below stay unless written
    std::string& old = Buffers.old;
    if (h.zeroFrom < p.origSize) {
      p.shorten = true;
      old.resize(static_cast<size_t>(p.origSize - h.zeroFrom));
      if (PreadAll(p.fd, old.data(), p.origSize - h.zeroFrom, h.zeroFrom) < 0) {
        st = CannotRead(h.path);
        plans.push_back(p);
        return st;
      }
      JournalOld(h.zeroFrom, old.data(), static_cast<int64_t>(old.size()));
    }
    // Changed runs closer than this are written as one: the bytes between
    // them are the disk's own, so they need no old bytes in the journal.
    constexpr int64_t kWriteJoin = 4096;
    for (const auto& [off, data] : h.regions) {
      const std::string_view bytes(data);
      const int64_t len = static_cast<int64_t>(data.size());
      const int64_t cmpEnd = std::min(off + len, keepLimit);
      if (off < cmpEnd) {
        old.resize(static_cast<size_t>(cmpEnd - off));
        const int64_t got = PreadAll(p.fd, old.data(), cmpEnd - off, off);
        if (got < 0) {
          st = CannotRead(h.path);
          break;
        }
        int64_t from = -1, to = -1;  // the write being gathered, relative to off
        for (auto [a, n] : ChangedRuns(old.data(), data.data(), cmpEnd - off)) {
          JournalOld(off + a, old.data() + a, n);
          if (from >= 0 && a - to > kWriteJoin) {
            p.writes.emplace_back(off + from, bytes.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
            from = -1;
          }
          if (from < 0) from = a;
          to = a + n;
        }
        if (from >= 0)
          p.writes.emplace_back(off + from, bytes.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
      }
      const int64_t tailFrom = std::max(off, cmpEnd);
      if (tailFrom < off + len) {
        // Beyond the old end (or the shortening): no old bytes to keep.
        p.writes.emplace_back(tailFrom, bytes.substr(static_cast<size_t>(tailFrom - off)));
      }
    }
    if (!st) {
      plans.push_back(p);
      return st;
    }
    p.resize = h.size != p.origSize;
    if (p.shorten || p.resize || !p.writes.empty()) {
      JournalFile jf;
      jf.path = h.path;  // named relative to the journal once it is placed
      jf.origSize = p.origSize;
      jfiles.push_back(jf);
      jplans.push_back(plans.size());
    }
    plans.push_back(std::move(p));
    return st;
  }

  // Every file with held writes, in the order they were first written; stops at the first failure.
  Status PlanFiles() {
    for (Held& h : Cur().files)
      if (Status st = PlanFile(h); !st) return st;
    return {};
  }

  // The journal stands in the deepest folder that holds every file of the
  // commit inside the data folder (every file, when none is inside it or no
  // data folder is set), named after the first of them there, and names
  // those files relative to its folder: a data folder moved or copied with
  // its journal rolls back its own files and no other. A file outside that
  // folder is named by its absolute path, the journal's folder being recorded
  // with it: only there is it written back.
  std::string origin;
  void PlaceJournal() {
    std::string home;
    {
      std::lock_guard<std::mutex> lock(HomeMutex);
      home = Home;
    }
    std::vector<std::string> all, inside;
    for (const JournalFile& f : jfiles) {
      all.push_back(FolderOf(f.path));
      if (FolderPathWithin(all.back(), home)) inside.push_back(all.back());
    }
    const std::vector<std::string>& these = inside.empty() ? all : inside;
    std::string root = these.front();
    for (const std::string& f : these)
      while (!FolderPathWithin(f, root) && root.size() > 1) root = fs::path(root).parent_path().string();
    journalFolder = root;
    origin = root;
    std::string name;
    for (JournalFile& f : jfiles) {
      if (!FolderPathWithin(f.path, root)) continue;
      if (name.empty()) name = fs::path(f.path).filename().string();
      f.path = fs::path(f.path).lexically_relative(root).string();
    }
    journalPath = JournalPathOf((root == "/" ? std::string() : root) + "/" + name);
  }

  // The seal of each file outside the journal's folder (see JournalSeal):
  // what it holds now and what it will hold, summed, with the writes.
  Status SealOutside() {
    for (size_t i = 0; i < jplans.size(); ++i) {
      if (FolderPathWithin(jfiles[i].path, journalFolder) || BelowName(jfiles[i].path)) continue;
      const Plan& p = plans[jplans[i]];
      const Held& h = *p.held;
      std::string now(static_cast<size_t>(p.origSize), '\0');
      if (PreadAll(p.fd, now.data(), p.origSize, 0) != p.origSize) return CannotRead(h.path);
      JournalSeal seal;
      seal.file = static_cast<uint32_t>(i);
      seal.newSize = h.size;
      seal.oldSum = Fnv(now.data(), now.size());
      if (p.shorten) now.resize(static_cast<size_t>(h.zeroFrom));
      for (const auto& [off, data] : p.writes) {
        if (now.size() < size_t(off) + data.size()) now.resize(size_t(off) + data.size(), '\0');
        std::memcpy(now.data() + off, data.data(), data.size());
        seal.writes.emplace_back(off, std::string(data));
      }
      now.resize(static_cast<size_t>(h.size), '\0');
      seal.newSum = Fnv(now.data(), now.size());
      seals.push_back(std::move(seal));
      outside.push_back(h.path);
    }
    return {};
  }

  // The journal in three pieces: its files and the count of regions, the
  // regions of old bytes (regionsPart as it is), and the trailer with the
  // checksum of the first two.
  std::string JournalHead() const {
    std::string head(kMagic, 8);
    PutU32(head, static_cast<uint32_t>(origin.size()));
    head += origin;
    PutU32(head, static_cast<uint32_t>(jfiles.size()));
    for (const JournalFile& f : jfiles) {
      PutU32(head, static_cast<uint32_t>(f.path.size()));
      head += f.path;
      PutI64(head, f.origSize);
    }
    PutU32(head, static_cast<uint32_t>(seals.size()));
    for (const JournalSeal& seal : seals) {
      PutU32(head, seal.file);
      PutI64(head, seal.newSize);
      head.append(reinterpret_cast<const char*>(&seal.oldSum), 8);
      head.append(reinterpret_cast<const char*>(&seal.newSum), 8);
      PutU32(head, static_cast<uint32_t>(seal.writes.size()));
      for (const auto& [off, bytes] : seal.writes) {
        PutI64(head, off);
        PutU32(head, static_cast<uint32_t>(bytes.size()));
        head += bytes;
      }
    }
    PutU32(head, regionCount);
    return head;
  }
  std::string JournalTail(const std::string& head) const {
    const uint64_t sum = Fnv(regionsPart.data(), regionsPart.size(), Fnv(head.data(), head.size()));
    std::string tail(kTrailer, 8);
    tail.append(reinterpret_cast<const char*>(&sum), 8);
    return tail;
  }

  // 1. The journal, flushed with its folder. When it cannot be written the
  // commit ends here with nothing written.
  Status WriteJournal() {
    head = JournalHead();
    tail = JournalTail(head);
    folders = Folders();
    stage = Stage::Journal;
    const int jfd = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (jfd < 0 && errno == EEXIST) {
      // The journal of an earlier commit that was never undone: written over,
      // that commit could no longer be undone. It is undone before the next
      // save; this one writes nothing.
      stage = Stage::Planning;
      const Status why = Status::FileError("元に戻されていない保存用の控えファイルがあります。", journalPath, EEXIST);
      Leave(journalPath, journalFolder, folders, why, nullptr, true);
      CloseAll();
      Drop();
      Cur().refused = RefusedFor(why);
      return *Cur().refused;
    }
    bool ok = jfd >= 0;
    int err = errno;
    if (ok) {
      int64_t budget = -1;  // bytes written before a failure made for a test
      bool fail = false;
      if (FailJournalAfter >= 0) {
        budget = FailJournalAfter;
        fail = true;
        FailJournalAfter = -1;
      }
      int64_t at = 0;
      const std::string* pieces[] = {&head, &regionsPart, &tail};
      for (const std::string* piece : pieces) {
        int64_t n = static_cast<int64_t>(piece->size());
        if (budget >= 0) {
          n = std::min(n, budget);
          budget -= n;
        }
        if (!(ok = PwriteAll(jfd, piece->data(), n, at))) break;
        at += n;
      }
      ok = ok && !fail && ::fdatasync(jfd) == 0;
      err = fail ? ENOSPC : errno;
      ::close(jfd);
    }
    if (!ok) {
      ::unlink(journalPath.c_str());
      CloseAll();
      Drop();
      return Status::FileError("保存用の控えファイルを書き込めません。保存は行われませんでした。", journalPath, err);
    }
    SyncFolder(journalFolder);
    return MarkOutside();
  }

  // The marks beside the files outside the journal's folder, each flushed
  // with its folder, before any file is written. A mark of another save
  // still under way there refuses this one (nothing is written).
  Status MarkOutside() {
    if (outside.empty()) return {};
    uint64_t sum = 0;
    std::memcpy(&sum, tail.data() + 8, 8);
    const std::string bytes = MarkBytes(journalPath, sum);
    Status st;
    for (const std::string& f : outside) {
      const std::string path = f + ".jnlmark";
      // another save's mark still live there, or one that cannot be read
      // (nor its journal): not written over
      Mark m;
      const Seen mark = ReadMark(path, m);
      if (mark.kind == Seen::Unreadable) {
        st = UnreadableRefusal(f, path, mark.err);
        break;
      }
      if (mark.kind == Seen::Present && m.journal != journalPath) {
        const Seen live = MarkLive(m);
        if (live.kind == Seen::Unreadable) st = UnreadableRefusal(f, m.journal, live.err);
        else if (live.kind == Seen::Present) st = MarkRefusal(f, m);
        if (!st) break;
      }
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      int err = errno;
      bool ok = fd >= 0;
      if (ok) {
        marks.push_back(path);
        ok = PwriteAll(fd, bytes.data(), static_cast<int64_t>(bytes.size()), 0) && ::fdatasync(fd) == 0;
        err = errno;
        ::close(fd);
      }
      if (!ok) {
        st = Status::FileError("保存中の印を書き込めません。保存は行われませんでした。", path, err);
        break;
      }
      SyncFolder(FolderOf(path));
    }
    if (!st) {
      Unmark();
      ::unlink(journalPath.c_str());
      CloseAll();
      Drop();
    }
    return st;
  }
  // The marks made go (the save ended, or never began).
  void Unmark() {
    for (const std::string& m : marks) ::unlink(m.c_str());
    marks.clear();
  }

  // 2. The files: shortened, written, resized and flushed one after the
  // other. A failure rolls every file back from the journal.
  Status WriteFiles() {
    int64_t budget = FailApplyAfter;
    const bool crash = FailApplyCrash;
    const bool failFlush = FailFlush;
    FailApplyAfter = -1;
    FailApplyCrash = false;
    FailFlush = false;
    bool ok = true;
    int err = 0;
    std::string bad;
    stage = Stage::Files;
    // Readers of committed bytes wait while the files are written.
    std::unique_lock<std::shared_mutex> applying(ApplyMutex);
    try {
      WriteAndFlush(ok, err, bad, budget, failFlush);
    } catch (const std::exception& e) {
      // Nothing is running on another thread here: the flush threads are
      // started only when nothing more can throw.
      ok = false;
      err = EIO;
      bad = (plans.empty() ? journalPath : plans[0].held->path) + "\n" + e.what();
    }
    CloseAll();
    if (ok || crash) applying.unlock();  // crash: as if the process died there
    if (!ok) {
      if (crash) KeepCreated();  // a dead process removes nothing: the journal will
      Drop();
      if (crash) return Status::Error("保存が中断されました（試験）。", bad);
      // The old bytes go back before a reader sees the files again.
      Status undo = Undo(true);
      applying.unlock();
      if (!undo)
        return Status::FileError(
            "ファイルに書き込めず、元に戻すこともできませんでした。元に戻せるまで保存は行いません（次の起動時にも元に戻します）。",
            bad, err);
      return Status::FileError("ファイルに書き込めません。保存は行われませんでした。", bad, err);
    }
    return {};
  }

  // The writes into the files, then their flush (under ApplyMutex).
  void WriteAndFlush(bool& ok, int& err, std::string& bad, int64_t budget, bool failFlush) {
    for (Plan& p : plans) {
      if (!ok) break;
      Held& h = *p.held;
      if (p.shorten && ::ftruncate(p.fd, h.zeroFrom) != 0) {
        ok = false;
        err = errno;
        bad = h.path;
        break;
      }
      for (auto& [off, data] : p.writes) {
        int64_t n = static_cast<int64_t>(data.size());
        bool stop = false;
        if (budget >= 0) {
          if (n > budget) {
            n = budget;
            stop = true;
          }
          budget -= n;
        }
        if (!PwriteAll(p.fd, data.data(), n, off) || stop) {
          ok = false;
          err = stop ? EIO : errno;
          bad = h.path;
          break;
        }
      }
      if (ok && p.resize && ::ftruncate(p.fd, h.size) != 0) {
        ok = false;
        err = errno;
        bad = h.path;
      }
    }
    if (!ok) return;
    // Every file flushed at once, each on a thread of its own but the first:
    // the waits for the disk overlap. A file whose thread cannot be started
    // (a limit on threads) is flushed on this one. Everything that can throw
    // comes before the first thread starts.
    const size_t n = plans.size();
    std::vector<int> failed(n, 0);
    std::vector<char> here(n, 0);
    std::vector<std::thread> flushing;
    flushing.reserve(n);
    if (n > 0) here[0] = 1;
    for (size_t k = 1; k < n; ++k) {
      try {
        flushing.push_back(StartFlushThread([&failed, &p = plans[k], k] { failed[k] = ::fdatasync(p.fd) != 0 ? errno : 0; }));
      } catch (...) {
        here[k] = 1;
      }
    }
    for (size_t k = 0; k < n; ++k)
      if (here[k]) failed[k] = ::fdatasync(plans[k].fd) != 0 ? errno : 0;
    for (std::thread& t : flushing) t.join();
    if (failFlush) std::fill(failed.begin(), failed.end(), EIO);
    for (size_t k = 0; ok && k < n; ++k) {
      if (failed[k] == 0) continue;
      ok = false;
      err = failed[k];
      bad = plans[k].held->path;
    }
  }

  // 3. The journal removed: the commit is done.
  Status RemoveJournal() {
    const bool failRemoval = FailRemoval;
    FailRemoval = false;
    if (failRemoval || ::unlink(journalPath.c_str()) != 0) {
      const int err = failRemoval ? EACCES : errno;
      // A journal left behind would undo this commit at the next start: spoil it.
      const int jfd = ::open(journalPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      const bool spoiled = jfd >= 0 && !failRemoval && ::fdatasync(jfd) == 0;
      if (jfd >= 0) ::close(jfd);
      if (!spoiled) {
        // Neither removed nor spoiled: the commit is undone now, as the
        // journal would undo it later over newer saves. The journal's file
        // may be empty by now: the old bytes come from the journal as this
        // commit holds it.
        Drop();
        if (Undo(false, true))
          return Status::FileError("保存用の控えファイルを削除できません。保存は行われませんでした。", journalPath, err);
        return Status::FileError("保存用の控えファイルを削除できません。元に戻せるまで保存は行いません。", journalPath, err);
      }
    }
    Unmark();
    return {};
  }
};

// The held writes dropped, then what waited for the commit runs.
Status Done() {
  auto after = std::move(Cur().after);
  KeepCreated();  // written: they stay
  Drop();
  for (auto& a : after) a();
  return {};
}

Status DoCommit(CommitRun& run) {
  if (Cur().refused) {
    Drop();
    return *Cur().refused;
  }
  if (HasLeft()) {
    // A journal left while this transaction was open: what it holds may
    // rest on the torn bytes. Undone if it can be, and this commit refused.
    Status st = RecoverLeft();
    Cur().refused = st ? Status::Error("先の保存が失敗したため、この保存は行いませんでした。") : RefusedFor(st);
    Drop();
    return *Cur().refused;
  }
  if (Cur().doomed) {
    Drop();
    return Status::Error("保存の途中で失敗したため、書き込みを取り消しました。");
  }
  // Nothing is written into a file a run's batch below this level holds.
  for (const Held& h : Cur().files)
    if (Status st = HeldBelow(h.key, h.path); !st) {
      Drop();
      return st;
    }
  // Nothing is written into a data folder this program does not hold, nor
  // text a converter could not turn into Shift-JIS.
  for (const Held& h : Cur().files)
    if (Status st = FolderWriteCheck(h.path); !st) {
      Drop();
      return st;
    }
  // nor into a file whose save another program cut short and has not undone
  for (const Held& h : Cur().files)
    if (Status st = JournalMarkCheck(h.path); !st) {
      Drop();
      return st;
    }
  if (Status st = CodePageWriteCheck(); !st) {
    Drop();
    return st;
  }
  if (Status st = run.PlanFiles(); !st) {
    run.CloseAll();
    Drop();
    return st;
  }
  if (run.jfiles.empty()) {
    run.CloseAll();
    run.stage = CommitRun::Stage::Done;
    return Done();
  }
  // Files made for this save go with it when it is undone, here or by a
  // later start (no region of the journal refers to them).
  for (const std::string& m : Cur().made) run.jfiles.push_back({m, kMadeForSave});
  run.PlaceJournal();
  if (Status st = run.SealOutside(); !st) {
    run.CloseAll();
    Drop();
    return st;
  }
  if (Status st = run.WriteJournal(); !st) return st;
  if (Status st = run.WriteFiles(); !st) return st;
  if (CrashAfterWrites) {
    // As if the process died here: the files written, the journal left.
    CrashAfterWrites = false;
    KeepCreated();  // a dead process removes nothing: the journal will
    Drop();
    return Status::Error("保存が中断されました（試験）。", run.journalPath);
  }
  if (Status st = run.RemoveJournal(); !st) return st;
  run.stage = CommitRun::Stage::Done;
  return Done();
}

// What is left of a commit that an exception stopped: the files as before
// it (or, past its end, as after it), never an exception to the caller.
Status Abandon(CommitRun& run, const std::string& what) {
  run.CloseAll();
  switch (run.stage) {
    case CommitRun::Stage::Planning:
      break;
    case CommitRun::Stage::Journal:
      ::unlink(run.journalPath.c_str());
      run.Unmark();
      break;
    case CommitRun::Stage::Files:
      Drop();
      if (!run.Undo(false))
        return Status::Error("保存が途中で止まり、元に戻すこともできませんでした。元に戻せるまで保存は行いません。", what);
      break;
    case CommitRun::Stage::Done:
      return Status::Error("保存しましたが、保存の後の処理ができませんでした。", what);
  }
  Drop();
  return Status::Error("保存が途中で止まりました。保存は行われませんでした。", what);
}

// A commit, with its buffers emptied (and a very large one given back) after
// it. Whatever goes wrong comes back as a Status.
Status CommitNow() {
  Buffers.Clear();
  CommitRun run;
  Status st;
  try {
    st = DoCommit(run);
  } catch (const std::exception& e) {
    st = Abandon(run, e.what());
  } catch (...) {
    st = Abandon(run, "");
  }
  Buffers.Clear();
  return st;
}

}  // namespace

// ---- Transaction

int64_t ReadCommitted(int fd, void* buf, int64_t bytes, int64_t offset) {
  const std::shared_lock<std::shared_mutex> committed(ApplyMutex);
  const int64_t got = PreadAll(fd, static_cast<char*>(buf), bytes, offset);
  if (got > 0 && pending::ReadableBytes(fd, offset, got) < got) {  // a read error made for a test
    errno = EIO;
    return -1;
  }
  return got;
}

Transaction::Transaction() : level_(PumpLevel()) {
  State& s = Level(level_);
  outermost_ = s.depth == 0 || s.closed;
  reopened_ = s.depth > 0 && s.closed;
  writesAtStart_ = s.writes;
  const WorkOn work(level_);
  // opened inside a transaction that has committed: a save of its own
  if (reopened_) s.closed = false;
  ++s.depth;
  SetHolding(s, true);
  // A save begins only once every journal an earlier commit left is undone,
  // before it reads anything: otherwise it commits nothing.
  if (outermost_ && HasLeft()) {
    if (Status st = RecoverLeft(); !st) s.refused = RefusedFor(st);
  }
}

Transaction::~Transaction() {
  const WorkOn work(level_);
  State& s = Cur();
  // A nested level that held writes and ended without committing (an error
  // left it) spoils the whole save.
  if (!done_ && !outermost_ && s.writes != writesAtStart_) s.doomed = true;
  if (--s.depth == 0 || reopened_) {
    Drop();
    s.refused.reset();
    // a save of its own ended: the transaction around it stays committed
    s.closed = s.depth > 0;
    SetHolding(s, false);
  }
}

Status Transaction::Commit() {
  if (!outermost_) {
    done_ = true;
    return {};
  }
  const WorkOn work(level_);
  Status st = CommitNow();
  // Done: a write made after it while the transaction is still open is a
  // save of its own, written at once, never dropped with the transaction.
  Cur().closed = true;
  SetHolding(Cur(), false);
  return st;
}

Status Transaction::CommitIfDue(std::chrono::milliseconds every, int64_t bytes) {
  if (!outermost_) return {};
  const WorkOn work(level_);
  const auto now = std::chrono::steady_clock::now();
  if (now - lastCommit_ < every && Cur().bytes <= bytes) return {};
  lastCommit_ = now;
  return CommitNow();
}

void Transaction::Rollback() {
  const WorkOn work(level_);
  if (outermost_) Drop();
  else Cur().doomed = true;
}

int64_t Transaction::PendingBytes() const { return Level(level_).bytes; }

void Transaction::AfterCommit(std::function<void()> action) {
  State& s = Level(level_);
  if (!HoldingAt(s)) {
    action();  // committed: nothing is held, what was written is on the disk
    return;
  }
  s.after.push_back(std::move(action));
}

void WhenWritten(std::function<void()> action) {
  State& s = Cur();
  if (!HoldingAt(s))
    action();
  else
    s.after.push_back(std::move(action));
}

bool Transaction::Active() { return HoldingLevels.load(std::memory_order_relaxed) > 0; }

bool Transaction::Holding() { return HoldingAt(Cur()); }

void MadeForSave(const std::string& path) {
  if (HoldingAt(Cur()) && !path.empty()) Cur().made.push_back(Absolute(path));
}

// ---- recovery

std::string JournalPathOf(const std::string& filePath) { return filePath + ".jnl"; }

namespace {
// Rolls back the journals found in `folder` (see Resolve).
Status RecoverFolder(const std::string& folder, const Bound& bound) {
  const std::string dir = folder.empty() ? "." : folder;
  Status st;
  // A folder that cannot be listed may hold a journal whose files are torn
  // until it is undone: that is a failure, not "no journal" (a folder that is
  // not there holds none).
  if (ListingFailsFor(dir)) return Status::FileError("記録の書きかけ（ジャーナル）を探せません。", dir, EIO);
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (errno == ENOENT) return {};
    return Status::FileError("記録の書きかけ（ジャーナル）を探せません。", dir);
  }
  std::vector<std::string> journals;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) break;
    const size_t n = std::strlen(e->d_name);
    if (n > 4 && strcasecmp(e->d_name + n - 4, ".jnl") == 0) journals.push_back(e->d_name);
  }
  const int err = errno;  // readdir's end or its error
  ::closedir(d);
  if (err != 0) return Status::FileError("記録の書きかけ（ジャーナル）を探せません。", dir, err);
  std::sort(journals.begin(), journals.end());
  std::string base = dir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  for (const std::string& j : journals) {
    // one journal that cannot be undone (not even held in memory) is told,
    // and the others are undone still
    const std::string path = base + "/" + j;
    try {
      st.Keep(RecoverOne(base, path, bound));
    } catch (const std::exception& e) {
      st.Keep(Status::Error("中断された保存を元に戻せません。", path + "\n" + e.what()));
    }
  }
  // The marks of saves of other folders' journals under way here: the stale
  // ones go. A live one (or one that cannot be read) refuses the file it
  // marks, at its open, and no other file of the folder.
  (void)MarksOf(base, true);
  return st;
}
}  // namespace

namespace {
// JournalMarkCheck; `sweep`: asked for every mark of a folder (its stale
// marks removed), not by an open of the file.
Status MarkCheck(const std::string& file, bool sweep) {
  const std::string path = file + ".jnlmark";
  struct stat sb{};
  if (::stat(path.c_str(), &sb) != 0) {
    // none there (a name too long for a mark beside it has none)
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return {};
    return UnreadableRefusal(file, path, errno);
  }
  Mark m;
  const Seen mark = ReadMark(path, m);
  if (mark.kind == Seen::Unreadable) return UnreadableRefusal(file, path, mark.err);
  if (mark.kind == Seen::Present) {
    Seen live = MarkLive(m);
    // a save of this program's that failed and is still to be undone: undone now when it can be
    if (live.kind != Seen::Absent && HasLeft() && FolderLockCovers(FolderOf(m.journal))) {
      (void)RecoverLeft();
      live = MarkLive(m);
    }
    if (live.kind == Seen::Unreadable) return UnreadableRefusal(file, m.journal, live.err);
    if (live.kind == Seen::Present) {
      // The file is refused, and its folder, held beside the data folder for
      // it, let go: the program of the journal takes it when it starts, to
      // undo the save (a sweep of the folder lets no file of it go).
      const std::string side = FolderLockSideHeld();
      if (!sweep && !side.empty() && !FolderLockCovers(FolderOf(m.journal)) &&
          FolderPathKey(FolderOf(Absolute(file))) == side)
        FolderLockSideRelease();
      return MarkRefusal(file, m);
    }
  }
  // stale (torn, or its journal gone): it marks nothing, and goes where this program writes
  if (FolderLockCovers(FolderOf(Absolute(file)))) ::unlink(path.c_str());
  return {};
}

// The marks of `folder`, each asked (MarkCheck): the first refusal.
Status MarksOf(const std::string& folder, bool sweep) {
  const std::string dir = folder.empty() ? "." : folder;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (errno == ENOENT) return {};
    return Status::FileError("保存中の印を探せません。", dir);
  }
  static const std::string suffix = ".jnlmark";
  std::vector<std::string> files;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      files.push_back(n.substr(0, n.size() - suffix.size()));
  }
  ::closedir(d);
  std::sort(files.begin(), files.end());
  std::string base = dir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  Status st;
  for (const std::string& f : files) st.Keep(MarkCheck(base + "/" + f, sweep));
  return st;
}
}  // namespace

Status JournalMarkCheck(const std::string& file) { return MarkCheck(file, false); }

Status JournalMarksIn(const std::string& folder) { return MarksOf(folder, true); }

Status JournalRecover(const std::string& folder) { return RecoverFolder(folder, Bound{folder.empty() ? "." : folder}); }

Status JournalRecoverWithSubfolders(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  Status st;
  // every folder of the data folder's own, at any depth: a data folder of
  // its own inside it is another program's, whose saves are its program's;
  // one that cannot be listed is passed over, and told
  const FolderTree tree = FolderLockTreeWalk(dir);
  for (const std::string& sub : tree.folders) st.Keep(RecoverFolder(sub, Bound{dir, true}));
  return ListingSkipsTell(tree.unlisted, st);
}

void JournalHomeSet(const std::string& folder) {
  std::lock_guard<std::mutex> lock(HomeMutex);
  Home = folder.empty() ? std::string() : Absolute(folder);
  while (Home.size() > 1 && Home.back() == '/') Home.pop_back();
}

Status JournalRecoverOnce(const std::string& folder) {
  std::string key = folder.empty() ? "." : folder;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (HasLeft()) {
    // A journal a failed commit left: its files are torn until it is undone.
    (void)RecoverLeft();
    if (Status st = LeftCovering(Absolute(key)); !st) return st;
  }
  {
    std::lock_guard<std::mutex> lock(CheckedMutex);
    if (CheckedFolders.count(key)) return {};
  }
  // A journal in another program's folder stands for a save that program
  // may be making now: undoing it would undo that save. Only the folder this
  // program holds is repaired here (the start and a change of data folder
  // repair theirs before any file of it is read).
  if (!FolderLockCovers(key)) return {};
  Status st = JournalRecover(key);
  if (st) {
    std::lock_guard<std::mutex> lock(CheckedMutex);
    CheckedFolders.insert(key);
  }
  return st;
}

void FailNextJournalWriteAfter(int64_t n) { FailJournalAfter = n; }

void FailNextCommitApplyAfter(int64_t n, bool crash) {
  FailApplyAfter = n;
  FailApplyCrash = crash;
}

void FailNextFlushThreadStarts(int n) { FailThreadStarts = n; }

void FailNextCommitFlush() { FailFlush = true; }

void FailNextJournalUndos(int n) { FailUndos = n; }

void FailNextJournalRemoval() { FailRemoval = true; }

void CrashNextCommitAfterWrites() { CrashAfterWrites = true; }

void FailNextOpensOf(const std::string& path, int n) {
  std::lock_guard<std::mutex> lock(FailOpenMutex);
  FailOpenPath = path.empty() ? std::string() : Absolute(path);
  FailOpenCount = path.empty() ? 0 : n;
}

void ResetJournalState() {
  for (size_t n = 0; n < Levels.size(); ++n) {
    const WorkOn work(static_cast<int>(n));
    State& s = Cur();
    Drop();
    s.refused.reset();
    s.depth = 0;
    s.closed = false;
    s.writes = 0;
    SetHolding(s, false);
  }
  FailJournalAfter = -1;
  FailApplyAfter = -1;
  FailApplyCrash = false;
  FailThreadStarts = 0;
  FailFlush = false;
  FailUndos = 0;
  FailRemoval = false;
  CrashAfterWrites = false;
  FailNextOpensOf("", 0);
  {
    std::lock_guard<std::mutex> lock(LeftMutex);
    Left.clear();
    LeftCount = 0;
  }
  std::lock_guard<std::mutex> lock(CheckedMutex);
  CheckedFolders.clear();
}

// ---- the held writes, for the file helpers

namespace pending {

bool KeyOf(int fd, FileKey& key) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return false;
  key.dev = static_cast<uint64_t>(st.st_dev);
  key.ino = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool KeyOfPath(const std::string& path, FileKey& key) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  key.dev = static_cast<uint64_t>(st.st_dev);
  key.ino = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool Holding() { return Transaction::Holding(); }

void Created(const std::string& path) {
  if (!Holding() || path.empty()) return;
  // Kept open until the save is decided (a long save making very many files
  // keeps the first of them so; the others it leaves when it is dropped).
  constexpr size_t kKeptOpen = 256;
  State::Made m;
  m.path = Absolute(path);
  if (Cur().created.size() < kKeptOpen) m.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m.fd >= 0 ? !KeyOf(m.fd, m.key) : !KeyOfPath(path, m.key)) {
    if (m.fd >= 0) ::close(m.fd);
    return;
  }
  Cur().created.push_back(std::move(m));
  MadeForSave(path);
}

bool Holds(const FileKey& key) { return FindAny(key) != nullptr; }

Status NotHeldBelow(const std::string& path) {
  FileKey key;
  if (!KeyOfPath(path, key)) return {};
  return HeldBelow(key, path);
}

void Write(int fd, const FileKey& key, const std::string& path, int64_t offset, const void* data, int64_t n) {
  Put(Enrol(fd, key, path), offset, static_cast<const char*>(data), n);
}

void Resize(int fd, const FileKey& key, const std::string& path, int64_t size) {
  Held& h = Enrol(fd, key, path);
  if (size < h.size) Shorten(h, size);
  else h.size = size;
}

Status Replace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CannotOpen(path);
  FileKey key;
  Status st;
  if (!KeyOf(fd, key)) {
    st = CannotWrite(path);
  } else {
    // The new bytes over the old, the file cut to their length: the commit
    // then writes, and keeps old bytes of, only what differs from the disk.
    Held& h = Enrol(fd, key, path);
    const int64_t n = static_cast<int64_t>(bytes.size());
    if (n < h.size) Shorten(h, n);
    Put(h, 0, bytes.data(), n);
  }
  ::close(fd);
  return st;
}

int64_t Size(const FileKey& key) {
  const Held* h = FindAny(key);
  return h ? h->size : -1;
}

int64_t Read(int fd, const FileKey& key, int64_t offset, void* buf, int64_t n) {
  const Held* h = FindAny(key);
  if (!h || offset < 0) return 0;
  const int64_t avail = std::max<int64_t>(0, std::min(n, h->size - offset));
  char* out = static_cast<char*>(buf);
  // Inside one held region (a record written earlier in the transaction and
  // read again): the disk has nothing to add.
  if (avail > 0) {
    auto in = h->regions.upper_bound(offset);
    if (in != h->regions.begin()) {
      --in;
      if (in->first <= offset && offset + avail <= in->first + static_cast<int64_t>(in->second.size())) {
        std::memcpy(out, in->second.data() + (offset - in->first), static_cast<size_t>(avail));
        return avail;
      }
    }
  }
  std::memset(out, 0, static_cast<size_t>(avail));
  const int64_t diskEnd = std::min(offset + avail, h->zeroFrom);
  if (offset < diskEnd) {
    if (PreadAll(fd, out, diskEnd - offset, offset) < 0) return -1;
    if (ReadableBytes(fd, offset, diskEnd - offset) < diskEnd - offset) {
      errno = EIO;
      return -1;
    }
  }
  const int64_t end = offset + avail;
  auto it = h->regions.upper_bound(offset);
  if (it != h->regions.begin()) --it;
  for (; it != h->regions.end() && it->first < end; ++it) {
    const int64_t a = std::max(offset, it->first);
    const int64_t b = std::min(end, it->first + static_cast<int64_t>(it->second.size()));
    if (a < b) std::memcpy(out + (a - offset), it->second.data() + (a - it->first), static_cast<size_t>(b - a));
  }
  return avail;
}

}  // namespace pending

}  // namespace platform
