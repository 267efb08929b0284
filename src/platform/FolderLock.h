#pragma once
// One program on a data folder at a time. Two programs writing one master
// list (or any store) tear it: the first start takes the folder for the rest
// of its life, a second start on the same folder is refused.
//
// The hold is the system's lock on the folder itself and on a file in it
// ("Velmora.lock"): both go with the process however the process ends, so a
// program that was killed leaves nothing that stops the next start. The
// data folder's file stays, and marks the folder as a data folder; the lock
// on the folder holds even when the file is deleted or replaced while the
// program runs. Only a data folder carries a lock file: a folder outside it
// held for a book is held by the lock on the folder alone, and a lock file
// made for a change of data folder that never happened says so ("beside")
// and goes with that hold; a file that says so (left by a kill) marks
// nothing and goes with the next hold of its folder.
//
// A hold is on the folder itself, not on its name: every check asks whether
// the folder written is the one held (its device and inode, while its
// descriptor is kept open). A data folder renamed, moved or deleted while it
// is held is noticed: a write by its old name into whatever has that name
// now (a symbolic link to elsewhere included) is refused, saying where the
// folder held is now. A name of a file of the folder held is followed step
// by step from the folder's descriptor, and the file helpers write the file
// in the folder reached that way (FolderReach.h), so the folder checked is
// the folder written. A symbolic link on the way (this program makes none)
// is the user's own (a price folder moved to another disk and linked back):
// it is followed, and the folder it leads to is this program's unless a data
// folder that is not (below) stands at or above it there.
//
// A program writes only into the folder it holds: a record or file write
// into another data folder (one with its own lock file, one another program
// holds, or one this program has left) is refused, naming the folder
// (FolderWriteCheck). Plain folders (exports the user chose: CSV, PDF) are
// written as ever. The nearest data folder above a file decides whose it
// is, so a data folder of its own inside a folder this program holds is
// never this program's. A folder left is known by a descriptor kept open
// while it is there (for the most recent few; one deleted is forgotten), and
// otherwise by its device and inode with its birth time where the file system
// records one, so that no folder made later, given a deleted one's number, is
// taken for it, and however many folders a run leaves, they keep few
// descriptors open; where no birth time is recorded, an older one is known by
// its lock file, which stays.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileLook.h"
#include "platform/ListingFault.h"
#include "platform/Status.h"

namespace platform {

extern const char* const FolderLockFileName;  // "Velmora.lock"
extern const char* const FolderLockStartRefused;

// The folder `folder` names now (links followed; "" is the working folder),
// as the system knows it (FileLook.h): unknown (not Known) when nothing of
// that name is a folder; a failure, naming it, when that cannot be told.
Result<FileId> FolderIdOf(const std::string& folder);

// Takes `folder` for this process until it ends (a second call for the same
// folder succeeds at once; one for another folder lets the first go). Fails,
// naming the folder, when another process holds it, or when the lock file
// cannot be made. `refusedTail` ends the message of a folder in use: what
// this program does instead (the start ends; a folder choice keeps the old one).
Status FolderLockTake(const std::string& folder, const std::string& refusedTail = FolderLockStartRefused);
// Lets the folder go (tests; the end of the process does it otherwise), with
// every folder of a change of folder in progress and the folder held beside
// it, and forgets the folders left.
void FolderLockRelease();

// A change of data folder, in three steps:
//   FolderLockTakeNext(y)   y taken beside the folder held (refused: nothing
//                           changes). The folder held and a folder inside it
//                           are refused, saying so; the folder held beside
//                           the data folder (a book kept there) is taken over
//                           from that hold, which keeps it until it is let go;
//   FolderLockAdvance()     y is the folder held; the old one stays locked, so
//                           no other program takes it yet, but is not written;
//   FolderLockLeftRelease() the old one goes to whoever wants it.
// FolderLockNextRelease() gives y back when the change does not happen.
Status FolderLockTakeNext(const std::string& folder, const std::string& refusedTail);
void FolderLockAdvance();
void FolderLockLeftRelease();
void FolderLockNextRelease();

// A folder's name as the locks compare it: where it is (ResolvedPath), as
// written (LexicalPath) when that cannot be told; no "/" at the end; "" is
// the working folder.
std::string FolderPathKey(const std::string& folder);
// Whether the absolute path `path` is `folder` or lies below it (both named
// the same way, as FolderPathKey names them; an empty folder holds nothing).
bool FolderPathWithin(const std::string& path, const std::string& folder);

// The folder held ("" when none), as the lock named it when it took it
// (absolute, no "/" at the end).
std::string FolderLockHeld();
// Where the folder held is now (renamed or moved since it was taken: its new
// place; deleted: ""); "" when none is held.
std::string FolderLockHeldPlace();
// Whether `folder` names the very folder this process holds (named any way:
// the same device and inode). A process that holds none (a tool, a test)
// answers true for every folder.
bool FolderLockHolds(const std::string& folder);
// Fails, saying where the folder held is now, when `folder` is the name the
// folder held was taken by and no longer names it: it was renamed, moved or
// deleted while this program held it. Succeeds for any other name (whether
// it names the folder held is FolderLockHolds's), and while none is held.
Status FolderLockHeldAt(const std::string& folder);
// Whether the files of `folder` are this process's to write and repair: the
// nearest data folder at or above it is the folder held, or the folder held
// beside it (a folder of the folder held that is a symbolic link to a plain
// folder elsewhere included: it is reached through the folder held). A
// folder with no data folder above it is a plain folder, no one's to repair.
// A process that holds none answers true for every folder.
bool FolderLockCovers(const std::string& folder);
// The folder outside the data folder that this process holds beside it
// (SideFolderLock.h takes it): its files are this process's to write and
// repair as well. It is held by the lock on the folder alone: no lock file
// is made there, so to no program does it look like a data folder (a lock
// file a data folder has there already is locked as well; one a hold
// beside a data folder left, killed, goes). Taking the folder already held
// succeeds at once; taking another lets the one held before go once the
// new one is taken.
Status FolderLockSideTake(const std::string& folder, const std::string& refusedTail);
void FolderLockSideRelease();
// The side folder held, normalised; "" for none.
std::string FolderLockSideHeld();
// Fails, naming the data folder, when writing the file `path` would write
// into a data folder this process does not hold: the nearest folder above
// the file that is a data folder (it has a data folder's lock file, a
// program holds it, or this process left it) is neither the one held nor
// the one held beside it (the very folders, whatever their names now), or
// it has the name of one of them while it is another folder (the one held
// was renamed, moved or deleted: the refusal says where it is now), or the
// name, as written, lies below a name the folder held was taken by (links
// not followed) while that name leads elsewhere now. A name of a file of the
// folder held is followed from the folder's descriptor, a symbolic link on
// the way (or at the file's name) to where it leads: the folder there is
// checked where it is, and one with no data folder at or above it is the
// folder held's own. Succeeds for files of plain folders, and for every file
// while the process holds no folder.
Status FolderWriteCheck(const std::string& path);
// From now on, while the folder held now is the one held, every change of a
// file of the folders this process holds (FolderWriteCheck, and every open
// of such a file for writing) is refused as a folder that refuses writes
// refuses it (CannotWriteFolder's message: what reads a file and mends it
// where it can leaves it as it is), the file named and `why` after it: a
// start that could not finish what the folder needs before it is written
// (a take-over of a delivered distribution cut short) lets it be read, never
// written. `folder` is the data folder (the one held): while none is held
// (a tool, a test) the files below its name are refused. `why` "" lets it
// be written again; so does any change of the folder held.
void FolderLockWithholdWrites(const std::string& folder, const std::string& why);
// `root` and every folder below it that belongs to it: no data folder of its
// own (as FolderWriteCheck tells one) is entered; a symbolic link to a
// folder (the user's own: a folder moved to another disk and linked back)
// is entered once, where it leads, and that folder is the data folder's
// own from then on, by any name (FolderLockCovers). Named from `root` as
// given ("/" at its end dropped), `root` first; a folder a link leads to is
// named where it is, and so are the folders below it. Each folder is walked
// once, whatever leads to it. What the start's sweeps walk. A folder of it that cannot be listed
// (an I/O error, no descriptor left, no permission) fails naming it: the
// folders below it are not known then. One gone while walked is passed.
Result<std::vector<std::string>> FolderLockTree(const std::string& root);
// The same walk going past a folder it cannot list: `folders` holds every
// folder listed (`root` first), `unlisted` every folder that could not be
// (with the reason; the folders below it are not known). What a sweep that
// has work to do in the other folders walks; ListingSkipsTell
// (ListingFault.h) tells the folders passed over.
struct FolderTree {
  std::vector<std::string> folders;
  std::vector<ListingSkip> unlisted;
};
FolderTree FolderLockTreeWalk(const std::string& root);

}  // namespace platform
