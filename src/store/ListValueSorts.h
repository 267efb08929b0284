#pragma once
// The list store's comb sorts by the valuation fields (the PBR method's result
// sort): entries a..b of the current list by PBR or by PnCR; descending 0
// ascending, 1 descending. Entry 0 is the swap slot.
#include <cstdint>

void MeigaraSortByPBR(int32_t a, int32_t b, uint8_t descending);
void MeigaraSortByPnCR(int32_t a, int32_t b, uint8_t descending);
