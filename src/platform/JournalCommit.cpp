#include "platform/JournalCommit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/JournalFormat.h"
#include "platform/JournalMarks.h"
#include "platform/JournalRecovery.h"
#include "platform/JournalState.h"
#include "platform/KnownFilesCommit.h"
#include "platform/MadeFiles.h"
#include "platform/PendingWrites.h"
#include "platform/SharedFile.h"

namespace fs = std::filesystem;

namespace platform {
namespace journal {

CommitFailures Failures;
int64_t& FailJournalAfter = Failures.journalAfter;
int64_t& FailApplyAfter = Failures.applyAfter;
bool& FailApplyCrash = Failures.applyCrash;
int& FailThreadStarts = Failures.threadStarts;
bool& FailFlush = Failures.flush;
bool& FailRemoval = Failures.removal;
bool& CrashAfterWrites = Failures.crashAfterWrites;

CommitFailures& NextCommitFailures() { return Failures; }

// The data folder: the journal of a commit stands in it (or below it) when
// any file of the commit does. Empty: none set.
std::mutex HomeMutex;
std::string Home;

std::string CurrentHome() {
  std::lock_guard<std::mutex> lock(HomeMutex);
  return Home;
}

void SetHome(const std::string& folder) {
  std::lock_guard<std::mutex> lock(HomeMutex);
  // where it is: the files of a commit are known where they are, not by the
  // names (through links) they were reached by
  Home = folder.empty() ? std::string() : FolderPathKey(folder);
  while (Home.size() > 1 && Home.back() == '/') Home.pop_back();
}

// Tries of an undo before a commit gives up and leaves its journal.
constexpr int kUndoTries = 3;

Held* Find(const FileId& key) {
  for (Held& h : Cur().files)
    if (h.key == key) return &h;
  return nullptr;
}

// The held writes of the file at the level being worked on or below it (the
// deepest level first: a file is held by one level at most, see HeldBelow).
const Held* FindAny(const FileId& key) {
  for (int n = CurrentLevel(); n >= 0; --n)
    for (const Held& h : Level(n).files)
      if (h.key == key) return &h;
  return nullptr;
}

// A save at this level of the file `key` (named `path`) while a transaction
// of a level below holds it (its held writes, a whole file it replaces, a
// file it made): refused, nothing of the save written. The run holding that
// batch writes the file at its own commit, over what the save would write.
Status HeldBelow(const FileId& key, const std::string& path) {
  for (int n = CurrentLevel() - 1; n >= 0; --n) {
    const State& s = Level(n);
    bool held = false;
    for (const Held& h : s.files) held = held || h.key == key;
    for (const State::Made& m : s.created) held = held || m.file.key == key;
    if (held)
      return Status::Error("実行中の処理が書き込んでいるファイルのため、保存できません。処理が終わってから、もう一度保存してください。",
                           path);
  }
  return {};
}

// The held writes of the file open on `fd`, taken up at its first write:
// its size then, and where it is (whatever name it was reached by: the one
// identity the journal, its seals and marks, and the refusals know it by).
// A file whose size or place cannot be told is not taken up: a write into
// it on a guess (a size of 0) would cut it short at the commit.
Result<Held*> Enrol(int fd, const FileId& key, const std::string& path) {
  if (Held* h = Find(key)) {
    ++Cur().writes;
    return h;
  }
  // A save of this program's cut short by an earlier run, marked beside the
  // file, is undone before the file is taken up (what is held rests on the
  // file as it is then); one that also wrote files this save holds already
  // leaves this save nothing to build on.
  bool undone = false;
  if (Status st = MarkCheckOn(fd, path, true, &undone); !st) return st;
  if (undone && !Cur().files.empty()) Cur().doomed = true;
  Result<FileLook> look = LookAtFd(fd, path);
  if (!look) return look.status();
  if (!(look.Value().id == key)) return Status::Error("保存中のファイルが置き換えられました。", path);
  Result<std::string> place = PlaceOfFd(fd, path);
  if (!place) return place.status();
  ++Cur().writes;
  Held h;
  h.key = key;
  h.path = std::move(place).Value();
  h.named = path;
  h.size = h.zeroFrom = look.Value().size;
  Cur().files.push_back(std::move(h));
  return &Cur().files.back();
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

void Drop() {
  // the files the dropped writes made anew go with them (one that cannot be
  // told to be the one made stays, and the commit's failure says so)
  Cur().madeLeft.Keep(RemoveCreated());
  Cur().files.clear();
  Cur().after.clear();
  Cur().made.clear();
  Cur().bytes = 0;
  Cur().doomed = false;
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
  bool shared = false;                           // another program may write it too (SharedFile.h)
  // A shared file's hold (SharedFile.h), taken before its bytes are read and
  // kept until the commit ends: a descriptor of the description locked (not
  // the plan's own, closed once the files are written; -1: none), and the
  // system's error where whether another program holds it could not be told.
  int hold = -1;
  int holdErr = 0;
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
  std::vector<JournalSeal> seals;     // of the files outside the journal's folder, and the shared ones
  std::vector<std::string> outside;   // those files, by their paths
  std::vector<size_t> outsidePlans;   // and their plans
  std::optional<SharedFiles> sharing;  // which files another program may write too
  // The files made for the save (copies kept for it, and the files it made
  // anew), as they were known when each was made: the commit's own undo
  // removes one only while it is still that file, and one it could not
  // know not at all (MadeByTheSave).
  std::vector<MadeFile> madeIds;
  // the marks made beside them: each where it was made (in its file's folder,
  // opened once: `markFolders`, closed with the run) and what it is
  std::vector<std::pair<disk::Place, FileId>> marks;
  std::vector<int> markFolders;
  // the files marked themselves: each by its path and identity, and the
  // descriptor its hold keeps open (-1: none), which the mark is taken off through
  struct FileMarked {
    std::string file;
    FileId key;
    int fd = -1;
  };
  std::vector<FileMarked> fileMarks;
  // The journal this commit made (only such a one is ever removed by it).
  bool journalMade = false;
  // The journal this commit made, locked from the moment it is made and
  // kept open until the commit ends: another program meeting it (a folder
  // two data folders share through links) does not take a save under way
  // for one cut short.
  int journalFd = -1;
  CommitRun() = default;
  CommitRun(const CommitRun&) = delete;
  CommitRun& operator=(const CommitRun&) = delete;
  ~CommitRun() {
    if (journalFd >= 0) ::close(journalFd);
    // the holds of the shared files go with the commit
    for (Plan& p : plans)
      if (p.hold >= 0) ::close(p.hold);
    for (const int d : markFolders) ::close(d);
  }
  FileId journalKey;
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
      if (p.held) v.push_back(FolderOfPath(p.held->path));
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
      st = RecoverOneNoThrow(journalFolder, journalPath, applyHeld, fromHeld ? &held : nullptr, false, &madeIds);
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
    p.fd = ::open(h.path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (p.fd < 0) return CannotOpen(h.path);
    Result<FileLook> look = LookAtFd(p.fd, h.path);
    if (!look || !(look.Value().id == h.key)) {
      Status st = look ? Status::Error("保存中のファイルが置き換えられました。", h.path) : look.status();
      ::close(p.fd);
      return st;
    }
    // nor into a file whose save another program cut short and has not
    // undone: its marks asked of the file opened here, the one written
    if (Status st = MarkCheckOn(p.fd, h.named); !st) {
      ::close(p.fd);
      return st;
    }
    p.origSize = look.Value().size;
    if (!sharing) sharing.emplace(CurrentHome());
    p.shared = sharing->Shared(p.fd, look.Value(), h.path);
    if (p.shared) {
      // Held alone while this save reads and writes it, by whatever name
      // another program reaches it: another's save under way (or its hold
      // of the file) refuses this one before anything of it is read.
      const SharedAsk ask = SharedFileAsk(p.fd, h.key, true);
      if (ask.kind == SharedAsk::Busy) {
        ::close(p.fd);
        return Status::Error("ファイル " + h.path + " は、別に起動している Velmora が使用中のため、保存できません。保存は行われませんでした。",
                             h.named == h.path ? std::string() : h.named);
      }
      if (ask.kind == SharedAsk::Unknown) p.holdErr = ask.err != 0 ? ask.err : EIO;
      p.hold = ::fcntl(p.fd, F_DUPFD_CLOEXEC, 0);
      if (p.hold < 0) {
        const int err = errno;
        ::close(p.fd);
        return Status::FileError("ファイルを保存中にできません。保存は行われませんでした。", h.path, err);
      }
    }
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
  // commit inside the data folder that no other program may write (the data
  // folder itself, when every file of it may be; every file, when none is
  // inside it or no data folder is set), named after the first of them
  // there, and names those files relative to its folder: a data folder moved
  // or copied with its journal rolls back its own files and no other. A file
  // outside that folder, or one of the data folder another program may write
  // too (shared), is named by its absolute path, the journal's folder being
  // recorded with it: only there is it written back.
  std::string origin;
  void PlaceJournal() {
    const std::string home = CurrentHome();
    // (the files made for the save, last of jfiles, have no plan: this save's own)
    const auto shared = [&](size_t i) { return i < jplans.size() && plans[jplans[i]].shared; };
    std::vector<std::string> all, inside;
    bool inHome = false;
    for (size_t i = 0; i < jfiles.size(); ++i) {
      all.push_back(FolderOfPath(jfiles[i].path));
      inHome = inHome || FolderPathWithin(all.back(), home);
      if (FolderPathWithin(all.back(), home) && !shared(i)) inside.push_back(all.back());
    }
    std::string root = home;  // every file of the data folder shared: the data folder itself
    if (!inside.empty() || !inHome) {
      const std::vector<std::string>& these = inside.empty() ? all : inside;
      root = these.front();
      for (const std::string& f : these)
        while (!FolderPathWithin(f, root) && root.size() > 1) root = fs::path(root).parent_path().string();
    }
    journalFolder = root;
    origin = root;
    std::string name;
    for (size_t i = 0; i < jfiles.size(); ++i) {
      JournalFile& f = jfiles[i];
      if (!FolderPathWithin(f.path, root) || (inHome && shared(i))) continue;
      if (name.empty()) name = fs::path(f.path).filename().string();
      f.path = fs::path(f.path).lexically_relative(root).string();
    }
    if (name.empty()) name = fs::path(jfiles.front().path).filename().string();  // every file named absolute
    journalPath = JournalName((root == "/" ? std::string() : root) + "/" + name);
  }

  // The seal of each file the journal names by its absolute path (outside
  // its folder, or shared; see JournalSeal): what it holds now and what it
  // will hold, summed, with the writes.
  Status SealOutside() {
    for (size_t i = 0; i < jplans.size(); ++i) {
      if (BelowName(jfiles[i].path)) continue;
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
      outsidePlans.push_back(jplans[i]);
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

  // The journal made under a name of its own beside its place and locked
  // at once, before anything is in it: from then on no other program takes
  // it for a save cut short. Its descriptor in journalFd, the name in `tmp`.
  int MakeJournal(const disk::Place& at, disk::Place& tmp) {
    int err = EEXIST;
    for (int n = 0; n < 100 && err == EEXIST; ++n) {
      tmp = at.Beside("." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp~");
      journalFd = OpenToMake(journalPath, tmp, true, journalKey);
      err = journalFd < 0 ? errno : 0;
    }
    if (err != 0) return err;
    const disk::LockAnswer lock = disk::TryLock(journalFd, LOCK_EX);
    if (lock.kind == disk::LockAnswer::Taken) return 0;
    (void)disk::RemoveIfStill(tmp, journalKey);
    ::close(journalFd);
    journalFd = -1;
    return lock.err != 0 ? lock.err : EWOULDBLOCK;
  }

  // The journal's bytes written and flushed (a failure made for a test
  // writes part of them).
  int FillJournal() {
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
      if (const int err = disk::WriteAllAt(journalFd, piece->data(), n, at); err != 0) return err;
      at += n;
    }
    return fail ? ENOSPC : disk::Flush(journalFd);
  }

  // A journal that could not be made or put at its name. What stands at the
  // name is not this commit's: it is left as it is. The journal of an
  // earlier commit that was never undone (or a file there that cannot be
  // looked at, which may be one): written over, or removed, that commit
  // could no longer be undone. It is undone before the next save; this one
  // writes nothing.
  Status JournalNotMade(int err) {
    stage = Stage::Planning;
    CloseAll();
    Drop();
    if (err == EEXIST || SomethingAt(journalPath)) {
      const Status why = Status::FileError("元に戻されていない保存用の控えファイルがあります。", journalPath, err);
      Leave(journalPath, journalFolder, folders, why, nullptr, true);
      Cur().refused = RefusedFor(why);
      return *Cur().refused;
    }
    return Status::FileError("保存用の控えファイルを作れません。保存は行われませんでした。", journalPath, err);
  }

  // 1. The journal: made and locked, written whole and flushed, then put at
  // its name only where nothing stands, and flushed with its folder. When it
  // cannot be, the commit ends here with nothing written.
  Status WriteJournal() {
    head = JournalHead();
    tail = JournalTail(head);
    folders = Folders();
    stage = Stage::Journal;
    const disk::Place at{AT_FDCWD, journalPath};
    disk::Place tmp;
    if (const int err = MakeJournal(at, tmp); err != 0) return JournalNotMade(err);
    if (const int err = FillJournal(); err != 0) {
      (void)disk::RemoveIfStill(tmp, journalKey);
      CloseAll();
      Drop();
      return Status::FileError("保存用の控えファイルを書き込めません。保存は行われませんでした。", journalPath, err);
    }
    if (const int err = disk::PlaceNew(tmp, at); err != 0) {
      (void)disk::RemoveIfStill(tmp, journalKey);
      return JournalNotMade(err);
    }
    journalMade = true;
    // its name on the disk before anything is written that it undoes
    if (const int err = disk::FlushFolder(at); err != 0) {
      (void)disk::RemoveIfStill(at, journalKey);
      CloseAll();
      Drop();
      return Status::FileError("保存用の控えファイルを書き込めません。保存は行われませんでした。", journalPath, err);
    }
    return MarkOutside();
  }

  // The marks beside the files outside the journal's folder (and the shared
  // ones), each flushed with its folder, and on each file itself, flushed
  // with it, before any file is written. A mark of another save still under
  // way there, beside the file or on it, or one that cannot be read,
  // refuses this one (nothing is written).
  Status MarkOutside() {
    if (outside.empty()) return {};
    uint64_t sum = 0;
    std::memcpy(&sum, tail.data() + 8, 8);
    const std::string bytes = MarkBytes(journalPath, sum);
    Status st;
    for (size_t k = 0; k < outside.size() && st; ++k) {
      const std::string& f = outside[k];
      const Plan& p = plans[outsidePlans[k]];
      if (st = MarkBeside(f, p, bytes); !st) break;
      st = ClaimFileMark(f, p, bytes, sum);
    }
    if (!st) {
      Unmark();
      (void)disk::RemoveIfStill({AT_FDCWD, journalPath}, journalKey);
      CloseAll();
      Drop();
    }
    return st;
  }

  // Another save's mark `m` (read as `seen`, at `what`) on or beside the
  // file `f`: a live one, or one that cannot be read (nor its journal),
  // refuses this save; a stale one (its journal gone, or this save's own
  // journal's name, which no live save but this one has) does not.
  Status Another(const std::string& f, const std::string& what, const Seen& seen, const Mark& m) const {
    if (seen.kind == Seen::Unreadable) return UnreadableRefusal(f, what, seen.err);
    if (seen.kind != Seen::Present || m.journal == journalPath) return {};
    const Seen live = MarkLive(m);
    if (live.kind == Seen::Unreadable) return UnreadableRefusal(f, m.journal, live.err);
    if (live.kind == Seen::Present) return MarkRefusal(f, m);
    return {};
  }

  // The mark on the file itself, claimed: set only where none stands (the
  // look and the set one step), and read back. A stale mark standing is
  // taken off first (the hold of the file, taken at its plan, keeps two
  // saves from taking off one stale mark at once). Where the file system
  // keeps no marks (ENOTSUP) only that hold keeps another program's save
  // off: a hold whose answer could not be told refuses the save.
  Status ClaimFileMark(const std::string& f, const Plan& p, const std::string& bytes, uint64_t sum) {
    const auto unwritten = [&](int err) {
      return Status::FileError("保存中の印を書き込めません。保存は行われませんでした。", f, err);
    };
    constexpr int kTries = 3;
    for (int tries = 0; tries < kTries; ++tries) {
      const int err = disk::ClaimMarkOn(p.fd, kFileMark, bytes);
      if (err == ENOTSUP) {
        if (p.holdErr != 0)
          return Status::FileError("ファイル " + f +
                                       " は、別に起動している Velmora が保存中か調べられないため、保存できません。保存は行われませんでした。",
                                   f, p.holdErr);
        return {};
      }
      if (err == 0) {
        fileMarks.push_back({f, p.held->key, p.hold});
        Mark back;
        const Seen seen = ReadFileMarkOn(p.fd, back);
        if (seen.kind == Seen::Present && back.journal == journalPath && back.sum == sum) return {};
        if (Status st = Another(f, f, seen, back); !st) return st;
        return Status::Error("保存中の印を確かめられません。保存は行われませんでした。", f);
      }
      if (err != EEXIST) return unwritten(err);
      // a mark stands: another save's still under way refuses this one
      Mark m;
      const Seen seen = ReadFileMarkOn(p.fd, m);
      if (Status st = Another(f, f, seen, m); !st) return st;
      // stale (or a value of that name that is no mark): taken off, and claimed again
      if (const int off = disk::TakeMarkOffOn(p.fd, kFileMark); off != 0) return unwritten(off);
    }
    return unwritten(EEXIST);
  }

  // The mark beside the file's name, made only where none stands; a stale
  // one there (or a torn one) is removed first while it is still the file
  // looked at. Made in the file's folder as the system names its place,
  // opened once and asked whether it still holds the file; flushed, with
  // that folder.
  Status MarkBeside(const std::string& f, const Plan& p, const std::string& bytes) {
    const std::string path = f + ".jnlmark";
    const auto unwritten = [&](int err) {
      return Status::FileError("保存中の印を書き込めません。保存は行われませんでした。", path, err);
    };
    const std::string in = FolderOfPath(f), leaf = PathLeaf(f);
    const int dir = ::open(in.empty() ? "/" : in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return unwritten(errno);
    markFolders.push_back(dir);
    Result<FileLook> here = LookIn(dir, leaf, LookHow::NoFollow, f);
    if (!here) return here.status();
    if (!(here.Value().id == p.held->key)) return Status::Error("保存中のファイルが置き換えられました。", f);
    const disk::Place at{dir, leaf + ".jnlmark", path};
    Mark m;
    if (Status st = Another(f, path, ReadMarkAt(at, m), m); !st) return st;
    int fd = -1;
    FileId key;
    for (int tries = 0; tries < 2; ++tries) {
      fd = OpenToMake(path, at, true, key);
      if (fd >= 0) break;
      if (errno != EEXIST) return unwritten(errno);
      // what stands there now, asked again: one that marks nothing live goes
      // while it is still the file read
      FileId there;
      if (Status st = Another(f, path, ReadMarkAt(at, m, &there), m); !st) return st;
      if (!there.Known()) return unwritten(EEXIST);  // no file (a link, a folder): not the save's to remove
      if (const int gone = disk::RemoveIfStill(at, there); gone != 0 && gone != ENOENT && gone != ESTALE)
        return unwritten(gone);
    }
    if (fd < 0) return unwritten(EEXIST);
    marks.emplace_back(at, key);
    int err = disk::WriteAllAt(fd, bytes.data(), static_cast<int64_t>(bytes.size()), 0);
    if (err == 0) err = disk::Flush(fd);
    ::close(fd);
    if (err != 0) return unwritten(err);
    if ((err = disk::FlushFolder(at)) != 0) return unwritten(err);
    return {};
  }

  // The marks made go (the save ended, or never began); one put in the
  // place of one of them since stays, and so does a mark another save set
  // on a file since.
  void Unmark() {
    for (const auto& [at, key] : marks) (void)disk::RemoveIfStill(at, key);
    marks.clear();
    for (const FileMarked& m : fileMarks) {
      if (m.fd >= 0) FileMarkRemoveOn(m.fd, journalPath);
      else FileMarkRemove(m.file, journalPath, &m.key);
    }
    fileMarks.clear();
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
    std::unique_lock<std::shared_mutex> applying(ApplyLock());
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
      if (p.shorten && (err = disk::Resize(p.fd, h.zeroFrom)) != 0) {
        ok = false;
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
        if (const int e = disk::WriteAllAt(p.fd, data.data(), n, off); e != 0 || stop) {
          ok = false;
          err = stop ? EIO : e;
          bad = h.path;
          break;
        }
      }
      if (ok && p.resize && (err = disk::Resize(p.fd, h.size)) != 0) {
        ok = false;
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
        flushing.push_back(StartFlushThread([&failed, &p = plans[k], k] { failed[k] = disk::Flush(p.fd); }));
      } catch (...) {
        here[k] = 1;
      }
    }
    for (size_t k = 0; k < n; ++k)
      if (here[k]) failed[k] = disk::Flush(plans[k].fd);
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
    const disk::Place at{AT_FDCWD, journalPath};
    Result<FileLook> now = LookAtName(journalPath, LookHow::NoFollow);
    const bool ours = now && !now.Value().Absent() && now.Value().id == journalKey;
    const int lookErr = now ? 0 : now.status().SystemError() != 0 ? now.status().SystemError() : EIO;
    const int err = failRemoval ? EACCES : !now ? lookErr : !ours ? ENOENT : disk::Remove(at);
    if (err != 0) {
      // A journal left behind would undo this commit at the next start:
      // spoil it (this commit's own, nothing else at its name).
      const int jfd = ::open(journalPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
      Result<FileLook> opened = jfd >= 0 ? LookAtFd(jfd, journalPath) : Result<FileLook>(CannotOpen(journalPath));
      const bool spoiled = jfd >= 0 && !failRemoval && opened && opened.Value().id == journalKey &&
                           disk::Resize(jfd, 0) == 0 && disk::Flush(jfd) == 0;
      if (jfd >= 0) ::close(jfd);
      // Where only the look at the name failed, the file opened at it was
      // this commit's journal: it goes, as it would have.
      if (spoiled && !now) (void)disk::Remove(at);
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
  known::CommitLanded();  // what the files hold now is this program's
  auto after = std::move(Cur().after);
  UnmarkMade();   // written: nothing asks the files made what they are again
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
  // Nothing is written into a file a run's batch below this level holds,
  // nor into a folder whose save cut short could not be undone.
  for (const Held& h : Cur().files)
    if (Status st = HeldBelow(h.key, h.path); !st) {
      Drop();
      return st;
    }
  for (const Held& h : Cur().files)
    if (Status st = CoveredCheck(FolderOfPath(h.named), h.named); !st) {
      Drop();
      return st;
    }
  // Nothing is written into a data folder this program does not hold, nor
  // text a converter could not turn into Shift-JIS.
  for (const Held& h : Cur().files)
    if (Status st = FolderWriteCheck(h.named); !st) {
      Drop();
      return st;
    }
  if (Status st = CodePageWriteCheck(); !st) {
    Drop();
    return st;
  }
  // nor over a file this program holds as read that changed since (KnownFiles.h)
  if (Status st = known::CommitCheck(); !st) {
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
  for (const MadeFile& m : Cur().made) {
    run.jfiles.push_back({m.path, kMadeForSave});
    run.madeIds.push_back(m);
  }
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
      if (run.journalMade) (void)disk::RemoveIfStill({AT_FDCWD, run.journalPath}, run.journalKey);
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
  // a file the save made that could not be removed with it is told with it
  if (const Status left = std::exchange(Cur().madeLeft, Status()); !left && !st)
    st = Status::Error(st.Message(), (st.Detail().empty() ? "" : st.Detail() + "\n") + left.Text());
  return st;
}

}  // namespace journal

using namespace journal;

namespace pending {

// ---- the held writes, for the file helpers

bool Holding() { return HoldingAt(Cur()); }

bool Holds(const FileId& key) { return FindAny(key) != nullptr; }

Status NotHeldBelow(const std::string& path) {
  if (CurrentLevel() == 0) return {};
  Result<FileLook> look = LookAtName(path);
  if (!look) return look.status();
  if (look.Value().Absent()) return {};
  return HeldBelow(look.Value().id, path);
}

Status NotHeldBelow(const FileId& key, const std::string& path) {
  if (CurrentLevel() == 0) return {};
  return HeldBelow(key, path);
}

Status Write(int fd, const FileId& key, const std::string& path, int64_t offset, const void* data, int64_t n) {
  Result<Held*> h = Enrol(fd, key, path);
  if (!h) return h.status();
  Put(*h.Value(), offset, static_cast<const char*>(data), n);
  return {};
}

Status Resize(int fd, const FileId& key, const std::string& path, int64_t size) {
  Result<Held*> h = Enrol(fd, key, path);
  if (!h) return h.status();
  if (size < h.Value()->size) Shorten(*h.Value(), size);
  else h.Value()->size = size;
  return {};
}

Status Replace(int fd, const std::string& path, const std::string& bytes) {
  Result<FileLook> look = LookAtFd(fd, path);
  if (!look) return look.status();
  // a folder (or anything but a file) at the name is not saved over
  if (!look.Value().IsFile()) return CannotWrite(path, look.Value().IsFolder() ? EISDIR : EINVAL);
  // The new bytes over the old, the file cut to their length: the commit
  // then writes, and keeps old bytes of, only what differs from the disk.
  Result<Held*> h = Enrol(fd, look.Value().id, path);
  if (!h) return h.status();
  const int64_t n = static_cast<int64_t>(bytes.size());
  if (n < h.Value()->size) Shorten(*h.Value(), n);
  Put(*h.Value(), 0, bytes.data(), n);
  return {};
}

int64_t Size(const FileId& key) {
  const Held* h = FindAny(key);
  return h ? h->size : -1;
}

int64_t Read(int fd, const FileId& key, int64_t offset, void* buf, int64_t n) {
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
