#include "platform/ListingFault.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {
std::mutex failMutex;
std::string failFolder;  // without "/" at its end
std::atomic<bool> failing{false};

std::string Trimmed(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}
}  // namespace

void FailListingsOf(const std::string& folder) {
  std::lock_guard<std::mutex> lock(failMutex);
  failFolder = folder.empty() ? std::string() : Trimmed(folder);
  failing = !failFolder.empty();
}

bool ListingFailsFor(const std::string& dir) {
  if (!failing.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(failMutex);
  return !failFolder.empty() && failFolder == Trimmed(dir);
}

}  // namespace platform
