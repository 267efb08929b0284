#pragma once
// The writes the transactions of this process hold, a state for each pump
// level (internal to the platform's journal code: everything else goes
// through Journal.h, and the file helpers through PendingWrites.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/PendingWrites.h"
#include "platform/Status.h"

namespace platform::journal {

using pending::FileKey;

// One file with held writes.
struct Held {
  FileKey key;
  std::string path;
  int64_t size = 0;      // size with the held writes
  int64_t zeroFrom = 0;  // disk bytes from here on read as zeros (a shortening)
  std::map<int64_t, std::string> regions;  // neither overlapping nor touching
};

// When a file made by a save came to be, as the file system tells it: its
// birth time where the file system keeps one; else the last change of its
// state (ctime), which a file made later has later, and which a file of the
// save changes only when it is written (it is then left, never another
// file removed in its place).
struct MadeBirth {
  int64_t sec = 0;
  uint32_t nsec = 0;
  bool birth = false;  // a birth time, not a ctime
  bool operator==(const MadeBirth&) const = default;
};

// A file a save made, as it was when it was made: its number and birth
// (MadeIdentity, `known` when they could be asked). A file put at its name
// since is another file.
struct MadeFile {
  std::string path;  // absolute
  FileKey key;
  MadeBirth born;
  bool known = false;
};

struct State {
  int depth = 0;
  int64_t writes = 0;   // writes held since the process started (a nested level's share)
  bool doomed = false;  // a nested level ended without committing
  // Set while the open transaction may not commit: a journal of an earlier
  // commit could not be undone. Kept until the outermost level ends.
  std::optional<Status> refused;
  std::vector<Held> files;
  std::vector<std::function<void()>> after;
  // Files made for the save: an undo of it removes them (the save's own undo
  // only while each is still the file made, where that is known).
  std::vector<MadeFile> made;
  // Files that did not exist before this transaction made them: removed
  // again unless a commit writes them. The first of them are known by a
  // descriptor kept open on each until the save is decided: while it is
  // open the file's identity is given to no other file (the number of one
  // removed is given to the next file made). The others (a save making very
  // many files keeps no more descriptors open) are known by their number
  // and their birth (MadeBirth), which no file made later shares.
  struct Made {
    MadeFile file;
    int fd = -1;
  };
  std::vector<Made> created;
  int64_t bytes = 0;
  // The outermost transaction has committed: what is written after it, while
  // it is still open, is a save of its own (a Transaction opened then is an
  // outermost one), never held for a commit that would not come.
  bool closed = false;
  // A transaction is open at the level and holds what is written (not closed).
  bool holding = false;
};

// The state of pump level n (made when first asked).
State& Level(int n);
// The level being worked on: a Transaction's own while it works, else the
// current pump level.
int CurrentLevel();
// The state of the level being worked on.
State& Cur();
// What is written at the level is held for its transaction's commit.
bool HoldingAt(const State& s);
void SetHolding(State& s, bool holding);
// Whether the transaction of any level holds what is written (read without
// walking the levels).
bool AnyLevelHolding();
// The number of levels made so far.
size_t LevelsMade();

// A Transaction's call works on the level the Transaction was opened at.
struct WorkOn {
  int saved;
  explicit WorkOn(int level);
  ~WorkOn();
  WorkOn(const WorkOn&) = delete;
  WorkOn& operator=(const WorkOn&) = delete;
};

// Held exclusively while a commit or a roll-back writes into the files,
// shared by the readers of committed bytes (ReadCommitted).
std::shared_mutex& ApplyLock();

}  // namespace platform::journal
