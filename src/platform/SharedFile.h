#pragma once
// Whether a file a save writes may also be written by another program
// through a name of its own (another data folder's): the save then seals the
// file and marks it beside it, as it does a file outside the data folder, so
// that an undo never writes over what another program saved there since.
//
// A file is shared so when its place lies outside the data folder, when it
// has more than one name (hard links: each folder holding one of them may be
// a data folder of its own), or when another mount shows it too (a folder
// bound at a second place, a file system mounted twice): a name through the
// other mount is a name of the same file in another folder. What cannot be
// told counts as shared: a seal costs a read of the file, a wrong guess
// another program's save.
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
// undone; nothing when a line cannot be read as one.
std::optional<std::vector<MountEntry>> MountsFromText(const std::string& text);

// Whether the file or folder at `place` (absolute, no link on the way),
// shown by the mount numbered `mount` (0: not known, then the deepest mount
// point at or above the place), is shown by another mount of `mounts` too.
// A place no mount of the table shows counts as shown twice (it cannot be
// told).
bool ShownByAnotherMount(const std::vector<MountEntry>& mounts, uint64_t mount, const std::string& place);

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
  std::optional<std::vector<MountEntry>> mounts_;
};

}  // namespace platform
