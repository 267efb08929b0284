/*
 * Builds the message for folders a walk passed over, and apart from that keeps the one folder
 * whose listings are made to fail. Each half has its own mutex and state. Folder names are
 * compared without their trailing slashes, so "/a/" and "/a" are one folder.
 */
#include "platform/ListingFault.h"

#include <atomic>
#include <mutex>
#include <set>

namespace platform {

namespace {
std::mutex failMutex;
std::string failFolder;  // without "/" at its end
std::atomic<bool> failing{false};

std::mutex toldMutex;
int toldScopes = 0;          // ListingSkipsToldOnce alive
std::set<std::string> told;  // the folders told while one lives

std::string Trimmed(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}
}  // namespace

Status ListingSkipsTell(const std::vector<ListingSkip>& skipped, const Status& before) {
  std::string detail;
  {
    std::lock_guard<std::mutex> lock(toldMutex);
    for (const ListingSkip& s : skipped) {
      const std::string folder = Trimmed(s.folder);
      // Outside a scope nothing is remembered, so the set is neither asked nor filled.
      if (toldScopes > 0 && !told.insert(folder).second) continue;
      if (!detail.empty()) detail += "\n";
      detail += folder + (s.error != 0 ? "（" + SystemReason(s.error) + "）" : std::string());
    }
  }
  if (detail.empty()) return before;
  const std::string passed = "次のフォルダーの中を調べられないため、このフォルダーとその中は飛ばしました。";
  if (before) return Status::Error(passed, detail);
  return Status::Error(before.Message(),
                       (before.Detail().empty() ? "" : before.Detail() + "\n") + passed + "\n" + detail);
}

ListingSkipsToldOnce::ListingSkipsToldOnce() {
  std::lock_guard<std::mutex> lock(toldMutex);
  ++toldScopes;
}

ListingSkipsToldOnce::~ListingSkipsToldOnce() {
  std::lock_guard<std::mutex> lock(toldMutex);
  // Nested scopes share one set, so an inner one ending forgets nothing.
  if (--toldScopes == 0) told.clear();
}

void FailListingsOf(const std::string& folder) {
  std::lock_guard<std::mutex> lock(failMutex);
  failFolder = folder.empty() ? std::string() : Trimmed(folder);
  failing = !failFolder.empty();
}

bool ListingFailsFor(const std::string& dir) {
  // Spares ordinary listings the lock. The folder is checked again under it, since it may have
  // been cleared in between and an empty dir would then match.
  if (!failing.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(failMutex);
  return !failFolder.empty() && failFolder == Trimmed(dir);
}

}  // namespace platform
