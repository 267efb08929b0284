#include "platform/MadeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/JournalFormat.h"
#include "platform/MadeForSave.h"

namespace platform {
namespace journal {

// The number and birth of the file at `path` (the name itself, a link not
// followed); false when there is none or it cannot be asked.
bool MadeIdentity(const std::string& path, pending::FileKey& key, MadeBirth& born) {
  struct statx sx{};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  key.dev = static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));  // as st_dev
  key.ino = sx.stx_ino;
  born.birth = (sx.stx_mask & STATX_BTIME) != 0;
  const struct statx_timestamp& t = born.birth ? sx.stx_btime : sx.stx_ctime;
  born.sec = t.tv_sec;
  born.nsec = t.tv_nsec;
  return true;
}

MadeFile MadeFileOf(const std::string& path) {
  MadeFile m;
  m.path = Absolute(path);
  m.known = MadeIdentity(m.path, m.key, m.born);
  return m;
}

bool StillMade(const MadeFile& m) {
  pending::FileKey now;
  MadeBirth born;
  return m.known && MadeIdentity(m.path, now, born) && now == m.key && born == m.born;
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
// number and birth, tell them apart, however many files the save made.
void RemoveCreated() {
  for (const State::Made& m : Cur().created) {
    pending::FileKey now;
    if (m.fd >= 0 ? pending::KeyOfPath(m.file.path, now) && now == m.file.key : StillMade(m.file))
      ::unlink(m.file.path.c_str());
  }
  KeepCreated();
}

namespace {
const std::vector<MadeFile>* UndoMade = nullptr;
}  // namespace

void UndoMadeSet(const std::vector<MadeFile>* made) { UndoMade = made; }

// Whether the file at `path` may be removed as one made for the save undone:
// one known as made is removed while it is still that file (one put at its
// name since stays); one not known is known by its name.
bool MadeByTheSave(const std::string& path) {
  if (!UndoMade) return true;
  const std::string full = Absolute(path);
  for (const MadeFile& m : *UndoMade)
    if (m.path == full) return StillMade(m);
  return true;
}

}  // namespace journal

using namespace journal;

void MadeForSave(const std::string& path) {
  if (!HoldingAt(Cur()) || path.empty()) return;
  Cur().made.push_back(MadeFileOf(path));
}

namespace pending {

void Created(const std::string& path) {
  if (!Holding() || path.empty()) return;
  // Kept open until the save is decided (a long save making very many files
  // keeps the first of them so, and knows the others by their birth: the
  // process is not run out of descriptors).
  constexpr size_t kKeptOpen = 256;
  // one look at the file: what it is, for the undo (made for the save) and for a drop
  State::Made m;
  m.file = MadeFileOf(path);
  if (Cur().created.size() < kKeptOpen) m.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m.fd >= 0 ? !KeyOf(m.fd, m.file.key) : !m.file.known) {
    if (m.fd >= 0) ::close(m.fd);
    return;
  }
  Cur().made.push_back(m.file);
  Cur().created.push_back(std::move(m));
}

}  // namespace pending

}  // namespace platform
