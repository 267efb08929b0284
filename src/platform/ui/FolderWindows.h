#pragma once
// Windows and the data folder. A window shows, and writes, records of the
// data folder it was filled from. A change of data folder loses nothing of
// what the user typed, and leaves no window of the folder left:
//
//   1. SaveFolderWindows: every window that may hold edits not saved yet
//      saves them into the folder it was filled from (the one in use, still
//      held), as its own save does. When one cannot, the change is refused
//      naming that window and why, and no window has closed.
//   2. CloseFolderWindows: then every window closes through its own way out
//      (what that saves goes into the folder in use too), the window opened
//      last first, and is deleted, so that no window of the folder left is
//      shown or written from again.
//
// The windows that go on over the change and show the new folder afterwards
// (the main window, the chart, the settings window that makes the change)
// stay. Every kind of window says which it is, once, beside the window
// (as an area registers its reset):
//
//   const platform::FolderWindowRule kFolderRule{platform::FolderWindowSaves(&TMemoForm::FolderSave)};
//
// A window of a kind that says nothing stops the change, naming itself: it
// is not closed when nobody knows whether it holds edits.
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/Status.h"

class QWidget;

namespace platform {

// What a kind of window does at a change of data folder.
struct FolderWindowKind {
  enum class Does { Stays, Closes, SavesThenCloses };
  std::type_index type = typeid(void);
  Does does = Does::Closes;
  // SavesThenCloses: writes the window's edits not saved yet (none: {}).
  std::function<Status(QWidget*)> save;
  // Stays: whether the window stays now (empty: always); one that does not
  // closes through its own way out.
  std::function<bool(QWidget*)> staysNow;
};

// The window goes on over the change and shows the new folder afterwards;
// `staysNow`, when given, tells when it closes instead.
template <class W>
FolderWindowKind FolderWindowStays(bool (W::*staysNow)() const = nullptr) {
  FolderWindowKind k{typeid(W), FolderWindowKind::Does::Stays, {}, {}};
  if (staysNow) k.staysNow = [staysNow](QWidget* w) { return (static_cast<W*>(w)->*staysNow)(); };
  return k;
}
// The window closes through its own way out and holds no edits that are not
// saved (what it shows is saved as it is made, or it only shows).
template <class W>
FolderWindowKind FolderWindowCloses() {
  return FolderWindowKind{typeid(W), FolderWindowKind::Does::Closes, {}, {}};
}
// The window may hold edits not saved yet: `save` writes them into the
// folder the window was filled from, or fails saying why; then the window
// closes through its own way out (which must not save them again, nor ask).
template <class W>
FolderWindowKind FolderWindowSaves(Status (W::*save)()) {
  return FolderWindowKind{typeid(W),
                          FolderWindowKind::Does::SavesThenCloses,
                          [save](QWidget* w) { return (static_cast<W*>(w)->*save)(); },
                          {}};
}

// Registers a kind at start-up; defined next to the window.
struct FolderWindowRule {
  explicit FolderWindowRule(FolderWindowKind kind);
};

// The class names of the registered kinds, sorted (tests).
std::vector<std::string> FolderWindowKindNames();

// Step 1: every window of the program not staying, the one opened last
// first, saves what it holds. Fails naming the first window that cannot (or
// a window of a kind that said nothing); then nothing has closed.
Status SaveFolderWindows();

// Step 2: closes and deletes every window of the program not staying, the
// one opened last first, each through its own way out (a way out that shows
// another window of the folder closes that one too). A window still shown
// after its way out is hidden and deleted all the same (its edits were saved
// by step 1); the captions of such windows come back (none when every one
// went its own way).
std::vector<std::string> CloseFolderWindows();
// What the last CloseFolderWindows gave back (tests of a whole change).
const std::vector<std::string>& FolderWindowsForcedLast();

}  // namespace platform
