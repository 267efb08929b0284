// The pair screenings over a 4,000-stock list whose stocks have 1,000 daily
// bars each: the eligible-stock run (target: under 0.5 s) and the same-
// industry combination of 4,000 eligible stocks in 33 industries, some
// 240,000 candidates (target: under 2 s), both on 8 cores.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "GeneratedStore.h"
#include "YesDialogs.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaTekikaku.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

struct Fixture {
  bench_store::GeneratedStore store;
  bench_dialogs::YesDialogs dialogs;
  // The list as generated. Restore copies it back into the global list, and the combination
  // benchmark passes it as its input.
  std::vector<MeigaraRecordType> list;
  Fixture() {
    platform::SetDialogService(&dialogs);
    TeisuDefaultSet();
    SayaTeisuDefault();
    LatestDataDate = 41000;
    (void)platform::ForceDirectories(SayaFolder);
    // One transaction spans all the stock data saves, so they are committed together at the end
    // rather than one by one.
    platform::Transaction tx;
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(SlotOf(n));
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
      r.Torihiki = 2;
      r.Tani = 100;
      r.SayaFlag = 1;
      // MeigaraData is a global buffer reused for each stock; clearing it keeps one stock's fields
      // out of the next record.
      std::memset(static_cast<void*>(&MeigaraData), 0, sizeof MeigaraData);
      MeigaraData.Code = r.Code;
      MeigaraData.HakkoKabusu = 100000;
      // Industries 1 to 33 in turn: n = 32 gets 33 and n = 33 gets 1 again. With 4,000 stocks, 7
      // industries have 122 members and 26 have 121, which makes 7 * 7381 + 26 * 7260 = 240,427
      // same-industry pairs.
      MeigaraData.Gyosyu = static_cast<uint8_t>(n % 33 + 1);
      store::SubjectHolder stock;  // each stock written as its own subject
      stock.FillStock(r.Code, r.Slot);
      platform::ThrowIfFailed(MeigaraDataSave(stock.Subject()));
    }
    platform::ThrowIfFailed(tx.Commit());
    MeigaraCount = kStocks;
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    MeigaraList[kStocks + 1].Code = 9999;
    platform::ThrowIfFailed(MeigaraListFileSave(MeigaraListPath()));
    list.assign(&MeigaraList[1], &MeigaraList[1] + kStocks);
  }
  void Restore() {
    for (int n = 0; n < kStocks; ++n) MeigaraList[n + 1] = list[size_t(n)];
    MeigaraCount = kStocks;
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

// The full list is restored before each run with the clock stopped, so every run screens the same
// stocks.
void BM_TekikakuRun(benchmark::State& state) {
  Fixture& f = TheFixture();
  saya::TekikakuParams p;
  p.UnitLimit = saya::TekikakuUnitLimit(11);
  p.RatioMax = 100;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Restore();
    state.ResumeTiming();
    auto run = saya::SayaTekikakuRun(p);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    else benchmark::DoNotOptimize(run.Value().passed.size());
  }
}
// Wall-clock time is what counts here: the work is spread over several cores, and the main
// thread's CPU time would not show it.
BENCHMARK(BM_TekikakuRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_KumiawaseSameIndustry(benchmark::State& state) {
  Fixture& f = TheFixture();
  saya::KumiawaseParams p;
  p.Method = 2;
  p.UnitLimit = saya::KumiawaseUnitLimit(11);
  saya::KumiawaseLists lists;
  // The input is the fixture's own copy, not the global list, so this loop needs no Restore.
  lists.first = f.list;
  // Declared outside the loop so that the last run's count can be reported as a counter.
  int64_t candidates = 0;
  for (auto _ : state) {
    auto run = saya::SayaKumiawaseRun(p, lists);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    else candidates = run.Value().candidates;
  }
  state.counters["candidates"] = double(candidates);
}
BENCHMARK(BM_KumiawaseSameIndustry)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
