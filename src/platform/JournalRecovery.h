#pragma once
// The undo of saves cut short: the journals found on the disk, those a failed
// commit left, the marks beside the files outside a journal's folder, and
// what a journal that cannot be undone refuses, decided here alone (internal
// to the platform's journal code).
#include <string>
#include <vector>

#include "platform/DiskChange.h"
#include "platform/JournalState.h"
#include "platform/Status.h"

namespace platform::journal {

// Where a recovery may write. `folder`: inside it only (the folder being
// recovered, or the data folder for the folders below it). `takeOutside`:
// the start, which takes the folder of a file outside the data folder that
// a journal of the data folder names (a book kept outside it, written by the
// save cut short) beside the data folder before it undoes the journal.
struct Bound {
  std::string folder;
  bool takeOutside = false;
};

// A journal of this process's own commit undone (from the bytes it wrote when
// given, else from its file), without throwing. `made`: the files the commit
// made for its save, as it knew them (MadeByTheSave).
Status RecoverOneNoThrow(const std::string& folder, const std::string& journal, bool applyHeld = false,
                         const std::string* held = nullptr, bool foreign = false,
                         const std::vector<MadeFile>* made = nullptr);
// Remembers a journal that could not be undone: until it is, no commit
// writes and no file of `folders` opens.
void Leave(const std::string& journal, const std::string& folder, std::vector<std::string> folders, Status why,
           const std::string* held = nullptr, bool foreign = false);
bool HasLeft();
// Tries once more to undo every journal left; the first failure.
Status RecoverLeft();
// A save refused while a journal left cannot be undone, telling why.
Status RefusedFor(const Status& why);
// Refuses `file` of `folder` ("": the folder's files) while a save cut short
// there, or in a folder above it, could not be undone (tried again first).
Status CoveredCheck(const std::string& folder, const std::string& file);
// JournalMarkCheck; `sweep`: asked for every mark of a folder. A mark of a
// save of this program's own data folder cut short by an earlier run
// refuses nothing at an open (the start undoes it, as it does the folder's
// files; where it could not, the folder is refused, and the file with it);
// `undoOwn` (the first write of the file in a save) undoes it first, and
// refuses the file when that cannot be done; `undone` then says it was.
Status MarkCheck(const std::string& file, bool sweep, bool undoOwn = false, bool* undone = nullptr);
// The same for the file its caller reached at `at` (JournalMarkCheckAt), and
// for the file open on `fd` (named `file`: its first write in a save).
Status MarkCheckAt(const disk::Place& at);
Status MarkCheckOn(int fd, const std::string& file, bool undoOwn = false, bool* undone = nullptr);
// The marks of `folder`, each asked: the first refusal.
Status MarksOf(const std::string& folder, bool sweep);
// JournalRecover, JournalRecoverWithSubfolders, JournalRecoverOnce.
Status RecoverAt(const std::string& folder);
Status RecoverWithSubfolders(const std::string& folder);
Status RecoverOnce(const std::string& folder);
// Forgets the journals left, the folders refused and the folders checked.
void ResetRecovery();
// Tests: the next n undos fail.
void FailUndosForTest(int n);

}  // namespace platform::journal
