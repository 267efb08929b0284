#pragma once
// The spread chart's pair-list file commands: the named lists (open, move the
// current pair there, register a copy, copy all, empty), deleting the current
// pair, opening a list file chosen in a dialog, the held-pairs view and the
// correlation order; and moving a pair from the open list to another.
//
// The commands that must ask take a platform::Asker. The chart's command
// table runs them with the asker the window installs (SayaListAskerSet);
// without one every question is declined.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"

// The asker the chart's commands use; nullptr: the declining one.
void SayaListAskerSet(platform::Asker* asker);
platform::Asker& SayaListAsker();

// One named list of the pair folder and its menu handlers' names ("" none).
struct SayaNamedListType {
  const char* File;     // e.g. "鞘基本.TRY"
  const char* Title;    // put into SayaListTitle on opening ("" clears it)
  bool ReleaseView;     // opening releases the pair list view
  const char* Move;     // the move handler (bound to F4..F10)
  const char* Open;
  const char* Register;
  const char* CopyAll;
  const char* DeleteAll;
  const char* DeletedText;  // written after the list was emptied
};
const std::vector<SayaNamedListType>& SayaNamedLists();

// Opens a named list in the chart (title, pair view released, the entry
// list's previous path kept, SayaListOpen with the message on).
void SayaNamedListOpen(const SayaNamedListType& list);
// The move handler by KeyPrefixMode: "" moves the pair, "F" opens the list,
// "L" registers a copy; any other prefix does nothing.
void SayaNamedListMoveKey(const SayaNamedListType& list, platform::Asker& ask);

// Moves the current pair from the open list to `target`, all files in one
// save (the target, the legs' stock records, the source). Nothing happens
// without a current pair; a target equal to the open list is refused with a
// text on the chart; in the spread chart the move is asked first. A pair the
// target already holds (same position number, same codes either way) is not
// appended again but still leaves the source.
platform::Status SayaListMove(const std::string& target, platform::Asker& ask);

// Empties the open list's file when `path` is the open list and the user
// agrees: the pairs go in memory too and the file keeps a proper header
// (count 0, mark 128), so that no later save brings them back. True when the
// list was emptied.
platform::Result<bool> SayaListAllSakujyo(const std::string& path, platform::Asker& ask);

// Deletes the current pair from the open list after the questions. When the
// last pair goes the list file is removed, but only inside the pair folder;
// a list that lies elsewhere is written empty instead.
platform::Status SayaPairDel(platform::Asker& ask);

// Opens a list file chosen in a file dialog (used where it lies).
platform::Status SayaListFileSelect(platform::Asker& ask);

// "保有銘柄リスト表示": the held-pairs list shown in the pair list view while
// the chart keeps its list.
platform::Status MenuHoyuHyojiClick();
// "相関係数順": the pairs in memory ordered by correlation, highest first.
void SortSayaSoukanKeisuClick();

// Adds the commands above to the spread chart's table by their handler names.
void RegisterSayaListFileCommands();
