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
#include "platform/Parallel.h"
#include "store/Saya_IO.h"

SayaRankResult SayaRankOf(float shortValue, float longValue) {
  const double h = double(shortValue) + double(longValue);
  SayaRankResult r;
  r.SortKey = static_cast<int32_t>(h > 100 ? (200 - h) * 100 : h * 100);
  r.Reverse = longValue > 50;
  return r;
}

namespace {
// What each thread keeps for the pairs it ranks: one series, its tables and
// a bar buffer, reused pair after pair.
struct RankWorker {
  std::unique_ptr<SayaSeriesType> series = std::make_unique<SayaSeriesType>();
  std::unique_ptr<SayaTablesType> tables = std::make_unique<SayaTablesType>();
  std::unique_ptr<BarArrayType> work = std::make_unique<BarArrayType>();
  SayaKernels kernels;
};
}  // namespace

std::vector<SayaRankResult> SayaStcasRanks(platform::Status& problem) {
  const int32_t count = SayaListCount;
  std::vector<SayaRankResult> out(static_cast<size_t>(std::max(count, 0)));
  if (count <= 0) return out;
  SayaKernelParams params = SayaKernelParamsFromTeisu(SayaTeisu, ViewFirstBar, ViewLastBar);
  params.BlindBar = SayaBlindMode == 1 ? SayaBlindBar : 0;
  params.LoadedBarCount = CurAshi == AshiType::Year ? 100 : 1000;
  const int32_t last = ViewLastBar;
  const int32_t nShort = params.StcasShort, nLong = params.StcasLong;
  // The one row read. Its fast values depend on the bars alone, so the
  // kernels start there: rows before it are not worked out.
  const int32_t row = std::clamp(last, 0, SayaTableRows - 1);
  const int32_t first = std::max(ViewFirstBar, row);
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
  std::vector<platform::Status> problems(static_cast<size_t>(count));
  tbb::enumerable_thread_specific<RankWorker> workers;
  // Each pair's series and key on one thread (on this thread alone for past
  // generations). A deleted pair or one without two legs keeps key 0 and no
  // reversal; a pair whose series could not be built ranks on what it has.
  auto rank = [&](int32_t k) {
    RankWorker& w = workers.local();
    SayaPairRecordType& pair = SayaListTable[k + 1];
    int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
    const bool built = SayaPairLegs(pair, codeA, unitA, codeB, unitB);
    problems[size_t(k)] = legs.Make(pair, SayaLoadWindow, *w.series, *w.work);
    if (!built) return;
    w.tables->Osc[row] = SayaOscRecordType{};
    w.kernels.Bind(*w.series, params, *w.tables);
    w.kernels.StcasCalc(16, first, last, nShort);
    w.kernels.StcasCalc(18, first, last, nLong);
    const SayaOscRecordType& o = w.tables->Osc[row];
    out[size_t(k)] = SayaRankOf(o.StcasShortFast, o.StcasLongFast);
  };
  if (legs.Parallel()) {
    platform::ParallelRun([&] {
      tbb::parallel_for(int32_t(0), count, rank);
    });
  } else {
    for (int32_t k = 0; k < count; ++k) rank(k);
  }
  // the first failure, a file that could not be read before a leg in no stock list
  for (const platform::Status& st : problems)
    if (!st && (problem || (SayaLegMissing(problem) && !SayaLegMissing(st)))) problem = st;
  return out;
}

void SayaStcasJoretsuSort() {
  if (SayaListCount <= 0) return;
  SayaKeyStatus(500, 70, "ＳＴＣＡＳ長短最小序列並替");
  platform::Status problem;
  const std::vector<SayaRankResult> r = SayaStcasRanks(problem);
  // a pair whose leg is in no stock list ranks with what it has; the first such failure is told
  SayaTell(problem);
  // a file that could not be read ranks nothing: the list stays in its order
  if (!problem && !SayaLegMissing(problem)) return;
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
