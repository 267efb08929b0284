#pragma once
// Deleting a stock from the master list: its list record goes (the records
// after it move up one place, so that the file stays in code order with
// record number = position) and its stock data record is cleared, both in
// one transaction. The list in hand loses the stock too; the price files, the
// books and the trade records are not touched.
#include <cstdint>

#include "platform/Asker.h"
#include "platform/Status.h"

// Deletes the current stock (CurMeigaraIndex of the list in hand) after two
// questions that name what goes (its list record with its marks and unit,
// its stock data record) and what stays (its book entries; a stock still in
// the day price files comes back at the next read as a new listing without
// its history). Refused, before any question and with the reason, for the
// index codes 1001..1008 and for a stock the books still hold an open
// position of. True when it was deleted: the list in hand no longer holds it
// and CurMeigaraIndex names the stock that took its place (the one before it
// when it was the last); when it was the only one, no stock is current
// (index and code 0) and the user is told. A failed save changes neither
// file nor the list in hand.
platform::Result<bool> MeigaraSakujyo(platform::Asker& ask);

// "Del:銘柄削除" of the stock list window: with the edit lock open, the code
// is asked (the current stock offered); a stock of the list in hand is
// deleted by MeigaraSakujyo. It becomes the current stock only when it is
// deleted: any other answer leaves the current stock as it was. When another
// stock than the current one is deleted, the current stock stays current at
// its new place in the list (the chart showing it keeps showing it).
platform::Result<bool> MeigaraSakujyoAsk(platform::Asker& ask);
