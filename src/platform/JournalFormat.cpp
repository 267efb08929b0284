#include "platform/JournalFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace platform::journal {

namespace {

// Tests: the next opens of this file for a read (a mark, a journal) fail.
std::mutex FailOpenMutex;
std::string FailOpenPath;
std::atomic<int> FailOpenCount{0};

struct Reader {
  const std::string& b;
  size_t pos = 0;
  bool ok = true;
  bool Take(void* out, size_t n) {
    if (!ok || b.size() - pos < n) return ok = false;
    std::memcpy(out, b.data() + pos, n);
    pos += n;
    return true;
  }
};

}  // namespace

JournalForm ParseJournal(const std::string& b, ParsedJournal& j, std::string* why) {
  if (b.size() < sizeof kMagic + 8 + 8) return JournalForm::Torn;
  const size_t tail = b.size() - 16;
  if (std::memcmp(b.data() + tail, kTrailer, 8) != 0) return JournalForm::Torn;
  uint64_t sum;
  std::memcpy(&sum, b.data() + tail + 8, 8);
  if (Fnv(b.data(), tail) != sum) return JournalForm::Torn;
  const auto unusable = [why](const char* what) {
    if (why) *why = what;
    return JournalForm::Unusable;
  };
  j.first = std::memcmp(b.data(), kMagicFirst, 8) == 0;
  const bool sealed = std::memcmp(b.data(), kMagic, 8) == 0;
  if (!j.first && !sealed && std::memcmp(b.data(), kMagicSecond, 8) != 0) return unusable("形式が違います。");
  Reader r{b, 8};
  const auto cut = [&] { return unusable("途中で切れています。"); };
  if (!j.first) {
    uint32_t len = 0;
    if (!r.Take(&len, 4) || len > tail) return cut();
    j.origin.resize(len);
    if (!r.Take(j.origin.data(), len)) return cut();
  }
  uint32_t nf = 0;
  if (!r.Take(&nf, 4)) return cut();
  for (uint32_t i = 0; i < nf; ++i) {
    uint32_t len = 0;
    JournalFile f;
    if (!r.Take(&len, 4) || len > tail) return cut();
    f.path.resize(len);
    if (!r.Take(f.path.data(), len) || !r.Take(&f.origSize, 8)) return cut();
    if (f.path.empty() || (f.origSize != kMadeForSave && (f.origSize < 0 || f.origSize > kMaxFileSize)))
      return unusable("ファイルの大きさが正しくありません。");
    j.files.push_back(std::move(f));
  }
  if (sealed) {
    uint32_t ns = 0;
    if (!r.Take(&ns, 4)) return cut();
    for (uint32_t i = 0; i < ns; ++i) {
      JournalSeal seal;
      uint32_t nw = 0;
      if (!r.Take(&seal.file, 4) || !r.Take(&seal.newSize, 8) || !r.Take(&seal.oldSum, 8) ||
          !r.Take(&seal.newSum, 8) || !r.Take(&nw, 4) || nw > tail)
        return cut();
      if (seal.file >= j.files.size() || j.files[seal.file].origSize < 0 || seal.newSize < 0 ||
          seal.newSize > kMaxFileSize)
        return unusable("ファイルの大きさが正しくありません。");
      int64_t end = 0;  // the writes come in order, none over another
      for (uint32_t w = 0; w < nw; ++w) {
        int64_t off = 0;
        uint32_t len = 0;
        if (!r.Take(&off, 8) || !r.Take(&len, 4) || len > tail) return cut();
        if (off < end || off > seal.newSize || int64_t(len) > seal.newSize - off)
          return unusable("書き込みの位置が正しくありません。");
        end = off + int64_t(len);
        std::string bytes(len, '\0');
        if (!r.Take(bytes.data(), len)) return cut();
        seal.writes.emplace_back(off, std::move(bytes));
      }
      j.seals.push_back(std::move(seal));
    }
  }
  uint32_t nr = 0;
  if (!r.Take(&nr, 4)) return cut();
  for (uint32_t i = 0; i < nr; ++i) {
    JournalRegion g;
    uint32_t len = 0;
    if (!r.Take(&g.file, 4) || !r.Take(&g.offset, 8) || !r.Take(&len, 4) || len > tail) return cut();
    // the old bytes of a file lie inside it as it was
    if (g.file >= j.files.size() || g.offset < 0 || j.files[g.file].origSize < 0 ||
        g.offset > j.files[g.file].origSize || int64_t(len) > j.files[g.file].origSize - g.offset)
      return unusable("元に戻す位置が正しくありません。");
    g.bytes.resize(len);
    if (!r.Take(g.bytes.data(), len)) return cut();
    j.regions.push_back(std::move(g));
  }
  if (r.pos != tail) return unusable("余分なデータがあります。");
  return JournalForm::Whole;
}

int64_t PreadAll(int fd, char* p, int64_t n, int64_t off) {
  int64_t got = 0;
  while (got < n) {
    const int64_t r = disk::ReadAt(fd, p + got, n - got, off + got);
    if (r < 0) return -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

// An open of `path` as a mark or a journal that is to fail for a test.
bool OpenFailsForTest(const std::string& path) {
  if (FailOpenCount.load() <= 0) return false;
  std::lock_guard<std::mutex> lock(FailOpenMutex);
  if (FailOpenCount <= 0 || LexicalPath(path) != FailOpenPath) return false;
  --FailOpenCount;
  errno = EIO;
  return true;
}

// Opens a mark or a journal to read it (-1, errno set, when it cannot be;
// a failure made for a test is an I/O error).
int OpenForRead(const std::string& path) {
  if (OpenFailsForTest(path)) return -1;
  // a name that is no file (a pipe) does not keep the open waiting
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Makes the file `at` of a save (its journal, a mark: `path`) to write it,
// only when it is new (`fresh`), else over what is there; its identity in
// `key`. -1, errno set, when it cannot be made or opened: what is at that
// name then is not the save's, and stays. A file the save cannot know again
// is not the save's to write (nor, later, to remove): one made new goes
// again at once.
int OpenToMake(const std::string& path, const disk::Place& at, bool fresh, FileId& key) {
  if (OpenFailsForTest(path)) return -1;
  int fd = -1;
  if (const int err = disk::Make(at, fresh ? disk::Making::New : disk::Making::Over, fd, &key); err != 0) {
    errno = err;
    return -1;
  }
  return fd;
}

// Whether something stands at `path` (or it cannot be told): a name that
// could not be made may be a journal waiting to be undone.
bool SomethingAt(const std::string& path) {
  Result<FileLook> look = LookAtName(path, LookHow::NoFollow);
  return !look || !look.Value().Absent();
}

// A name of a file in the journal's folder or below it: relative, no step up.
bool BelowName(const std::string& p) {
  if (p.empty() || p[0] == '/') return false;
  for (const fs::path& part : fs::path(p))
    if (part == "..") return false;
  return true;
}

// Tests: the next n opens of `path` as a mark or a journal fail ("": off).
void FailOpensForTest(const std::string& path, int n) {
  std::lock_guard<std::mutex> lock(FailOpenMutex);
  FailOpenPath = path.empty() ? std::string() : LexicalPath(path);
  FailOpenCount = path.empty() ? 0 : n;
}

// The name of the journal of a file.
std::string JournalName(const std::string& filePath) { return filePath + ".jnl"; }

}  // namespace platform::journal
