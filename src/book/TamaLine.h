#pragma once
// The ledger: each book entry turned into one line of running balances
// (cash, funds, principal, profit, holdings at cost, margin positions, fund
// and margin deposits, fee totals), and, when shown, its cells in the book's
// text grid. Every ledger view clears the totals and runs TamaLineCalc over
// the entries in order; code-0 entries are removed before (TamaCodeZeroPurge).
//
// Amounts are exact: line amounts and prorations in integers, running totals
// in 64 bits; only the book file's fields are 32-bit.
#include <cstdint>
#include <string>

#include "book/TamaState.h"

// The name of a trade kind ("現物買", ...); "" for 131 and unnamed values.
std::string TamaKubunNameGet(uint8_t kind);
// The kind column of an entry's line: a money entry (code up to 1000) names
// no trade kind; a stock entry its kind's name.
std::string TamaKindText(const TamaRecordType& r);

// Clears the running totals before the first line of a view.
void TamaTotalsClear();

// Advances the row cursor by n rows of TamaGrid, growing and emptying it.
void TamaGridRowAdd(int n, int& row);

// Writes counterpart line L's date and price into columns 8 and 9 of `row`.
void TamaAitaiCellsSet(int row, int32_t l, int32_t k);

// The link status text of entry k (column 10) and whether it marks a fault.
struct TamaLinkStatus {
  std::string Text;
  bool Fault = false;
};
TamaLinkStatus TamaLinkStatusOf(int32_t k);

// Updates the running totals for entry k and, when show is 1, adds a grid
// row and writes its cells.
void TamaLineCalc(uint8_t show, int32_t k, int& row);
