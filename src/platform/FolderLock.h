#pragma once
// One program on a data folder at a time. Two programs writing one master
// list (or any store) tear it: the first start takes the folder for the rest
// of its life, a second start on the same folder is refused.
//
// The hold is the system's lock on the folder itself and on a file in it
// ("Velmora.lock"): both go with the process however the process ends, so a
// program that was killed leaves nothing that stops the next start. The file
// stays, and marks the folder as a data folder; the lock on the folder holds
// even when the file is deleted or replaced while the program runs.
//
// A program writes only into the folder it holds: a record or file write
// into another data folder (one with its own lock file, or one this program
// has left) is refused, naming the folder (FolderWriteCheck). Plain folders
// (exports the user chose: CSV, PDF) are written as ever.
#include <string>

#include "platform/Status.h"

namespace platform {

extern const char* const FolderLockFileName;  // "Velmora.lock"
extern const char* const FolderLockStartRefused;

// Takes `folder` for this process until it ends (a second call for the same
// folder succeeds at once; one for another folder lets the first go). Fails,
// naming the folder, when another process holds it, or when the lock file
// cannot be made. `refusedTail` ends the message of a folder in use: what
// this program does instead (the start ends; a folder choice keeps the old one).
Status FolderLockTake(const std::string& folder, const std::string& refusedTail = FolderLockStartRefused);
// Lets the folder go (tests; the end of the process does it otherwise), with
// every folder of a change of folder in progress, and forgets the folders left.
void FolderLockRelease();

// A change of data folder, in three steps:
//   FolderLockTakeNext(y)   y taken beside the folder held (refused: nothing changes);
//   FolderLockAdvance()     y is the folder held; the old one stays locked, so
//                           no other program takes it yet, but is not written;
//   FolderLockLeftRelease() the old one goes to whoever wants it.
// FolderLockNextRelease() gives y back when the change does not happen.
Status FolderLockTakeNext(const std::string& folder, const std::string& refusedTail);
void FolderLockAdvance();
void FolderLockLeftRelease();
void FolderLockNextRelease();

// A folder's name as the locks compare it: absolute, links resolved as far
// as the folder exists, no "/" at the end; "" is the working folder.
std::string FolderPathKey(const std::string& folder);

// The folder held ("" when none), as the lock names it (absolute, no "/" at the end).
std::string FolderLockHeld();
// Whether `folder` is exactly the folder this process holds (named any way).
// A process that holds none (a tool, a test) answers true for every folder.
bool FolderLockHolds(const std::string& folder);
// Whether `folder` is this process's to repair: it is the folder held, or
// lies inside it and is no data folder of its own (no folder from it up to
// the one held has a lock file of its own). A process that holds none
// answers true for every folder. A folder outside the one held may be
// another program's data folder, whose saves in progress are that
// program's alone.
bool FolderLockCovers(const std::string& folder);
// The folder outside the data folder that this process holds beside it
// (SideFolderLock.h takes it and lets it go), held as the data folder is:
// its files are this process's to write and repair as well. Taking the
// folder already held succeeds at once; taking another lets the one held
// before go once the new one is taken.
Status FolderLockSideTake(const std::string& folder, const std::string& refusedTail);
void FolderLockSideRelease();
// The side folder held, normalised; "" for none.
std::string FolderLockSideHeld();
bool FolderLockSideCovers(const std::string& folder);
// Fails, naming the data folder, when writing the file `path` would write
// into a data folder this process does not hold: the nearest folder above
// the file that is a data folder (it has a lock file, or this process left
// it) is not the one held. Succeeds for files of the folder held, of the
// folder held beside it and of plain folders, and for every file while the
// process holds no folder.
Status FolderWriteCheck(const std::string& path);

}  // namespace platform
