/*
 * Opens a fixed-record file once its folder's journal is recovered and its marks are checked, then
 * reads records at explicit byte offsets.
 */
#include "platform/CommittedRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/Journal.h"

namespace platform {

CommittedFile::~CommittedFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status CommittedFile::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const std::string real = ResolvePath(path);
  if (Status st = JournalRecoverOnce(FolderOfPath(real)); !st) return st;
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because the mark check may overwrite errno.
    const int err = errno;
    // nothing there: a mark beside the name still refuses it
    if (Status st = JournalMarkCheck(real); !st) return st;
    return Status::FileError("ファイルを開けません。", real, err);
  }
  // the file opened is the one whose marks are asked
  if (Status st = JournalMarkCheckOn(fd, real); !st) {
    ::close(fd);
    return st;
  }
  // Stored only after the checks pass, so a failed Open leaves the object closed even if it held a
  // file before.
  fd_ = fd;
  path_ = real;
  return {};
}

Result<int64_t> CommittedFile::ReadUpTo(int64_t n, void* buf, int64_t count) const {
  if (fd_ < 0) return CannotRead(path_, EBADF);
  if (n < 0 || count <= 0) return int64_t{0};
  const int64_t rec = static_cast<int64_t>(recSize_);
  const int64_t got = ReadCommitted(fd_, buf, count * rec, n * rec);
  if (got < 0) return CannotRead(path_, errno != 0 ? errno : EIO);
  // Division drops a partial last record: with 100-byte records, 250 bytes read count as 2.
  return got / rec;
}

}  // namespace platform
