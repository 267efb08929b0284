// The stock list window's peak-and-trough command over a 4,000-stock list
// whose stocks have 1,000 daily bars each: every stock's bars loaded and
// rated once per iteration. Target: under 1 s.
#include <benchmark/benchmark.h>

#include "GeneratedStore.h"
#include "chart/ChartCal.h"
#include "chart/ChartSystemLines.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraYamaTani.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

struct Fixture {
  bench_store::GeneratedStore store;
  Fixture() {
    TeisuDefaultSet();
    TeisuRec.SimDispFlags = 0;
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(SlotOf(n));
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
    }
    MeigaraCount = kStocks;
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    MeigaraList[kStocks + 1].Code = 9999;
    ChartKind = ChartKindType::Kabuka;
    CurAshi = AshiType::Day;
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_YamaTaniYearRatio(benchmark::State& state) {
  Data();
  ViewFirstBar = 851;
  ViewLastBar = 1000;
  for (auto _ : state) {
    YamaTaniRates.clear();
    platform::ThrowIfFailed(YamaTaniYearRatio());
    benchmark::DoNotOptimize(YamaTaniRates.size());
  }
  state.counters["rated"] = double(YamaTaniRates.size());
}
BENCHMARK(BM_YamaTaniYearRatio)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The whole history of every stock (the view from bar 261).
void BM_YamaTaniYearRatioFullView(benchmark::State& state) {
  Data();
  ViewFirstBar = 1;
  ViewLastBar = 1000;
  for (auto _ : state) {
    platform::ThrowIfFailed(YamaTaniYearRatio());
    benchmark::DoNotOptimize(YamaTaniRates.size());
  }
}
BENCHMARK(BM_YamaTaniYearRatioFullView)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
