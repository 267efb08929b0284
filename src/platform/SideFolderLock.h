#pragma once
// A folder outside the data folder that this program writes into (a book
// file the user keeps elsewhere) is held while it is in use (FolderLock.h):
// the system's lock on the folder itself, which goes with the process
// however it ends (no lock file is made: the folder is no data folder). Two
// programs writing one book through their own copies of it in memory lose
// each other's entries; the second is refused. A save cut short leaves its
// journal in that folder: it is rolled back when the folder is taken, since
// then no other program can be making that save.
#include <string>

#include "platform/Status.h"

namespace platform {

// Takes `folder` for this process, lets the side folder held before go, and
// rolls back the journals left in the folder (JournalRecover). Taking the
// folder already held again only rolls back its journals (one a save of this
// program left when it failed and could not undo itself). Fails, naming the folder, when
// another process holds it (`refusedTail` ends that message: what is not
// done instead), when the folder cannot be taken, or when a journal cannot
// be rolled back (the folder stays held: its files are not to be read). A
// file there whose save another data folder's program cut short (its mark,
// JournalMarkCheck) is refused when it is opened, and the folder let go
// then: that program undoes it when it starts, and takes the folder to do
// so. The other files of the folder are read and saved as ever.
// FolderLockSideRelease (FolderLock.h) lets it go: a book inside the data
// folder is in use again.
Status SideFolderLockTake(const std::string& folder, const std::string& refusedTail);

}  // namespace platform
