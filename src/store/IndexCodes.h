#pragma once
// The market indices and exchange rates 1001..1008 stand at their own slot of
// group 1 (1001 at slot 1 .. 1008 at slot 8): start-up's store checks, the
// screens, the spread loaders and the save read the reference index 1001 at
// slot 1 whatever the list says. They are never deleted from the master
// list, and a registration puts one back at its own slot.
#include <cstdint>

constexpr bool IsStandingIndexCode(int32_t code) { return code >= 1001 && code <= 1008; }
constexpr int32_t StandingIndexSlot(int32_t code) { return code - 1000; }
