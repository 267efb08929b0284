#pragma once
// Book merge and duplicate removal. The merge appends the entries of another
// book file to the book in memory and writes the combined book to a new book
// file, which becomes the current book (the account's own file is left as it
// was). The duplicate removal takes out entries that repeat an earlier entry
// of the same stock in every booked figure and saves the book.
#include <cstdint>
#include <string>

#include "book/TamaRecord.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

// The merged book's path for a chosen book: in the folder of `book` (the
// book the window shows), the chosen file's name + "重複.TAM". Fails for a
// name that would leave the folder, or a path that is the account's own book
// file, the book shown or the chosen file.
platform::Result<std::string> TamaMergePath(const store::WriteSubject& book, const std::string& chosen);

// Refused unless the entries in memory are `book` (TamaSubjectCheck).
// Appends the chosen book's entries (their ids kept where free; entries
// whose ids clash get new ids, their links among themselves rewritten), in
// date order, and writes the whole book to `mergedPath`, which becomes
// the book in memory (TamaFilePath, of the same account); TamaRecCount grows
// by the entries appended (`added`). Refuses an older format and a book that
// would pass the entries a book holds; the book in memory and the files are
// then unchanged.
platform::Status TamaMerge(const store::WriteSubject& book, const std::string& chosen, const std::string& mergedPath,
                           int32_t& added);

// Whether two entries are duplicates: the same code, trade date, name text,
// kind, price, shares and the five costs (settlement date, links and fixed
// mark not compared).
bool TamaDupSame(const TamaRecordType& a, const TamaRecordType& b);

// Refused unless the entries in memory are `book`. Puts the book in stock
// order (the display switched to it), removes the duplicates and saves it
// into `book`. A link that named a removed entry moves to
// the entry it repeated (cleared when that link is there already).
// `removed` gets their number. On a failed save the book in memory is put back.
platform::Status TamaDupRemove(const store::WriteSubject& book, int32_t& removed);
