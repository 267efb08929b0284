#include "app/State.h"

#include <map>

namespace app {
namespace {
// Filled by static initialisers of other files: created on first use.
std::map<std::string, ResetFn>& Registry() {
  static std::map<std::string, ResetFn> resets;
  return resets;
}
}  // namespace

void RegisterReset(const std::string& name, ResetFn reset) { Registry()[name] = reset; }

void ResetAllState() {
  for (const auto& [name, reset] : Registry()) reset();
}

std::vector<std::string> ResetNames() {
  std::vector<std::string> names;
  for (const auto& entry : Registry()) names.push_back(entry.first);
  return names;
}

namespace {
std::map<std::string, FolderLeaveFn>& Leaves() {
  static std::map<std::string, FolderLeaveFn> leaves;
  return leaves;
}
}  // namespace

void RegisterFolderLeave(const std::string& name, FolderLeaveFn leave) { Leaves()[name] = leave; }

void LeaveDataFolder() {
  for (const auto& [name, leave] : Leaves()) leave();
}

std::vector<std::string> FolderLeaveNames() {
  std::vector<std::string> names;
  for (const auto& entry : Leaves()) names.push_back(entry.first);
  return names;
}

}  // namespace app
