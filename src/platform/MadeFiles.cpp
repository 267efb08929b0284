#include "platform/MadeFiles.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>

#include "platform/DiskChange.h"
#include "platform/JournalFormat.h"
#include "platform/MadeForSave.h"

namespace platform {
namespace journal {

namespace {

// The name of the save's mark in a file's attributes.
constexpr char kMadeMark[] = "user.velmora.made";

// The mark of the saves of this process: a number no other process draws,
// with the count of the marks set (no two files of one process share one).
std::string NextMadeMark() {
  static const uint64_t run = [] {
    std::random_device rd;
    const uint64_t t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (uint64_t(rd()) << 32) ^ uint64_t(rd()) ^ (t * 0x9e3779b97f4a7c15ull) ^ uint64_t(::getpid());
  }();
  static std::atomic<uint64_t> count{0};
  return std::to_string(run) + "-" + std::to_string(++count);
}

// The save's mark in the attributes of the file at `path` (a link not
// followed): "" when it has none or it cannot be read.
std::string MadeMarkOf(const std::string& path) {
  char buf[64];
  const ssize_t n = ::lgetxattr(path.c_str(), kMadeMark, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

MadeFile MadeFileOf(const std::string& path) {
  MadeFile m;
  Result<std::string> place = ResolvedPath(path);
  m.path = place ? place.Value() : LexicalPath(path);
  if (!place) return m;
  Result<FileLook> look = LookAtName(m.path, LookHow::NoFollow);
  if (!look || look.Value().Absent()) return m;
  m.key = look.Value().id;
  m.born = look.Value().birth;
  if (!m.born.known) {
    // no birth time here: the file is marked as the save's own, or not known
    const std::string token = NextMadeMark();
    if (disk::SetMark(m.path, kMadeMark, token) != 0) return m;
    m.token = token;
  }
  m.known = true;
  return m;
}

bool StillMade(const MadeFile& m) {
  if (!m.known) return false;
  Result<FileLook> look = LookAtName(m.path, LookHow::NoFollow);
  if (!look || look.Value().Absent() || !(look.Value().id == m.key)) return false;
  if (m.born.known) return look.Value().birth == m.born;
  return !m.token.empty() && MadeMarkOf(m.path) == m.token;
}

void UnmarkMade() {
  for (const MadeFile& m : Cur().made)
    if (!m.token.empty() && StillMade(m)) (void)disk::TakeMarkOff(m.path, kMadeMark);
}

// The files made stay (the save is written, or a dead process removes
// nothing): their descriptors are let go.
void KeepCreated() {
  for (const State::Made& m : Cur().created)
    if (m.fd >= 0) ::close(m.fd);
  Cur().created.clear();
}

// The files the save made anew go (its writes are dropped): a save not
// written leaves no file it would have made. One put in the place of one
// since is left alone: the descriptor kept open on the file made, or its
// number with its birth or mark, tell them apart, however many files the
// save made.
Status RemoveCreated() {
  Status st;
  for (const State::Made& m : Cur().created) {
    bool still = false;
    if (m.fd >= 0) {
      Result<FileLook> now = LookAtName(m.file.path, LookHow::NoFollow);
      Result<FileLook> held = LookAtFd(m.fd, m.file.path);
      if (!now || !held) {
        st.Keep(Status::Error("保存しなかったファイルを削除できません（調べられません）。", m.file.path));
        continue;
      }
      still = !now.Value().Absent() && now.Value().id == held.Value().id;
    } else {
      still = StillMade(m.file);
    }
    if (!still) continue;
    if (const int err = disk::Remove({AT_FDCWD, m.file.path}); err != 0 && err != ENOENT)
      st.Keep(Status::FileError("保存しなかったファイルを削除できません。", m.file.path, err));
  }
  KeepCreated();
  return st;
}

// Whether the file at `path` may be removed as one made for the save undone:
// by the commit's own undo, one it knew as made while it is still that file
// (one put at its name since stays, and so does one it could not know); by
// an undo from a journal found on the disk, by its name.
bool MadeByTheSave(const std::string& path, const std::vector<MadeFile>* made) {
  if (!made) return true;
  const std::string full = LexicalPath(path);
  for (const MadeFile& m : *made)
    if (m.path == full) return StillMade(m);
  return false;
}

}  // namespace journal

using namespace journal;

void MadeForSave(const std::string& path) {
  if (!HoldingAt(Cur()) || path.empty()) return;
  Cur().made.push_back(MadeFileOf(path));
}

namespace pending {

Status Created(int fd, const std::string& path) {
  if (!Holding() || path.empty()) return {};
  // Kept open until the save is decided (a long save making very many files
  // keeps the first of them so, and knows the others by their birth or the
  // save's mark: the process is not run out of descriptors).
  constexpr size_t kKeptOpen = 256;
  State::Made m;
  // known where it is, whatever name it was reached by
  Result<std::string> place = PlaceOfFd(fd, path);
  m.file = MadeFileOf(place ? place.Value() : path);
  Result<FileLook> made = LookAtFd(fd, path);
  const bool same = made && m.file.key == made.Value().id;
  if (!same) m.file.known = false;
  if (Cur().created.size() < kKeptOpen || !m.file.known) m.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (m.fd < 0 && !m.file.known) {
    // Not to be known later: the file goes now, while it is surely the one
    // made (the name still leads to the file open here), and the save fails.
    const int err = errno;
    if (made) (void)disk::RemoveIfStill({AT_FDCWD, path}, made.Value().id);
    return Status::FileError("保存で作ったファイルを確かめられないため、保存できません。", path, err != 0 ? err : EIO);
  }
  if (m.fd >= 0 && made) {
    m.file.key = made.Value().id;
    m.file.known = true;
  }
  Cur().made.push_back(m.file);
  Cur().created.push_back(std::move(m));
  return {};
}

}  // namespace pending

}  // namespace platform
