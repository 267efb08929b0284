#include "platform/JournalState.h"

#include <deque>

#include "platform/Pump.h"

namespace platform::journal {

// The transaction state of each pump level (Pump.h): a transaction belongs
// to the level it was opened at, and what is written at a level is held by
// that level's transaction, or is a save of its own when none is open there.
// A window's save made while a long run pumps is so never held in the run's
// batch. A level's state stays allocated (its place in the deque) once made.
std::deque<State> Levels;
// The level a Transaction's own call works on (-1: the current pump level).
int Working = -1;
// The levels whose transaction holds what is written (Transaction::Active,
// read without walking the levels).
std::atomic<int> HoldingLevels{0};

size_t LevelsMade() { return Levels.size(); }

State& Level(int n) {
  while (Levels.size() <= static_cast<size_t>(n)) Levels.emplace_back();
  return Levels[static_cast<size_t>(n)];
}
int CurrentLevel() { return Working >= 0 ? Working : PumpLevel(); }

WorkOn::WorkOn(int level) : saved(Working) { Working = level; }
WorkOn::~WorkOn() { Working = saved; }

bool AnyLevelHolding() { return HoldingLevels.load(std::memory_order_relaxed) > 0; }
// The state of the level being worked on.
State& Cur() { return Level(CurrentLevel()); }

// What is written at the level is held for its transaction's commit.
bool HoldingAt(const State& s) { return s.holding; }
void SetHolding(State& s, bool holding) {
  if (s.holding == holding) return;
  s.holding = holding;
  HoldingLevels.fetch_add(holding ? 1 : -1, std::memory_order_relaxed);
}

// Held exclusively while a commit or a roll-back writes into the files,
// shared by the readers of committed bytes (CommittedReadLock).
std::shared_mutex ApplyMutex;

std::shared_mutex& ApplyLock() { return ApplyMutex; }

}  // namespace platform::journal
