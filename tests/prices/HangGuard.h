#pragma once
// A limit on how long a test step may run: a step that loops for ever ends
// the test program with its name instead of holding the whole run until the
// time limit of ctest.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace prices_test {

class HangGuard {
 public:
  HangGuard(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
    watcher_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(m_);
      if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
      std::fprintf(stderr, "\nFAILED: %s did not end within %lld s\n", what_.c_str(),
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(1);
    });
  }
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_one();
    watcher_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::string what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace prices_test
