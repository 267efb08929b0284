#pragma once
// The spread chart showing pair k of the open list, as its build leaves it:
// the pair current, the series' legs the pair's (in shown order) and the
// series built from the open list.
#include <cstdint>

#include "app/PairsState.h"
#include "pairs/SayaSeries.h"
#include "store/Saya_IO.h"

namespace saya_test {

inline void ShowPair(int32_t k) {
  CurSayaIndex = k;
  int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
  SayaPairLegs(SayaListTable[k], codeA, unitA, codeB, unitB);
  SayaSeries.Legs.CodeA = codeA;
  SayaSeries.Legs.CodeB = codeB;
  SayaSeries.Legs.UnitA = unitA;
  SayaSeries.Legs.UnitB = unitB;
  SayaDrawnPairTake(k);
}

}  // namespace saya_test
