#pragma once
// One program on a data folder at a time. Two programs writing one master
// list (or any store) tear it: the first start takes the folder for the rest
// of its life, a second start on the same folder is refused.
//
// The hold is the system's lock on a file in the folder ("Velmora.lock"): it
// goes with the process however the process ends, so a program that was
// killed leaves nothing that stops the next start. The file itself stays.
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
// Lets the folder go (tests; the end of the process does it otherwise).
void FolderLockRelease();
// Whether `folder` is this process's to repair: it is the folder held, or
// lies inside it. A process that holds none (a tool, a test) answers true for
// every folder. A folder outside the one held may be another program's data
// folder, whose saves in progress are that program's alone.
bool FolderLockCovers(const std::string& folder);

}  // namespace platform
