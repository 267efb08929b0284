#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <mutex>

#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/FolderReach.h"
#include "platform/Journal.h"
#include "platform/KnownFilesCommit.h"
#include "platform/PendingWrites.h"
#include "platform/SharedFile.h"

namespace platform {

namespace {
int64_t failAfter = -1;
bool failAfterCrash = false;  // FailNextAtomicWriteAfter: the temporary file stays

// The first entry of `folder` whose name is `name` whatever its case;
// `name` itself when none is. A folder that cannot be listed cannot tell.
Result<std::string> NameInFolder(const std::string& folder, const std::string& name) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) {
    if (errno == ENOENT || errno == ENOTDIR) return name;
    return Status::FileError("フォルダーの中のファイルを調べられません。", folder);
  }
  std::string found = name;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) break;
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) return Status::FileError("フォルダーの中のファイルを調べられません。", folder, err);
  return found;
}

// The name of the file or folder `path` names whatever the case of each of
// its steps (the data files were named on a case-insensitive system): `path`
// itself when it is there as named, or when nothing matches. A look or a
// listing on the way that could not tell is a failure: no other name is
// guessed for it.
Result<std::string> CaseName(const std::string& path) {
  if (path.empty()) return path;
  Result<FileLook> exact = LookAtName(path);
  if (!exact) return exact.status();
  if (!exact.Value().Absent()) return path;
  // Most often only the last name is missing or differs in case: when the
  // folder above it is there as named, only that folder is listed.
  if (const size_t slash = path.rfind('/'); slash != std::string::npos && slash + 1 < path.size()) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (name != "." && name != "..") {
      Result<FileLook> above = LookAtName(folder);
      if (!above) return above.status();
      if (above.Value().IsFolder()) {
        Result<std::string> found = NameInFolder(folder, name);
        if (!found) return found.status();
        return path.substr(0, slash + 1) + found.Value();
      }
    }
  }
  // Walk the steps, matching each whatever its case.
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    const std::string comp = path.substr(pos, next - pos);
    if (!comp.empty()) {
      std::string candidate = result + comp;
      if (comp != "." && comp != "..") {
        Result<FileLook> look = LookAtName(candidate);
        if (!look) return look.status();
        if (look.Value().Absent()) {
          Result<std::string> found = NameInFolder(result.empty() ? "." : result, comp);
          if (!found) return found.status();
          candidate = result + found.Value();
        }
      }
      result = candidate;
    }
    if (next < path.size()) result += '/';
    pos = next + 1;
  }
  Result<FileLook> last = LookAtName(result);
  if (!last) return last.status();
  return last.Value().Absent() ? path : result;
}
}  // namespace

std::string ResolvePath(const std::string& path) {
  Result<std::string> name = CaseName(path);
  return name ? std::move(name).Value() : path;
}

Result<FileLook> LookAt(const std::string& path) {
  Result<std::string> name = CaseName(path);
  if (!name) return name.status();
  return LookAtName(name.Value());
}

Status ForceDirectories(const std::string& path) {
  if (path.empty()) return Status::Error("フォルダーを作成できません。", "（名前がありません）");
  const auto made = [&]() -> Result<bool> {
    Result<FileLook> look = LookAt(path);
    if (!look) return look.status();
    return look.Value().IsFolder();
  };
  Result<bool> there = made();
  if (!there) return there.status();
  if (there.Value()) return {};
  // each folder on the way made where none is (one there, or made
  // meanwhile, is no failure)
  int err = 0;
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string step = path.substr(0, end);
    if (!step.empty() && step.back() != '/')
      if (const int e = disk::MakeFolder({AT_FDCWD, step}); e != 0 && e != EEXIST) err = e;
    if (end == std::string::npos) break;
  }
  there = made();
  if (!there) return there.status();
  if (there.Value()) return {};
  return Status::FileError("フォルダーを作成できません。", path, err != 0 ? err : ENOTDIR);
}

Status RemoveFolderIfEmpty(const std::string& folder) {
  std::string name = folder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  FolderReach at;
  if (Status st = FolderReachFile(name, ReachFor::Entry, at); !st) return st;
  const int err = at.Error() != 0 ? at.Error() : disk::Remove(at.At(), true);
  if (err == 0 || err == ENOTEMPTY || err == EEXIST || err == ENOENT) return {};
  return Status::FileError("フォルダーを削除できません。", folder, err);
}

namespace {
// Journals of the file's folder are rolled back before the file is used, and
// a file whose save another folder's program cut short is not used at all:
// its marks asked of the file as its caller reached it (`at`), opened once.
Status Recovered(const std::string& path, const FolderReach& at) {
  if (Status st = JournalRecoverOnce(FolderOfPath(path)); !st) return st;
  if (at.Error() != 0) return JournalMarkCheck(path);  // no folder there: a mark beside the name asked as named
  return JournalMarkCheckAt(at.Dir(), at.Name(), at.Path());
}

// What every write of a whole file asks first: the file is in no data folder
// this program does not hold, and no text of it failed to convert. `at` is
// the folder reached for it: the file is opened there, so the folder checked
// is the folder written.
Status Writable(const std::string& path, FolderReach& at, ReachFor how = ReachFor::Write) {
  if (Status st = FolderReachFile(path, how, at); !st) return st;
  return CodePageWriteCheck();
}

// What is left of the file open on `fd`, read to its end: 0, or the
// system's error of the read that failed.
int ReadAllOf(int fd, std::string& bytes) {
  std::string data;
  std::string buf(size_t(1) << 16, '\0');
  for (;;) {
    const int64_t n = disk::Read(fd, buf.data(), static_cast<int64_t>(buf.size()));
    if (n < 0) return errno != 0 ? errno : EIO;
    if (n == 0) break;
    data.append(buf.data(), static_cast<size_t>(n));
  }
  bytes = std::move(data);
  return 0;
}

// A file whose writes an open transaction holds cannot be moved or replaced
// until the transaction ends. Looked at once, where its caller reached it
// (`at`; `path` names it); a file that cannot be looked at cannot be told
// free: refused.
Status NotHeld(const std::string& path, const FolderReach& at) {
  if (at.Error() != 0) return {};  // a folder on the way missing: no file there
  Result<FileLook> look = LookIn(at.Dir(), at.Name(), LookHow::Follow, path);
  if (!look) return look.status();
  if (look.Value().Absent()) return {};
  if (Status st = pending::NotHeldBelow(look.Value().id, path); !st) return st;
  if (pending::Holds(look.Value().id)) return Status::Error("保存の途中のファイルは移動や削除ができません。", path);
  return {};
}
}  // namespace

Status DeleteFile(const std::string& path) {
  Result<std::string> named = CaseName(path);
  if (!named) return named.status();
  const std::string p = named.Value();
  FolderReach at;
  if (Status st = FolderReachFile(p, ReachFor::Entry, at); !st) return st;
  if (Status st = NotHeld(p, at); !st) return st;
  const int err = at.Error() != 0 ? at.Error() : disk::Remove(at.At());
  if (err != 0) return Status::FileError("ファイルを削除できません。", path, err);
  known::Touched(p);
  return {};
}

Status RenameFile(const std::string& from, const std::string& to) {
  Result<std::string> named = CaseName(from);
  if (!named) return named.status();
  const std::string src = named.Value();
  FolderReach a, b;
  if (Status st = FolderReachFile(src, ReachFor::Entry, a); !st) return st;
  // a symbolic link at the new name stays: the file goes where it leads
  if (Status st = FolderReachFile(to, ReachFor::Write, b); !st) return st;
  if (Status st = NotHeld(src, a); !st) return st;
  if (Status st = NotHeld(to, b); !st) return st;
  if (Status st = Recovered(to, b); !st) return st;
  int err = a.Error() != 0 ? a.Error() : b.Error();
  if (err == 0) err = disk::Replace(a.At(), b.At());
  if (err == EXDEV) err = disk::MoveAcross(a.At(), b.At(), true);
  if (err != 0) return Status::FileError("ファイルの名前を変更できません。", from, err);
  known::Moved(src, to);
  return {};
}

Result<bool> RenameFileNew(const std::string& from, const std::string& to) {
  Result<std::string> named = CaseName(from);
  if (!named) return named.status();
  // a name there whatever its case is taken
  Result<std::string> target = CaseName(to);
  if (!target) return target.status();
  const std::string src = named.Value(), dst = target.Value();
  FolderReach a, b;
  if (Status st = FolderReachFile(src, ReachFor::Entry, a); !st) return st;
  if (Status st = FolderReachFile(dst, ReachFor::Entry, b); !st) return st;
  if (Status st = NotHeld(src, a); !st) return st;
  if (Status st = Recovered(dst, b); !st) return st;
  int err = a.Error() != 0 ? a.Error() : b.Error();
  if (err == 0) err = disk::PlaceNew(a.At(), b.At());
  if (err == EXDEV) err = disk::MoveAcross(a.At(), b.At(), false);
  if (err == EEXIST) return false;
  if (err != 0) return Status::FileError("ファイルの名前を変更できません。", from, err);
  known::Moved(src, dst);
  return true;
}

Status CopyFile(const std::string& from, const std::string& to) {
  Result<std::string> named = CaseName(to);
  if (!named) return named.status();
  const std::string src = ResolvePath(from), dst = named.Value();
  FolderReach in, out;
  if (Status st = FolderReachFile(dst, ReachFor::Write, out); !st) return st;
  (void)FolderReachFile(src, ReachFor::Read, in);
  if (Status st = NotHeld(src, in); !st) return st;
  if (Status st = NotHeld(dst, out); !st) return st;
  if (Status st = Recovered(dst, out); !st) return st;
  const auto failed = [&](int err) { return Status::FileError("ファイルをコピーできません。", from, err); };
  // a name that is no file (a pipe, a device) does not keep the open waiting
  const int r = in.Open(O_RDONLY | O_NONBLOCK);
  if (r < 0) return failed(errno);
  Result<FileLook> source = LookAtFd(r, from);
  if (!source || !source.Value().IsFile()) {
    ::close(r);
    if (!source) return source.status();
    return source.Value().IsFolder() ? failed(EISDIR)
                                     : Status::Error("ファイルをコピーできません。", from + "（通常のファイルではありません）");
  }
  if (out.Error() != 0) {
    ::close(r);
    return failed(out.Error());
  }
  // A file with more names than this one is written into, in a save of its
  // own, so that every name shows the copy (a new file put at this name
  // would leave the others with the old bytes).
  const disk::Place place = out.At();
  const Result<FileLook> there = LookIn(place.dir, place.name, LookHow::NoFollow, dst);
  if (!there) {
    ::close(r);
    return there.status();
  }
  if (there.Value().IsFile() && there.Value().links > 1 && !(there.Value().id == source.Value().id)) {
    std::string bytes;
    const int err = ReadAllOf(r, bytes);
    ::close(r);
    if (err != 0) return failed(err);
    return WriteFileAtomic(dst, bytes);
  }
  // Otherwise the copy is made beside the file, in the folder checked, and
  // put in its place whole: a copy that fails leaves the file there as it
  // was. A file is never copied over itself.
  const int err = disk::CopyOnto(r, place);
  ::close(r);
  if (err != 0) return failed(err);
  known::Touched(dst);
  return {};
}

Result<std::vector<std::string>> ListFiles(const std::string& folder, const std::string& pattern) {
  std::string dir = folder.empty() ? "." : ResolvePath(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const auto failed = [&](int err) {
    return Status::FileError("フォルダーの中のファイルを調べられません。", dir, err);
  };
  if (ListingFailsFor(dir) || ListingFailsFor(folder)) return failed(EIO);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return failed(errno);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) break;
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (::fnmatch(pattern.c_str(), n.c_str(), FNM_CASEFOLD) == 0) names.push_back(n);
  }
  const int err = errno;  // readdir's end or its error
  ::closedir(d);
  if (err != 0) return failed(err);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  Result<std::vector<std::string>> names = ListFiles(folder, pattern);
  return names ? std::move(names).Value() : std::vector<std::string>{};
}

std::string IncludeTrailingSlash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

Status ReadWholeFile(const std::string& path, std::string& bytes) {
  const std::string p = ResolvePath(path);
  if (Status st = JournalRecoverOnce(FolderOfPath(p)); !st) return st;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // nothing there: a mark beside the name still refuses it
    const int err = errno;
    if (Status st = JournalMarkCheck(p); !st) return st;
    return CannotOpen(path, err);
  }
  // the file opened is the one whose marks are asked
  if (Status st = JournalMarkCheckOn(fd, p); !st) {
    ::close(fd);
    return st;
  }
  std::string data;
  bool ok = true;
  int err = 0;
  // what the file is: the writes a transaction holds for it are read with it
  Result<FileLook> look = LookAtFd(fd, path);
  if (!look) {
    ::close(fd);
    return look.status();
  }
  const FileId key = look.Value().id;
  if (pending::Holds(key)) {
    data.resize(static_cast<size_t>(pending::Size(key)));
    const int64_t got = pending::Read(fd, key, 0, data.data(), static_cast<int64_t>(data.size()));
    if (got < 0) {
      ok = false;
      err = errno != 0 ? errno : EIO;
    } else {
      data.resize(static_cast<size_t>(got));
    }
  } else {
    // Read straight into a string of the file's size; a file that grows
    // meanwhile is read on to its end.
    size_t got = 0;
    data.resize(look.Value().size > 0 ? static_cast<size_t>(look.Value().size) + 1 : 65536);
    for (;;) {
      if (got == data.size()) data.resize(data.size() * 2);
      ssize_t n = static_cast<ssize_t>(disk::Read(fd, data.data() + got, static_cast<int64_t>(data.size() - got)));
      if (n > 0) {
        // A read error made for a test: the bytes before the bad place, then the error.
        const int64_t keep = ReadableBytes(fd, static_cast<int64_t>(got), n);
        if (keep == 0) {
          n = -1;
          errno = EIO;
        } else if (keep < n) {
          (void)::lseek(fd, static_cast<off_t>(got + static_cast<size_t>(keep)), SEEK_SET);
          n = static_cast<ssize_t>(keep);
        }
      }
      // A read error (or a folder) is a failure, not a short file.
      if (n < 0) {
        ok = false;
        err = errno;
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    data.resize(got);
  }
  ::close(fd);
  if (!ok) return CannotRead(path, err);
  bytes = std::move(data);
  return {};
}

Status WriteWholeFile(const std::string& path, const std::string& bytes) {
  Result<std::string> named = CaseName(path);
  if (!named) return named.status();
  const std::string p = named.Value();
  FolderReach at;
  if (Status st = Writable(p, at); !st) return st;
  if (Status st = Recovered(p, at); !st) return st;
  if (Status st = NotHeld(p, at); !st) return st;
  int fd = -1;
  if (const int err = at.Error() != 0 ? at.Error() : disk::Make(at.At(), disk::Making::Over, fd); err != 0)
    return CannotCreate(path, err);
  int err = disk::WriteAll(fd, bytes.data(), static_cast<int64_t>(bytes.size()));
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return CannotWrite(path, err);
  known::Touched(p);
  return {};
}

void FailNextAtomicWriteAfter(int64_t n, bool crash) {
  failAfter = n;
  failAfterCrash = crash;
}

namespace {
// A save's temporary file (a download's body too), the copy an earlier
// version's move of a results import's file to another disk left beside its
// place, or the body of an earlier version's download.
bool IsAtomicLeftover(const std::string& name) {
  for (const std::string suffix : {".tmp~", ".part", ".download"})
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  return false;
}

Status RemoveLeftoversIn(const std::string& dir) {
  const auto unlisted = [&](int err) { return Status::FileError("書きかけの一時ファイルを探せません。", dir, err); };
  if (ListingFailsFor(dir)) return unlisted(EIO);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return errno == ENOENT ? Status() : unlisted(errno);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) break;
    if (IsAtomicLeftover(e->d_name)) names.push_back(e->d_name);
  }
  // a folder that cannot be listed may hold leftovers: not "none there"
  const int err = errno;
  ::closedir(d);
  Status st;
  if (err != 0) st.Keep(unlisted(err));
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    // a file of its own only (a link at the name is not followed); one that
    // cannot be looked at stays, told
    Result<FileLook> look = LookAtName(path, LookHow::NoFollow);
    if (!look) {
      st.Keep(look.status());
      continue;
    }
    if (!look.Value().IsFile()) continue;
    if (const int err = disk::Remove({AT_FDCWD, path}); err != 0 && err != ENOENT)
      st.Keep(Status::FileError("書きかけの一時ファイルを削除できません。", path, err));
  }
  return st;
}
}  // namespace

Status RemoveAtomicSaveLeftovers(const std::string& folder) {
  Status st;
  // at any depth (a backup's copy two folders down), never in a data folder
  // of its own; a folder that cannot be listed is passed over, and told
  const FolderTree tree = FolderLockTreeWalk(folder.empty() ? "." : folder);
  for (const std::string& dir : tree.folders) st.Keep(RemoveLeftoversIn(dir));
  return ListingSkipsTell(tree.unlisted, st);
}

namespace {
// A whole file saved (WriteFileAtomic); with `taken` given, made only where
// nothing stands (WriteFileNew): `*taken` set, nothing written, where the
// name is taken.
Status SaveWhole(const std::string& path, const std::string& bytes, bool* taken) {
  const bool onlyNew = taken != nullptr;
  Result<std::string> named = CaseName(path);
  if (!named) return named.status();
  const std::string target = named.Value();
  FolderReach at;
  if (Status st = Writable(target, at); !st) return st;
  if (Status st = Recovered(target, at); !st) return st;
  if (Status st = pending::NotHeldBelow(target); !st) return st;
  const bool held = pending::Holding();
  if (held && !onlyNew && at.Error() == 0) {
    // The save of a file that is there is held with the transaction's other
    // writes; whether it is there is what its open says, never a guess.
    const int fd = at.Open(O_RDONLY);
    if (fd >= 0) {
      const Status st = pending::Replace(fd, at.Path(), bytes);
      ::close(fd);
      return st;
    }
    if (errno != ENOENT) return CannotOpen(path);
  }
  if (!held && !onlyNew && at.Error() == 0) {
    // A file with more names than this one (a second name in another
    // folder) is written into, in a save of its own through the journal, so
    // that every name shows what was saved: a new file put at this name
    // would leave the other names with the old bytes.
    const int fd = at.Open(O_RDONLY);
    if (fd < 0 && errno != ENOENT) return CannotOpen(path);
    if (fd >= 0) {
      const Result<FileLook> look = LookAtFd(fd, at.Path());
      // (and a file this program holds against another, SharedFile.h: the
      // hold is on the file, and stays on it)
      if (look && look.Value().IsFile() && (look.Value().links > 1 || SharedFileHeld(look.Value().id))) {
        Transaction tx;
        const Status st = pending::Replace(fd, at.Path(), bytes);
        ::close(fd);
        return st ? tx.Commit() : st;
      }
      ::close(fd);
      if (!look) return look.status();
    }
  }
  // beside the file, in the folder checked
  if (at.Error() != 0) return CannotCreate(path, at.Error());
  const disk::Place place = at.At(), tmp = place.Beside(".tmp~");
  int fd = -1;
  if (const int err = disk::Make(tmp, disk::Making::Over, fd, nullptr, 0644, O_RDWR); err != 0)
    return CannotCreate(path, err);
  size_t toWrite = bytes.size();
  bool simulateFail = false, simulateCrash = false;
  if (failAfter >= 0) {
    toWrite = std::min<size_t>(toWrite, static_cast<size_t>(failAfter));
    simulateFail = true;
    simulateCrash = failAfterCrash;
    failAfter = -1;
    failAfterCrash = false;
  }
  int err = disk::WriteAll(fd, bytes.data(), static_cast<int64_t>(toWrite));
  if (err == 0 && simulateFail) err = ENOSPC;
  if (simulateCrash) {
    // as if the process died here: the temporary file stays as it is
    ::close(fd);
    return Status::Error("保存が中断されました（試験）。", at.Path() + ".tmp~");
  }
  if (err == 0) err = disk::Flush(fd);
  const auto dropped = [&](int e) {
    ::close(fd);
    (void)disk::Remove(tmp);
    return CannotWrite(path, e);
  };
  if (err != 0) return dropped(err);
  if (held || onlyNew) {
    // A file made anew by the save: made only where nothing stands (one
    // that came meanwhile is not replaced), and known from here on by what
    // it is, to go again when the save is not written.
    if (const int e = disk::PlaceNew(tmp, place); e != 0) {
      if (onlyNew && e == EEXIST) {
        *taken = true;  // the temporary file goes; nothing is written
        (void)dropped(EEXIST);
        return {};
      }
      return dropped(e);
    }
    // Its name on the disk before the save counts on it; otherwise the file
    // made goes again (made where nothing stood: nothing is made).
    if (const int e = disk::FlushFolder(place); e != 0) {
      const Result<FileLook> made = LookAtFd(fd, at.Path());
      ::close(fd);
      if (made) (void)disk::RemoveIfStill(place, made.Value().id);
      (void)disk::FlushFolder(place);
      return CannotWrite(path, e);
    }
    const Status made = held ? pending::Created(fd, at.Path()) : Status();
    if (::close(fd) != 0 && made) return CannotWrite(path);
    return made;
  }
  if (::close(fd) != 0) {
    err = errno;
    (void)disk::Remove(tmp);
    return CannotWrite(path, err);
  }
  if ((err = disk::Replace(tmp, place)) != 0) {
    (void)disk::Remove(tmp);
    return CannotWrite(path, err);
  }
  // The new name reaches the disk with the folder: a save whose name may not
  // be there is not told done.
  if ((err = disk::FlushFolder(place)) != 0) return CannotWrite(path, err);
  return {};
}
}  // namespace

namespace {
// A whole save of `path` held by a transaction of its own (below) writes
// the file in place, where the save beside it would make a file in its
// folder first: a folder that takes no file (a read-only medium, another
// user's folder) refuses it as that save would, telling the folder cannot
// be written, before anything is held.
Status FolderTakesSave(const std::string& path) {
  const Result<std::string> named = CaseName(path);
  if (!named) return {};  // the save tells
  const std::string folder = FolderOfPath(named.Value());
  if (::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK, AT_EACCESS) != 0 && IsWriteRefusal(errno))
    return CannotWriteFolder(path, errno);
  return {};
}
}  // namespace

// A file this program holds as read (KnownFiles.h) is saved through a
// transaction of its own when none holds the save: its commit checks that
// the file is still what was read.
Status WriteFileAtomic(const std::string& path, const std::string& bytes) {
  // (a failure a test made for the next save's own write is met where it is made)
  if (!pending::Holding() && failAfter < 0 && known::Held(path)) {
    if (Status st = FolderTakesSave(path); !st) return st;
    Transaction tx;
    if (Status st = SaveWhole(path, bytes, nullptr); !st) return st;
    return tx.Commit();
  }
  return SaveWhole(path, bytes, nullptr);
}

Result<bool> WriteFileNew(const std::string& path, const std::string& bytes) {
  bool taken = false;
  if (!pending::Holding() && failAfter < 0 && known::Held(path)) {
    if (Status st = FolderTakesSave(path); !st) return st;
    Transaction tx;
    if (Status st = SaveWhole(path, bytes, &taken); !st) return st;
    if (taken) return false;
    if (Status st = tx.Commit(); !st) return st;
    return true;
  }
  if (Status st = SaveWhole(path, bytes, &taken); !st) return st;
  return !taken;
}

// ---- RecordFile

RecordFile::~RecordFile() { Close(); }

RecordFile::RecordFile(RecordFile&& o) noexcept
    : fd_(o.fd_),
      dev_(o.dev_),
      ino_(o.ino_),
      writable_(o.writable_),
      regular_(o.regular_),
      recSize_(o.recSize_),
      path_(std::move(o.path_)) {
  o.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    regular_ = o.regular_;
    dev_ = o.dev_;
    ino_ = o.ino_;
    writable_ = o.writable_;
    recSize_ = o.recSize_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

Status RecordFile::OpenMode(const std::string& path, int flags) {
  Close();
  Result<std::string> named = CaseName(path);
  if (!named) return named.status();
  path_ = named.Value();
  // a file made is a write; the writes into one opened go through the
  // commit's check, and it is opened where they will be checked
  FolderReach at;
  ReachFor how = ReachFor::Read;
  if (flags & O_CREAT) how = ReachFor::Write;
  else if ((flags & O_ACCMODE) != O_RDONLY) how = ReachFor::Update;
  if (Status st = FolderReachFile(path_, how, at); !st) return st;
  if (Status st = Recovered(path_, at); !st) return st;
  // A file made by a transaction's save is known as made by its own open
  // (made only where nothing stands), never by a look beforehand.
  bool made = false;
  int err = 0;
  if (!(flags & O_CREAT)) {
    fd_ = at.Open(flags);
    err = fd_ < 0 ? errno : 0;
  } else if (at.Error() != 0) {
    err = at.Error();
  } else if (pending::Holding()) {
    err = disk::Make(at.At(), disk::Making::New, fd_, nullptr, 0644, flags & O_ACCMODE);
    made = err == 0;
    if (err == EEXIST) {
      fd_ = at.Open(flags & ~O_CREAT);
      err = fd_ < 0 ? errno : 0;
    }
  } else {
    err = disk::Make(at.At(), disk::Making::OrOpen, fd_, nullptr, 0644, flags & O_ACCMODE);
    if (err == 0) known::MadeEmpty(path_);
  }
  if (fd_ < 0) {
    if (flags & O_CREAT) return CannotCreate(path_, err);
    if ((flags & O_ACCMODE) != O_RDONLY && IsWriteRefusal(err)) {
      // a file that is there but may not be written, told as such
      Result<FileLook> there = LookAt(path_);
      if (there && there.Value().IsFile()) return CannotCreate(path_, err);
    }
    return CannotOpen(path_, err);
  }
  Result<FileLook> look = LookAtFd(fd_, path_);
  if (!look) {
    Close();
    if (made) (void)disk::Remove(at.At());  // made a moment ago, not to be known
    return look.status();
  }
  dev_ = look.Value().id.dev;
  ino_ = look.Value().id.ino;
  regular_ = look.Value().IsFile();
  writable_ = (flags & O_ACCMODE) != O_RDONLY;
  if (made)
    if (Status st = pending::Created(fd_, at.Path()); !st) {
      Close();
      return st;
    }
  return {};
}

Status RecordFile::Open(const std::string& path) { return OpenMode(path, O_RDWR); }

Status RecordFile::OpenRead(const std::string& path) { return OpenMode(path, O_RDONLY); }

Status RecordFile::OpenOrCreate(const std::string& path) { return OpenMode(path, O_RDWR | O_CREAT); }

Status RecordFile::Create(const std::string& path) {
  if (Status st = OpenMode(path, O_RDWR | O_CREAT); !st) return st;
  const Result<int64_t> records = RecordCount();
  if (!records) return records.status();
  if (records.Value() == 0) return {};
  return Truncate(0);
}

void RecordFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = false;
}

Result<int64_t> RecordFile::RecordCount() const {
  if (fd_ < 0) return CannotRead(path_, EBADF);
  if (recSize_ == 0) return int64_t(0);
  const FileId key{dev_, ino_};
  if (pending::Holds(key)) return pending::Size(key) / static_cast<int64_t>(recSize_);
  Result<FileLook> look = LookAtFd(fd_, path_);
  if (!look) return look.status();
  return look.Value().size / static_cast<int64_t>(recSize_);
}

int64_t RecordFile::ReadRecords(int64_t n, void* buf, int64_t count, int& err) {
  err = 0;
  if (fd_ < 0 || n < 0 || count <= 0) return 0;  // a file not opened (none there) holds nothing
  const int64_t rec = static_cast<int64_t>(recSize_);
  const int64_t want = count * rec;
  int64_t got = 0;
  const FileId key{dev_, ino_};
  if (pending::Holds(key)) {
    got = pending::Read(fd_, key, n * rec, buf, want);
    if (got < 0) {
      err = errno != 0 ? errno : EIO;
      return 0;
    }
  } else {
    char* p = static_cast<char*>(buf);
    while (got < want) {
      ssize_t r = static_cast<ssize_t>(disk::ReadAt(fd_, p + got, want - got, n * rec + got));
      if (r > 0) {
        // A read error made for a test: the bytes before the bad place, then the error.
        const int64_t keep = ReadableBytes(fd_, n * rec + got, r);
        r = keep > 0 ? static_cast<ssize_t>(keep) : -1;
        if (r < 0) errno = EIO;
      }
      if (r < 0) err = errno != 0 ? errno : EIO;
      if (r <= 0) break;
      got += r;
    }
  }
  return got / rec;
}

Result<bool> RecordFile::ReadOrEnd(int64_t n, void* buf) {
  int err = 0;
  const int64_t got = ReadRecords(n, buf, 1, err);
  if (err != 0) return CannotRead(path_, err);
  return got == 1;
}

Result<int64_t> RecordFile::ReadUpTo(int64_t n, void* buf, int64_t count) {
  int err = 0;
  const int64_t got = ReadRecords(n, buf, count, err);
  if (err != 0) return CannotRead(path_, err);
  return got;
}

Status RecordFile::Write(int64_t n, const void* buf) { return WriteMany(n, buf, 1); }

Status RecordFile::WriteMany(int64_t n, const void* buf, int64_t count) {
  if (fd_ < 0 || !writable_) return CannotWrite(path_, EBADF);
  if (n < 0 || count <= 0) return Status::Error("ファイルに書き込めません。", path_ + "（レコード番号 " + std::to_string(n) + "）");
  const int64_t rec = static_cast<int64_t>(recSize_);
  if (!regular_) {
    const ssize_t want = static_cast<ssize_t>(count * rec);
    if (const int err = disk::WriteAllAt(fd_, buf, want, n * rec); err != 0) return CannotWrite(path_, err);
    return {};
  }
  const FileId key{dev_, ino_};
  if (Transaction::Holding()) return pending::Write(fd_, key, path_, n * rec, buf, count * rec);
  Transaction tx;
  if (Status st = pending::Write(fd_, key, path_, n * rec, buf, count * rec); !st) return st;
  return tx.Commit();
}

Status RecordFile::Truncate(int64_t records) {
  if (fd_ < 0 || !writable_) return CannotWrite(path_, EBADF);
  const int64_t size = records * static_cast<int64_t>(recSize_);
  const FileId key{dev_, ino_};
  if (Transaction::Holding()) return pending::Resize(fd_, key, path_, size);
  Transaction tx;
  if (Status st = pending::Resize(fd_, key, path_, size); !st) return st;
  return tx.Commit();
}

// ---- text files

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

Status ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (Status st = ReadWholeFile(path, bytes); !st) return st;
  return TextLinesOf(bytes, path, lines);
}

Status TextLinesOf(const std::string& bytes, const std::string& path, std::vector<std::string>& lines) {
  std::vector<std::string> read;
  for (auto& l : SplitLines(bytes)) {
    Result<std::string> text = SjisToUtf8Strict(l);
    if (!text) return Status::Error(text.status().Message(), path);
    read.push_back(std::move(text).Value());
  }
  lines = std::move(read);
  return {};
}

Result<std::string> SjisLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (auto& l : lines) {
    Result<std::string> sjis = Utf8ToSjisStrict(l);
    if (!sjis) return sjis.status();
    bytes += sjis.Value();
    bytes += "\r\n";
  }
  return bytes;
}

Status WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  Result<std::string> bytes = SjisLines(lines);
  if (!bytes) return Status::Error(bytes.status().Message(), path);
  return WriteFileAtomic(path, bytes.Value());
}

Result<bool> WriteTextLinesNew(const std::string& path, const std::vector<std::string>& lines) {
  Result<std::string> sjis = SjisLines(lines);
  if (!sjis) return Status::Error(sjis.status().Message(), path);
  const std::string& bytes = sjis.Value();
  // A temporary file of its own, then a hard link under the name: the link
  // fails when the name exists, so nothing is ever written over.
  Result<std::string> named = CaseName(path);
  if (!named) return named.status();
  const std::string target = named.Value();
  FolderReach at;
  if (Status st = Writable(target, at, ReachFor::Entry); !st) return st;
  if (at.Error() != 0) return CannotOpen(path, at.Error());
  const disk::Place place = at.At();
  disk::Place tmp;
  FileId made;
  int fd = -1, err = EEXIST;
  for (int n = 0; n < 100 && err == EEXIST; ++n) {
    tmp = place.Beside("." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp~");
    err = disk::Make(tmp, disk::Making::New, fd, &made);
  }
  if (err != 0) return CannotOpen(path, err);
  err = disk::WriteAll(fd, bytes.data(), static_cast<int64_t>(bytes.size()));
  if (err == 0) err = disk::Flush(fd);
  if (::close(fd) != 0 && err == 0) err = errno;
  // put in place only where nothing stands: nothing is ever written over
  if (err == 0) err = disk::PlaceNew(tmp, place);
  if (err != 0) {
    (void)disk::Remove(tmp);
    if (err == EEXIST) return false;
    return CannotWrite(path, err);
  }
  // its name on the disk, or the file made goes again: nothing is made
  if ((err = disk::FlushFolder(place)) != 0) {
    (void)disk::RemoveIfStill(place, made);
    (void)disk::FlushFolder(place);
    return CannotWrite(path, err);
  }
  return true;
}

Status AppendTextLine(const std::string& path, const std::string& line) {
  Result<std::string> sjis = Utf8ToSjisStrict(line);
  if (!sjis) return Status::Error(sjis.status().Message(), path);
  Result<std::string> named = CaseName(path);
  if (!named) return named.status();
  const std::string p = named.Value();
  FolderReach at;
  if (Status st = Writable(p, at); !st) return st;
  int fd = -1;
  if (const int err = at.Error() != 0 ? at.Error() : disk::Make(at.At(), disk::Making::OrOpen, fd, nullptr, 0644, O_WRONLY | O_APPEND);
      err != 0)
    return CannotOpen(path, err);
  // One write call, so the line is not cut by an interruption.
  const std::string b = sjis.Value() + "\r\n";
  int err = disk::WriteAll(fd, b.data(), static_cast<int64_t>(b.size()));
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return CannotWrite(path, err);
  return {};
}

}  // namespace platform
