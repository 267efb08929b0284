#pragma once
// The writes a Transaction holds, as the file helpers see them (internal to
// the platform's file code: everything else goes through Files.h and Journal.h).
#include <cstdint>
#include <string>

#include "platform/FileLook.h"
#include "platform/Status.h"

namespace platform::pending {

// What is written now is held for a commit (Transaction::Holding()).
bool Holding();
// Writes held for the file, by the transaction of this pump level or of a
// level below (a run pumping): reads see them.
bool Holds(const FileId& key);
// Refused (naming `path`) while a transaction of a pump level below this one
// holds the file: its writes, a whole file it replaces or a file it made. A
// file that cannot be looked at cannot be told free: refused too.
Status NotHeldBelow(const std::string& path);
// The same for the file `key` (named `path`), looked at by its caller.
Status NotHeldBelow(const FileId& key, const std::string& path);

// Holds a write of n bytes at `offset` of the open file fd (named path, key
// its identity). The first write of a file takes its size: a file whose size
// cannot be told is not written (the failure names it).
Status Write(int fd, const FileId& key, const std::string& path, int64_t offset, const void* data, int64_t n);
// Holds a change of the file's length.
Status Resize(int fd, const FileId& key, const std::string& path, int64_t size);
// The file open on `fd` (at `path`) did not exist and was made now, while a
// transaction is open: it is removed again when the transaction's writes are
// dropped (a rollback, a commit refused or failed, a transaction ended
// without committing) and, as a file made for the save (MadeForSave.h), when
// its commit is undone. It is known by what it is, never by its name alone
// (MadeFiles.h): a file put at its name since is another file, and stays.
// A failure when it cannot be known so: the file is removed at once (it is
// still the one made, open on `fd`) and the save that made it must fail.
Status Created(int fd, const std::string& path);
// Holds the whole content of the existing file open on `fd` (at `path`).
Status Replace(int fd, const std::string& path, const std::string& bytes);

// Size of the file as the held writes make it; -1 when nothing is held.
int64_t Size(const FileId& key);
// Reads up to n bytes at offset of the file as the held writes make it
// (only for a file Holds() is true of); returns the bytes read, -1 (errno
// set) when the disk's part cannot be read.
int64_t Read(int fd, const FileId& key, int64_t offset, void* buf, int64_t n);

}  // namespace platform::pending
