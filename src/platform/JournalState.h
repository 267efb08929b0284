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


// One file with held writes.
struct Held {
  FileId key;
  std::string path;   // where the file is (links resolved): what it is known by
  std::string named;  // the name it was reached by: a write by it is checked as well
  int64_t size = 0;      // size with the held writes
  int64_t zeroFrom = 0;  // disk bytes from here on read as zeros (a shortening)
  std::map<int64_t, std::string> regions;  // neither overlapping nor touching
};

// A file a save made, as it was when it was made, known by what it is: its
// number with its birth time, where the file system keeps one; else with a
// mark of the save's own in the file's attributes (`token`); the first files
// a save makes are known by a descriptor kept open on each as well (State::
// Made). None of these is ever another file's: a file put at its name since,
// even one given the same number, is another file, and stays. `known` when
// one of them was taken.
struct MadeFile {
  std::string path;  // where the file is (absolute, links resolved)
  FileId key;
  Birth born;
  std::string token;  // the save's mark in the file's attributes ("": none)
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
  // many files keeps no more descriptors open) are known as MadeFile says.
  struct Made {
    MadeFile file;
    int fd = -1;
  };
  std::vector<Made> created;
  // A file made anew that a drop could not remove (it could not be told to be
  // the one made): told with the commit's failure.
  Status madeLeft;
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
