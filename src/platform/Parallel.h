#pragma once
// The runs on every core. oneTBB is never left to start a thread of its own:
// when the system refuses it one it ends the process (it cannot report it),
// and a refusal may come at any time, on any of its threads. So every run
// starts its helper threads itself, on the calling thread, where a refusal is
// an exception like any other; the helpers it got join the run's oneTBB work,
// and a run that got none goes on on the calling thread alone, with the same
// results, only slower.
//
// Every call into oneTBB that runs work (parallel_for, a task_group) is made
// inside ParallelRun.
#include <functional>

namespace platform {

// Runs `job` on the calling thread; the oneTBB work it starts is shared with
// the helper threads the system gives. An exception of `job` comes back here,
// once the helpers are gone. From inside a run (on any of its threads) `job`
// runs as it is, on the run's threads.
void ParallelRun(const std::function<void()>& job);
// The threads a run asks for, the calling thread counted: the cores the
// process may run on (its affinity), or fewer under a ParallelThreadLimit.
int ParallelCores();
// While it lives, every run uses at most `threads` threads, the calling
// thread counted (at least 1): a run starts no helper beyond that and takes
// in none of those an earlier run started. For timing a run on fewer cores
// than the process has; the program itself sets none. Limits nest: the one made last holds until
// it goes, then the one before it holds again.
class ParallelThreadLimit {
 public:
  explicit ParallelThreadLimit(int threads);
  ~ParallelThreadLimit();
  ParallelThreadLimit(const ParallelThreadLimit&) = delete;
  ParallelThreadLimit& operator=(const ParallelThreadLimit&) = delete;

 private:
  int was_;
};
// True once the system refused a helper thread to a run (that run went on
// with the threads it had).
bool ParallelSerial();

}  // namespace platform
