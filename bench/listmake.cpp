// The list maker's effective-stock selection over a 4,000-stock master list
// whose stocks have 1,000 daily bars each (target: under 2 s per run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "GeneratedStore.h"
#include "YesDialogs.h"
#include "lists/ListMaker.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;

// The dialog service is handed the address of a member, so the fixture has to outlive every run;
// the benchmark keeps it as a function-local static.
struct Fixture {
  bench_store::GeneratedStore store;
  bench_dialogs::YesDialogs dialogs;
  Fixture() {
    platform::SetDialogService(&dialogs);
    TeisuDefaultSet();
    TodayDate = 41000;
    // List entries count from 1: stock n goes into entry n + 1 and carries that number as RecNo.
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(SlotOf(n));
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
      r.Torihiki = 2 | 8;
      r.Shijo = 1;
    }
    MeigaraCount = kStocks;
    // The end record, code 9999, sits one past MeigaraCount and must be in place before the save.
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    MeigaraList[kStocks + 1].Code = 9999;
    platform::ThrowIfFailed(MeigaraListFileSave(MeigaraListPath()));  // records 1.. and the end record
  }
};

void BM_YukouRun(benchmark::State& state) {
  // Built once, ahead of the timing loop, so generating the store is not measured.
  static Fixture fixture;
  const RatioGeometry g = RatioGeometryFor(1000, 720);
  // A fresh grid each time keeps one run's rows out of the next.
  for (auto _ : state) {
    TextGrid grid;
    auto run = YukouRun({}, 41000, g, grid);
    if (!run) state.SkipWithError(run.status().Text().c_str());
    benchmark::DoNotOptimize(grid.RowCount());
  }
}
BENCHMARK(BM_YukouRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
