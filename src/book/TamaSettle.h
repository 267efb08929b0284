#pragma once
// What a closing entry settles: the cost and the opening fees of the entries
// its settlement and delivery links name, prorated to the shares each link
// covers; and the level-by-level proration of an amount over an entry's
// links, by which the pair view attributes fees along a chain of links.
#include <cstdint>
#include <functional>

#include "book/TamaState.h"

// Trunc(price × 0.01 × shares + 0.5), exact: price is yen × 100.
int64_t TamaLineAmountOf(int64_t kabuka100, int64_t shares);
// Trunc(fee × part / whole + 0.5), exact; 0 when whole is 0.
int64_t TamaProrateHalfUp(int64_t fee, int64_t part, int64_t whole);

// Fills TamaSettleResult for the entry on line k (cleared first; its own
// part always filled) and removes the links of k that their counterpart
// does not return.
void TamaSettleProfit(int32_t k);

// The part of `amount` that falls on settlement link n (1..4) of the entry on
// `line`, each link taking its share of what the earlier links left (cut,
// no half added). 0 for n outside 1..4.
int64_t TamaKesaiProrate(int64_t amount, int n, int32_t line);
// The same over the delivery links.
int64_t TamaRefProrate(int64_t amount, int n, int32_t line);

// Looks up a stock's trading unit (0 when the list gives none); -1 when the
// stock is not in the list.
using TamaTaniLookup = std::function<int32_t(int32_t code)>;

// Fills SayaPairCost for the entry on `line` and completes its trading unit
// (through `tani` when 0) and unit count. Returns false when the stock was
// not found for a missing unit (the caller tells the user).
bool SayaPairCostSum(int32_t line, TamaTaniLookup tani);
