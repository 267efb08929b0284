#include "ThreadRefusal.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {
std::atomic<bool> Refusing{false};
std::atomic<int> Refused{0};
std::atomic<int> RefuseAt{0};  // the start to refuse, counted down to 1
}  // namespace

namespace velmora_test {
void RefuseThreads(bool refuse) { Refusing = refuse; }
void RefuseThreadNumber(int n) { RefuseAt = n; }
int RefusedThreads() { return Refused; }
}  // namespace velmora_test

// Every start of a thread in the program comes here first (the program's own
// definition comes before the system library's), then goes on to the system's.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  if (Refusing || (RefuseAt.load() > 0 && RefuseAt.fetch_sub(1) == 1)) {
    ++Refused;
    return EAGAIN;
  }
  return next(thread, attr, start, arg);
}
