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
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLook.h"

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

}  // namespace platform
