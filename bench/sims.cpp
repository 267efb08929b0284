// The "足分析連続" chain over 4,000 stocks x 1,000 bars of each bar kind:
// three-point charge, daily, weekly and monthly bar analysis, daily and
// weekly QVZ method, drawing on a window-sized canvas and saving the master
// list and the CSV files as the simulation window's runs do. Target: under
// 3 s per chain on 8 cores. Measured 13 December 2026 (RelWithDebInfo, the
// shared 8-core machine at a load average of about 25): 2.7 s per chain, of
// which the loads on the calling thread take about 0.2-0.3 s per run.
#include <benchmark/benchmark.h>

#include "GeneratedStore.h"
#include "StoreSetUp.h"
#include "QtMain.h"
#include "lists/SimRun.h"
#include "platform/Files.h"
#include "platform/ui/QtCanvas.h"
#include "store/KabukaIO.h"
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
    TeisuRec.Ashi[1].RciShort = 9;
    // weekly and monthly bars beside the daily ones
    HiashiGeneration = -1;
    platform::ThrowIfFailed(KabukaFileSetOpen());
    KabukaHeaderRecordType m{};
    m.DayRingPos = 1000;
    platform::ThrowIfFailed(KabukaFileSet[3][1].Write(1, &m));
    for (AshiType kind : {AshiType::Week, AshiType::Month}) {
      CurAshi = kind;
      for (int n = 0; n < kStocks; ++n) {
        bench_store::FillBars(CodeOf(n));
        platform::ThrowIfFailed(velmora_test::BarBlockPut(CodeOf(n), SlotOf(n)));
      }
    }
    KabukaFileSetClose();
    CurAshi = AshiType::Day;
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(SlotOf(n));
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
      r.Jyotai = (n % 31 == 0) ? 64 : 0;
    }
    MeigaraCount = kStocks;
    MeigaraList[kStocks + 1] = MeigaraRecordType{};
    MeigaraList[kStocks + 1].Code = 9999;
    platform::ThrowIfFailed(MeigaraListFileSave(MeigaraListPath()));
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_SimChain(benchmark::State& state) {
  Data();
  platform::QtCanvas canvas(1032, 740);
  SimView view;
  view.Canvas = &canvas;
  for (auto _ : state) {
    platform::ThrowIfFailed(MeigaraListLoad());
    RunFlag = 1;
    CurAshi = AshiType::Day;
    platform::ThrowIfFailed(SimFirstStockLoad());
    WorkDate = BarArray[1000].Date;
    const auto bar = [](AshiType kind) {
      CurAshi = kind;
      platform::ThrowIfFailed(SimFirstStockLoad());
      return SimBarOfDate(WorkDate);
    };
    int32_t rows = 0;
    const auto rowsOf = [](platform::Result<SimOutcome> r) {
      platform::ThrowIfFailed(r.status());
      return r.Value().Rows;
    };
    rows += rowsOf(SantenChrgRun(view, bar(AshiType::Day), 1));
    for (AshiType kind : {AshiType::Day, AshiType::Week, AshiType::Month})
      rows += rowsOf(AshiBunsekiRun(view, kind, bar(kind), true));
    for (AshiType kind : {AshiType::Day, AshiType::Week})
      rows += rowsOf(QVZSihyoRun(view, kind, bar(kind), 1));
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SimChain)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Each run of the chain alone (0 three-point, 1-3 bar analysis, 4-5 QVZ), and
// the loads alone (6), to see where a chain spends its time.
void BM_SimStep(benchmark::State& state) {
  Data();
  platform::QtCanvas canvas(1032, 740);
  SimView view;
  view.Canvas = &canvas;
  const int step = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    platform::ThrowIfFailed(MeigaraListLoad());
    RunFlag = 1;
    CurAshi = AshiType::Day;
    platform::ThrowIfFailed(SimFirstStockLoad());
    WorkDate = BarArray[1000].Date;
    const AshiType kinds[] = {AshiType::Day, AshiType::Day, AshiType::Week, AshiType::Month,
                              AshiType::Day, AshiType::Week, AshiType::Day};
    CurAshi = kinds[step];
    platform::ThrowIfFailed(SimFirstStockLoad());
    const int32_t b = SimBarOfDate(WorkDate);
    state.ResumeTiming();
    int32_t rows = 0;
    const auto rowsOf = [](platform::Result<SimOutcome> r) {
      platform::ThrowIfFailed(r.status());
      return r.Value().Rows;
    };
    if (step == 0) rows = rowsOf(SantenChrgRun(view, b, 1));
    else if (step <= 3) rows = rowsOf(AshiBunsekiRun(view, kinds[step], b, true));
    else if (step <= 5) rows = rowsOf(QVZSihyoRun(view, kinds[step], b, 1));
    else
      for (int32_t i = 1; i <= MeigaraCount; ++i) rows += KabukaLoad(MeigaraList[i].Code, MeigaraList[i].Slot, 1000, 1000).Ok();
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SimStep)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN();
