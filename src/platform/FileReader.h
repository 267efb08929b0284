#pragma once
// A file read for a library that reads through a callback of ours (liblhasa
// reading an archive, libcurl reading a file it uploads). Such a library
// answers the end of its input and a read that failed alike (no more bytes),
// so every byte it gets comes through here: the platform's read, a read the
// system cut short by a signal (EINTR) asked again, the platform's test
// failures (FailReadsFrom, FileLook.h) honoured; small reads are served from
// a block read ahead. A read that fails stays
// failed (every read after it fails too, so the library cannot read past
// it), and its error is kept: the caller asks Error() after each call of
// the library, and a failure is a failure, never the end of the file nor a
// damaged file.
//
//   platform::FileReader in;
//   if (const int err = in.Open(path); err != 0) ...   // could not open: err
//   ... the library reads through in.ReadAt(...) ...
//   if (in.Error() != 0) ...                             // a read failed: not the end
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // Opens the file at `path` (as named) and looks at it: 0, or the system's
  // error number (the open's or the look's). A pipe is not waited on.
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Its size when it was opened.
  int64_t Size() const { return size_; }

  // Up to n bytes at `offset`: how many were read (fewer than n only where
  // the file ends), or -1 when a read failed (Error() says why; so does
  // every read after it).
  int64_t ReadAt(int64_t offset, void* buf, size_t n);
  // Whether all n bytes at `offset` were read: false where the file ends
  // before, or a read failed (Error()).
  bool ReadWhole(int64_t offset, void* buf, size_t n) {
    return ReadAt(offset, buf, n) == static_cast<int64_t>(n);
  }
  // The system's error number of the first read that failed; 0: none has.
  int Error() const { return err_; }

 private:
  // One read call of up to n bytes at `at` into `into`: the bytes read, 0 at
  // the end, -1 when it failed (err_).
  int64_t ReadCallAt(int64_t at, char* into, size_t n);
  // Small reads (liblhasa asks a few bytes at a time) are served from a
  // block read ahead: a read call of the file for each block.
  static constexpr size_t BufferBytes = 65536;
  int fd_ = -1;
  int64_t pos_ = 0;  // where the file's own position is
  int64_t size_ = 0;
  int err_ = 0;
  std::string path_;
  std::vector<char> buffer_;
  int64_t held_ = 0;      // the offset of the bytes the buffer holds
  size_t heldBytes_ = 0;  // and how many
};

// ---- tests: the read calls of a FileReader failing as a disk's would

// The `call`-th read call (1: the next) made through a FileReader of the
// file at `path` (by what it is, whatever name opened it) fails with `err`;
// with `onward`, every call from there on fails too. A call of 0 fails
// none: the calls are only counted. An empty path turns it off.
void FailFileReaderCall(const std::string& path, int64_t call, int err = EIO, bool onward = false);
// The read calls made of the file FailFileReaderCall named, since it named it.
int64_t FileReaderCallsMade();

}  // namespace platform
