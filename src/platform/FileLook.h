#pragma once
// What stands at a name, and what a file is: the one place the program asks
// the system about a file or a folder (stat, fstat, statx), the one identity
// of a file (FileId) and its birth (Birth), and the names of a path
// (LexicalPath, ResolvedPath, FolderOfPath). Everything above it (the file
// helpers, the folder locks, the journal, the stores) asks through it.
//
// A look has three answers: something is there (what it is, with its size
// and identity), nothing is there, or it could not be told (an I/O error, no
// permission, no memory: a failure naming the path and the system's reason).
// The last is never taken for either of the others: a file that cannot be
// looked at is neither missing nor empty, and nothing is made, emptied,
// shortened or removed on such a guess.
//
//   platform::Result<platform::FileLook> look = platform::LookAtName(path);
//   if (!look) return look.status();        // could not tell: refuse, telling why
//   if (look.Value().Absent()) ...          // nothing there
//   const int64_t bytes = look.Value().size;
#include <fcntl.h>
#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace platform {

// A file or folder as the system knows it, whatever its name: its device and
// inode. Unknown (not Known) for nothing.
struct FileId {
  uint64_t dev = 0, ino = 0;
  bool Known() const { return dev != 0 || ino != 0; }
  bool operator==(const FileId&) const = default;
  auto operator<=>(const FileId&) const = default;
};

// When a file or folder came to be, where its file system records it (a
// birth time: `known`). With its FileId it is what no other file ever has: a
// file given the number of one deleted was born later. Unknown where the file
// system keeps no birth time: then it tells nothing.
struct Birth {
  int64_t sec = 0;
  uint32_t nsec = 0;
  bool known = false;
  bool operator==(const Birth&) const = default;
};

enum class FileKind { Absent, File, Folder, Link, Other };

// What a look that could tell found.
struct FileLook {
  FileKind kind = FileKind::Absent;
  int64_t size = 0;  // bytes of a file (0 when absent)
  FileId id;         // unknown when absent
  Birth birth;
  uint32_t mode = 0;   // the type and permission bits
  uint64_t links = 0;  // names the file has (0: deleted, only a descriptor holds it)
  int64_t modified = 0;  // when its content last changed (seconds since 1970)
  bool Absent() const { return kind == FileKind::Absent; }
  bool IsFile() const { return kind == FileKind::File; }
  bool IsFolder() const { return kind == FileKind::Folder; }
  bool IsLink() const { return kind == FileKind::Link; }
};

// How a name is looked at: a symbolic link at it followed to what it names,
// or the name itself (a link is then a Link).
enum class LookHow { Follow, NoFollow };

// The look at `name` in the folder open on `dir` (AT_FDCWD: `name` is a path
// as given, relative to the working folder). Absent when nothing has the name
// (ENOENT), a step on the way is no folder (ENOTDIR) or the name is too long
// to be a name (ENAMETOOLONG); any other error is a failure naming `shown`
// (`name` when empty) and the system's reason. An empty name looks at `dir`
// itself.
Result<FileLook> LookIn(int dir, const std::string& name, LookHow how, const std::string& shown = {});
// The look at the path as it is named (no other case of it tried); an empty
// path names nothing (Absent).
Result<FileLook> LookAtName(const std::string& path, LookHow how = LookHow::Follow);
// The look at the file open on `fd` (never Absent); `shown` names it in a failure.
// A failure carries the system's error number of its own look
// (Status::SystemError).
Result<FileLook> LookAtFd(int fd, const std::string& shown);

// ---- the names of a path

// `path` made absolute (from the working folder) and normal: no "." or ".."
// step, no "/" doubled or at the end; no link followed. "" is the working folder.
std::string LexicalPath(const std::string& path);
// Where `path` is: absolute, every symbolic link on the way and at its end
// followed (as far as the path exists; the rest lexical). A failure when a
// look on the way could not tell, or the links loop.
Result<std::string> ResolvedPath(const std::string& path);
// Where the file or folder open on `fd` is now, as the system names it
// (absolute, links resolved). A failure naming `shown` when the system does
// not say, or the file was removed (it is nowhere); a name that merely ends
// in " (deleted)" is a name like any other.
Result<std::string> PlaceOfFd(int fd, const std::string& shown);
// The folder a path names its last entry in: "a/b/c" -> "a/b", "/c" -> "/",
// "c" -> "" (the working folder). The name that follows is PathLeaf. A "/"
// at the end names no entry of its own: "a/b/" -> "a" and "b".
std::string FolderOfPath(const std::string& path);
std::string PathLeaf(const std::string& path);
// The same folder as the start of a path, to put a name after: "a/b/c" ->
// "a/b/", "/c" -> "/", "c" -> "" (the working folder: the name alone).
std::string FolderPrefixOf(const std::string& path);
// Whether the path `path` is `folder` or lies below it, both named alike
// (an empty folder holds nothing).
bool PathWithin(const std::string& path, const std::string& folder);

// ---- tests: looks that fail as a disk's error would make them fail

// The look `n` looks from now (0: the next one) fails with `err`; once. A
// negative n turns it off.
void FailLookAfter(int64_t n, int err = EIO);
// The next `n` looks at the file or folder at `path` (by this name, by any
// name of it, or through a descriptor open on it) fail with `err`; "" or
// n <= 0 turns it off.
void FailLooksAt(const std::string& path, int n = 1, int err = EIO);
// The looks made in this process so far (every kind), and the failures made
// for a test so far: a sweep counts the looks of a road, then fails each.
int64_t LooksMade();
int64_t LookFailuresMade();
// Looks tell no birth time, as on a file system that keeps none (on, off).
void LooksWithoutBirth(bool without);
// Turns every look failure off (and births back on).
void ResetLookFailures();

// ---- tests: reads that fail

// Every read of the file (whatever the name it is opened by) that reaches
// byte `offset` or beyond fails with an I/O error, as a bad place on the disk
// would; a negative offset (or an empty path) turns it off.
void FailReadsFrom(const std::string& path, int64_t offset);
// The read `turn` reads from now (0: the next one, reads of any file
// counted) fails, when it reaches byte `offset` of the file: that read alone,
// as a disk that fails once. FailReadsFrom("", -1) turns it off.
void FailReadOnce(const std::string& path, int64_t offset, int64_t turn);
// The reads made to fail so far (by either).
int64_t ReadFailuresMade();
// How many of n bytes read at offset of the open file fd come back before a
// read error made for a test: n when none; fewer, as a read cut short by a
// bad place on the disk; 0 when the read fails. Every read of the platform
// that reaches the disk asks it.
int64_t ReadableBytes(int fd, int64_t offset, int64_t n);
// The reads that reached the disk while recording (on: from now, afresh;
// off: no more), each by the place of its file as the system names it and the
// byte it began at, in the order made: a sweep fails each read of a road in
// turn with FailReadsFrom(path, offset).
struct ReadMade {
  std::string path;
  int64_t offset = 0;
  bool operator==(const ReadMade&) const = default;
  auto operator<=>(const ReadMade&) const = default;
};
void RecordReads(bool on);
std::vector<ReadMade> ReadsRecorded();

}  // namespace platform
