#pragma once
// Whether a file a save writes may also be written by another program
// through a name of its own (another data folder's): the save then seals the
// file and marks it beside it, as it does a file outside the data folder, so
// that an undo never writes over what another program saved there since.
//
// A file is shared so when its place lies outside the data folder, when it
// has more than one name (hard links: each folder holding one of them may be
// a data folder of its own), or when another mount shows it elsewhere than
// inside the data folder (a folder of the data folder bound at a second
// place, a folder elsewhere bound into it, a file system mounted twice): a
// name through that mount is a name of the same file in another folder. A
// mount that shows the whole data folder again shows no file elsewhere (a
// second program there would take the same data folder, which its lock
// refuses). What cannot be told counts as shared: a seal costs a read of the
// file, a wrong guess another program's save.
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLook.h"
#include "platform/Status.h"

namespace platform {

// One mount of the system's table (/proc/self/mountinfo): its number, the
// file system it shows ("major:minor"), the folder of that file system it
// shows (its root) and where it shows it (its mount point).
struct MountEntry {
  uint64_t id = 0;
  std::string device, root, point;
};

// The table from the text of /proc/self/mountinfo, the escapes of the names
// undone, but for the mounts of no folder tree (a namespace's file); nothing
// when a line cannot be read as one.
std::optional<std::vector<MountEntry>> MountsFromText(const std::string& text);

// A place (absolute, no link on the way) and the mount it is reached
// through (0: not known, then the deepest mount point at or above it).
struct MountedPlace {
  std::string path;
  uint64_t mount = 0;
};

// Whether another mount of `mounts` shows the file or folder `file`
// elsewhere than inside the data folder `home` (its path "": none, then
// anywhere). A place no mount of the table shows counts as shown elsewhere
// (it cannot be told).
bool ShownElsewhere(const std::vector<MountEntry>& mounts, const MountedPlace& file, const MountedPlace& home);

// The files of one save, asked in turn; the table of mounts is read once,
// at the first file that needs it.
class SharedFiles {
 public:
  // `home`: the data folder where it is ("": none set, and no file is
  // outside it).
  explicit SharedFiles(std::string home) : home_(std::move(home)) {}
  // The file open on `fd`, as a look through it found it, at its place
  // (PlaceOfFd).
  bool Shared(int fd, const FileLook& look, const std::string& place);

 private:
  std::string home_;
  bool read_ = false;
  uint64_t homeMount_ = 0;
  std::optional<std::vector<MountEntry>> mounts_;
};

// ---- the hold on a shared file
//
// A shared file is held by the system's lock on the file itself (flock), which
// every program meets by whatever name, link or mount it opens the file
// through, and which goes with the process however it ends:
// - a file a program uses for a while and writes back whole from what it
//   read (the position book) is held by it alone while it uses it
//   (SharedFileHoldTake): a second program is refused it at its own take;
// - a save of a shared file holds it alone while it writes (the journal's
//   commit), unless this program holds it already: where the file system
//   keeps no marks on files, that hold is what keeps two saves apart, and
//   what a reader of such a file asks (a read meets no save under way as done).

// Whether the file open on `fd` (named `shown`) is shared, asked for the
// data folder held (FolderLock.h; none: no file is outside it). What cannot
// be told counts as shared.
bool SharedFileOpen(int fd, const std::string& shown);
// Holds the file at `path` (links followed) for this process, letting the
// one held before go, when it is shared; a file that is not (or nothing at
// the name, or no file) lets the one held before go and holds nothing.
// Fails, holding nothing new (the one held before stays), when another
// program holds the file or saves it now (`refusedTail` ends that message:
// what is not done instead; `busy` set), or when that cannot be told (the
// file could not be opened or looked at, the lock not asked).
Status SharedFileHoldTake(const std::string& path, const std::string& refusedTail, bool* busy = nullptr);
// Lets the file held go (none: nothing).
void SharedFileHoldRelease();
// Whether this process holds the file `id` (SharedFileHoldTake).
bool SharedFileHeld(const FileId& id);
// The hold a save or a read asks on the file open on `fd` (`id`): whether
// another program holds the file now. Taken: none does; a save
// (`exclusive`) holds it then until `fd` is closed, a reader holds nothing
// (it asks through a description of its own, let go at once). Busy: another
// does; Unknown: it cannot be told (`err`). A file this process holds
// answers Taken, nothing taken.
struct SharedAsk {
  enum Kind { Taken, Busy, Unknown } kind = Unknown;
  int err = 0;
};
SharedAsk SharedFileAsk(int fd, const FileId& id, bool exclusive);

// Tests: the table of mounts cannot be read while `fails` (as when
// /proc is not there).
void MountTableFailsForTest(bool fails);
// Tests: the next n holds asked of shared files (SharedFileAsk) answer
// Unknown with `err`, as a lock the system cannot answer for (n <= 0: off).
void SharedAsksFailForTest(int n, int err = ENOLCK);

}  // namespace platform
