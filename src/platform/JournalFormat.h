#pragma once
// The journal's bytes: its form, its checksum, how it is read back; and the
// file primitives the journal code writes and reads with (internal to the
// platform's journal code).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/DiskChange.h"
#include "platform/FileLook.h"
#include "platform/PendingWrites.h"

namespace platform::journal {

// Journals name their files relative to the journal's own folder (a data
// folder moved or copied with its journal rolls back its own files), and
// record the folder they were written in. Journals of the first form named a
// file outside their folder by its absolute path, with no such record.
// Journals of the current form also seal each file outside their folder:
// what the file held before the save and what the save writes into it, so
// that the file is written back only while it holds nothing else (no save
// made after the one cut short is undone).
constexpr char kMagic[8] = {'V', 'M', 'R', 'J', 'N', 'L', '0', '3'};
constexpr char kMagicSecond[8] = {'V', 'M', 'R', 'J', 'N', 'L', '0', '2'};
constexpr char kMagicFirst[8] = {'V', 'M', 'R', 'J', 'N', 'L', '0', '1'};
// The mark beside a file outside the journal's folder while a save of it is
// under way: the journal that undoes it (its path and checksum).
constexpr char kMarkMagic[8] = {'V', 'M', 'R', 'J', 'M', 'A', 'R', 'K'};
constexpr char kTrailer[8] = {'V', 'M', 'R', 'J', 'E', 'N', 'D', '!'};

inline void PutU32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
inline void PutI64(std::string& b, int64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); }

constexpr uint64_t kFnvStart = 1469598103934665603ull;

// The journal's checksum, taken piece after piece.
inline uint64_t Fnv(const char* p, size_t n, uint64_t h = kFnvStart) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 1099511628211ull;
  }
  return h;
}

struct JournalFile {
  std::string path;
  int64_t origSize = 0;  // kMadeForSave: the file did not belong to the files before the save
};
// The size a journal gives a file made for the save: undoing the save
// removes it (no file of the journal's earlier forms has a negative size).
constexpr int64_t kMadeForSave = -1;
struct JournalRegion {
  uint32_t file = 0;
  int64_t offset = 0;
  std::string bytes;
};
// What a save wrote into a file outside the journal's folder: the sums of
// the whole file before and after it, its size after it, and its writes.
struct JournalSeal {
  uint32_t file = 0;
  int64_t newSize = 0;
  uint64_t oldSum = 0, newSum = 0;
  std::vector<std::pair<int64_t, std::string>> writes;
};

// A journal read back: its files, the old bytes of their regions and, for
// journals of the later forms, the folder it was written in (and the seals
// of the files outside it).
struct ParsedJournal {
  bool first = false;  // of the first form
  std::string origin;
  std::vector<JournalFile> files;
  std::vector<JournalSeal> seals;
  std::vector<JournalRegion> regions;
};

// The largest size of a file a journal may give (a file's size before or
// after a save, an offset in it): every size read from a journal is checked
// against it before it is used.
constexpr int64_t kMaxFileSize = int64_t(1) << 40;

// What a journal read back is: whole (its trailer and checksum as written),
// torn (never completed, so no file was touched: it goes), or whole but of
// no use (a size or a number beyond what a save writes, a form unknown:
// damaged or not made by a save; it is refused, and stays). `why` says
// what is wrong with one of no use.
enum class JournalForm { Whole, Torn, Unusable };
JournalForm ParseJournal(const std::string& b, ParsedJournal& j, std::string* why = nullptr);

// The name of the journal of a file (JournalPathOf).
std::string JournalName(const std::string& filePath);
// The bytes read (fewer at the end of the file), -1 on an error.
int64_t PreadAll(int fd, char* p, int64_t n, int64_t off);
// Opens a mark or a journal to read it (-1, errno set).
int OpenForRead(const std::string& path);
// Makes the file `at` of a save (its journal, a mark: `path`) to write it,
// only when it is new (`fresh`), else over what is there; its identity in
// `key`. -1, errno set, when it cannot be made or known.
int OpenToMake(const std::string& path, const disk::Place& at, bool fresh, FileId& key);
// Whether something stands at `path` (or it cannot be told).
bool SomethingAt(const std::string& path);
// A name of a file in the journal's folder or below it.
bool BelowName(const std::string& p);
// Tests: the next n opens of `path` as a mark or a journal fail ("": off),
// and the next n reads of the mark on the file `path` (JournalMarks).
void FailOpensForTest(const std::string& path, int n);
// Whether this open or read of `path` is one to fail (errno set, EIO).
bool OpenFailsForTest(const std::string& path);

}  // namespace platform::journal
