#include "pairs/SayaRanking.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaKeyAsk.h"
#include "pairs/SayaKernels.h"
#include "pairs/SayaSeries.h"
#include "store/Saya_IO.h"

SayaRankResult SayaRankOf(float shortValue, float longValue) {
  const double h = double(shortValue) + double(longValue);
  SayaRankResult r;
  r.SortKey = static_cast<int32_t>(h > 100 ? (200 - h) * 100 : h * 100);
  r.Reverse = longValue > 50;
  return r;
}

namespace {
// Series built at a time before their kernels run on every core: enough to
// keep the cores busy, few enough to stay small in memory.
constexpr int32_t kChunk = 256;
}  // namespace

std::vector<SayaRankResult> SayaStcasRanks(platform::Status& problem) {
  const int32_t count = SayaListCount;
  std::vector<SayaRankResult> out(static_cast<size_t>(std::max(count, 0)));
  if (count <= 0) return out;
  SayaKernelParams params = SayaKernelParamsFromTeisu(SayaTeisu, ViewFirstBar, ViewLastBar);
  params.BlindBar = SayaBlindMode == 1 ? SayaBlindBar : 0;
  const int32_t first = ViewFirstBar, last = ViewLastBar;
  const int32_t nShort = params.StcasShort, nLong = params.StcasLong;
  // Every leg's bars read once, on every core.
  std::vector<SayaPairRecordType> pairs(&SayaListTable[1], &SayaListTable[1] + count);
  auto set = SayaLegBarSet::Read(pairs, SayaLoadWindow, CurAshi, [&](int32_t k) {
    if (k % 50 == 0 || k == count) SayaKeyStatus(660, 70, std::to_string(k) + "/" + std::to_string(count));
  });
  if (!set) {
    if (problem) problem = set.status();
    return out;
  }
  const SayaLegBarSet& legs = *set.Value();
  std::vector<std::unique_ptr<SayaSeriesType>> chunk;
  // pairs of the block that have a series of their own; a deleted pair or one
  // without two legs keeps key 0 and no reversal (its buffer holds another pair's series)
  std::vector<uint8_t> built;
  std::vector<platform::Status> problems;
  tbb::enumerable_thread_specific<std::unique_ptr<BarArrayType>> work([] { return std::make_unique<BarArrayType>(); });
  for (int32_t from = 1; from <= count; from += kChunk) {
    const int32_t n = std::min(kChunk, count - from + 1);
    while (int32_t(chunk.size()) < n) chunk.push_back(std::make_unique<SayaSeriesType>());
    built.assign(size_t(n), 0);
    problems.assign(size_t(n), platform::Status());
    // the series on every core (on this thread alone for past generations)
    auto make = [&](int32_t k) {
      SayaSeriesType& s = *chunk[size_t(k)];
      int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
      built[size_t(k)] = SayaPairLegs(SayaListTable[from + k], codeA, unitA, codeB, unitB) ? 1 : 0;
      problems[size_t(k)] = legs.Make(SayaListTable[from + k], SayaLoadWindow, s, *work.local());
    };
    if (legs.Parallel()) {
      tbb::parallel_for(int32_t(0), n, make);
    } else {
      for (int32_t k = 0; k < n; ++k) make(k);
    }
    for (int32_t k = 0; k < n; ++k)
      if (!problems[size_t(k)] && problem) problem = problems[size_t(k)];
    params.LoadedBarCount = chunk[0]->LoadedRows;
    ForEachSayaSeriesParallel(
        n, [&](int32_t i) -> const SayaSeriesType& { return *chunk[size_t(i)]; }, params,
        [&](int32_t i, SayaKernels& kernels) {
          if (!built[size_t(i)]) return;
          kernels.StcasCalc(16, first, last, nShort);
          kernels.StcasCalc(18, first, last, nLong);
          const int32_t row = std::clamp(last, 0, SayaTableRows - 1);
          const SayaOscRecordType& o = kernels.Tables().Osc[row];
          out[size_t(from - 1 + i)] = SayaRankOf(o.StcasShortFast, o.StcasLongFast);
        });
  }
  return out;
}

void SayaStcasJoretsuSort() {
  if (SayaListCount <= 0) return;
  SayaKeyStatus(500, 70, "ＳＴＣＡＳ長短最小序列並替");
  platform::Status problem;
  const std::vector<SayaRankResult> r = SayaStcasRanks(problem);
  // a pair whose series could not be built ranks with what it has; the first such failure is told
  SayaTell(problem);
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    SayaListTable[i].SortKey = r[size_t(i - 1)].SortKey;
    if (r[size_t(i - 1)].Reverse) SayaABHanten(i);
  }
  SayaListKeySort(1, SayaListCount, 1);
  CurSayaIndex = 1;
  SayaChartReload();
  SayaKeyStatus(500, 70, "ＳＴＣＡＳ長短最小序列並替終了");
}

void RegisterSayaRankingCommands() { SayaChartCommandsAdd({{"SayaStcasJoretsuSort", SayaStcasJoretsuSort}}); }
