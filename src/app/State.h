#pragma once
// Process state by area. Each area keeps its process-wide values in one struct
// whose member initialisers are the start values, defines the struct's
// instance in its header and registers how to put it back, and what it lets
// go when the data folder changes:
//
//   struct ListStateType { int32_t MeigaraCount = 0; ... };
//   inline ListStateType ListState;
//   inline const app::StateReset ListStateReset{"store/ListIO", [] { app::Renew(ListState); },
//                                               app::AtFolderChange::LetGoAll()};
//   inline int32_t& MeigaraCount = ListState.MeigaraCount;  // the name the code uses
//
// ResetAllState runs every registered reset; every test starts with it.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app {

using ResetFn = void (*)();
using FolderLeaveFn = void (*)();

// What an area does when the data folder changes, the third argument of its
// registration: there is no default, so an area that says nothing does not
// build. What an area holds of the folder in use (records read from it,
// files open in it, paths into it, values computed from them) is let go
// before the new folder is read, as a start on the new folder would find
// the area; an area that keeps something says what and why.
class AtFolderChange {
 public:
  // The area's reset runs: nothing of it goes on (the rule).
  static AtFolderChange LetGoAll() { return AtFolderChange(nullptr, ""); }
  // `leave` lets go of what the area holds of the folder; `kept` names what
  // goes on and why (a window's link, a display mode of a window that stays).
  static AtFolderChange LetGoAllBut(const char* kept, FolderLeaveFn leave) { return AtFolderChange(leave, kept); }
  // Nothing is let go: `why` says why the area holds nothing of a folder.
  static AtFolderChange KeepAll(const char* why) { return AtFolderChange(nullptr, why, true); }
  // `carry` runs before any area lets go, while every area still holds the
  // folder left: it takes what this area carries over into the new folder
  // (the stock the chart shows, by its code), so that no leave depends on
  // which area lets go first.
  AtFolderChange Carrying(FolderLeaveFn carry) const {
    AtFolderChange c = *this;
    c.carry_ = carry;
    return c;
  }

  FolderLeaveFn Leave() const { return leave_; }
  FolderLeaveFn Carry() const { return carry_; }
  const char* Kept() const { return kept_; }
  bool KeepsAll() const { return keepAll_; }
  bool LetsGoAll() const { return !keepAll_ && !leave_; }

 private:
  AtFolderChange(FolderLeaveFn leave, const char* kept, bool keepAll = false)
      : leave_(leave), kept_(kept ? kept : ""), keepAll_(keepAll) {}
  FolderLeaveFn leave_ = nullptr;
  FolderLeaveFn carry_ = nullptr;
  const char* kept_ = "";
  bool keepAll_ = false;
};

// Registers an area's reset under a name (a second registration of the name replaces the first).
void RegisterReset(const std::string& name, ResetFn reset, AtFolderChange atChange);
// Puts every registered area back to its start values.
void ResetAllState();
// The registered names, sorted.
std::vector<std::string> ResetNames();
// What each registered area does at a change of data folder, by name.
std::map<std::string, AtFolderChange> FolderChangeRules();

// Registers at start-up; defined next to the state it resets.
struct StateReset {
  StateReset(const char* name, ResetFn reset, AtFolderChange atChange) { RegisterReset(name, reset, atChange); }
};

// A change of data folder: first every area's carry, then every area lets
// go (its reset, or its own leave); an area that keeps all is left alone.
// The folder change runs it before it reads the new folder. `reversed` runs
// the areas in the other order (a test shows that the order does not count).
void LeaveDataFolder(bool reversed = false);

// A state struct back to its member initialisers, in place: no copy of a large
// struct on the stack, and references to its members stay valid.
template <class T>
void Renew(T& state) {
  std::destroy_at(&state);
  std::construct_at(&state);
}

}  // namespace app
