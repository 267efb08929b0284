#pragma once
// Process state by area. Each area keeps its process-wide values in one struct
// whose member initialisers are the start values, defines the struct's
// instance in its header and registers how to put it back:
//
//   struct ListStateType { int32_t MeigaraCount = 0; ... };
//   inline ListStateType ListState;
//   inline const app::StateReset ListStateReset{"store/ListIO", [] { app::Renew(ListState); }};
//   inline int32_t& MeigaraCount = ListState.MeigaraCount;  // the name the code uses
//
// ResetAllState runs every registered reset; every test starts with it.
#include <memory>
#include <string>
#include <vector>

namespace app {

using ResetFn = void (*)();

// Registers an area's reset under a name (a second registration of the name replaces the first).
void RegisterReset(const std::string& name, ResetFn reset);
// Puts every registered area back to its start values.
void ResetAllState();
// The registered names, sorted.
std::vector<std::string> ResetNames();

// Registers at start-up; defined next to the state it resets.
struct StateReset {
  StateReset(const char* name, ResetFn reset) { RegisterReset(name, reset); }
};

// A change of data folder. What an area holds of the folder in use (records
// read from it, files open in it, paths into it, a window's working copy) is
// let go before the program takes the new folder, so that nothing of the
// folder left is shown or written again; the new folder's stores are then read
// as at a start. Each area registers what it lets go next to that state, as
// it registers its reset:
//
//   inline const app::FolderLeave ListFolderLeave{"store/ListIO", [] { app::Renew(ListState); }};
using FolderLeaveFn = void (*)();
void RegisterFolderLeave(const std::string& name, FolderLeaveFn leave);
// Runs every registered one (the folder change does, before it reads the new folder).
void LeaveDataFolder();
std::vector<std::string> FolderLeaveNames();
struct FolderLeave {
  FolderLeave(const char* name, FolderLeaveFn leave) { RegisterFolderLeave(name, leave); }
};

// A state struct back to its member initialisers, in place: no copy of a large
// struct on the stack, and references to its members stay valid.
template <class T>
void Renew(T& state) {
  std::destroy_at(&state);
  std::construct_at(&state);
}

}  // namespace app
