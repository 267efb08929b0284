#include "platform/JournalMarks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform::journal {

namespace {

// The journal's checksum carried on over n zero bytes: each zero byte
// multiplies by the prime, so n of them multiply by its n-th power.
uint64_t FnvZeros(uint64_t h, int64_t n) {
  uint64_t p = 1099511628211ull;
  for (; n > 0; n >>= 1, p *= p)
    if (n & 1) h *= p;
  return h;
}

// Reads [from, to) of the file fd, a piece at a time, into `each(offset,
// bytes, count)`; false when a read fails or the file ends before `to`.
template <class Each>
bool ReadPieces(int fd, int64_t from, int64_t to, Each each) {
  constexpr int64_t kPiece = int64_t(1) << 20;
  std::string piece;
  for (int64_t at = from; at < to;) {
    const int64_t n = std::min(kPiece, to - at);
    piece.resize(static_cast<size_t>(n));
    if (PreadAll(fd, piece.data(), n, at) != n) return false;
    each(at, piece.data(), n);
    at += n;
  }
  return true;
}

// Whether the file fd (of `size` bytes) holds only what the save sealed by
// `seal` left there: all of it as before the save, or, byte for byte, what
// the save wrote or what was there before it (the save cut short part way),
// nothing else anywhere (the file as the whole save would leave it sums to
// the seal's, every byte of it compared). A save made after the one cut
// short fails it. The file is read a piece at a time: nothing is held of it
// whole. -1: it cannot be read.
int SealHolds(const JournalSeal& seal, const ParsedJournal& j, int fd, int64_t size) {
  const int64_t origSize = j.files[seal.file].origSize;
  if (size == origSize) {
    uint64_t h = kFnvStart;
    if (!ReadPieces(fd, 0, size, [&](int64_t, const char* p, int64_t n) { h = Fnv(p, size_t(n), h); })) return -1;
    if (h == seal.oldSum) return 1;
  }
  // The save shortens the file first and writes it after: a file longer
  // than the save leaves it has not been touched by it, and is as before it
  // (asked above) or holds another save.
  if (size > seal.newSize) return 0;
  // Each write of the save: the bytes there are the new ones, or the old
  // ones the journal keeps (not written yet), where the file reaches.
  for (const auto& write : seal.writes) {
    // named copies: a lambda below takes them (clang 14 takes no structured binding into a lambda)
    const int64_t off = write.first;
    const std::string& bytes = write.second;
    const int64_t end = std::min(off + int64_t(bytes.size()), size);
    if (off >= end) continue;
    std::string old(static_cast<size_t>(end - off), '\0');
    std::vector<char> known(static_cast<size_t>(end - off), 0);
    for (const JournalRegion& g : j.regions) {
      if (g.file != seal.file) continue;
      const int64_t a = std::max(off, g.offset), b = std::min(end, g.offset + int64_t(g.bytes.size()));
      for (int64_t k = a; k < b; ++k) {
        old[size_t(k - off)] = g.bytes[size_t(k - g.offset)];
        known[size_t(k - off)] = 1;
      }
    }
    bool holds = true;
    if (!ReadPieces(fd, off, end, [&](int64_t at, const char* p, int64_t n) {
          for (int64_t k = 0; holds && k < n; ++k) {
            const size_t i = size_t(at - off + k);
            holds = p[k] == bytes[size_t(at - off + k)] || (known[i] && p[k] == old[i]);
          }
        }))
      return -1;
    if (!holds) return 0;
  }
  // The file as the whole save leaves it: the bytes there, the writes over
  // them, zeros where the file does not reach yet.
  uint64_t h = kFnvStart;
  int64_t at = 0;
  const auto disk = [&](int64_t to) {
    const int64_t stop = std::min(to, size);
    if (at < stop && !ReadPieces(fd, at, stop, [&](int64_t, const char* p, int64_t n) { h = Fnv(p, size_t(n), h); }))
      return false;
    if (std::max(at, stop) < to) h = FnvZeros(h, to - std::max(at, stop));
    at = to;
    return true;
  };
  for (const auto& [off, bytes] : seal.writes) {
    if (!disk(off)) return -1;
    h = Fnv(bytes.data(), bytes.size(), h);
    at = off + int64_t(bytes.size());
  }
  if (!disk(seal.newSize)) return -1;
  return h == seal.newSum ? 1 : 0;
}

// A mark's bytes read whole (beside a file, or on it): whether they are one.
bool ParseMark(const std::string& b, Mark& m) {
  if (b.size() < 20 || int64_t(b.size()) > kMarkMax || std::memcmp(b.data(), kMarkMagic, 8) != 0) return false;
  uint32_t len = 0;
  std::memcpy(&len, b.data() + 8, 4);
  if (size_t(len) + 20 != b.size()) return false;
  m.journal = b.substr(12, len);
  std::memcpy(&m.sum, b.data() + 12 + len, 8);
  return true;
}

// What a read of the mark on a file answered (its length, or -1 with
// errno): the mark, none (no such attribute, a file system that keeps none,
// no file; a value of any other form, set whole as every mark is, is none of
// the save's), or nothing known.
Seen FileMarkRead(ssize_t n, const std::string& b, Mark& m) {
  if (n < 0) {
    if (errno == ENOTSUP) return {Seen::Absent, 0, true};
    // (ERANGE: longer than any mark)
    if (errno == ENODATA || errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ERANGE) return {};
    return Seen::Failed(errno);
  }
  return ParseMark(b.substr(0, size_t(n)), m) ? Seen{Seen::Present} : Seen{};
}

}  // namespace

Seen ReadFileMark(const std::string& file, Mark& m) {
  if (OpenFailsForTest(file)) return Seen::Failed(errno);
  if (disk::MarksRefusedNow()) return {Seen::Absent, 0, true};
  std::string b(size_t(kMarkMax), '\0');
  const ssize_t n = ::lgetxattr(file.c_str(), kFileMark, b.data(), b.size());
  return FileMarkRead(n, b, m);
}

Seen ReadFileMarkOn(int fd, Mark& m) {
  if (disk::MarksRefusedNow()) return {Seen::Absent, 0, true};
  std::string b(size_t(kMarkMax), '\0');
  const ssize_t n = ::fgetxattr(fd, kFileMark, b.data(), b.size());
  return FileMarkRead(n, b, m);
}

void FileMarkRemove(const std::string& file, const std::string& journal, const FileId* key) {
  // opened to know it, whatever name leads to it now, while it is taken off
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  bool same = true;
  if (key) {
    Result<FileLook> look = LookAtFd(fd, file);
    same = look && look.Value().id == *key;
  }
  if (same) FileMarkRemoveOn(fd, journal);
  ::close(fd);
}

void FileMarkRemoveOn(int fd, const std::string& journal) {
  Mark m;
  if (ReadFileMarkOn(fd, m).kind == Seen::Present && m.journal == journal) (void)disk::TakeMarkOffOn(fd, kFileMark);
}

Seen ReadMark(const std::string& path, Mark& m) { return ReadMarkAt({AT_FDCWD, path}, m); }

Seen ReadMarkAt(const disk::Place& at, Mark& m, FileId* id) {
  if (OpenFailsForTest(at.Shown())) return Seen::Failed(errno);
  // a name that is no file (a pipe) does not keep the open waiting; a link at it is not the mark
  const int fd = ::openat(at.dir, at.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP ? Seen{} : Seen::Failed(errno);
  Result<FileLook> look = LookAtFd(fd, at.Shown());
  if (!look) {
    ::close(fd);
    return Seen::Failed(look.status().SystemError());
  }
  if (id) *id = look.Value().id;
  const int64_t size = look.Value().size;
  // a mark is written whole before the file it marks is touched: one cut
  // short (or of any other size), or no file, marks nothing
  if (!look.Value().IsFile() || size < 20 || size > kMarkMax) {
    ::close(fd);
    return {};
  }
  std::string b(static_cast<size_t>(size), '\0');
  const int64_t got = PreadAll(fd, b.data(), size, 0);
  const int err = errno;
  ::close(fd);
  if (got < 0) return Seen::Failed(err);
  if (got != size || !ParseMark(b, m)) return {};
  return {Seen::Present};
}

std::string MarkBytes(const std::string& journal, uint64_t sum) {
  std::string b(kMarkMagic, 8);
  PutU32(b, static_cast<uint32_t>(journal.size()));
  b += journal;
  b.append(reinterpret_cast<const char*>(&sum), 8);
  return b;
}

// Whether the journal a mark names is on the disk as the mark knows it (its
// trailer with that checksum): the save it marks is still to be undone.
// Present: it is; Absent: it is gone (or is another journal now).
Seen MarkLive(const Mark& m) {
  const int fd = OpenForRead(m.journal);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Seen{} : Seen::Failed(errno);
  char t[16] = {};
  Seen seen;
  Result<FileLook> look = LookAtFd(fd, m.journal);
  if (!look) {
    seen = Seen::Failed(look.status().SystemError());
  } else if (look.Value().IsFile() && look.Value().size >= 16) {
    const int64_t got = PreadAll(fd, t, 16, look.Value().size - 16);
    if (got < 0) seen = Seen::Failed(errno);
    else if (got == 16 && std::memcmp(t, kTrailer, 8) == 0 && std::memcmp(t + 8, &m.sum, 8) == 0) seen = {Seen::Present};
  }
  ::close(fd);
  return seen;
}

Status MarkRefusal(const std::string& file, const Mark& m) {
  return Status::Error("ファイル " + file + " は、保存が途中で終わったまま元に戻されていないため、読み書きしません。",
                       "中断された保存の控えファイル：" + m.journal +
                           "\nその控えファイルのあるデータフォルダーで Velmora を起動すると元に戻します。");
}

// The refusal of `file` whose mark, or the journal its mark names (`what`),
// cannot be read: whether a save of it is cut short is not known.
Status UnreadableRefusal(const std::string& file, const std::string& what, int err) {
  return Status::FileError("ファイル " + file +
                               " は、保存中の印または保存用の控えファイルを読めないため、読み書きしません。",
                           what, err);
}

// Removes the marks beside `file` and on it when they name `journal` (a
// save ended or undone): a mark another save made since stays, and so does
// one that cannot be read (it refuses its file until it can).
void MarkRemove(const std::string& file, const std::string& journal) {
  const std::string path = file + ".jnlmark";
  Mark m;
  if (ReadMark(path, m).kind == Seen::Present && m.journal == journal) (void)disk::Remove({AT_FDCWD, path});
  FileMarkRemove(file, journal);
}

// Takes out of `paths` each sealed file that holds something the save cut
// short did not write (a save made after it): it is left as it is, named in
// `later`. Fails when such a file cannot be read.
Status Unsealed(const ParsedJournal& j, std::vector<std::string>& paths, std::vector<std::string>& later) {
  for (const JournalSeal& seal : j.seals) {
    std::string& path = paths[seal.file];
    if (path.empty()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed since: nothing to write back
      if (errno == ELOOP) {
        // a link put at its name since: the file the save wrote is not there
        later.push_back(path);
        path.clear();
        continue;
      }
      return CannotRead(path);
    }
    int holds = -1, err = 0;
    if (Result<FileLook> look = LookAtFd(fd, path); !look) {
      err = look.status().SystemError();
    } else {
      errno = 0;
      holds = SealHolds(seal, j, fd, look.Value().size);
      err = errno;  // a read that failed; one cut short by the file's end sets none
    }
    ::close(fd);
    if (holds < 0) return CannotRead(path, err != 0 ? err : EIO);
    if (holds == 1) continue;
    later.push_back(path);
    path.clear();
  }
  return {};
}

}  // namespace platform::journal
