/*
 * Keeps one process-wide table of areas, sorted by name, that registrations fill and the functions
 * here walk. A full reset calls each entry's reset; a folder change makes two passes, carries
 * first.
 */
#include "app/State.h"

#include <algorithm>
#include <map>

namespace app {
namespace {
struct Entry {
  ResetFn reset = nullptr;
  // AtFolderChange has no default constructor, so without this initialiser operator[] on the map
  // could not create an Entry.
  AtFolderChange atChange = AtFolderChange::LetGoAll();
};
// Filled by static initialisers of other files: created on first use.
std::map<std::string, Entry>& Registry() {
  static std::map<std::string, Entry> entries;
  return entries;
}
}  // namespace

void RegisterReset(const std::string& name, ResetFn reset, AtFolderChange atChange) {
  Registry()[name] = Entry{reset, atChange};
}

void ResetAllState() {
  // Called without a null check: each registration must pass a real function.
  for (const auto& [name, entry] : Registry()) entry.reset();
}

std::vector<std::string> ResetNames() {
  std::vector<std::string> names;
  for (const auto& entry : Registry()) names.push_back(entry.first);
  return names;
}

std::map<std::string, AtFolderChange> FolderChangeRules() {
  std::map<std::string, AtFolderChange> rules;
  for (const auto& [name, entry] : Registry()) rules.emplace(name, entry.atChange);
  return rules;
}

void LeaveDataFolder(bool reversed) {
  std::vector<const Entry*> order;
  for (const auto& entry : Registry()) order.push_back(&entry.second);
  if (reversed) std::reverse(order.begin(), order.end());
  for (const Entry* e : order)
    if (e->atChange.Carry()) e->atChange.Carry()();
  for (const Entry* e : order) {
    // Its carry, if it has one, has already run above.
    if (e->atChange.KeepsAll()) continue;
    // A leave replaces the reset, so whatever it does not clear survives.
    if (e->atChange.Leave())
      e->atChange.Leave()();
    else
      e->reset();
  }
}

}  // namespace app
