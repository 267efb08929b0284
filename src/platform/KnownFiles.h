#pragma once
// The files this program reads into memory and later writes back from what
// it read (the position book, the settings, the master list, the pair and
// stock lists, a stock's free lines and trade records): each is held as
// what this program read of it, or last wrote there itself, and a write
// into it goes only while the file is still that.
//
// A store records what it reads at its load (KnownFileLoad, or
// KnownPartRead for a load of one stretch of a file of many: a stock's
// records). The one check is the commit's (Journal.h): every file a save
// writes that this program holds so is looked at once per commit, inside
// the transaction, before anything is written, and the whole save is
// refused, naming the file, when it is another file now (a file renamed
// over it, removed and made again), is gone, holds other bytes than were
// read (another program writing through a second name, a link at its name,
// a folder bound elsewhere; a copy put over it where it stands), or came
// where nothing stood; and when a load could not read it. A save that
// lands renews what is held: the next save goes while no one else has
// written there since. A file a save of no transaction would write is
// written through one (WriteFileAtomic, WriteFileNew), so that the check
// sees it; this program's own removes, renames and copies renew it too.
//
// A file is known by its name and by where it is (links followed), and
// held by what it is (FileId), its size and a hash of its bytes; a stretch
// by its place in the file and a hash of its bytes (zeros past the end).
// Only the stretches a save writes are checked: a stock's lines another
// program drew for another stock leave this stock's save alone.
//
//   platform::KnownFileLoad(path);   // before the load reads the file
//   ... read, change in memory ...
//   platform::WriteFileAtomic(path, bytes);  // refused when it changed since
#include <cstdint>
#include <string>

#include "platform/FileLook.h"
#include "platform/Status.h"

namespace platform {

// A load is about to read `path` whole: what stands there now (the file's
// bytes, or nothing) is what memory will hold of it. Its own read of the
// bytes on the disk (never the writes a transaction holds): a file that
// cannot be looked at or read is held as unread, and every write into it
// refuses, telling why, until a load reads it.
void KnownFileRead(const std::string& path);
// A load is about to read `path` whole, and looks at it first: the look is
// the load's own, made before the file is held, so that a look that cannot
// tell fails the load (which reads nothing; the failure is given) and holds
// the file as unread: no write goes into it until a load reads it. When the
// look tells, what stands there now is held as read (KnownFileRead), and the
// load looks again for itself, after, to read what was held.
Status KnownFileLoad(const std::string& path);
// A load read `bytes` from `path`, known as `id` when it was looked at:
// those bytes are what memory holds of it. (A file with writes held by an
// open transaction is read again from the disk: the check compares the
// disk's bytes.)
void KnownFileRead(const std::string& path, const FileId& id, const std::string& bytes);
// A load of the stretch of `length` bytes at `offset` of `path` (a file
// held stretch by stretch): the bytes there now, zeros past the end of the
// file. Nothing is held when the file cannot be read (the load fails too).
void KnownPartRead(const std::string& path, int64_t offset, int64_t length);

// Whether a save of `path` is refused because the file changed since this
// program read or wrote it (came, went, was replaced or written): a window
// may offer to read it again. False when it is as held, is held by no load,
// or that cannot be told.
bool KnownFileChanged(const std::string& path);
// The refusal of a write into a file held as read that changed since
// ("<file> は、読み込んだ後で変わったため、書き込みませんでした。"), with
// what changed.
Status KnownFileRefusal(const std::string& file, const std::string& what);

// Whether `st` is such a refusal, or the refusal of a write into a file
// whose load could not read it (what a store that words its own failures
// hands on whole, naming the file).
bool KnownFileRefused(const Status& st);

// Lets go of every file held (a change of data folder, the start of a test).
void KnownFilesForget();
// The files held now (tests).
size_t KnownFilesCount();

}  // namespace platform
