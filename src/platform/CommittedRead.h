#pragma once
// Reading files that another thread of the process may commit to: each read
// goes through ReadCommitted (Journal.h), so a commit's writes into the
// files, and a roll-back's, land wholly before or wholly after it.
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace platform {

// A fixed-record file opened read-only for reads on several threads at once.
class CommittedFile {
 public:
  explicit CommittedFile(size_t recordSize) : recSize_(recordSize) {}
  ~CommittedFile();
  CommittedFile(const CommittedFile&) = delete;
  CommittedFile& operator=(const CommittedFile&) = delete;
  // Opens an existing file (found whatever the case of its name) after the
  // journal left in its folder, if any, is rolled back. On the thread that
  // writes the files, or while none does.
  Status Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Reads count records from record n through ReadCommitted: the number
  // read whole (fewer only where the file ends), or a failure naming the file
  // and the system's reason (a read error: never taken for the end). Safe on
  // any thread.
  Result<int64_t> ReadUpTo(int64_t n, void* buf, int64_t count) const;

 private:
  int fd_ = -1;
  size_t recSize_;
  std::string path_;
};

}  // namespace platform
