#pragma once
// All-or-nothing updates of records inside existing files.
//
// A Transaction holds every write made while it is open: record writes through
// RecordFile, and whole-file saves (WriteFileAtomic) of files that exist. Reads
// in this process see the held writes; the files on disk do not change. A
// file is known where it is (FileLook.h), whatever name it was reached by: a
// file reached through a symbolic link is the file the link leads to, for
// the journal, its seals and marks, the refusals and the undo alike. A file
// whose size or place cannot be told is not written (the write fails). On
// Commit() the writes go to the files in three steps:
//   1. the old bytes of every region about to change, and the old size of each
//      file, are written to a journal and flushed to the disk with its folder.
//      The journal stands in the deepest folder holding every file of the
//      commit (those in the data folder, see JournalHomeSet), named after the
//      first of them written there ("<file>.jnl"), and names those files
//      relative to its own folder: a folder moved or copied with a journal
//      rolls back its own files, never the files of the folder it came from.
//      A file outside that folder (a book kept outside the data folder, a
//      file of a folder linked into it from another disk) is named by its
//      path and sealed: the journal records what the file held
//      and what the save writes into it, and a mark beside the file
//      ("<file>.jnlmark") and on the file itself (in its attributes, seen
//      through every name of it) names the journal while the save is under
//      way; so is a file another data folder reaches by a name of its own.
//      Such a file is held while the save reads and writes it (the system's
//      lock on the file itself, SharedFile.h), and its marks are claimed:
//      each made only where none stands (a stale one, whose journal is gone,
//      taken off first), the one on the file read back; another save's
//      under way refuses this one. Where the file system keeps no marks on
//      files, the hold alone keeps two saves apart, and a reader of the
//      file meets it (JournalMarkCheck) rather than a save half written;
//   2. the regions are written into the files and each file is flushed;
//   3. the journal is removed.
// The journal stays open and locked until the commit ends: another program
// meeting it (on a folder two data folders share through links) leaves a
// save under way alone, and reads none of its files until it is done.
// A process that dies in step 2 leaves the journal; JournalRecover (run by the
// start-up, and by the first open of any file of a folder this process
// holds, see JournalRecoverOnce) writes the old bytes
// back, so every file is entirely as before or entirely as after the commit. A
// process that dies before step 2 leaves the files untouched. The journal
// goes first, then the marks: a mark whose journal is gone marks nothing.
//
// While the journal is on the disk every program refuses a marked file
// (JournalMarkCheck: any open of it, any commit writing it): the save is
// undone by the program of the journal's folder alone, and nothing is saved
// over it first. An undo writes a sealed file back only while it holds
// nothing but what the save cut short wrote over what was there before: a
// file saved again since (by a program that met no mark) is left as that
// save made it, and the undo says so.
//
// A commit that fails in step 2 or 3 (a write or a flush, or the journal
// cannot be removed) writes the old bytes back itself before it returns. When
// even that fails its journal stays on disk, and until it can be applied no
// later commit writes anything (it fails, telling why) and no file of its
// folders opens: every new Transaction, and every open, tries it again. A
// journal left on disk is never written over, nor removed by a commit that
// did not make it: one whose journal's name holds a file it cannot open
// (which may be such a journal) fails, and that file refuses the later
// saves as a journal left does until it is read and undone. A save removes
// only files it made itself (its journal, its marks, the files it made),
// each known by what it is, never by its name alone.
//
//   {
//     platform::Transaction tx;             // one journal for the whole save
//     for (...) ThrowIfFailed(file.Write(n, &rec));
//     ThrowIfFailed(tx.Commit());
//   }                                       // not committed: writes dropped
//
// A write outside any Transaction is a transaction of its own (three flushes):
// open one around a loop of writes. A Transaction opened while another is open
// joins it: its Commit() only marks it done and the outermost commits; one that
// held writes and ended without Commit() makes the outermost Commit() fail.
// A long run commits in batches with CommitIfDue, which leaves the
// transaction open for more writes. Commit() ends what the transaction
// holds: a write made after it while the transaction is still open is not
// held for a commit that would not come (and dropped, a file it made
// removed, when the transaction ends), but is a save of its own, written at
// once; a Transaction opened then is an outermost one of its own.
//
// A transaction belongs to the pump level it was opened at (Pump.h): a long
// run that keeps its batch open while it lets the windows handle their
// events (ProcessMessages) holds only what the run writes. What a window
// writes in that pump is held by a transaction the window opened there, or
// else is a save of its own, written at once: it is on disk, or refused and
// told, when the command returns, and the run's commit (or its failure)
// does not touch it. A save there of a file a transaction of a lower level
// holds (its writes, a whole file it replaces, a file it made) is refused,
// naming the file, and nothing of it is written. Reads see the writes every
// level holds.
// One thread writes: the held writes are not shared between threads.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Status.h"

namespace platform {

class Transaction {
 public:
  Transaction();
  ~Transaction();  // an outermost transaction not committed drops its writes
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Makes the held writes durable (see above); what is written after it is
  // a save of its own. Nested: marks this level done.
  // On failure nothing was written (or everything was written back) and the
  // held writes are dropped. Never throws: an exception inside the commit
  // (no thread to flush with, no memory) is a failure like the others.
  Status Commit();
  // Commits when the last commit (or the start) is at least `every` ago, or
  // more than `bytes` are held: a long run commits in batches this way, each
  // batch whole. Nested: does nothing.
  Status CommitIfDue(std::chrono::milliseconds every = std::chrono::seconds(1), int64_t bytes = int64_t(32) << 20);
  // Drops the writes held so far; the transaction stays open.
  void Rollback();
  // Bytes held in memory so far.
  int64_t PendingBytes() const;
  // Runs `action` after the outermost commit that writes what is held now
  // (dropped with the writes on rollback). For steps that must not happen
  // unless the writes are in place, such as moving a day file away.
  void AfterCommit(std::function<void()> action);
  // True while a transaction is open in this process, at any pump level,
  // and holds what is written (not after its Commit()).
  static bool Active();
  // True while what is written now is held for a commit: a transaction of
  // the current pump level is open and holds what is written. Else a write
  // is a save of its own.
  static bool Holding();

 private:
  int level_;  // the pump level it was opened at
  bool outermost_;
  bool reopened_;  // opened inside a transaction that had committed
  bool done_ = false;
  int64_t writesAtStart_;
  std::chrono::steady_clock::time_point lastCommit_ = std::chrono::steady_clock::now();
};

// Runs `action` once what was written so far is on disk: at once when
// nothing is held at the current pump level (Transaction::Holding() is
// false), else after that level's outermost commit (dropped with the writes
// when that is undone). A window's "typed, not saved" mark is
// cleared so, and stays when a larger save it took part in is undone.
void WhenWritten(std::function<void()> action);

// Reads bytes of a file that a commit on another thread may be writing to:
// the commit's writes, and a roll-back's, land wholly before or wholly after
// the read, which sees committed bytes only, never the writes a transaction
// holds. The bytes read (fewer at the end of the file), -1 on an error.
int64_t ReadCommitted(int fd, void* buf, int64_t bytes, int64_t offset);

// Rolls back every journal left in `folder` and removes it, writing only the
// files inside the folder (and, for a journal still where it was written,
// the files it names outside). Journals that were never completed are
// removed without touching any file. A journal that cannot be read, or is
// whole but of no use (a size or a place in it beyond any file a save
// writes: damaged, or made by something else), is refused naming it, and
// stays: nothing that cannot be read is taken for no journal. The other
// journals are undone still. The stale marks of the folder go (a live one
// refuses only its own file, JournalMarkCheck). A failure leaves the journal for the
// next try; so does a journal of an earlier form that names a file outside
// the folder by an absolute path (the folder was moved or copied): it is
// refused, with the reason, rather than written outside. A journal naming a
// file of a data folder this process does not hold (FolderLockCovers) is
// refused and stays; until it can be undone, no commit writes anything and
// no file of its folders opens, as for a journal a failed commit left.
// A journal that stays (it cannot be read, is of no use, or its undo
// failed) may name any file of its folder or of a folder below it, and a
// folder that cannot be listed may hold such a journal: until a later try
// undoes it (or lists the folder and undoes what it holds), every file of
// that folder and of every folder below it is refused at its open and at
// a commit that writes it, telling why; each such open and commit tries
// again first.
Status JournalRecover(const std::string& folder);
// The same for the folder and every folder below it that is its own
// (FolderLockTree: a folder a symbolic link of it leads to included, once,
// where it is), every journal writing inside `folder` only: the start-up
// runs it on the data folder before it opens any file. A journal there that
// names a file outside the data folder (a book kept elsewhere, written by
// the save cut short) first takes that file's folder beside the data folder
// (FolderLockSideTake), when none is held there yet: that save is undone like
// any other; another program holding that folder refuses it as above.
// A folder of the tree that cannot be listed is told once, naming it, and
// every other folder is still repaired.
Status JournalRecoverWithSubfolders(const std::string& folder);
// The same, once per folder and process: the file helpers call it before they
// open a file of the folder. Only for a folder this process holds
// (FolderLockCovers): a file read from another program's folder leaves that
// program's journals alone.
Status JournalRecoverOnce(const std::string& folder);
// Name of the journal of a file.
std::string JournalPathOf(const std::string& filePath);
// Fails, naming the file and the journal, while a save of `file` whose
// journal stands in another folder is cut short and not undone yet (a mark
// beside the file names that journal, and it is on the disk). One of this
// program's own failed saves, in a folder it holds, is undone first when it
// can be. A stale mark is removed where this process writes. A mark, or the
// journal it names, that cannot be read refuses the file as well, naming
// what cannot be read. A mark refuses its own file and no other; the file
// refused, the folder held beside the data folder for it is let go (the
// program of the journal takes it to undo the save). The file helpers ask
// it at every open, and a commit of every file it writes.
Status JournalMarkCheck(const std::string& file);
// The same for the file its caller reached: `name` in the folder open on
// `dir` (AT_FDCWD: `name` a path as given), `shown` naming it. The file is
// opened from there once, and its marks asked of what it is.
Status JournalMarkCheckAt(int dir, const std::string& name, const std::string& shown);
// The same for the file open on `fd` (named `file`), opened by its caller
// to read it after its folder's journals were rolled back.
Status JournalMarkCheckOn(int fd, const std::string& file);
// The same for every marked file of `folder` (the first refusal), letting
// no folder go; its stale marks are removed.
Status JournalMarksIn(const std::string& folder);
// The data folder: a commit that writes files in it keeps its journal there
// (or in a folder below), even when it writes a file elsewhere too. Such a
// file outside is written back only by the journal in the folder where it was
// written (not by a copy of the folder, nor after the folder was moved).
void JournalHomeSet(const std::string& folder);

// Tests: the next commit's journal write fails after n bytes (-1: off). The
// next commit stops after writing n bytes into the files (-1: off): as a write
// error (the commit writes the old bytes back and fails), or with `crash` as if
// the process died there (the journal and the torn files are left as they are).
// ResetJournalState drops any open transaction's writes, turns the hooks off
// and forgets which folders were checked.
void FailNextJournalWriteAfter(int64_t n);
void FailNextCommitApplyAfter(int64_t n, bool crash = false);
// Tests: the next n starts of a thread that flushes a file fail as when the
// system has no thread to give (std::system_error, EAGAIN).
void FailNextFlushThreadStarts(int n);
// Tests: the next commit writes its files, then every flush of them reports
// an I/O error.
void FailNextCommitFlush();
// Tests: the next n roll-backs from a journal (a commit undoing its writes,
// or a recovery) fail as a write error and leave the files as they are.
void FailNextJournalUndos(int n);
// Tests: the next commit cannot remove its journal, and the journal, emptied,
// cannot be flushed either (its bytes may be gone from the disk).
void FailNextJournalRemoval();
// Tests: the next commit writes and flushes its files, then stops as if the
// process died there (its journal left on the disk).
void CrashNextCommitAfterWrites();
// Tests: the next n opens of `path` as a mark or a journal (to read it: the
// mark beside a file, the mark on the file `path` itself, the journal a mark
// names, a journal found in a folder; or to make it: a commit's journal or
// mark) fail with an I/O error ("": off).
void FailNextOpensOf(const std::string& path, int n = 1);
void ResetJournalState();

}  // namespace platform
