#include "platform/Parallel.h"

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {
std::mutex Lock;
bool Given = false;   // the system gave the threads once: oneTBB has (or will start) its own
bool Serial = false;  // it refused them: oneTBB stays on the calling thread

// Whether the system gives `n` threads at once, as oneTBB would hold them.
bool ThreadsGiven(int n) {
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  std::vector<std::thread> started;
  bool given = true;
  try {
    started.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
      started.emplace_back([&] {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [&] { return go; });
      });
  } catch (const std::system_error&) {
    given = false;
  } catch (const std::bad_alloc&) {
    given = false;
  }
  {
    const std::lock_guard<std::mutex> hold(m);
    go = true;
  }
  cv.notify_all();
  for (std::thread& t : started) t.join();
  return given;
}
}  // namespace

void ParallelReady() {
  const std::lock_guard<std::mutex> hold(Lock);
  if (Given || Serial) return;
  const int workers = tbb::this_task_arena::max_concurrency() - 1;
  if (workers <= 0 || ThreadsGiven(workers)) {
    Given = true;
    return;
  }
  Serial = true;
  // Never lifted: with the limit gone oneTBB would start its threads again
  // (at the latest when the limit ends with the process) and end the process
  // when they are refused.
  static tbb::global_control* const oneThread =
      new tbb::global_control(tbb::global_control::max_allowed_parallelism, 1);
  (void)oneThread;
}

bool ParallelSerial() {
  const std::lock_guard<std::mutex> hold(Lock);
  return Serial;
}

}  // namespace platform
