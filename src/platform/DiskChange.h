#pragma once
// Every change the program makes on the disk, in one place: a file made (new
// only, or over one there), a folder made, bytes written, a file flushed, a
// name placed without replacing, a name replaced, a file copied or moved to
// another disk, a name removed (or removed only while it is still the file
// known), a folder flushed, a lock taken or asked, a file's mark set or taken
// off; and every read of a file's bytes (internal to the platform's file
// code: the file helpers, the folder locks, the journal, the made files, the
// archives and the downloads change and read the disk through it; the rest
// of the program through Files.h).
//
// Each step takes its place resolved once by its caller (a folder's
// descriptor and a name in it, see FolderReach, or a path as given) and
// resolves nothing again: every step of an operation acts in the folder its
// caller checked. A step answers the system's error number (0: done); what
// the failure means to the user is its caller's to say. Each step orders
// its own system calls, and the operations made of several (a move to
// another disk) leave the disk as it was when one of them fails.
#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/FileLook.h"
#include "platform/Status.h"

namespace platform::disk {

// A name in a folder reached once: the folder open on `dir` (not owned), or
// AT_FDCWD with `name` a path as given. `shown` names it in a failure and to
// a watcher ("": name).
struct Place {
  Place() = default;
  Place(int folder, std::string file, std::string named = {})
      : dir(folder), name(std::move(file)), shown(std::move(named)) {}
  int dir = AT_FDCWD;
  std::string name;
  std::string shown;
  const std::string& Shown() const { return shown.empty() ? name : shown; }
  // Another name beside it, in the same folder: its own name and `suffix`.
  Place Beside(const std::string& suffix) const { return {dir, name + suffix, shown.empty() ? "" : shown + suffix}; }
};

// How a file is made: only where nothing stands (a link there counts), over
// a file there (emptied), or opened when there and made otherwise. A
// symbolic link at the name is never followed.
enum class Making { New, Over, OrOpen };

// Makes the file at `at` for `access` (O_WRONLY, O_RDWR, with O_APPEND if
// wanted): its descriptor in `fd`, and with `id` what it is. A file made new
// whose identity cannot be told is removed again at once (made a moment
// ago, it is surely this one) and the make fails.
int Make(const Place& at, Making how, int& fd, FileId* id = nullptr, mode_t mode = 0644, int access = O_WRONLY);
// Reads up to n bytes of the file open on `fd` at its position (ReadAt: at
// `offset`, the position left as it is): how many were read, 0 at the end,
// or -1 with errno set when the read failed. A read the system interrupted
// (EINTR) is made again; any other failure is a failure, never the end.
int64_t Read(int fd, void* bytes, int64_t n);
int64_t ReadAt(int fd, void* bytes, int64_t n, int64_t offset);
// Writes all of n bytes at the file's position (at `offset`, when given).
int WriteAll(int fd, const void* bytes, int64_t n);
int WriteAllAt(int fd, const void* bytes, int64_t n, int64_t offset);
// Copies what is left of `from` to `to` (both open).
int CopyBytes(int from, int to);
// Puts a copy of the file open on `from` at `to`: copied beside `to` and
// flushed, put in place (replacing what stands there) and flushed with its
// folder. The copy keeps the mode of the file it replaces, or, where none
// stood, the mode of `from`. A failure at any step leaves `to` as it was (a
// file there is kept by a second name until the copy's name is on the disk,
// and put back when it cannot be) and answers why; a file is never copied
// over itself (EEXIST).
int CopyOnto(int from, const Place& to);
// Cuts or grows the file to `size` bytes.
int Resize(int fd, int64_t size);
// The file's bytes on the disk (its data; the folder's names are
// FlushFolder's).
int Flush(int fd);
// The folder `at` names its file in: the names made, renamed or removed in
// it reach the disk with it. A failure is told: whatever counts on those
// names (a journal in place, a copy before its source goes) does not count
// on them. A file system that keeps no flush of a folder (it answers
// EINVAL or EROFS) has nothing to flush: no failure.
int FlushFolder(const Place& at);
// Puts `from` at `to` (one folder, one file system) only where nothing
// stands: EEXIST, `from` left, when the name is taken. Where the file
// system has no such rename, a second name is made and the first removed;
// when the first cannot be removed, the second goes again and the place
// fails with the removal's error (the file stays where it was, at one name).
int PlaceNew(const Place& from, const Place& to);
// Puts `from` at `to` in one step, replacing what stands there.
int Replace(const Place& from, const Place& to);
// Makes the folder `at` (its folder must be there): EEXIST when anything
// stands there.
int MakeFolder(const Place& at);
// Removes the name (a folder: only an empty one, with `folder`).
int Remove(const Place& at, bool folder = false);
// Removes the name while it is still the file `id` (a link at it is not
// followed): ESTALE, the name left, when another file stands there now;
// ENOENT when nothing does; the look's own error when that cannot be told.
int RemoveIfStill(const Place& at, const FileId& id);
// Puts the file `from` at `to` on another file system: copied beside `to`
// (keeping the mode of `from`), flushed, put in place (replacing what stands
// there, or only where nothing does), flushed with its folder, and only then
// removed from where it was (only while `from` is still the file copied). A
// failure at any step (the flush of the folder too) leaves `to` as it was
// (the file replaced is kept by a second name until `from` is gone, and put
// back when `from` cannot be removed) and `from` where it was, and answers
// why. A move onto the file itself (one file seen through two mounts, which
// the system answers as two disks) does nothing, as a rename does nothing:
// 0, or EEXIST where only a name where nothing stands is asked.
int MoveAcross(const Place& from, const Place& to, bool replace);

// What a lock asked of the system answers: taken (this description holds it
// now), busy (another holds it), or not known (the system failed: `err`).
struct LockAnswer {
  enum Kind { Taken, Busy, Unknown } kind = Unknown;
  int err = 0;
};
// Takes the lock `how` (LOCK_SH, LOCK_EX) of the file open on `fd` without
// waiting.
LockAnswer TryLock(int fd, int how);

// Sets the attribute `attr` of the file at `path` (a link not followed) to
// `value`, or takes it off. A file system that keeps no attributes answers
// ENOTSUP.
int SetMark(const std::string& path, const char* attr, const std::string& value);
int TakeMarkOff(const std::string& path, const char* attr);
// The same on the file open on `fd`. A mark set is flushed with the file's
// own record (a flush of the file's bytes alone may leave its attributes
// off the disk); one taken off is not (a mark left by a power cut outlives
// what it marked, and its reader knows it for stale).
int SetMarkOn(int fd, const char* attr, const std::string& value);
int TakeMarkOffOn(int fd, const char* attr);
// Sets the mark only where the file has none yet (the look for one and the
// set are one step, as O_EXCL makes a file): EEXIST, nothing changed, when
// one stands. Flushed as SetMarkOn's.
int ClaimMarkOn(int fd, const char* attr, const std::string& value);

// ---- tests: the steps as they are made

// What a step did, and the file or folder it did it to, as a path (for a
// step on a descriptor, where the file is as it is made).
struct Step {
  enum Kind { Make, Write, Flush, FlushFolder, Place, Replace, Remove, Lock, Mark } kind;
  std::string path;
  std::string to;  // Place and Replace: where it went
};
// Tells every step from now on to `watch`, on the thread that makes it (an
// empty function: none; a watcher may make steps of its own, and is told of
// them). For tests that look at the order of the steps, which a flush that
// returns at once cannot show.
void WatchSteps(std::function<void(const Step&)> watch);
// Tests: n calls of the system's lock (flock, asked by TryLock), after
// `after` more made as they are, answer `err` instead of asking it (n <= 0:
// off); TryLock takes the answer as it takes the system's (EINTR asked
// again, EWOULDBLOCK busy, anything else not known).
void FailNextLocks(int n, int err = ENOLCK, int after = 0);
// Tests: the read call `k` calls from now (0: the next; every call of the
// system's read made through Read and ReadAt counts, one made again after an
// interruption too; with `path`, only the calls reading that file, by
// whatever name it is open) answers `err` instead of reading, as a disk that
// fails once; with `onward`, every such call from there on. A negative k
// turns it off. ReadCallsMade counts every call, ReadCallFailuresMade the
// failures made: a sweep counts a road's calls, or goes on until a failure
// armed is not reached, failing each in turn.
void FailReadCall(int64_t k, int err = EIO, bool onward = false, const std::string& path = {});
int64_t ReadCallsMade();
int64_t ReadCallFailuresMade();
// The read calls of the file FailReadCall last named (of any file, when it
// named none) since it named it, the failed ones too and those after a
// failure made once: a k of INT64_MAX only counts them.
int64_t ReadCallsOfArmedMade();
// Tests: the same for the flushes (Flush, FlushFolder and the flush of a
// mark set on a file): the flush `k` flushes from now answers `err`.
void FailFlushCall(int64_t k, int err = EIO, bool onward = false);
int64_t FlushCallsMade();
int64_t FlushCallFailuresMade();
// Tests: while `refused`, a rename asked not to replace (PlaceNew) answers
// EINVAL, as on a file system that has no such rename: PlaceNew's other way
// is taken.
void NoReplaceRefused(bool refused);
// Tests: every mark set (SetMark, SetMarkOn, ClaimMarkOn) answers ENOTSUP,
// as on a file system that keeps no attributes, while `refused`; its readers
// ask MarksRefusedNow and answer as such a file system's reads do.
void MarksRefused(bool refused);
bool MarksRefusedNow();

}  // namespace platform::disk
