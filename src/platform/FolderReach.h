#pragma once
// The folder of a file, reached as the folder locks check it (internal to the
// platform's file code: everything else goes through Files.h and
// FolderLock.h).
//
// A name of a file of a folder this process holds (the data folder, the
// folder held beside it) is followed step by step from that folder's own
// descriptor, as the name is written ("." and ".." taken as steps of the
// name): a symbolic link on the way is followed, and the folder it leads to
// is checked where it is (FolderWriteCheck's rule: the nearest data folder at
// or above it decides). A name elsewhere is reached from its folder, opened
// as named and checked where it is. The file helpers then open, make, rename
// or remove the file relative to the descriptor reached, so that the folder
// checked is the folder written, whatever is done to its names meanwhile.
#include <fcntl.h>
#include <sys/types.h>

#include <string>

#include "platform/DiskChange.h"
#include "platform/Status.h"

namespace platform {

enum class ReachFor {
  Read,    // reading: the name is opened as it is, nothing refused
  Write,   // writing into the file: a symbolic link at its name is followed to the file it names
  Update,  // a file opened now and written later through a Transaction (whose commit checks it):
           // reached as for a write where a write is not refused, else opened by its name as for a read
  Entry,   // the name itself (removed, renamed, linked): a link at it is not followed
};

class FolderReach {
 public:
  FolderReach() = default;
  ~FolderReach();
  FolderReach(FolderReach&& o) noexcept;
  FolderReach& operator=(FolderReach&& o) noexcept;
  FolderReach(const FolderReach&) = delete;
  FolderReach& operator=(const FolderReach&) = delete;

  // The folder reached (AT_FDCWD: none, the name is a path as given) and the
  // file's name in it.
  int Dir() const { return dir_; }
  const std::string& Name() const { return name_; }
  // The file's path, for the journal and messages: the name as given, or,
  // where a symbolic link at it was followed, where the file is.
  const std::string& Path() const { return path_; }
  // The system's error when the folder could not be reached (a folder on the
  // way is missing or is no folder): every Open fails with it. 0 otherwise.
  int Error() const { return err_; }
  // Opens the file in the folder reached (O_CLOEXEC added; for a write, a
  // symbolic link put at the name since it was reached is not followed).
  // -1 with errno set on a failure.
  int Open(int flags, mode_t mode = 0644) const;
  // The file's place in the folder reached, for the steps that change the
  // disk (DiskChange.h); only when Error() is 0.
  disk::Place At() const { return {dir_, name_, path_}; }

 private:
  friend Status FolderReachFile(const std::string& path, ReachFor how, FolderReach& out);
  void Reset();
  int dir_ = AT_FDCWD;  // owned when it is a descriptor
  int err_ = 0;
  bool noFollow_ = false;
  std::string name_, path_;
};

// Reaches the folder of the file `path` for `how`. A write or an entry is
// checked as FolderWriteCheck checks it, and refused as it refuses; a read or
// an update never is. A folder on the way that is missing is no failure
// here: `out` then fails every Open with the system's error.
Status FolderReachFile(const std::string& path, ReachFor how, FolderReach& out);

}  // namespace platform
