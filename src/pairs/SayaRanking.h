#pragma once
// The stochastics ranking of the open pair list: every pair's short and long
// stochastics at the view's last row give its sort key; pairs whose long
// value is above 50 are reversed; the list is sorted by the key. Every leg's
// bars are read once; each pair's series and key are worked out on one of the
// cores; the result is the one a single-core run gives.
#include <cstdint>
#include <vector>

#include "platform/Status.h"

struct SayaRankResult {
  int32_t SortKey = 0;
  bool Reverse = false;
};
// The key of a pair from its short and long values at the view's last row.
SayaRankResult SayaRankOf(float shortValue, float longValue);
// Computes the results of pairs 1..SayaListCount (the list is not changed
// but for units of 0 written as 1); `problem` gets the first pair whose
// series could not be built (that pair ranks on an empty series).
std::vector<SayaRankResult> SayaStcasRanks(platform::Status& problem);
// The command: ranks, reverses, sorts, shows pair 1; the list is not saved.
void SayaStcasJoretsuSort();

void RegisterSayaRankingCommands();
