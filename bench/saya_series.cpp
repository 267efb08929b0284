// Spread chart speed, the series part of the next pair: both legs read from
// the price files into the series, then the spread kernels a full chart
// computes (average, both bands, both RCI lines, both stochastics, MACD,
// parabolic, swings). The redraw itself is timed with the chart's drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GeneratedStore.h"
#include "StoreSetUp.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "pairs/SayaKernels.h"
#include "pairs/SayaSeries.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"

namespace {

// Two stocks of group 1 with 1000 daily bars each and the master list naming them.
struct PairStore {
  std::string folder;
  PairStore() {
    char tmpl[] = "/tmp/velmora_saya_bench_XXXXXX";
    folder = mkdtemp(tmpl);
    SetDataFolder(folder);
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    platform::Transaction tx;
    (void)KabukaFileSetOpen();
    KabukaHeaderRecordType h{};
    h.LastDate = 41000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    platform::ThrowIfFailed(KabukaFileSet[1][1].Write(1, &h));
    for (int32_t slot : {1, 2}) {
      bench_store::FillBars(1300 + slot);
      (void)velmora_test::BarBlockPut(1300 + slot, slot);
    }
    KabukaFileSetClose();
    platform::RecordFile list(sizeof(MeigaraRecordType));
    platform::ThrowIfFailed(list.OpenOrCreate(MeigaraListPath()));
    for (int32_t slot : {1, 2}) {
      MeigaraRecordType r{};
      r.Code = static_cast<uint16_t>(1300 + slot);
      r.Slot = static_cast<uint16_t>(slot);
      r.RecNo = static_cast<uint16_t>(slot);
      r.Tani = 100;
      platform::ThrowIfFailed(list.Write(slot, &r));
    }
    MeigaraRecordType end{};
    end.Code = 9999;
    platform::ThrowIfFailed(list.Write(3, &end));
    platform::ThrowIfFailed(tx.Commit());
    (void)MeigaraListLoad();
  }
  ~PairStore() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

SayaKernelParams ChartParams() {
  SayaKernelParams p;
  p.ViewFirstBar = 851, p.ViewLastBar = 1000;
  p.HeikinKikan = 25, p.BollingerShort = 20, p.BollingerLong = 60;
  p.RciShort = 9, p.RciLong = 65, p.StcasShort = 9, p.StcasLong = 65;
  return p;
}

void BM_NextPairSeriesAndKernels(benchmark::State& state) {
  static PairStore store;
  SetDataFolder(store.folder);
  CurAshi = AshiType::Day;
  auto series = std::make_unique<SayaSeriesType>();
  auto tables = std::make_unique<SayaTablesType>();
  auto work = std::make_unique<BarArrayType>();
  const SayaLoadWindowType live{};
  SayaKernels k;
  const SayaKernelParams p = ChartParams();
  int flip = 0;
  for (auto _ : state) {
    SayaPairRecordType pair{};
    pair.PairCode = 13011302;
    pair.Flags = uint8_t(flip++ & 1);  // the other way round each time
    pair.UnitA = pair.UnitB = 1;
    if (!SayaSeriesMake(pair, live, AshiType::Day, *series, *work) || series->ValidBarCount != 1000) {
      state.SkipWithError("series not built");
      break;
    }
    k.Bind(*series, p, *tables);
    k.HeikinCalc();
    k.BollingerCalc(1);
    k.BollingerCalc(2);
    k.RciCalc(1, p.RciShort);
    k.RciCalc(2, p.RciLong);
    k.StcasCalc(16, p.ViewFirstBar, p.ViewLastBar, p.StcasShort);
    k.StcasCalc(18, p.ViewFirstBar, p.ViewLastBar, p.StcasLong);
    k.MacdCalc();
    k.ParabolicCalc();
    benchmark::DoNotOptimize(k.YamaTaniScan(130, 100000, 100000, 8).Count);
    benchmark::DoNotOptimize(SayaSoukanCalc(*series, 936, 1000));
  }
}
BENCHMARK(BM_NextPairSeriesAndKernels)->Unit(benchmark::kMillisecond);

}  // namespace
