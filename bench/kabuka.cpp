// Price store speed: the record codec and whole-list loads from a generated store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GeneratedStore.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"

namespace {

using bench_store::FillBars;
using bench_store::GeneratedStore;
using bench_store::kPerGroup;
using bench_store::kStocks;

void BM_PackUnpack4MillionBars(benchmark::State& state) {
  FillBars(1301);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int rep = 0; rep < 4000; ++rep) {
      for (int i = 1; i <= 1000; ++i) {
        (void)KabukaRecPack(i, 1301);
        // Slot 0 takes the unpacked bar, so bars 1 to 1000 stay as filled and each repetition
        // packs the same input.
        KabukaRecUnpack(0);
        sum += BarArray[0].Close;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 4000 * 1000);
}
BENCHMARK(BM_PackUnpack4MillionBars)->Unit(benchmark::kMillisecond);

void BM_Load1000DailyBarsOf4000Stocks(benchmark::State& state) {
  // Static, because the library may call this function several times to settle the iteration
  // count, and the store should be built only once.
  static GeneratedStore store;
  SetDataFolder(store.folder);
  CurAshi = AshiType::Day;
  SplitAdjustOff = 1;
  auto loadAll = [] {
    int64_t valid = 0;
    for (int n = 0; n < kStocks; ++n) {
      // Group times 1000 plus the slot: n = 0 gives 1001 in slot 1, and n = kPerGroup gives 2001,
      // again in slot 1.
      const int32_t code = (n / kPerGroup + 1) * 1000 + n % kPerGroup + 1;
      (void)KabukaLoad(code, n % kPerGroup + 1, 1000, 1000);
      valid += ValidBarCount;
    }
    return valid;
  };
  // This untimed pass checks the total bar count and reads the store once before timing starts.
  if (loadAll() != int64_t(kStocks) * 1000) state.SkipWithError("store did not load whole");
  for (auto _ : state) benchmark::DoNotOptimize(loadAll());
  // Items here are stocks, not bars.
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_Load1000DailyBarsOf4000Stocks)->Unit(benchmark::kMillisecond);

}  // namespace
