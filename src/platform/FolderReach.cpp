#include "platform/FolderReach.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

// The folder reached, as a value: its descriptor owned and closed with it.
// How a name is reached (FolderReachFile) is the folder locks' own check, in
// FolderLock.cpp.

namespace platform {

FolderReach::~FolderReach() { Reset(); }

FolderReach::FolderReach(FolderReach&& o) noexcept
    : dir_(std::exchange(o.dir_, AT_FDCWD)),
      err_(o.err_),
      noFollow_(o.noFollow_),
      name_(std::move(o.name_)),
      path_(std::move(o.path_)) {}

FolderReach& FolderReach::operator=(FolderReach&& o) noexcept {
  if (this != &o) {
    Reset();
    dir_ = std::exchange(o.dir_, AT_FDCWD);
    err_ = o.err_;
    noFollow_ = o.noFollow_;
    name_ = std::move(o.name_);
    path_ = std::move(o.path_);
  }
  return *this;
}

void FolderReach::Reset() {
  if (dir_ >= 0) ::close(dir_);
  dir_ = AT_FDCWD;
  err_ = 0;
  noFollow_ = false;
  name_.clear();
  path_.clear();
}

int FolderReach::Open(int flags, mode_t mode) const {
  if (err_ != 0) {
    errno = err_;
    return -1;
  }
  return ::openat(dir_, name_.c_str(), flags | O_CLOEXEC | (noFollow_ ? O_NOFOLLOW : 0), mode);
}

}  // namespace platform
