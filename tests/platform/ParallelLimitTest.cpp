// The runs' own helper threads under a thread limit: a limited run works on
// no more threads than the limit, also after an unlimited run has started
// every helper the process's cores allow, and the limit goes with its owner.
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/Parallel.h"

namespace {

// The threads that took part in one run of many short, sleeping items.
size_t ThreadsOfARun() {
  std::mutex lock;
  std::set<std::thread::id> seen;
  platform::ParallelRun([&] {
    tbb::parallel_for(0, 256, [&](int) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const std::lock_guard<std::mutex> hold(lock);
      seen.insert(std::this_thread::get_id());
    });
  });
  return seen.size();
}

int AffinityCores() { return std::max(1, tbb::this_task_arena::max_concurrency()); }

TEST(ParallelLimit, ARunUsesNoMoreThreadsThanItsLimit) {
  // First a run without a limit, which starts a helper for every core.
  EXPECT_EQ(platform::ParallelCores(), AffinityCores());
  const size_t unlimited = ThreadsOfARun();
  EXPECT_GE(unlimited, 1u);
  EXPECT_LE(unlimited, size_t(AffinityCores()));

  struct Case {
    int limit;
    size_t most;  // threads the run may take
  };
  const Case cases[] = {{1, 1}, {2, 2}, {0, 1}, {-3, 1}, {1000, size_t(AffinityCores())}};
  for (const Case& c : cases) {
    const platform::ParallelThreadLimit limit(c.limit);
    EXPECT_EQ(platform::ParallelCores(), std::min<int>(int(c.most), AffinityCores())) << "limit " << c.limit;
    for (int round = 0; round < 3; ++round)
      EXPECT_LE(ThreadsOfARun(), c.most) << "limit " << c.limit << " round " << round;
  }
  // Every limit gone: the process's cores again.
  EXPECT_EQ(platform::ParallelCores(), AffinityCores());
}

TEST(ParallelLimit, LimitsNestAndTheOuterOneHoldsAgain) {
  {
    const platform::ParallelThreadLimit outer(2);
    EXPECT_EQ(platform::ParallelCores(), std::min(2, AffinityCores()));
    {
      const platform::ParallelThreadLimit inner(1);
      EXPECT_EQ(platform::ParallelCores(), 1);
      EXPECT_EQ(ThreadsOfARun(), 1u);
    }
    EXPECT_EQ(platform::ParallelCores(), std::min(2, AffinityCores()));
    EXPECT_LE(ThreadsOfARun(), 2u);
  }
  EXPECT_EQ(platform::ParallelCores(), AffinityCores());
}

// A run on the calling thread alone still runs the job's work whole, and an
// exception of the job comes back through the limited run.
TEST(ParallelLimit, ALimitedRunDoesAllItsWorkAndReturnsItsException) {
  const platform::ParallelThreadLimit limit(1);
  std::atomic<int> done{0};
  platform::ParallelRun([&] { tbb::parallel_for(0, 1000, [&](int) { done.fetch_add(1); }); });
  EXPECT_EQ(done.load(), 1000);
  EXPECT_THROW(platform::ParallelRun([] { throw std::runtime_error("止まりました"); }), std::runtime_error);
  done = 0;
  platform::ParallelRun([&] { tbb::parallel_for(0, 10, [&](int) { done.fetch_add(1); }); });
  EXPECT_EQ(done.load(), 10);
}

}  // namespace
