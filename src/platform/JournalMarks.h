#pragma once
// The marks beside the files outside a journal's folder, and the seals a
// journal keeps of them (internal to the platform's journal code).
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/JournalFormat.h"
#include "platform/Status.h"

namespace platform::journal {

// A save that writes a file outside the folder its journal stands in (a book
// kept outside the data folder) leaves a mark beside that file while it is
// under way: "<file>.jnlmark", naming the journal and its checksum. Any
// program that opens the file meets the mark while that journal is on the
// disk, and refuses the file: the save is undone only by the program of the
// journal's folder, and nothing may be saved over it until then. A mark
// whose journal is gone (or is another one now) is stale: it marks nothing.
struct Mark {
  std::string journal;
  uint64_t sum = 0;
};

// What a read of a mark, or of the journal a mark names, found: nothing there
// (a mark missing or torn, a journal gone or another one now), the thing
// itself, or nothing known (the read failed: `err`). A read that failed is
// never taken for an absent file: what depends on it is refused.
struct Seen {
  enum Kind { Absent, Present, Unreadable } kind = Absent;
  int err = 0;
  // (a mark on a file) none, for the file system keeps none (ENOTSUP)
  bool unkept = false;
  static Seen Failed(int e) { return {Unreadable, e == 0 ? EIO : e}; }
};

// The longest mark there is: its head, a path and the checksum.
constexpr int64_t kMarkMax = 20 + 4096;

Seen ReadMark(const std::string& path, Mark& m);
// The mark at `at` (a link there is none); `id`: the identity of the file
// read, where one was there.
Seen ReadMarkAt(const disk::Place& at, Mark& m, FileId* id = nullptr);
std::string MarkBytes(const std::string& journal, uint64_t sum);

// The same mark on the file itself, in its attributes (kFileMark, holding
// the bytes of the mark beside it): a file with more than one name, or shown
// by more than one mount, is met with its mark by whatever name another
// program opens it, where the mark beside it stands only beside the name the
// save used. A file system that keeps no attributes answers ENOTSUP to the
// mark's set: there the mark beside the name is all there is, and a program
// opening the file by another name meets none (the seal still keeps the undo
// off what that program saves, and the undo says so).
constexpr char kFileMark[] = "user.velmora.jnlmark";
// The mark on the file at `file` (a link at the name not followed), or on
// the file open on `fd`: absent where it has none, or the file system keeps
// none; unreadable when the attribute cannot be read (what depends on it is
// refused, as for a mark beside it that cannot be read).
Seen ReadFileMark(const std::string& file, Mark& m);
Seen ReadFileMarkOn(int fd, Mark& m);
// Takes the mark off the file at `file` while it names `journal` (and the
// file is still `key`, when given): a mark another save set since stays.
void FileMarkRemove(const std::string& file, const std::string& journal, const FileId* key = nullptr);
// The same on the file open on `fd`.
void FileMarkRemoveOn(int fd, const std::string& journal);
// Whether the journal a mark names is on the disk as the mark knows it.
Seen MarkLive(const Mark& m);
Status MarkRefusal(const std::string& file, const Mark& m);
// The refusal of `file` whose mark, or its journal (`what`), cannot be read.
Status UnreadableRefusal(const std::string& file, const std::string& what, int err);
// Removes the marks beside `file` and on it when they name `journal`.
void MarkRemove(const std::string& file, const std::string& journal);
// Takes out of `paths` each sealed file a later save wrote (into `later`).
Status Unsealed(const ParsedJournal& j, std::vector<std::string>& paths, std::vector<std::string>& later);

}  // namespace platform::journal
