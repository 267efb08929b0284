#pragma once
// The stores' writes by code alone, behind the subject forms of the public
// headers. Only the stores' own files include this header (the house test
// checks it): everyone else hands a write its subject, so a caller without
// one cannot write.
#include <cstdint>

#include "platform/Status.h"

// The trade block into the code's block. Fails when the block belongs to
// another code (nothing is written) or the file cannot be written.
platform::Status BaibaiWrite(int32_t code);

// The lines in hand into the code's lines.
platform::Status FreeLineSave(int32_t code);
platform::Status FreeLineTable2Save(int32_t code);

// Rows 1..200 into the stock's block. Refused, naming both stocks, when the
// rows in hand are another stock's (read for another code or slot, or in
// another data folder): rows that belong to nobody yet (cleared whole)
// become the stock's.
platform::Status GyosekiWrite(int32_t code, int32_t slot);

// The bar array into the stock's bars; refused while loads adjust for splits
// (SplitAdjustOff 0).
platform::Status KabukaSave(int32_t code, int32_t slot);

// Writes entries 1..MeigaraCount over their own records: an entry goes to
// its record number when that record holds its code, else to the record of
// its code; a stock the file does not hold (one deleted since the list was
// made) is not written, so that no save writes one stock over another or
// brings a deleted one back. Entries that are no stocks are not written; an
// end entry is written at its record number and ends the save (and the
// master list there). Into a master list without stocks each entry goes to
// its record number.
platform::Status MeigaraListSave();
platform::Status MeigaraRecSave(int32_t i);  // the same rule for one entry
// The list in memory, read from the master list and grown by new stocks,
// becomes the master list: entry i as record i (its record number i) up to
// the first end entry; an end record follows only where the file held a
// stock record behind the list's end. Refused, with nothing written, when the
// file holds a stock the list does not.
platform::Status MeigaraListSaveWhole();

// MeigaraData into the code's record; refused when it is another stock's
// record (its code set and not this one), so that no stock's record is
// written over another's.
platform::Status MeigaraDataSave(int32_t code);

// The store's creation (KabukaCreate): a stock's whole block of the bar
// array, of the margin table and of the results rows (GyosekiBuf 1..200) into
// the open file set (KabukaFileSetOpen), at its slot.
platform::Status KabukaBlockWrite(int32_t code, int32_t slot);
platform::Status SinyouZanBlockWrite(int32_t code, int32_t slot);
platform::Status GyosekiBlockWrite(int32_t code, int32_t slot);

// The pair table into SayaListPath (refused while that list is unread).
platform::Status SayaListSave();
platform::Status SayaListSaveToEnd();
