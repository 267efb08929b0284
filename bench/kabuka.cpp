// Price store speed: the record codec and whole-list loads from a generated store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "store/KabukaIO.h"

namespace {

constexpr int kStocks = 4000;
constexpr int kPerGroup = 445;

void FillBars(int32_t code) {
  const int32_t first = 40000;
  for (int i = 1; i <= 1000; ++i) {
    const int32_t low = 500 + (code * 7 + i * 13) % 20000;
    KabukaBarRecordType& b = BarArray[i];
    b = {};
    b.Date = static_cast<uint16_t>(first + i);
    b.Low = low;
    b.Open = low + i % 50;
    b.High = low + 60 + i % 40;
    b.Close = low + i % 60;
    b.Volume = float(code + i * 100);
  }
}

// A store of 4000 stocks with 1000 daily bars each, built once per run.
struct GeneratedStore {
  std::string folder;
  GeneratedStore() {
    char tmpl[] = "/tmp/velmora_bench_XXXXXX";
    folder = mkdtemp(tmpl);
    SetDataFolder(folder);
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    KabukaFileSetOpen();
    KabukaHeaderRecordType h{};
    h.LastDate = 41000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    platform::ThrowIfFailed(KabukaFileSet[1][1].Write(1, &h));
    for (int n = 0; n < kStocks; ++n) {
      const int32_t code = (n / kPerGroup + 1) * 1000 + n % kPerGroup + 1;
      FillBars(code);
      KabukaBlockWrite(code, n % kPerGroup + 1);
    }
    KabukaFileSetClose();
  }
  ~GeneratedStore() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_PackUnpack4MillionBars(benchmark::State& state) {
  FillBars(1301);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int rep = 0; rep < 4000; ++rep) {
      for (int i = 1; i <= 1000; ++i) {
        KabukaRecPack(i);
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
  static GeneratedStore store;
  SetDataFolder(store.folder);
  CurAshi = AshiType::Day;
  SplitAdjustOff = 1;
  auto loadAll = [] {
    int64_t valid = 0;
    for (int n = 0; n < kStocks; ++n) {
      const int32_t code = (n / kPerGroup + 1) * 1000 + n % kPerGroup + 1;
      KabukaLoad(code, n % kPerGroup + 1, 1000, 1000);
      valid += ValidBarCount;
    }
    return valid;
  };
  if (loadAll() != int64_t(kStocks) * 1000) state.SkipWithError("store did not load whole");
  for (auto _ : state) benchmark::DoNotOptimize(loadAll());
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_Load1000DailyBarsOf4000Stocks)->Unit(benchmark::kMillisecond);

}  // namespace
