#pragma once
// File helpers: fixed-record files, Shift-JIS text files, folders.
// Opening an existing file finds it whatever the case of its name (the data
// files were named on a case-insensitive system); creating uses the name as given.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileLook.h"
#include "platform/Journal.h"
#include "platform/ListingFault.h"  // FailListingsOf, for tests
#include "platform/Status.h"

namespace platform {

// Path of an existing file or folder matching `path` with case-insensitive
// comparison of each component; `path` itself when nothing matches, or when
// whether anything does cannot be told (for names shown; LookAt tells).
std::string ResolvePath(const std::string& path);
// What stands at `path` (named whatever the case of its steps, links
// followed): a file with its size, a folder, something else, nothing; or a
// failure naming the path and the reason when that cannot be told (see
// FileLook.h). Never a guess: a file that cannot be looked at is neither
// missing nor empty. An empty path names nothing (absent).
Result<FileLook> LookAt(const std::string& path);
Status ForceDirectories(const std::string& path);  // creates all levels
// Removes the folder when it holds nothing: one that holds anything (or is
// not there) stays, and that is no failure.
Status RemoveFolderIfEmpty(const std::string& folder);
// The next three refuse a file with writes held by the open transaction (or
// one that cannot be looked at: it cannot be told free of them).
Status DeleteFile(const std::string& path);
// A symbolic link at `to` stays: the file goes where it leads. Onto another
// file system the file is copied (keeping its mode), flushed and put in
// place before it goes from where it was; a failure at any step leaves the
// file at `to` as it was and the file where it was.
Status RenameFile(const std::string& from, const std::string& to);
// The same, only where nothing stands at `to` (whatever the case of its
// name; a symbolic link there counts): false, nothing moved, when the name
// is taken. The check and the move are one step.
Result<bool> RenameFileNew(const std::string& from, const std::string& to);
// Overwrites; the copy is on the disk when it returns. A source that is no
// file (a folder, a pipe) is refused without waiting on it.
Status CopyFile(const std::string& from, const std::string& to);
// Names (not paths) of the entries of `folder` matching a wildcard pattern
// (* and ?, case-insensitive), sorted. A folder that cannot be listed (it is
// missing, an I/O error, no descriptor left) fails, naming the folder and
// why: a listing that stopped half way is no list of the files there.
Result<std::vector<std::string>> ListFiles(const std::string& folder, const std::string& pattern);
// The same, where a folder that cannot be listed counts as holding nothing
// (what only looks for something to show or to offer).
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);
std::string IncludeTrailingSlash(const std::string& path);

// Whole-file I/O. WriteFileAtomic writes a temporary file beside the target,
// flushes it, renames it over the target and flushes the folder, so a failed
// or interrupted write leaves the old file intact. Inside a Transaction the
// save of an existing file is held with the transaction's other writes; a
// file it makes anew is written at once and removed again when the
// transaction's writes are dropped or its commit is undone (so is a file a
// RecordFile makes).
// ReadWholeFile sees the writes an open transaction holds.
Status ReadWholeFile(const std::string& path, std::string& bytes);
Status WriteWholeFile(const std::string& path, const std::string& bytes);  // in place, not atomic
Status WriteFileAtomic(const std::string& path, const std::string& bytes);
// Makes the file `path` whole where nothing stands: false, nothing written,
// when the name is taken (by a file or a folder that came meanwhile: it is
// never replaced). A symbolic link at the name is followed, as a save
// follows it: the file is made where it leads, where nothing stands. The
// check and the making are one step. Inside a Transaction the file made
// goes again when the transaction's writes are dropped or its commit is
// undone, as a file WriteFileAtomic makes.
Result<bool> WriteFileNew(const std::string& path, const std::string& bytes);
// Tests: makes the next atomic write fail after n bytes (-1 turns it off);
// with `crash` it stops there as if the process died: its temporary file is
// left as it is.
void FailNextAtomicWriteAfter(int64_t n, bool crash = false);
// Tests: FailReadsFrom (FileLook.h) makes reads of a file fail.
// Removes the temporary files ("*.tmp~") that atomic saves and downloads cut
// short by the end of the process left, the copies ("*.part") an earlier
// version's moves of the results imports' files to another disk left, and
// the bodies ("*.download") an earlier version's downloads left, in `folder` and
// in every folder below it that is
// its own (FolderLockTree: no data folder of its own, no symbolic link); the
// start-up runs it on the data folder. A folder that cannot be listed is
// passed over (the rest are swept) and told (ListingSkipsTell).
Status RemoveAtomicSaveLeftovers(const std::string& folder);

// A file of fixed-size records addressed by record number (from 0). Every
// write goes through a Transaction (Journal.h): the open one, or one of its
// own, so a record is never left half written. Opening a file first rolls
// back a journal left in its folder, when that folder is in the data folder
// this program holds (see JournalRecoverOnce).
class RecordFile {
 public:
  RecordFile() = default;
  explicit RecordFile(size_t recordSize) : recSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& o) noexcept;
  RecordFile& operator=(RecordFile&& o) noexcept;

  void SetRecordSize(size_t size) { recSize_ = size; }
  // Opens an existing file for reading and writing.
  Status Open(const std::string& path);
  // Opens the file when it exists, creates it empty otherwise.
  Status OpenOrCreate(const std::string& path);
  // Creates the file, or empties an existing one (through a transaction).
  Status Create(const std::string& path);
  // Opens read-only.
  Status OpenRead(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // The records the file holds (with the writes a transaction holds); a
  // failure naming the file when its size cannot be told (never 0 for it).
  Result<int64_t> RecordCount() const;
  // A read answers three ways: the record read whole (true), the file ends
  // before it (false: nothing there), or a failure naming the file and the
  // system's reason (an I/O error). A failure is never taken for the end.
  Result<bool> ReadOrEnd(int64_t n, void* buf);
  // The number of records read whole from n on, fewer only where the file
  // ends; a read error is a failure naming the file, whatever came before it.
  Result<int64_t> ReadUpTo(int64_t n, void* buf, int64_t count);
  // Writes record n; writing past the end grows the file (gap filled with zeros).
  Status Write(int64_t n, const void* buf);
  Status WriteMany(int64_t n, const void* buf, int64_t count);
  Status Truncate(int64_t records);

 private:
  Status OpenMode(const std::string& path, int flags);
  // Reads count records from n: those read whole, and in err the system's
  // reason where a read error stopped it (0 where the file ended).
  int64_t ReadRecords(int64_t n, void* buf, int64_t count, int& err);
  int fd_ = -1;
  uint64_t dev_ = 0, ino_ = 0;  // the file's identity, for the writes a transaction holds
  bool writable_ = false;
  bool regular_ = true;  // a device is written directly: it has nothing to roll back
  size_t recSize_ = 1;
  std::string path_;
};

// Shift-JIS text files with CR LF lines. Lines in and out are UTF-8.
Status ReadTextLines(const std::string& path, std::vector<std::string>& lines);
// The lines of the bytes of a text file read (ReadTextLines without the
// read); a line that does not convert fails, naming `path`.
Status TextLinesOf(const std::string& bytes, const std::string& path, std::vector<std::string>& lines);
// The bytes WriteTextLines writes for the lines: Shift-JIS with CR LF; a
// converter that cannot be opened fails.
Result<std::string> SjisLines(const std::vector<std::string>& lines);
Status WriteTextLines(const std::string& path, const std::vector<std::string>& lines);  // atomic
// Writes the lines into a new file: false (nothing written) when the name is
// taken by any file or folder. The check and the creation are one step, and
// the file appears whole or not at all.
Result<bool> WriteTextLinesNew(const std::string& path, const std::vector<std::string>& lines);
// Appends one line (logs); the line is written whole or not at all.
Status AppendTextLine(const std::string& path, const std::string& line);
// Splits raw bytes into lines at CR LF, LF or CR (no conversion).
std::vector<std::string> SplitLines(const std::string& bytes);

}  // namespace platform
