#pragma once
// The year roll-over: a new book file for the new year, started from the
// current account's book. It carries the positions open at the year start
// with the entries linked to them, the ledger's balances at the year start as
// money entries, and every entry of the new year so far; every carried entry
// gets a new id (1, 2, 3, ... in the order given) and its links are rewritten
// to the new ids. The current account's book file is never written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "store/WriteSubject.h"

// The marker a carried link gets when its partner is not in the new book.
constexpr int32_t TamaNendoLostLink = 99999;

// The slots of the openings open at `yearStart` (the first day of the new
// year): the positions the January closing lists before its "前月累計" row,
// in the book's order. Kinds 0, 1, 3, 128 and 132 by their settlement links,
// kind 33 by its delivery links. The dates are those the ledger uses
// (settlement dates when TamaUkewatashiMode is 1).
std::vector<int32_t> TamaNendoOpenPositions(int32_t yearStart);

// The new book's path: the folder of `book` (the book the window shows) +
// name + ".TAM"; fails for a name that would leave that folder (a path
// separator, "..", ":", a control character) or is empty.
platform::Result<std::string> TamaNendoPath(const store::WriteSubject& book, const std::string& name);

// The roll-over of `book` into `newPath` for the closing of `year`/`month`
// (month must be 1). Refuses a new path that is the book itself or already
// holds a book with entries, and entries in memory that are not `book`'s
// (TamaSubjectCheck). The book in memory is put back as it was; only the new
// file is written.
platform::Status TamaNendoKoshin(const store::WriteSubject& book, int year, int month, const std::string& newPath);
