#pragma once
// Posting the current pair's legs into the pair book: spread position
// numbers and their renumbering, one leg by its trade kind with the links
// to the entries it closes, and the reversal that closes the position and
// opens the opposite one.
//
// Every posting is one all-or-nothing save: the book, the pair lists of the
// pair folder and the legs' stock records that a renumbering changed, and
// the open pair list. On a failed save the book and the lists in memory are
// put back as they were.
#include <cstdint>
#include <map>
#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"

// A new spread position number for the date's year (year mod 100) x 1000 +
// n. The book's numbers of that year are made consecutive first (entries
// sharing a number keep sharing one); `renumbered` gets old -> new for the
// numbers that changed. Nothing is saved.
int32_t SayaTamaBangou(int32_t date, std::map<int32_t, int32_t>& renumbered);

// Consumption tax on a posted commission, by the trade date.
int32_t TesuryoShouhizei(int32_t fee, int32_t date);

// Appends one book entry for the shown leg (A or B) from the form's boxes:
// number, id (0: a fresh one), shares x multiple. Returns its slot.
int32_t SayaTamaLegAdd(bool legA, int32_t number, int32_t id, int32_t multiple);

// The entry that a closing entry of `code` under `number` settles: the first
// of the kinds sought; fills one of its first two settlement (or delivery)
// slots with (id, shares). Returns the held entry's id, 0 when none.
int32_t SayaHeldLink(int32_t number, int32_t code, std::initializer_list<uint8_t> kinds, bool delivery, int32_t id,
                     int32_t shares);

// Posts one leg by its kind text under `number` with its links; appends to
// the book in memory (the posting command saves it).
platform::Status SayaTamaKubunPost(bool legA, const std::string& kind, int32_t number);

// The book keeps a spread position number in 16 bits: 1..65535.
bool SayaNoFits(int32_t no);

// "鞘玉記帳A" / "鞘玉記帳B". A reversal needs the pair's position number; a
// number the book cannot hold is refused. The posting that completes a
// reversal also files the pair in the former holdings and turns it, in the
// same save; a failure keeps everything, in memory and on disk, as it was.
platform::Status SayaTamaPost(platform::Asker& ask, bool legA);

// "仕掛ドテン": arms, disarms or (after the dialog) sets up the reversal.
void SayaDotenArm(platform::Asker& ask);
// The two halves of a reversal and its end. The end runs in memory, in the
// save of the posting that completes the reversal: the list of former
// holdings with the finished pair added (`moto`, to be written), and the pair
// slot turned into the reversed pair.
platform::Status SayaDotenLongPost(bool legA, int32_t newNo, int32_t curNo);
platform::Status SayaDotenShortPost(bool legA, int32_t newNo, int32_t curNo);
platform::Status SayaDotenFinish(std::string& moto);

// The list of pairs whose reversal is done ("鞘元保有.TRY" in the pair folder).
std::string SayaMotoHoyuPath();
