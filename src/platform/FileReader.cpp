#include "platform/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/DiskChange.h"
#include "platform/FileLook.h"
#include "platform/Status.h"

namespace platform {
FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

int FileReader::Open(const std::string& path) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  size_ = held_ = 0;
  heldBytes_ = 0;
  err_ = 0;
  path_ = path;
  // a pipe at the name is not waited on for a writer
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return errno;
  const Result<FileLook> look = LookAtFd(fd_, path);
  int err = 0;
  if (!look) err = look.status().SystemError() != 0 ? look.status().SystemError() : EIO;
  // a file's reads wait for the disk as any other read does
  else if (const int flags = ::fcntl(fd_, F_GETFL); flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
    err = errno;
  if (err != 0) {
    ::close(std::exchange(fd_, -1));
    return err;
  }
  size_ = look.Value().size;
  return 0;
}

int64_t FileReader::ReadCallAt(int64_t at, char* into, size_t n) {
  // the platform's read: EINTR asked again, the tests' failures of a read
  // call made beneath it (disk::FailReadCall)
  const int64_t r = disk::ReadAt(fd_, into, static_cast<int64_t>(n), at);
  if (r < 0) {
    err_ = errno != 0 ? errno : EIO;
    return -1;
  }
  if (r == 0) return 0;
  // a read error made for a test: the bytes before the bad place, then the error
  const int64_t keep = ReadableBytes(fd_, at, r);
  if (keep == 0) {
    err_ = EIO;
    return -1;
  }
  return keep;
}

int64_t FileReader::ReadAt(int64_t offset, void* buf, size_t n) {
  if (err_ != 0) return -1;
  if (fd_ < 0 || offset < 0) {
    err_ = fd_ < 0 ? EBADF : EINVAL;
    return -1;
  }
  auto* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < n) {
    const int64_t at = offset + static_cast<int64_t>(got);
    if (at >= held_ && at < held_ + static_cast<int64_t>(heldBytes_)) {
      const size_t from = static_cast<size_t>(at - held_);
      const size_t take = std::min(n - got, heldBytes_ - from);
      std::memcpy(p + got, buffer_.data() + from, take);
      got += take;
      continue;
    }
    int64_t r;
    if (n - got >= BufferBytes) {  // a large read goes straight into its place
      r = ReadCallAt(at, p + got, n - got);
      if (r > 0) got += static_cast<size_t>(r);
    } else {
      buffer_.resize(BufferBytes);
      r = ReadCallAt(at, buffer_.data(), BufferBytes);
      held_ = at;
      heldBytes_ = r > 0 ? static_cast<size_t>(r) : 0;
    }
    if (r < 0) return -1;
    if (r == 0) break;  // the end
  }
  return static_cast<int64_t>(got);
}

void FailFileReaderCall(const std::string& path, int64_t call, int err, bool onward) {
  if (path.empty()) return disk::FailReadCall(-1);
  disk::FailReadCall(call > 0 ? call - 1 : INT64_MAX, err, onward, path);
}

int64_t FileReaderCallsMade() { return disk::ReadCallsOfArmedMade(); }

}  // namespace platform
