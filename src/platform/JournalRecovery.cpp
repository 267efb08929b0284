#include "platform/JournalRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>

#include "platform/FolderLock.h"
#include "platform/JournalFormat.h"
#include "platform/JournalMarks.h"
#include "platform/JournalState.h"
#include "platform/ListingFault.h"
#include "platform/MadeFiles.h"
#include "platform/SharedFile.h"

namespace fs = std::filesystem;

namespace platform::journal {

namespace {

// Tests: the next undos fail (FailUndosForTest).
int FailUndos = 0;

std::mutex CheckedMutex;
std::set<std::string> CheckedFolders;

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

// Folders whose saves cut short could not be undone: a journal found there
// that cannot be read or undone (it may name any file of its folder or of a
// folder below it), or a folder that could not be listed (a journal in it,
// or in a folder below it, is not known). Until a later try undoes the
// journal, or lists the folder and undoes what it holds, every file of the
// folder and of every folder below it is refused at its open and at a
// commit that writes it: nothing is read torn, nor reported saved that a
// later undo would write over. Each open, and each such commit, tries again.
struct Unrecovered {
  std::string folder;   // where it is (FolderPathKey)
  std::string named;    // as it was named when it was walked (LexicalPath): a name through a link below it is its own
  std::string journal;  // "": the folder could not be listed
  std::string dir;      // the folder as it was recovered (to try again)
  std::string bound;    // where the recovery may write (Bound)
  bool takeOutside = false;
  Status why;
};
std::mutex UnrecoveredMutex;
std::vector<Unrecovered> UnrecoveredList;
std::atomic<size_t> UnrecoveredCount{0};

// The folder of `file`, outside the folder held, that a journal of the data
// folder names, taken beside the data folder (bound->takeOutside, and none
// is held there yet): the file is this program's again. Fails with the
// reason when it cannot be taken (another program holds it).
Status TakeOutside(const std::string& file, const Bound& bound) {
  const std::string outside = FolderOfPath(file);
  if (!bound.takeOutside || !FolderLockSideHeld().empty() || FolderPathWithin(file, FolderPathKey(bound.folder)))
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
      folders.push_back(FolderOfPath(f.path[0] == '/' ? fs::path(f.path).lexically_normal().string()
                                                  : LexicalPath(folder + "/" + f.path)));
  Status st = Status::Error("中断された保存を元に戻せません。",
                            "控えファイル " + journal + " は、ファイル " + file +
                                " を元に戻すものですが、そのフォルダーはこの Velmora のものではありません。\n" + why.Text() +
                                "\nそのフォルダーを使用している Velmora を終了してから起動し直すと元に戻します。"
                                "元に戻すまで、この保存のファイルは読み書きしません。");
  Leave(journal, LexicalPath(folder), std::move(folders), st, nullptr, true);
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
  // the folders where they are: a journal records the folder it was written
  // in so, and the files outside it
  const std::string here = FolderPathKey(folder);
  const std::string limit = bound ? FolderPathKey(bound->folder) : std::string();
  for (const JournalFile& f : j.files) {
    if (BelowName(f.path)) {
      const std::string below = folder + "/" + f.path;
      // a data folder of its own below the journal's is another program's
      if (bound && !FolderLockCovers(FolderOfPath(LexicalPath(below))))
        return NotOurs(j, folder, journal, below, Status::Error("別のデータフォルダーのファイルです。"));
      paths.push_back(below);
      continue;
    }
    const std::string full = f.path[0] == '/' ? fs::path(f.path).lexically_normal().string()
                                              : LexicalPath(folder + "/" + f.path);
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
    if (bound && !FolderLockCovers(FolderOfPath(full)))
      if (Status taken = TakeOutside(full, *bound); !taken) return NotOurs(j, folder, journal, full, taken);
    paths.push_back(full);
  }
  return {};
}

// Writes the journal's old bytes back into its files (those with a path).
Status ApplyJournal(const std::string& folder, const std::vector<std::string>& paths, const ParsedJournal& j,
                    const std::vector<MadeFile>* made) {
  if (FailUndos > 0) {
    --FailUndos;
    return CannotWrite(paths.empty() ? folder : paths[0], EIO);
  }
  std::vector<int> fds(paths.size(), -1);
  Status st;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty()) continue;
    if (j.files[i].origSize == kMadeForSave) continue;
    // The journal names a file where it is: a symbolic link put at its name
    // since is not written through (it may lead into another's folder).
    fds[i] = ::open(paths[i].c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    // A file removed since is left removed: there is nothing to restore.
    if (fds[i] < 0 && errno == ELOOP)
      st.Keep(Status::Error("中断された保存を元に戻せません。",
                            "ファイル " + paths[i] + " は、その保存の後でシンボリックリンクに置き換えられています。"));
    else if (fds[i] < 0 && errno != ENOENT) st.Keep(CannotOpen(paths[i]));
  }
  for (const JournalRegion& g : j.regions) {
    const int fd = fds[g.file];
    if (fd < 0) continue;
    if (const int err = disk::WriteAllAt(fd, g.bytes.data(), static_cast<int64_t>(g.bytes.size()), g.offset); err != 0)
      st.Keep(CannotWrite(paths[g.file], err));
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (fds[i] < 0) continue;
    if (const int err = disk::Resize(fds[i], j.files[i].origSize); err != 0) st.Keep(CannotWrite(paths[i], err));
    if (const int err = disk::Flush(fds[i]); err != 0) st.Keep(CannotWrite(paths[i], err));
    ::close(fds[i]);
  }
  // The files made for the save go last, once the others are whole again: a
  // copy kept of a file stays while that file may still be torn.
  if (!st) return st;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty() || j.files[i].origSize != kMadeForSave || !MadeByTheSave(paths[i], made)) continue;
    if (const int err = disk::Remove({AT_FDCWD, paths[i]}); err != 0 && err != ENOENT)
      st.Keep(Status::FileError("ファイルを削除できません。", paths[i], err));
  }
  return st;
}

}  // namespace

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
                    const std::optional<Bound>& bound, bool applyHeld, const FileId* read = nullptr,
                    const std::vector<MadeFile>* made = nullptr) {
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
    std::unique_lock<std::shared_mutex> applying(ApplyLock(), std::defer_lock);
    if (!applyHeld) applying.lock();
    Status st = Unsealed(j, paths, later);
    if (st) st = ApplyJournal(folder, paths, j, made);
    if (!st)
      return Status::Error("中断された保存を元に戻せません。", st.Detail());
  }
  // the journal undone goes (read from its file: that very file, not one
  // put at its name since)
  const disk::Place at{AT_FDCWD, journal};
  const int gone = read ? disk::RemoveIfStill(at, *read) : disk::Remove(at);
  if (gone == ESTALE) return {};
  if (gone != 0 && gone != ENOENT) return Status::FileError("ファイルを削除できません。", journal, gone);
  (void)disk::FlushFolder(at);
  for (const std::string& f : outside) MarkRemove(f, LexicalPath(journal));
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
                  bool applyHeld = false, bool own = false, const std::vector<MadeFile>* made = nullptr) {
  std::string bytes;
  FileId read;
  {
    const int fd = OpenForRead(journal);
    if (fd < 0) return errno == ENOENT ? Status() : UnreadableJournal(journal, errno);
    // A journal a commit still holds (of another program, on a folder it
    // shares through a link) is a save under way, not one cut short: it is
    // left to its program, and its files are not read until it is done. One
    // whose lock the system cannot answer for may be either: it stays.
    if (!own) {
      const disk::LockAnswer lock = disk::TryLock(fd, LOCK_SH);
      if (lock.kind != disk::LockAnswer::Taken) {
        ::close(fd);
        if (lock.kind == disk::LockAnswer::Busy)
          return Status::Error("別の Velmora が保存している途中のため、そのファイルは保存が終わるまで読み書きしません。", journal);
        return Status::FileError(
            "中断された保存の控えファイルが保存の途中のものか調べられないため、元に戻せません。元に戻せるまで、その保存のファイルは読み書きしません。",
            journal, lock.err);
      }
    }
    Result<FileLook> look = LookAtFd(fd, journal);
    if (!look) {
      ::close(fd);
      return UnreadableJournal(journal, look.status().SystemError());
    }
    const int64_t size = look.Value().size;
    // a journal holds the old bytes of the files it undoes, and what it
    // writes into the files outside its folder: no more than they are
    if (size > kMaxFileSize) {
      ::close(fd);
      return UnusableJournal(journal, "大きすぎます。");
    }
    try {
      bytes.resize(static_cast<size_t>(size));
    } catch (const std::exception&) {
      ::close(fd);
      return UnusableJournal(journal, "大きすぎて読み込めません。");
    }
    const int64_t got = PreadAll(fd, bytes.data(), size, 0);
    const int err = errno;
    ::close(fd);
    if (got < 0) return UnreadableJournal(journal, err);
    bytes.resize(static_cast<size_t>(got));
    read = look.Value().id;
  }
  return RecoverBytes(folder, journal, bytes, bound, applyHeld, &read, made);
}

// A journal of this process's own commit undone (from the bytes it wrote when
// given, else from its file), without throwing (a journal too large for
// memory, say).
Status RecoverOneNoThrow(const std::string& folder, const std::string& journal, bool applyHeld,
                         const std::string* held, bool foreign, const std::vector<MadeFile>* made) {
  try {
    if (held) return RecoverBytes(folder, journal, *held, std::nullopt, applyHeld, nullptr, made);
    // one found on the disk writes inside its folder only, as at a start
    return RecoverOne(folder, journal, foreign ? std::optional<Bound>(Bound{folder, true}) : std::nullopt, applyHeld,
                      !foreign, made);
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

// Remembers that the saves cut short in `dir` (and the folders below it)
// could not be undone: the journal `journal` stays ("": the folder could
// not be listed), for `why`.
void Block(const std::string& dir, const std::string& journal, const Bound& bound, const Status& why) {
  Unrecovered u{FolderPathKey(dir), LexicalPath(dir), journal, dir, bound.folder, bound.takeOutside, why};
  std::lock_guard<std::mutex> lock(UnrecoveredMutex);
  for (Unrecovered& e : UnrecoveredList)
    if (e.folder == u.folder && e.journal == journal) {
      e = std::move(u);
      return;
    }
  UnrecoveredList.push_back(std::move(u));
  UnrecoveredCount = UnrecoveredList.size();
}

// The journal `journal` of `dir` is undone (or gone), or ("") `dir` was
// listed: what it refused is lifted.
void Unblock(const std::string& dir, const std::string& journal) {
  if (UnrecoveredCount.load() == 0) return;
  const std::string key = FolderPathKey(dir);
  std::lock_guard<std::mutex> lock(UnrecoveredMutex);
  std::erase_if(UnrecoveredList, [&](const Unrecovered& e) { return e.folder == key && e.journal == journal; });
  UnrecoveredCount = UnrecoveredList.size();
}

// Whether a journal stands at `path` (or whether one does cannot be told).
bool JournalStays(const std::string& path) { return SomethingAt(path); }

// Rolls back the journals found in `folder` (see Resolve). A journal that
// stays (it cannot be read or undone), or the folder when it cannot be
// listed, refuses the files of the folder and of the folders below it
// (Unrecovered) until a later try succeeds.
Status RecoverFolder(const std::string& folder, const Bound& bound) {
  const std::string dir = folder.empty() ? "." : folder;
  Status st;
  // A folder that cannot be listed may hold a journal whose files are torn
  // until it is undone: that is a failure, not "no journal" (a folder that is
  // not there holds none).
  const auto unlisted = [&](int err) {
    const Status why = Status::FileError("記録の書きかけ（ジャーナル）を探せません。", dir, err);
    Block(dir, "", bound, why);
    return why;
  };
  if (ListingFailsFor(dir)) return unlisted(EIO);
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (errno == ENOENT) {
      Unblock(dir, "");
      return {};
    }
    return unlisted(errno);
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
  if (err != 0) return unlisted(err);
  Unblock(dir, "");
  std::sort(journals.begin(), journals.end());
  std::string base = dir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  for (const std::string& j : journals) {
    // one journal that cannot be undone (not even held in memory) is told,
    // and the others are undone still
    const std::string path = base + "/" + j;
    Status one;
    try {
      one = RecoverOne(base, path, bound);
    } catch (const std::exception& e) {
      one = Status::Error("中断された保存を元に戻せません。", path + "\n" + e.what());
    }
    // undone, even when told (a file saved since, left as it is), once it is gone
    if (!one && JournalStays(path)) Block(base, path, bound, one);
    else Unblock(base, path);
    st.Keep(one);
  }
  // The marks of saves of other folders' journals under way here: the stale
  // ones go. A live one (or one that cannot be read) refuses the file it
  // marks, at its open, and no other file of the folder.
  (void)MarksOf(base, true);
  return st;
}

// The same for `root` and every folder below it that is its own; a folder
// that cannot be listed is passed over (and refuses what is below it).
Status RecoverTree(const std::string& root, const Bound& bound, std::vector<ListingSkip>& unlisted) {
  Status st;
  // every folder of the data folder's own, at any depth: a data folder of
  // its own inside it is another program's, whose saves are its program's
  const FolderTree tree = FolderLockTreeWalk(root);
  for (const std::string& sub : tree.folders) st.Keep(RecoverFolder(sub, bound));
  for (const ListingSkip& u : tree.unlisted)
    Block(u.folder, "", bound, Status::FileError("記録の書きかけ（ジャーナル）を探せません。", u.folder, u.error));
  unlisted = tree.unlisted;
  return st;
}

// Tries again each save cut short not undone whose folder holds `folder`
// (Unrecovered); refuses `file` of it ("": the folder's files), telling
// why, while one stays.
Status CoveredCheck(const std::string& folder, const std::string& file) {
  if (UnrecoveredCount.load() == 0) return {};
  // The folder where it is, and as it is named: a folder reached through a
  // symbolic link below a refused folder is refused with it (its files may
  // be the torn ones), wherever the link leads.
  Result<std::string> place = ResolvedPath(folder.empty() ? "." : folder);
  if (!place)
    return Status::Error((file.empty() ? "フォルダー " + folder + " のファイル" : "ファイル " + file) +
                             " は、中断された保存を元に戻せるまで読み書きしません。",
                         place.status().Text());
  const std::string key = place.Value(), named = LexicalPath(folder);
  const auto covering = [&] {
    std::vector<Unrecovered> v;
    std::lock_guard<std::mutex> lock(UnrecoveredMutex);
    for (const Unrecovered& e : UnrecoveredList)
      if (FolderPathWithin(key, e.folder) || FolderPathWithin(named, e.named) || FolderPathWithin(named, e.folder) ||
          FolderPathWithin(key, e.named))
        v.push_back(e);
    return v;
  };
  std::vector<Unrecovered> these = covering();
  if (these.empty()) return {};
  for (const Unrecovered& e : these) {
    const Bound bound{e.bound, e.takeOutside};
    if (e.journal.empty()) {
      std::vector<ListingSkip> unlisted;
      (void)RecoverTree(e.dir, bound, unlisted);
    } else {
      Status one;
      try {
        one = RecoverOne(e.dir, e.journal, bound);
      } catch (const std::exception& x) {
        one = Status::Error("中断された保存を元に戻せません。", e.journal + "\n" + x.what());
      }
      if (!one && JournalStays(e.journal)) Block(e.dir, e.journal, bound, one);
      else Unblock(e.dir, e.journal);
    }
  }
  these = covering();
  if (these.empty()) return {};
  const Status& why = these.front().why;
  return Status::Error((file.empty() ? "フォルダー " + folder + " のファイル" : "ファイル " + file) +
                           " は、中断された保存を元に戻せるまで読み書きしません。",
                       why.Text());
}

namespace {

// What a mark found beside or on `file` (opened as `given`) asks: the file
// refused (the status), or nothing (the save it marks is this program's own,
// to be undone by its start, or undone now); `stale`: it marks nothing (its
// journal gone, or another one now).
Status OneMark(const std::string& given, const std::string& file, const Mark& m, bool sweep, bool undoOwn,
               bool* undone, bool& stale) {
  stale = false;
  Seen live = MarkLive(m);
  // a save of this program's that failed and is still to be undone: undone now when it can be
  if (live.kind != Seen::Absent && HasLeft() && FolderLockCovers(FolderOfPath(m.journal))) {
    (void)RecoverLeft();
    live = MarkLive(m);
  }
  if (live.kind == Seen::Unreadable) return UnreadableRefusal(given, m.journal, live.err);
  if (live.kind == Seen::Present && FolderLockHeld() != "" && FolderLockCovers(FolderOfPath(m.journal))) {
    // A save of this program's own data folder cut short by an earlier
    // run: the start undoes it, as it does the files of the folder; where
    // it could not, the folder is refused, and this file with it.
    if (Status st = CoveredCheck(FolderOfPath(m.journal), given); !st) return st;
    if (!undoOwn) return {};
    // about to be written: never over what that undo would write back
    const Status st = RecoverAt(FolderOfPath(m.journal));
    live = MarkLive(m);
    if (live.kind == Seen::Absent) {
      if (undone) *undone = true;
      return {};
    }
    if (live.kind == Seen::Unreadable) return UnreadableRefusal(given, m.journal, live.err);
    return st ? MarkRefusal(given, m) : Status::Error(MarkRefusal(given, m).Message(), st.Text());
  }
  if (live.kind == Seen::Present) {
    // The file is refused, and its folder, held beside the data folder for
    // it, let go: the program of the journal takes it when it starts, to
    // undo the save (a sweep of the folder lets no file of it go).
    const std::string side = FolderLockSideHeld();
    if (!sweep && !side.empty() && !FolderLockCovers(FolderOfPath(m.journal)) &&
        FolderPathKey(FolderOfPath(LexicalPath(file))) == side)
      FolderLockSideRelease();
    return MarkRefusal(given, m);
  }
  stale = true;
  return {};
}

}  // namespace

namespace {

// The mark on the file open on `fd` (where it is: `file`): another save's
// under way refuses it (OneMark); a stale one goes where `ours`. Where the
// file system keeps no marks, a shared file's save under way shows only by
// its hold (SharedFile.h): a file another program holds now is refused, and
// so is one whose hold cannot be told.
Status FileMarkCheck(int fd, const std::string& given, const std::string& file, bool sweep, bool undoOwn,
                     bool* undone, bool ours) {
  if (OpenFailsForTest(file)) return UnreadableRefusal(given, file, errno);
  Mark m;
  const Seen onFile = ReadFileMarkOn(fd, m);
  if (onFile.kind == Seen::Unreadable) return UnreadableRefusal(given, file, onFile.err);
  if (onFile.kind == Seen::Present) {
    bool stale = false;
    if (Status st = OneMark(given, file, m, sweep, undoOwn, undone, stale); !st) return st;
    if (stale && ours) FileMarkRemoveOn(fd, m.journal);
    return {};
  }
  if (!onFile.unkept || !SharedFileOpen(fd, file)) return {};
  // asked as a reader: a save that holds it now is under way
  Result<FileLook> look = LookAtFd(fd, file);
  const SharedAsk ask = SharedFileAsk(fd, look ? look.Value().id : FileId{}, false);
  if (ask.kind == SharedAsk::Busy)
    return Status::Error("ファイル " + given + " は、別に起動している Velmora が使用中（保存中）のため、読み書きしません。",
                         given == file ? std::string() : file);
  if (ask.kind == SharedAsk::Unknown)
    return Status::FileError("ファイル " + given + " は、別に起動している Velmora が保存中か調べられないため、読み書きしません。",
                             file, ask.err);
  return {};
}

// A descriptor closed when it goes.
struct OwnedFd {
  int fd = -1;
  OwnedFd() = default;
  explicit OwnedFd(int f) : fd(f) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
};

// The marks of the file the caller reached at `at` (JournalMarkCheck), the
// file open on `opened` when it is (-1: opened here, once). Everything after
// is asked of what was reached: the file through its descriptor, the mark
// beside it in its folder as the system names the file's place (the folder
// opened once, and asked whether it still holds the file), never by a
// name walked again.
Status MarkCheckOf(const disk::Place& at, int opened, bool sweep, bool undoOwn, bool* undone) {
  const std::string& given = at.Shown();
  const auto untold = [&](const std::string& why) {
    return Status::Error("ファイル " + given + " は、保存中の印があるか調べられないため、読み書きしません。", why);
  };
  OwnedFd own;
  int fd = opened;
  if (fd < 0) {
    // a name that is no file (a pipe) does not keep the open waiting
    own.fd = fd = ::openat(at.dir, at.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG) {
      if (errno == ELOOP) return untold(CannotOpen(given).Text());
      return UnreadableRefusal(given, given, errno);
    }
  }
  // where the file is: the mark stands beside it there, whatever name (through a link) reached it
  std::string file;
  OwnedFd folder;
  disk::Place beside;
  if (fd >= 0) {
    Result<std::string> place = PlaceOfFd(fd, given);
    if (!place) return untold(place.status().Text());
    file = place.Value();
    const std::string in = FolderOfPath(file);
    folder.fd = ::open(in.empty() ? "/" : in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) return untold(CannotOpen(in).Text());
    Result<FileLook> here = LookIn(folder.fd, PathLeaf(file), LookHow::NoFollow, file);
    Result<FileLook> itself = LookAtFd(fd, given);
    if (!here) return untold(here.status().Text());
    if (!itself) return untold(itself.status().Text());
    // moved meanwhile: where its mark stands cannot be told
    if (here.Value().Absent() || !(here.Value().id == itself.Value().id))
      return untold(file + "（調べている間に移動されました）");
    beside = {folder.fd, PathLeaf(file) + ".jnlmark", file + ".jnlmark"};
  } else if (at.dir != AT_FDCWD) {
    // nothing at the name: a mark beside it still refuses the name (a file made anew by a save cut short)
    file = at.Shown();
    beside = {at.dir, at.name + ".jnlmark", file + ".jnlmark"};
  } else {
    Result<std::string> place = ResolvedPath(given);
    if (!place) return untold(place.status().Text());
    file = place.Value();
    beside = {AT_FDCWD, file + ".jnlmark"};
  }
  // a stale mark (torn, or its journal gone) marks nothing, and goes where this program writes
  const bool ours = FolderLockCovers(FolderOfPath(LexicalPath(file)));
  Mark m;
  FileId markId;
  const Seen mark = ReadMarkAt(beside, m, &markId);
  if (mark.kind == Seen::Unreadable) return UnreadableRefusal(given, beside.Shown(), mark.err);
  bool stale = markId.Known();
  if (mark.kind == Seen::Present)
    if (Status st = OneMark(given, file, m, sweep, undoOwn, undone, stale); !st) return st;
  // (removed only while it is still the file read: one made there since stays)
  if (stale && ours) (void)disk::RemoveIfStill(beside, markId);
  if (fd < 0) return {};
  // The mark on the file itself: a save made through another name of it (a
  // second name in another folder, another mount of its folder) left its
  // mark beside that name, not beside this one.
  return FileMarkCheck(fd, given, file, sweep, undoOwn, undone, ours);
}

}  // namespace

// The marks beside `file` and on it (JournalMarkCheck); `sweep`: asked for every mark of a folder (its stale
// marks removed), not by an open of the file.
Status MarkCheck(const std::string& given, bool sweep, bool undoOwn, bool* undone) {
  return MarkCheckOf({AT_FDCWD, given}, -1, sweep, undoOwn, undone);
}

Status MarkCheckAt(const disk::Place& at) { return MarkCheckOf(at, -1, false, false, nullptr); }

Status MarkCheckOn(int fd, const std::string& given, bool undoOwn, bool* undone) {
  return MarkCheckOf({AT_FDCWD, given}, fd, false, undoOwn, undone);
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

Status RecoverAt(const std::string& folder) { return RecoverFolder(folder, Bound{folder.empty() ? "." : folder}); }

Status RecoverWithSubfolders(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  // a folder that cannot be listed is passed over, and told
  std::vector<ListingSkip> unlisted;
  const Status st = RecoverTree(dir, Bound{dir, true}, unlisted);
  return ListingSkipsTell(unlisted, st);
}

Status RecoverOnce(const std::string& folder) {
  std::string named = folder.empty() ? "." : folder;
  while (named.size() > 1 && named.back() == '/') named.pop_back();
  // A save cut short here or in a folder above that could not be undone.
  if (Status st = CoveredCheck(named, ""); !st) return st;
  // the folder where it is: its journals are its own, whatever name leads to it
  Result<std::string> place = ResolvedPath(named);
  if (!place) return place.status();
  const std::string key = place.Value();
  if (HasLeft()) {
    // A journal a failed commit left: its files are torn until it is undone.
    (void)RecoverLeft();
    if (Status st = LeftCovering(key); !st) return st;
  }
  {
    std::lock_guard<std::mutex> lock(CheckedMutex);
    if (CheckedFolders.count(key)) return {};
  }
  // A journal in another program's folder stands for a save that program
  // may be making now: undoing it would undo that save. Only the folder this
  // program holds is repaired here (the start and a change of data folder
  // repair theirs before any file of it is read).
  // (asked by the name it is reached by: a folder a link of the data folder
  // leads to is the data folder's own)
  if (!FolderLockCovers(named) && !FolderLockCovers(key)) return {};
  Status st = RecoverAt(key);
  if (st) {
    std::lock_guard<std::mutex> lock(CheckedMutex);
    CheckedFolders.insert(key);
  }
  return st;
}

// Forgets the journals left, the folders refused and the folders checked,
// and turns the undo's test failures off (ResetJournalState).
void ResetRecovery() {
  FailUndos = 0;
  {
    std::lock_guard<std::mutex> lock(LeftMutex);
    Left.clear();
    LeftCount = 0;
  }
  {
    std::lock_guard<std::mutex> lock(UnrecoveredMutex);
    UnrecoveredList.clear();
    UnrecoveredCount = 0;
  }
  std::lock_guard<std::mutex> lock(CheckedMutex);
  CheckedFolders.clear();
}

void FailUndosForTest(int n) { FailUndos = n; }

}  // namespace platform::journal
