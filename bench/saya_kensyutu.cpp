// Exit detection over 2,000 pairs (target: under 1 s on 8 cores), as the
// conditions window runs it: every pair's 1,000-bar spread series is built
// from its legs' price files in list order (the series loader of the price
// store), the rules are judged on every core at the newest bar, and the hits
// are written back in list order.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GeneratedStore.h"
#include "app/AppState.h"
#include "app/State.h"
#include "pairs/SayaKensyutu.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"

namespace {

constexpr int32_t kPairs = 2000;

int32_t CodeOf(int n) { return (n / bench_store::kPerGroup + 1) * 1000 + n % bench_store::kPerGroup + 1; }

// The generated price store with the master list naming its stocks.
struct DetectStore {
  bench_store::GeneratedStore prices;
  DetectStore() {
    platform::Transaction tx;
    platform::RecordFile list(sizeof(MeigaraRecordType));
    platform::ThrowIfFailed(list.OpenOrCreate(MeigaraListPath()));
    for (int n = 0; n < bench_store::kStocks; ++n) {
      MeigaraRecordType r{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(n % bench_store::kPerGroup + 1);
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Tani = 100;
      platform::ThrowIfFailed(list.Write(n + 1, &r));
    }
    MeigaraRecordType end{};
    end.Code = 9999;
    platform::ThrowIfFailed(list.Write(bench_store::kStocks + 1, &end));
    platform::ThrowIfFailed(tx.Commit());
  }
};

void BM_SayaKessaiDetect(benchmark::State& state) {
  static DetectStore store;
  app::ResetAllState();
  SetDataFolder(store.prices.folder);
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  if (!MeigaraListLoad()) {
    state.SkipWithError("master list not read");
    return;
  }
  SayaListCount = kPairs;
  for (int32_t n = 1; n <= kPairs; ++n) {
    // two different stocks of the store, first code lower
    int a = (n * 7) % bench_store::kStocks, b = (n * 13 + 1) % bench_store::kStocks;
    if (a == b) b = (b + 1) % bench_store::kStocks;
    int32_t ca = CodeOf(a), cb = CodeOf(b);
    if (ca > cb) std::swap(ca, cb);
    SayaPairRecordType& p = SayaListTable[n];
    p = {};
    p.PairCode = ca * 10000 + cb;
    p.UnitA = p.UnitB = 1;
    p.ShikakeDate = 40500;
    p.ShikakeKabukaA = p.ShikakeKabukaB = 1000000;
    p.Flags = uint8_t(n % 2 ? 2 : 0);
  }
  SayaTeisu.MokuhyoRatio = 10;
  SayaTeisu.Teiri1 = 5;
  SayaTeisu.Nenri1 = 300;
  SayaTeisu.Teiri2 = 8;
  SayaTeisu.Nenri2 = 100;
  SayaTeisu.SongiriRatio = 5;
  SayaTeisu.TorikumiDays = 4500;
  SayaTeisu.LossRecoverDays = 3000;
  SayaTeisu.KessaiFlags = 0x01 | 0x04 | 0x20 | 0x40;
  SayaTeisu.TettaiFlags = 0x01 | 0x02 | 0x04 | 0x20;
  // one check that the series are really built from the files
  {
    SayaKSeriesType s;
    if (!SayaSeriesLoaderFromPrices()(SayaListTable[1], s) || s.Bars[1000].Date == 0) {
      state.SkipWithError("no series from the price files");
      return;
    }
  }
  std::vector<SayaKessaiRule> hits;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SayaKessaiDetect(SayaSeriesLoaderFromPrices(), 1000, &hits));
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_SayaKessaiDetect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
