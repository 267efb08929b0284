#pragma once
// The position book in memory: the 248-byte entry, the entry array with its
// working slots, and the load, append and save of an account's book file.
//
// Slots of the array: 0 the loaded book's header, 1..TamaRecCount the
// entries in the current order, TamaRecCount + 1 a new entry being added,
// + 2 the entry window's working copy, + 3 the orderings' swap slot, -4 the
// year roll-over's scratch record. So a book holds at most TamaRecMax
// entries; no load, append or addition goes past that.
#include <cstdint>
#include <string>
#include <vector>

#include "book/TamaBookFile.h"
#include "book/TamaState.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

// Clears every field of slot k (padding included).
void TamaRecClear(int k);

// ".TAM" in any case.
bool TamaPathOk(const std::string& path);

// The file name without folder and extension of the account's book file.
std::string TamaKozaNameGet(int account);

// Loads the book of CurAccountNo into the array. A missing book under the data
// folder is created with its folder and an empty header; a missing book
// elsewhere is reported and the book is empty. A refused header (older
// format) or more entries than the array takes are reported; the book then
// stays blocked from saving (TamaSaveBlocked), so its file is never written
// over with less than it holds. Read errors of single records end the
// entries there. Clears SayaTamaMode on success.
platform::Status TamaLoad();

// Reads the entries of another book file into the slots after the current
// ones (after none in an empty book, which so takes the other book whole);
// `n` gets their number (0 whenever nothing was appended). Does not change
// TamaRecCount (the merge adds n). Refuses an older format ("旧フオー
// マットです。終了します") and stops at the array's capacity.
platform::Status TamaAdtnlLoad(const std::string& path, int32_t& n);

// ---- what a window was filled for ------------------------------------------------------
// A window that shows the book records, when it is filled, the book it shows
// and the entries it names; every write it makes hands that record here, and
// the book is written only when the entries in memory are still that book's
// (see store/WriteSubject.h). The account in hand and the book's order choose
// what a window shows, never where its write goes: either may have moved
// since the window was filled (口座, F8, another row pressed).

// An entry as a window names it: by its id, and by what tells it apart from
// another entry that holds the same id (old entries carry none).
using TamaLineKey = store::LineKey;
TamaLineKey TamaLineKeyOf(const TamaRecordType& r);

// A window records the book in memory when it fills: its account and its
// file (store::SubjectKind::Account), with the entries it names when it names
// some (Lines: slots from..to in the order shown, or the keys given).
void TamaSubjectFill(store::SubjectHolder& holder);
void TamaSubjectFill(store::SubjectHolder& holder, int32_t from, int32_t to);
void TamaSubjectFill(store::SubjectHolder& holder, std::vector<TamaLineKey> lines);
// The one check of the book's writes: the subject is a book's, the entries
// in memory came from the subject's book (in the subject's data folder), and
// the book is saved back to it. Refuses, naming the book the window shows and
// the one in memory.
platform::Status TamaSubjectCheck(const store::WriteSubject& s);
// The same, and lines from..to of the book in memory are the entries the
// subject names, in that order (else the order or the book has moved under
// the window: refused, naming the line whose entry is another now).
platform::Status TamaSubjectLinesCheck(const store::WriteSubject& s, int32_t from, int32_t to);
// The slot of the entry a key names in the book in memory (by id, then by
// the rest of the key for an entry without an id); 0 when none matches.
int32_t TamaLineSlot(const TamaLineKey& key);
// TamaSave for a window: refused by TamaSubjectCheck before anything is written.
platform::Status TamaSave(const store::WriteSubject& s);

// Writes the header and entries 1..TamaRecCount to TamaFilePath in one step
// (the file is replaced whole; records after the count that the old file
// held are kept). LineNo := slot for every entry. Refused while the book is
// blocked from saving.
platform::Status TamaSave();

// The entry with this id: its line (slot) in date or stock order, else 0.
int32_t TamaPstnFind(int32_t id);
// The first slot whose code is `code`, else 0.
int32_t TamaCodeFind(int32_t code);
// While one lives, TamaPstnFind looks ids up in an index of slots 1..count
// (built once) instead of scanning; entries must not move meanwhile.
class TamaPstnIndexScope {
 public:
  TamaPstnIndexScope();
  ~TamaPstnIndexScope();
  TamaPstnIndexScope(const TamaPstnIndexScope&) = delete;
  TamaPstnIndexScope& operator=(const TamaPstnIndexScope&) = delete;
};
// TamaRecCount held to what the array takes.
int32_t TamaCount();
// The slot of the entry with this id whatever the order shown, else 0: the
// ledger's own lookups.
int32_t TamaPstnSlot(int32_t id);
// The slots searched: TamaCurLine while a new entry is being added, else TamaRecCount.
int32_t TamaSearchEnd();

// Room for `more` entries after the current ones; fails with the user's
// message when the book would go past TamaRecMax.
platform::Status TamaRoomFor(int32_t more);

// Removes the entries whose code is 0 before a view is built: the links
// that name them are cleared, the working copy moves with the count, and the
// book is saved when anything was removed (all or nothing). `removed` gets
// their number.
platform::Status TamaCodeZeroPurge(int32_t& removed);

// Removes the links naming `id` from one list of four (ids and shares),
// moving the later links down.
void TamaLinkRemove(int32_t (&ids)[4], int32_t (&vols)[4], int32_t id);
