#pragma once
// Deleting a stock from the master list: its list record goes (the records
// after it move up one place, so that the file stays in code order with
// record number = position) and its stock data record is cleared, both in
// one transaction. The list in hand loses the stock too; the price files are
// not touched.
#include <cstdint>

#include "platform/Asker.h"
#include "platform/Status.h"

// Deletes the current stock (CurMeigaraIndex of the list in hand) after two
// confirmations. True when it was deleted: the list in hand no longer holds
// it and CurMeigaraIndex names the stock that took its place (the one
// before it when it was the last). A failed save changes neither file nor
// the list in hand.
platform::Result<bool> MeigaraSakujyo(platform::Asker& ask);

// "Del:銘柄削除" of the stock list window: with the edit lock open, the code
// is asked (the current stock offered); a stock of the list in hand becomes
// the current stock and is deleted by MeigaraSakujyo.
platform::Result<bool> MeigaraSakujyoAsk(platform::Asker& ask);
