#pragma once
// The status-group order of a stock list: attention stocks, held stocks,
// margin positions, the released and remaining stocks, formerly held stocks
// (mode 1; any other mode reverses it), each group in code order.
#include <cstdint>

void MeigaraJyotaiSort(int32_t count, uint8_t mode);
