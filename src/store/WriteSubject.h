#pragma once
// What a window was filled for, and the one check every store write makes
// against it.
//
// A window records its subject when it fills: the data folder it read from,
// and the stock (or pair row of a list, account, lines) it shows. Every save,
// Esc-save, delete, post or price edit it makes hands that subject to the
// store, which writes that subject or refuses, naming it. Shared current
// state (the list position, the current pair, the account in hand, the
// book's order, the data folder in use) chooses what a window shows, never
// where its write goes: it may have moved since the window was filled.
//
//   store::StockSubject shown = store::StockSubjectOf(code);   // at fill
//   ...
//   if (auto st = store::StockSubjectCheck(shown, MeigaraData.Code); !st) return st;
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace store {

// A window's stock: the data folder it was read from and the stock's code.
struct StockSubject {
  std::string Folder;  // DataFolder when the window was filled ("" none)
  int32_t Code = 0;    // 0: no stock
  bool Filled() const { return !Folder.empty() && Code != 0; }
  bool operator==(const StockSubject&) const = default;
};

// The subject of `code` in the data folder in use now.
StockSubject StockSubjectOf(int32_t code);

// A window's pair: the data folder it was read from, the pair-list file, the
// row of that list and the pair's code (first code x 10000 + second). A pair
// the window is making, not in the list yet, is the row after the list's last
// with code 0.
struct PairSubject {
  std::string Folder;    // DataFolder when the window was filled ("" none)
  std::string ListPath;  // the pair list the window's pair belongs to
  int32_t Row = 0;       // its row there (0: no pair)
  int32_t PairCode = 0;  // 0: a new pair, not in the list yet
  bool Filled() const { return !Folder.empty() && !ListPath.empty() && Row != 0; }
  bool operator==(const PairSubject&) const = default;
};

// Fails, naming both folders, when `folder` (a window's subject folder) is
// not the data folder in use now, or is a folder this program does not hold:
// the window was filled from a folder it has left, whose files are not its
// to write. An empty folder (a window filled before any folder) fails too.
platform::Status SubjectFolderCheck(const std::string& folder);

// Fails, naming both stocks, when the subject is not filled, its folder fails
// SubjectFolderCheck, or `recordCode` (the code the record in memory, or the
// record about to be written, belongs to) is another stock's. A record that
// belongs to no stock yet (recordCode 0) passes when `emptyPasses`.
platform::Status StockSubjectCheck(const StockSubject& subject, int32_t recordCode, bool emptyPasses = false);

// The message of a write refused because the window shows another record:
// "<what>は <shown> のものです。<target> には書き込みませんでした。" with the
// window's advice to show it again.
platform::Status SubjectRefused(const std::string& what, const std::string& shown, const std::string& target);

}  // namespace store
