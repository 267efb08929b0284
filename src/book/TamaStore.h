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
// entries there. Clears SayaTamaMode on success. The account and file read
// are kept (TamaLoadedAccount, TamaLoadedPath): what a window filled from
// the entries in memory shows.
platform::Status TamaLoad();
// The book of `account` loaded (it becomes the account in hand): a window
// that shows an account of its own (the order window) reads that one. The
// entry window's typing not stored is stored into its own book first
// (KityoHandOver); refused, nothing read, when it cannot be.
platform::Status TamaLoadAccount(int32_t account);
// The book in memory read again from its file (what was not stored is
// dropped), whatever the account in hand says now; its account is the
// account in hand again. With no book loaded yet, TamaLoad.
platform::Status TamaReload();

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

// A window records the book in memory when it fills: the account and the
// file the entries were read from (store::SubjectKind::Account; never the
// account in hand, which the settings window's account page or another
// window may have moved), with the entries it names when it names some
// (Lines: slots from..to in the order shown, or the keys given).
void TamaSubjectFill(store::SubjectHolder& holder);
void TamaSubjectFill(store::SubjectHolder& holder, int32_t from, int32_t to);
void TamaSubjectFill(store::SubjectHolder& holder, std::vector<TamaLineKey> lines);
// A book file was renamed (an account's new name): the book in memory, when
// it is that file, is that file under its new name, and every subject filled
// for it before names the new file (TamaSubjectBook).
void TamaBookRenamed(const std::string& from, const std::string& to);
// The file a subject's book is now: its file, followed through the renames
// since it was filled.
std::string TamaSubjectBook(const store::WriteSubject& s);
// The one check of the book's writes: the subject is a book's (in the data
// folder in use) and the entries in memory came from the subject's book
// (TamaSubjectBook). Refuses, naming the book the window shows and the one in
// memory. Neither the account in hand nor TamaFilePath is asked.
platform::Status TamaSubjectCheck(const store::WriteSubject& s);
// The same, and lines from..to of the book in memory are the entries the
// subject names, in that order (else the order or the book has moved under
// the window: refused, naming the line whose entry is another now).
platform::Status TamaSubjectLinesCheck(const store::WriteSubject& s, int32_t from, int32_t to);
// The slot of the entry a key names in the book in memory (by id, then by
// the rest of the key for an entry without an id); 0 when none matches.
int32_t TamaLineSlot(const TamaLineKey& key);
// Writes the header and entries 1..TamaRecCount into the subject's book in
// one step (the file is replaced whole; records after the count that the old
// file held are kept). LineNo := slot for every entry. Refused by
// TamaSubjectCheck before anything is written, and while the book is
// blocked from saving. A window hands what it was filled for; a run over the
// whole book (an import, a merge) the book it read or made.
platform::Status TamaSave(const store::WriteSubject& s);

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

// Removes the entries whose code is 0 before a view of `book` is built: the
// links that name them are cleared, the working copy moves with the count,
// and the book is saved when anything was removed (all or nothing).
// `removed` gets their number.
platform::Status TamaCodeZeroPurge(const store::WriteSubject& book, int32_t& removed);

// Removes the links naming `id` from one list of four (ids and shares),
// moving the later links down.
void TamaLinkRemove(int32_t (&ids)[4], int32_t (&vols)[4], int32_t id);
