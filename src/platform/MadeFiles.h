#pragma once
// The files a save made: those its writes made anew (removed when the save is
// not written) and those made for it (removed when it is undone), each known
// by what it is, not by its name (internal to the platform's journal code).
#include <string>
#include <vector>

#include "platform/JournalState.h"

namespace platform::journal {

// The file at `path` as it is now, to know it by later: its number with its
// birth, or, where the file system keeps no birth, with the save's own mark
// set in its attributes now. Not `known` when neither can be taken (the
// look failed, or the mark cannot be set): such a file is never removed by
// its name alone.
MadeFile MadeFileOf(const std::string& path);
// Whether the file at its path is still the file made (known, the same
// number, and the same birth or mark); false when that cannot be told.
bool StillMade(const MadeFile& m);
// The files the level's save made anew stay: their descriptors are let go.
void KeepCreated();
// The level's save is written: the save's mark goes from each file it made
// that is still the file made (nothing asks them what they are again).
void UnmarkMade();
// The files the level's save made anew go (those still the files made). A
// file that cannot be told to be the one made stays, and is told.
Status RemoveCreated();

// Whether the file at `path` may be removed as one made for the save undone.
// `made`: the files a commit of this process made for its save, as it knew
// them when it wrote its journal (its own undo): such a file is removed only
// while it is still that file, and one it could not know not at all. Null:
// an undo from a journal found on the disk, whose files made for the save
// are known by their names alone.
bool MadeByTheSave(const std::string& path, const std::vector<MadeFile>* made);

}  // namespace platform::journal
