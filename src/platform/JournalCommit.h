#pragma once
// The commit of the writes a level holds: the journal written, the files
// written, the journal removed (internal to the platform's journal code).
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace platform::journal {

// Commits what the level being worked on holds; never throws.
Status CommitNow();
// Drops what the level being worked on holds (the files it made go).
void Drop();
// The data folder (JournalHomeSet).
void SetHome(const std::string& folder);

// Tests (Journal.h's hooks): what the next commit is to meet.
struct CommitFailures {
  int64_t journalAfter = -1;  // its journal's write fails after n bytes
  int64_t applyAfter = -1;    // its writes into the files stop after n bytes
  bool applyCrash = false;    // ... as if the process died there
  int threadStarts = 0;       // this many flush threads cannot start
  bool flush = false;         // every flush of its files fails
  bool removal = false;       // its journal cannot be removed
  bool crashAfterWrites = false;
};
CommitFailures& NextCommitFailures();

}  // namespace platform::journal
