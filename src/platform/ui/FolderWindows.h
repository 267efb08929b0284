#pragma once
// Windows and the data folder. A window shows, and writes, records of the
// data folder it was filled from. A change of data folder loses nothing of
// what the user typed, and leaves no window of the folder left:
//
//   1. SaveFolderWindows: first every window that may hold edits not saved
//      yet says whether they can be saved (its check, which writes nothing);
//      when one or more cannot, the change is refused naming each of them
//      and why, and nothing has been written or closed. Then every such
//      window saves them into the folder it was filled from (the one in
//      use, still held), as its own save does, all inside one transaction:
//      a save that still fails undoes the saves before it, and the change
//      is refused saying so.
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
//   const platform::FolderWindowRule kFolderRule{
//       platform::FolderWindowSaves(&TMemoForm::FolderSaveCheck, &TMemoForm::FolderSave)};
//
// A window of a kind that says nothing stops the change, naming itself: it
// is not closed when nobody knows whether it holds edits.
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <QPointer>

#include "platform/Journal.h"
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
  // SavesThenCloses: whether `save` can write what the window holds now,
  // writing nothing (empty: nothing to check beforehand).
  std::function<Status(QWidget*)> check;
  // Stays: whether the window stays now (empty: always); one that does not
  // closes through its own way out.
  std::function<bool(QWidget*)> staysNow;
  // SavesThenCloses: whether the window holds typing not on disk yet (its
  // mark: set by typing, cleared only once its save is on disk, see
  // platform::WhenWritten, or when the user lets the typing go). Empty: the
  // window does not tell.
  std::function<bool(QWidget*)> unsaved;
  // What the window is, for the user (empty: its caption alone), as in
  // "メモ": a window is named so, with its caption, where its typing is
  // spoken of.
  std::string what;
  FolderWindowKind Named(std::string name) && {
    what = std::move(name);
    return std::move(*this);
  }
};

// The window goes on over the change and shows the new folder afterwards;
// `staysNow`, when given, tells when it closes instead.
template <class W>
FolderWindowKind FolderWindowStays(bool (W::*staysNow)() const = nullptr) {
  FolderWindowKind k{typeid(W), FolderWindowKind::Does::Stays, {}, {}, {}, {}, {}};
  if (staysNow) k.staysNow = [staysNow](QWidget* w) { return (static_cast<W*>(w)->*staysNow)(); };
  return k;
}
// The window closes through its own way out and holds no edits that are not
// saved (what it shows is saved as it is made, or it only shows).
template <class W>
FolderWindowKind FolderWindowCloses() {
  return FolderWindowKind{typeid(W), FolderWindowKind::Does::Closes, {}, {}, {}, {}, {}};
}
// The window may hold edits not saved yet: `check` says whether they can be
// saved as they are, writing nothing (a half-typed entry cannot); `save`
// writes them into the folder the window was filled from, or fails saying
// why; then the window closes through its own way out (which must not save
// them again, nor ask). `check` is a member function taking no argument
// (const or not) that returns a Status.
template <class W, class Check>
FolderWindowKind FolderWindowSaves(Check check, Status (W::*save)()) {
  static_assert(std::is_member_function_pointer_v<Check>, "the check is a member function of the window");
  return FolderWindowKind{typeid(W),
                          FolderWindowKind::Does::SavesThenCloses,
                          [save](QWidget* w) { return (static_cast<W*>(w)->*save)(); },
                          [check](QWidget* w) { return (static_cast<W*>(w)->*check)(); },
                          {},
                          {},
                          {}};
}
// The same, telling whether the window holds typing not on disk (`unsaved`:
// a const member function returning bool, or a function of no argument for
// a window whose typing is kept beside it): the program's end names such a
// window before it lets the typing go, and a change refused names it.
template <class W, class Check, class Unsaved>
FolderWindowKind FolderWindowSaves(Check check, Status (W::*save)(), Unsaved unsaved) {
  FolderWindowKind k = FolderWindowSaves<W>(check, save);
  if constexpr (std::is_member_function_pointer_v<Unsaved>)
    k.unsaved = [unsaved](QWidget* w) { return bool((static_cast<const W*>(w)->*unsaved)()); };
  else
    k.unsaved = [unsaved](QWidget*) { return bool(unsaved()); };
  return k;
}
// The same for a window whose edits cannot be checked beforehand: a save
// that fails undoes the other windows' saves made before it.
template <class W>
FolderWindowKind FolderWindowSaves(Status (W::*save)()) {
  return FolderWindowKind{typeid(W),
                          FolderWindowKind::Does::SavesThenCloses,
                          [save](QWidget* w) { return (static_cast<W*>(w)->*save)(); },
                          {},
                          {},
                          {},
                          {}};
}

// A window's save clears its mark (what it shows is what is on disk) only
// once its writes are on disk: `clear` runs on the window then, while it is
// still there; dropped when a larger save it took part in is undone, so the
// window keeps its mark and saves again (platform::WhenWritten).
template <class W, class Clear>
void ClearMarkWhenWritten(W* window, Clear clear) {
  QPointer<W> held(window);
  WhenWritten([held, clear = std::move(clear)]() mutable {
    if (held) clear(*held);
  });
}

// WhenWritten, with what to do when the writes are dropped instead (a larger
// save they took part in failed or was undone): `dropped` runs later, from
// the event loop (never inside the save that drops them), so that a window
// whose store is in no file can keep its mark and say which entry it was.
void WhenWrittenOrDropped(std::function<void()> written, std::function<void()> dropped);

// The order a window was shown in: a window shown (or shown again) later
// has a higher number; 0 for one never shown.
unsigned long long WindowShownOrder(const QWidget* window);

// Registers a kind at start-up; defined next to the window.
struct FolderWindowRule {
  explicit FolderWindowRule(FolderWindowKind kind);
};

// The class names of the registered kinds, sorted (tests).
std::vector<std::string> FolderWindowKindNames();

// Something saved at a change beside the windows (the settings in hand):
// its name for the user, its check (writing nothing; empty: none) and its
// save, decided and written with the windows'.
struct FolderSaveStep {
  std::string name;
  std::function<Status()> check;
  std::function<Status()> save;
  // whether it holds typing not on disk yet (empty: it does not tell)
  std::function<bool()> unsaved = {};
};

// Step 1: every window of the program not staying, the one opened last
// first, then every step of `more`, checks what it holds; when any cannot be
// saved (or a window is of a kind that said nothing) the change is refused
// naming every one of them and why, with nothing written. Then each saves,
// in the same order, inside one transaction committed at the end: a save
// (or the commit) that fails leaves every file as it was before the first
// save, and the change is refused saying which failed and that the saves
// before it were undone. Nothing has closed either way.
Status SaveFolderWindows(const std::vector<FolderSaveStep>& more = {});

// The windows of the program (not staying) and the steps of `more` that
// hold typing not on disk yet, by their names for the user, the window
// opened last first: what the program's end would lose. Asks each window
// kind's `unsaved` (and each step's); writes nothing.
std::vector<std::string> UnsavedFolderWindows(const std::vector<FolderSaveStep>& more = {});
// "「一」", "「一」と「二」", "「一」、「二」と「三」": names for a message.
std::string WindowNamesText(const std::vector<std::string>& names);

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
