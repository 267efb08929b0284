// Journal.h's functions over the journal code's parts: the writes each
// pump level holds (JournalState), their commit (JournalCommit), the
// journal's form (JournalFormat), the marks (JournalMarks), the undo of a
// save cut short (JournalRecovery) and the files a save made (MadeFiles).
#include "platform/Journal.h"

#include <shared_mutex>

#include "platform/DiskChange.h"
#include "platform/FileLook.h"
#include "platform/JournalCommit.h"
#include "platform/JournalFormat.h"
#include "platform/JournalRecovery.h"
#include "platform/JournalState.h"
#include "platform/PendingWrites.h"
#include "platform/Pump.h"
#include "platform/SharedFile.h"

namespace platform {

using namespace journal;

// ---- Transaction

int64_t ReadCommitted(int fd, void* buf, int64_t bytes, int64_t offset) {
  const std::shared_lock<std::shared_mutex> committed(ApplyLock());
  const int64_t got = PreadAll(fd, static_cast<char*>(buf), bytes, offset);
  if (got > 0 && ReadableBytes(fd, offset, got) < got) {  // a read error made for a test
    errno = EIO;
    return -1;
  }
  return got;
}

Transaction::Transaction() : level_(PumpLevel()) {
  State& s = Level(level_);
  outermost_ = s.depth == 0 || s.closed;
  reopened_ = s.depth > 0 && s.closed;
  writesAtStart_ = s.writes;
  const WorkOn work(level_);
  // opened inside a transaction that has committed: a save of its own
  if (reopened_) s.closed = false;
  ++s.depth;
  SetHolding(s, true);
  // A save begins only once every journal an earlier commit left is undone,
  // before it reads anything: otherwise it commits nothing.
  if (outermost_ && HasLeft()) {
    if (Status st = RecoverLeft(); !st) s.refused = RefusedFor(st);
  }
}

Transaction::~Transaction() {
  const WorkOn work(level_);
  State& s = Cur();
  // A nested level that held writes and ended without committing (an error
  // left it) spoils the whole save.
  if (!done_ && !outermost_ && s.writes != writesAtStart_) s.doomed = true;
  if (--s.depth == 0 || reopened_) {
    Drop();
    s.refused.reset();
    // a save of its own ended: the transaction around it stays committed
    s.closed = s.depth > 0;
    SetHolding(s, false);
  }
}

Status Transaction::Commit() {
  if (!outermost_) {
    done_ = true;
    return {};
  }
  const WorkOn work(level_);
  Status st = CommitNow();
  // Done: a write made after it while the transaction is still open is a
  // save of its own, written at once, never dropped with the transaction.
  Cur().closed = true;
  SetHolding(Cur(), false);
  return st;
}

Status Transaction::CommitIfDue(std::chrono::milliseconds every, int64_t bytes) {
  if (!outermost_) return {};
  const WorkOn work(level_);
  const auto now = std::chrono::steady_clock::now();
  if (now - lastCommit_ < every && Cur().bytes <= bytes) return {};
  lastCommit_ = now;
  return CommitNow();
}

void Transaction::Rollback() {
  const WorkOn work(level_);
  if (outermost_) Drop();
  else Cur().doomed = true;
}

int64_t Transaction::PendingBytes() const { return Level(level_).bytes; }

void Transaction::AfterCommit(std::function<void()> action) {
  State& s = Level(level_);
  if (!HoldingAt(s)) {
    action();  // committed: nothing is held, what was written is on the disk
    return;
  }
  s.after.push_back(std::move(action));
}

void WhenWritten(std::function<void()> action) {
  State& s = Cur();
  if (!HoldingAt(s))
    action();
  else
    s.after.push_back(std::move(action));
}

bool Transaction::Active() { return AnyLevelHolding(); }

bool Transaction::Holding() { return HoldingAt(Cur()); }

void JournalHomeSet(const std::string& folder) { SetHome(folder); }

void FailNextJournalWriteAfter(int64_t n) { NextCommitFailures().journalAfter = n; }

void FailNextCommitApplyAfter(int64_t n, bool crash) {
  NextCommitFailures().applyAfter = n;
  NextCommitFailures().applyCrash = crash;
}

void FailNextFlushThreadStarts(int n) { NextCommitFailures().threadStarts = n; }

void FailNextCommitFlush() { NextCommitFailures().flush = true; }

void FailNextJournalUndos(int n) { FailUndosForTest(n); }

void FailNextJournalRemoval() { NextCommitFailures().removal = true; }

void CrashNextCommitAfterWrites() { NextCommitFailures().crashAfterWrites = true; }

void FailNextOpensOf(const std::string& path, int n) { FailOpensForTest(path, n); }

void ResetJournalState() {
  for (size_t n = 0; n < LevelsMade(); ++n) {
    const WorkOn work(static_cast<int>(n));
    State& s = Cur();
    Drop();
    s.refused.reset();
    s.depth = 0;
    s.closed = false;
    s.writes = 0;
    s.madeLeft = Status();
    SetHolding(s, false);
  }
  NextCommitFailures() = {};
  FailNextOpensOf("", 0);
  disk::FailNextLocks(0);
  SharedAsksFailForTest(0);
  MountTableFailsForTest(false);
  disk::MarksRefused(false);
  disk::FailReadCall(-1);
  disk::FailFlushCall(-1);
  disk::NoReplaceRefused(false);
  disk::WatchSteps({});
  ResetLookFailures();
  ResetRecovery();
}

std::string JournalPathOf(const std::string& filePath) { return JournalName(filePath); }

Status JournalRecover(const std::string& folder) { return RecoverAt(folder); }

Status JournalRecoverWithSubfolders(const std::string& folder) { return RecoverWithSubfolders(folder); }

Status JournalRecoverOnce(const std::string& folder) { return RecoverOnce(folder); }

Status JournalMarkCheck(const std::string& file) { return MarkCheck(file, false); }

Status JournalMarkCheckAt(int dir, const std::string& name, const std::string& shown) {
  return MarkCheckAt({dir, name, shown});
}

Status JournalMarkCheckOn(int fd, const std::string& file) { return MarkCheckOn(fd, file); }

Status JournalMarksIn(const std::string& folder) { return MarksOf(folder, true); }

}  // namespace platform
