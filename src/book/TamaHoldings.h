#pragma once
// What the books hold of one stock, read from every account's book file
// (the book in memory stays as it is): its entries and the positions of it
// still open. A window that is about to drop a stock from the master list
// asks this first, since the valuation finds a stock's prices through the
// list.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"

struct TamaOpenPositionType {
  int Account = 0;       // 1..7
  std::string Book;      // the book's file name, without folder and extension
  int32_t Date = 0;      // the date the ledger orders by (trade or settlement date)
  uint8_t Kind = 0;      // the opening's trade kind
  int64_t Shares = 0;    // shares still open
  uint8_t KozaKubun = 0; // 0 general account, 1 specified account
};

struct TamaStockHoldingsType {
  int32_t Entries = 0;  // entries of the stock in all books
  std::vector<TamaOpenPositionType> Open;
};

// The stock's entries in the book files of the seven accounts (a file two
// accounts share is read once; a missing file holds nothing) and its
// positions open on `day` or, for an opening dated later, on its own date:
// cash buys, deposits and split shares, margin buys and sells by their
// settlement links, delivery receipts by their delivery links. Fails, naming
// the file, when a book cannot be read or is of the older format, since its
// positions are then unknown.
platform::Result<TamaStockHoldingsType> TamaStockHoldings(int32_t code, int32_t day);

// One line per open position: book, date, kind, shares ("特" for the
// specified account).
std::string TamaOpenPositionText(const TamaOpenPositionType& p);
