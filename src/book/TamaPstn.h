#pragma once
// Ids of the book's entries (Pstn) and the book's backup copy.
//
// Every entry of a book carries an id that no other entry holds; links name
// their partner by it, so an id never changes when the book is sorted. New
// ids come from TamaPstnNewGet alone. The id scan and the duplicate test
// work on a sorted copy of the ids in memory: the book's order and line
// numbers are never touched.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Status.h"

// The id for a new entry: the smallest positive id that no entry of the
// book (1..TamaRecCount) holds, so never above TamaRecCount + 1; 1 for an
// empty book.
int32_t TamaPstnNewGet();

// The smallest id that two or more entries hold; 0 when every id is single.
int32_t PostnDupeFind();

// The text that tells the user of a doubled id.
std::string PostnDupeMessage(int32_t id);

// Checks the book in memory for a doubled id. None: the book stays as it is.
// One found: `tell` gets the message (the id, and that the changes not yet
// stored are put back), then the book in memory is reloaded from its file;
// the result is the failure of that reload, if any. Returns true in `found`
// when an id was doubled.
platform::Status PostnDupeCheck(const std::function<void(const std::string&)>& tell, bool* found = nullptr);

// The backup the entry window writes before a store: the header, the entries
// and the new-entry slot as 248-byte records, in "玉帳Backup.Dat" of the
// data folder. (Not "Temp.Dat": that name is the stock lists' hand-off.)
std::string TamaBackupPath();
platform::Status TamaBackupWrite();
