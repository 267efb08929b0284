#pragma once
// File helpers: fixed-record files, Shift-JIS text files, folders.
// Opening an existing file finds it whatever the case of its name (the data
// files were named on a case-insensitive system); creating uses the name as given.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Path of an existing file or folder matching `path` with case-insensitive
// comparison of each component; `path` itself when nothing matches.
std::string ResolvePath(const std::string& path);
bool FileExists(const std::string& path);      // a regular file
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& path);  // creates all levels
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
bool CopyFile(const std::string& from, const std::string& to);  // overwrites
int64_t FileSize(const std::string& path);     // -1 when missing
// Names (not paths) of the entries of `folder` matching a wildcard pattern
// (* and ?, case-insensitive), sorted.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);
std::string FirstMatch(const std::string& folder, const std::string& pattern);  // "" when none
std::string ExtractFileName(const std::string& path);
std::string ExtractFileDir(const std::string& path);  // without the trailing "/"
std::string IncludeTrailingSlash(const std::string& path);

// Whole-file I/O. WriteFileAtomic writes a temporary file beside the target and
// renames it over the target, so a failed write leaves the old file intact.
bool ReadWholeFile(const std::string& path, std::string& bytes);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
// Tests: makes the next atomic write fail after n bytes (-1 turns it off).
void FailNextAtomicWriteAfter(int64_t n);

// A file of fixed-size records addressed by record number (from 0).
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
  size_t RecordSize() const { return recSize_; }
  // Opens an existing file for reading and writing.
  bool Open(const std::string& path);
  // Opens the file when it exists, creates it empty otherwise.
  bool OpenOrCreate(const std::string& path);
  // Creates (truncates) the file.
  bool Create(const std::string& path);
  // Opens read-only.
  bool OpenRead(const std::string& path);
  void Close();
  bool IsOpen() const { return f_ != nullptr; }
  const std::string& Path() const { return path_; }

  int64_t RecordCount() const;
  // Reads record n into buf (RecordSize bytes). False past the end or on error.
  bool Read(int64_t n, void* buf);
  // Reads count records starting at n; returns how many were read whole.
  int64_t ReadMany(int64_t n, void* buf, int64_t count);
  // Writes record n; writing past the end grows the file (gap filled with zeros).
  // The records reach the system before it returns: false when they did not.
  bool Write(int64_t n, const void* buf);
  bool WriteMany(int64_t n, const void* buf, int64_t count);
  bool Truncate(int64_t records);
  bool Flush();

 private:
  std::FILE* f_ = nullptr;
  size_t recSize_ = 1;
  std::string path_;
};

// Shift-JIS text files with CR LF lines. Lines in and out are UTF-8.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines);  // atomic
bool AppendTextLine(const std::string& path, const std::string& line);
// Splits raw bytes into lines at CR LF, LF or CR (no conversion).
std::vector<std::string> SplitLines(const std::string& bytes);

}  // namespace platform
