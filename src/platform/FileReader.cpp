#include "platform/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/FileLook.h"
#include "platform/Status.h"

namespace platform {
namespace {

// FailFileReaderCall's file and failure.
std::atomic<bool> failing{false};
std::mutex failMutex;
dev_t failDev = 0;
ino_t failIno = 0;
int64_t failCall = 0, callsMade = 0;
int failErr = EIO;
bool failOnward = false;

// The failure made for a test in place of this read call, or 0.
int MadeToFail(int fd) {
  if (!failing.load(std::memory_order_relaxed)) return 0;
  struct stat st{};
  if (::fstat(fd, &st) != 0) return 0;
  std::lock_guard<std::mutex> lock(failMutex);
  if (!failing || st.st_dev != failDev || st.st_ino != failIno) return 0;
  const int64_t n = ++callsMade;
  if (failCall > 0 && (n == failCall || (failOnward && n > failCall))) return failErr;
  return 0;
}

// One read call: the system's, or the failure a test put in its place.
ssize_t ReadCall(int fd, void* buf, size_t n) {
  if (const int err = MadeToFail(fd); err != 0) {
    errno = err;
    return -1;
  }
  return ::read(fd, buf, n);
}

}  // namespace

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

int FileReader::Open(const std::string& path) {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  pos_ = size_ = held_ = 0;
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
  if (pos_ != at) {
    if (::lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) {
      err_ = errno;
      return -1;
    }
    pos_ = at;
  }
  ssize_t r = ReadCall(fd_, into, n);
  while (r < 0 && errno == EINTR) r = ReadCall(fd_, into, n);
  if (r < 0) {
    err_ = errno != 0 ? errno : EIO;
    return -1;
  }
  pos_ = at + r;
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
  std::lock_guard<std::mutex> lock(failMutex);
  failing = false;
  callsMade = 0;
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  failDev = st.st_dev;
  failIno = st.st_ino;
  failCall = call;
  failErr = err;
  failOnward = onward;
  failing = true;
}

int64_t FileReaderCallsMade() {
  std::lock_guard<std::mutex> lock(failMutex);
  return callsMade;
}

}  // namespace platform
