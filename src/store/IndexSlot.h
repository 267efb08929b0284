#pragma once
// The reference index 1001 at slot 1 of group 1, as the master list says.
//
// Everything that takes 1001 for the reference (start-up, the chart's
// calendar, the pair loaders, the screens' base dates, the save's reference
// date) reads slot 1, while the writers of prices go by the slot the list
// gives. A master list that puts 1001 elsewhere (a registration made before
// indices kept their own slot, a hand-edited or delivered list) makes the two
// part: the index's days go to one block and are read from another.
#include <string>

#include "platform/Status.h"

// Refuses, with the reason and the repair, when the list in memory (the
// caller loads the master list) puts 1001 at a slot other than 1.
platform::Status IndexSlotCheck();

// Puts 1001 back at slot 1 of the master list, its files with it, in one
// transaction. Slot 1 free: 1001's blocks at its slot k are taken into slot
// 1's blocks record by record, the newer day winning (slot 1 may hold the
// index's history from before it was moved, slot k its days since); slot k
// is left as it is. Slot 1 held by a stock: the two stocks change slots, and
// their blocks change places whole, so that each keeps exactly the records
// it had. Refused, with nothing written, where the records of slot k are not
// 1001's alone (another listed stock of the group there too) or k is no slot.
// Covers the price files of every bar kind (past years included), the margin
// balances and the results. Gives the text telling the user what was done,
// "" when 1001 is at slot 1 or not listed.
platform::Result<std::string> IndexSlotRepair();
