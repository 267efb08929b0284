#pragma once
// Files made for a save, such as a copy kept of a file before the save
// changes it. A copy of a file that the save leaves as it was is of no use,
// and one left by a save that was undone would be taken for a record of a
// save that happened.
#include <string>

namespace platform {

// Marks `path` as made for the save of the open Transaction (Journal.h): when
// the outermost commit writes and is then undone (by itself after a failure,
// or from its journal by the next start after the process died in it), the
// file is removed with the rest of the save, once every other file of the
// save is whole again (by the commit's own undo only while it is still the
// file that was there when it was marked: one put at its name since stays). A commit that completes, or writes nothing, leaves it;
// so do a rollback and a transaction ended without committing (the caller
// sees to it then).
void MadeForSave(const std::string& path);

}  // namespace platform
