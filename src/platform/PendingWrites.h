#pragma once
// The writes a Transaction holds, as the file helpers see them (internal to
// the platform's file code: everything else goes through Files.h and Journal.h).
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace platform::pending {

// Identity of a file, whatever the name it was opened by.
struct FileKey {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const FileKey&) const = default;
};
bool KeyOf(int fd, FileKey& key);
bool KeyOfPath(const std::string& path, FileKey& key);  // false when missing

// How many of n bytes read at offset of the open file fd come back before a
// read error made for a test (FailReadsFrom): n when none; fewer, as a read
// cut short by a bad place on the disk; 0 when the read fails.
int64_t ReadableBytes(int fd, int64_t offset, int64_t n);

// What is written now is held for a commit (Transaction::Holding()).
bool Holding();
// Writes held for the file, by the transaction of this pump level or of a
// level below (a run pumping): reads see them.
bool Holds(const FileKey& key);
// Refused (naming `path`) while a transaction of a pump level below this one
// holds the file: its writes, a whole file it replaces or a file it made.
Status NotHeldBelow(const std::string& path);

// Holds a write of n bytes at `offset` of the open file fd (named path, key
// its identity).
void Write(int fd, const FileKey& key, const std::string& path, int64_t offset, const void* data, int64_t n);
// Holds a change of the file's length.
void Resize(int fd, const FileKey& key, const std::string& path, int64_t size);
// `path` did not exist and was made now, while a transaction is open: it is
// removed again when the transaction's writes are dropped (a rollback, a
// commit refused or failed, a transaction ended without committing) and, as a
// file made for the save (MadeForSave.h), when its commit is undone. It is
// known by a descriptor kept open on it until then: a file put at its name
// since (given the number of the one removed) is another file, and stays.
void Created(const std::string& path);
// Holds the whole content of an existing file.
Status Replace(const std::string& path, const std::string& bytes);

// Size of the file as the held writes make it; -1 when nothing is held.
int64_t Size(const FileKey& key);
// Reads up to n bytes at offset of the file as the held writes make it
// (only for a file Holds() is true of); returns the bytes read, -1 (errno
// set) when the disk's part cannot be read.
int64_t Read(int fd, const FileKey& key, int64_t offset, void* buf, int64_t n);

}  // namespace platform::pending
