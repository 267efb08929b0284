// The mouse moving over the spread chart: each move reads out the bar under
// the pointer, erases and draws the inverting crosshair with its ruler and
// writes the valuation block of an open provisional trade at that bar, on a
// 1400 x 1000 back buffer with bands and the four panes shown.
// Target: a move well under 5 ms, so the read-out keeps up with the pointer.
#include <benchmark/benchmark.h>

#include <memory>

#include "GeneratedStore.h"
#include "QtMain.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaMouse.h"
#include "platform/Files.h"
#include "platform/ui/QtCanvas.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {


void BM_SayaMouseMove(benchmark::State& state) {
  static bench_store::GeneratedStore store;
  SetDataFolder(store.folder);
  (void)platform::ForceDirectories(SayaFolder);
  TeisuDefaultSet();
  // the stocks 2001..2040 of the store (slots 1..40) in the list; 20 pairs of them
  const int n = 40;
  for (int k = 0; k < n; ++k) {
    MeigaraRecordType& m = MeigaraList[k + 1];
    m = MeigaraRecordType{};
    m.Code = static_cast<uint16_t>(2000 + k + 1);
    m.Slot = static_cast<uint16_t>(k + 1);
    m.Tani = 100;
    m.Name.Set("ベンチ銘柄");
  }
  MeigaraList[n + 1] = MeigaraRecordType{};
  MeigaraList[n + 1].Code = 9999;
  MeigaraCount = n;
  SayaListPath = SayaFolder + "鞘基本.TRY";
  SayaListClear(0, SayaListMax);
  for (int p = 1; p <= 20; ++p) {
    SayaListTable[p] = SayaPairRecordType{};
    SayaListTable[p].PairCode = (2000 + 2 * p - 1) * 10000 + 2000 + 2 * p;
    SayaListTable[p].UnitA = SayaListTable[p].UnitB = 1;
  }
  SayaListCount = 20;
  (void)SayaListSave(store::WholeListSubject(SayaListPath));
  LatestDataDate = 41000;
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  VisibleBarCount = 242;
  ViewLastBar = 1000;
  SayaTeisu.DispFlags = 1 | 2;
  SayaTeisu.BollingerFlags = 4 | 8 | 0x10 | 0x20;
  SayaTeisu.BollingerShort = 26;
  SayaTeisu.BollingerLong = 52;
  SayaTeisu.BollingerFactor = 2;
  SayaTeisu.HeikinSelect = 1;
  SayaTeisu.QvzShort = 25;
  SayaTeisu.ParabolicFlags = 1;
  SayaTeisu.ParabolicStep = 20;
  SayaTeisu.ParabolicLimit = 20;
  SayaTeisu.RciFlags = 1 | 2 | 4;
  SayaTeisu.MacdFlags = 1 | 2;
  SayaTeisu.MacdShort = 12, SayaTeisu.MacdLong = 26, SayaTeisu.MacdSignal = 9;
  SayaTeisu.StcasFlags = 1 | 2 | 4 | 8 | 0x10;
  auto canvas = std::make_unique<platform::QtCanvas>(1400, 1000);
  ChartCanvas = canvas.get();
  SayaListOpen(0);
  // an open provisional trade, so each move values it at the bar under the pointer
  SayaListTable[1].KariShikakeDate = SayaBarTable[ViewLastBar - 100].Date;
  SayaListTable[1].KariShikakeKabukaA = SayaBarTable[ViewLastBar - 100].OpenA;
  SayaListTable[1].KariShikakeKabukaB = SayaBarTable[ViewLastBar - 100].OpenB;
  SayaChartReload();
  int32_t bar = ViewFirstBar;
  for (auto _ : state) {
    if (++bar > ViewLastBar) bar = ViewFirstBar;
    SayaMouseMove(SayaBarToX(bar), ChartTop + 100);
    benchmark::DoNotOptimize(MarkerBarIndex);
  }
  if (SayaValidBarCount == 0) state.SkipWithError("no spread rows were built");
  ChartCanvas = nullptr;
}
BENCHMARK(BM_SayaMouseMove)->Unit(benchmark::kMillisecond);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN()
