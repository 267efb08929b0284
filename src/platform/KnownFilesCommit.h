#pragma once
// The check of the files this program holds as read (KnownFiles.h), as the
// commit and the file helpers ask it (internal to the platform's file code).
#include <string>

#include "platform/Status.h"

namespace platform::known {

// The commit of the level being worked on (JournalState): every file it
// writes, or made for it, that this program holds as read is still what it
// read or last wrote (a file held as not there was made by this save);
// else the refusal, naming the file. What the files will hold once written
// is kept for CommitLanded. Asked once per commit, before anything is
// written.
Status CommitCheck();
// The commit that was checked last is on the disk: its files are held as
// it wrote them.
void CommitLanded();
// Whether `path` names a file held (a save of it outside a transaction goes
// through one, for the check).
bool Held(const std::string& path);
// This program changed what stands at `path` outside a commit (removed it,
// renamed or copied a file there, wrote it in place): held as it is now.
void Touched(const std::string& path);
// This program moved the file at `from` to `to` (a rename): a file held
// there is held at its new name as it was held (a rename leaves its bytes
// as they were); what was held at `to` goes (another file stands there).
void Moved(const std::string& from, const std::string& to);
// A file opened with the making of one where none was (a record file
// opened or made outside a transaction): a file held as not there and
// found empty is held as this empty file, made by this program.
void MadeEmpty(const std::string& path);

}  // namespace platform::known
