#pragma once
// The position book's core, as other areas reach it: the entry array and
// its book files, what an entry may hold, the orderings, the ledger lines and the realised profit,
// and the settlement date of a new entry.
#include "book/TamaBookFile.h"
#include "book/TamaDelete.h"
#include "book/TamaEntryCheck.h"
#include "book/TamaHoldings.h"
#include "book/TamaLine.h"
#include "book/TamaSettle.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "book/TamaUkewatashi.h"
#include "book/TamaView.h"
