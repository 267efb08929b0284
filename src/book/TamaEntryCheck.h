#pragma once
// What one book entry may hold, checked the same way by every road that
// writes entries into the book (the entry window, the order posting, the
// book CSV, the broker CSV, the trade report, the pair posting, the merge):
//
// - a stock code 1001..9998, or a money code the ledger books;
// - a trade kind the ledger knows for a stock entry;
// - a real trade date (1900-01-01..2099-12-31) and, when set, a settlement
//   date in that range not before it;
// - a price and a share count above 0 for a trade of shares (bought, sold,
//   opened, closed, delivered), shares above 0 for a deposit, withdrawal or
//   split of shares, no negative price or shares otherwise (a dividend
//   adjustment may book a negative amount);
// - commission, consumption tax, management fee and the two taxes not below
//   0 (interest may be either way: reverse daily charges are received).
//
// A road refuses a whole file when any of its entries fails, naming each.
#include <cstdint>
#include <string>
#include <vector>

#include "book/TamaRecord.h"
#include "platform/Status.h"

// A money code the ledger books (100 元金元入 .. 800 残高確認).
bool TamaMoneyCodeKnown(int32_t code);

// Empty when the entry may be stored; else what is wrong with it, in
// Japanese, in one line.
std::string TamaEntryFault(const TamaRecordType& r);

// The same as a status: "記帳できません。" with the fault.
platform::Status TamaEntryCheck(const TamaRecordType& r);

// One refusal naming every faulty entry of a file or a posting: `head` says
// what was refused, each of `faults` names its line and fault (the first 20
// are listed, the rest counted).
platform::Status TamaEntriesRefused(const std::string& head, const std::vector<std::string>& faults);

// Checks entries first..last of the book in memory (the ones a posting just
// added), naming each faulty one by its code, name and date.
platform::Status TamaAddedEntriesCheck(int32_t first, int32_t last, const std::string& head);
