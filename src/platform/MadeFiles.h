#pragma once
// The files a save made: those its writes made anew (removed when the save is
// not written) and those made for it (removed when it is undone), each known
// by what it is, not by its name (internal to the platform's journal code).
#include <string>
#include <vector>

#include "platform/JournalState.h"

namespace platform::journal {

// The number and birth of the file at `path` (a link not followed); false
// when there is none or it cannot be asked.
bool MadeIdentity(const std::string& path, pending::FileKey& key, MadeBirth& born);
// The file at `path` as it is now (MadeIdentity), to know it by later.
MadeFile MadeFileOf(const std::string& path);
// Whether the file at its path is still the file made (known, and the same
// number and birth).
bool StillMade(const MadeFile& m);
// The files the level's save made anew stay: their descriptors are let go.
void KeepCreated();
// The files the level's save made anew go (those still the files made).
void RemoveCreated();

// While a commit of this process undoes its own writes: the files it made
// for the save, as it knew them when it wrote its journal (their number and
// birth). Its undo removes such a file only while it is still that file.
// Null: an undo from a journal found on the disk, whose files made for the
// save are known by their names alone. Sets it (null: none).
void UndoMadeSet(const std::vector<MadeFile>* made);
// Whether the file at `path` may be removed as one made for the save undone.
bool MadeByTheSave(const std::string& path);

}  // namespace platform::journal
