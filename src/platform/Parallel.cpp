#include "platform/Parallel.h"

#include <tbb/collaborative_call_once.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace platform {

namespace {
std::atomic<bool> Refused{false};
std::atomic<int> ThreadLimit{0};  // 0: the cores of the process's affinity
thread_local bool InRun = false;

// Marks the thread as one of a run's while it works for it.
struct RunThread {
  bool was = InRun;
  RunThread() { InRun = true; }
  ~RunThread() { InRun = was; }
};

// The helper threads, started by the runs themselves (on the thread calling
// the run, where a refusal can be caught) and kept between runs, parked.
// They are never ended: the pool lives as long as the process.
struct Pool {
  pid_t owner = ::getpid();  // a child made by fork has none of the threads
  std::mutex run;            // one run at a time uses the helpers
  std::mutex lock;
  std::condition_variable wake, left;
  int threads = 0;
  uint64_t generation = 0;                 // one more for every run handed to the helpers
  const std::function<void()>* help = nullptr;  // what the helpers do for the run
  int seats = 0;                                // helpers the run may still take in
  int working = 0;                              // helpers taken in and not yet back from the run

  // `seen`: the run handed out when the helper was started (it takes the next).
  void Helper(uint64_t seen) {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [&] { return generation != seen; });
      seen = generation;
      if (seats == 0) continue;  // the run has all the helpers it may have: stay parked
      --seats;
      const std::function<void()>* what = help;
      hold.unlock();
      {
        const RunThread mine;
        (*what)();
      }
      hold.lock();
      if (--working == 0) left.notify_all();
    }
  }

  // Starts helpers up to `wanted`; stops at the first the system refuses.
  void TopUp(int wanted) {
    while (threads < wanted) {
      uint64_t now;
      {
        const std::lock_guard<std::mutex> hold(lock);
        now = generation;
      }
      try {
        std::thread(&Pool::Helper, this, now).detach();
      } catch (const std::system_error&) {
        Refused = true;
        return;
      } catch (const std::bad_alloc&) {
        Refused = true;
        return;
      }
      const std::lock_guard<std::mutex> hold(lock);
      ++threads;
    }
  }
};

Pool* ThePool() {
  static std::mutex made;
  static Pool* pool = nullptr;
  const std::lock_guard<std::mutex> hold(made);
  if (!pool || pool->owner != ::getpid()) pool = new Pool;  // a forked child's own (the parent's is left)
  return pool;
}

// oneTBB starts no worker of its own, ever: its limit of one thread is set
// before the first run and never lifted (with the limit gone it would start
// its workers, at the latest when the limit ended with the process).
void KeepOneTbbToTheThreadsGiven() {
  static tbb::global_control* const oneThread =
      new tbb::global_control(tbb::global_control::max_allowed_parallelism, 1);
  (void)oneThread;
}
}  // namespace

int ParallelCores() {
  const int cores = std::max(1, tbb::this_task_arena::max_concurrency());
  const int limit = ThreadLimit.load();
  return limit > 0 ? std::min(limit, cores) : cores;
}

ParallelThreadLimit::ParallelThreadLimit(int threads) : was_(ThreadLimit.exchange(std::max(1, threads))) {}

ParallelThreadLimit::~ParallelThreadLimit() { ThreadLimit.store(was_); }

bool ParallelSerial() { return Refused.load(); }

void ParallelRun(const std::function<void()>& job) {
  if (InRun) {
    job();
    return;
  }
  KeepOneTbbToTheThreadsGiven();
  Pool& pool = *ThePool();
  std::unique_lock<std::mutex> mine(pool.run, std::try_to_lock);
  if (!mine.owns_lock()) {
    // Another thread's run has the helpers: this one goes on alone.
    const RunThread alone;
    job();
    return;
  }
  const int helpers = ParallelCores() - 1;
  pool.TopUp(helpers);
  // The job runs here, on the calling thread. Once it has begun the helpers
  // join its oneTBB work (a collaborative call: one thread runs the job, the
  // others help with what it starts) and come back when it ends.
  tbb::collaborative_once_flag flag;
  std::exception_ptr error;
  std::function<void()> body;
  const std::function<void()> help = [&] { tbb::collaborative_call_once(flag, body); };
  body = [&] {
    int seated;
    {
      const std::lock_guard<std::mutex> hold(pool.lock);
      pool.help = &help;
      // Helpers parked beyond the run's limit (started by an earlier run
      // without one) wake, find no seat and park again.
      seated = pool.seats = pool.working = std::min(pool.threads, helpers);
      ++pool.generation;
    }
    if (seated > 0) pool.wake.notify_all();
    try {
      job();
    } catch (...) {
      error = std::current_exception();  // thrown on once the helpers are back
    }
  };
  {
    const RunThread running;
    tbb::collaborative_call_once(flag, body);
  }
  {
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.left.wait(hold, [&] { return pool.working == 0; });
    pool.help = nullptr;
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace platform
