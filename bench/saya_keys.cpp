// The spread chart's keys: the stochastics ranking (む) of a 2,000-pair list
// (series built in list order, kernels on every core; target under 0.5 s on
// 8 cores) and one bar forward (Shift+→) with its full redraw (target under
// 10 ms), on a 1400 x 1000 back buffer.
#include <benchmark/benchmark.h>

#include <memory>

#include "GeneratedStore.h"
#include "QtMain.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaRanking.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/QtCanvas.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

// Times two chart commands on data set up by Prepare, which fills the global stock list, pair
// table, view range and indicator settings. Each benchmark calls Prepare first, then points
// ChartCanvas at its own canvas, and only then runs the command. QuietAsk answers any question at
// once with no, the default or nothing, so the key handler never waits for a user inside the timed
// loop.
struct QuietAsk : platform::Asker {
  bool YesNo(const std::string&, const std::string&) override { return false; }
  std::string Input(const std::string&, const std::string&, const std::string& d) override { return d; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string&, const std::string&) override {}
  void Warn(const std::string&, const std::string&) override {}
};

// The store's group-2 stocks (2001..2445) in the list and `pairs` pairs of them.
void Prepare(int pairs) {
  // Made on the first call and shared by both benchmarks; the settings below are set again on each
  // call.
  static bench_store::GeneratedStore store;
  SetDataFolder(store.folder);
  (void)platform::ForceDirectories(SayaFolder);
  TeisuDefaultSet();
  const int n = bench_store::kPerGroup;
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
  // Prepare(20) can follow Prepare(2000), so the table is cleared before the shorter list goes in.
  SayaListClear(0, SayaListMax);
  for (int p = 1; p <= pairs; ++p) {
    const int a = 2001 + p % n;
    int b = 2001 + (p * 7 + 13) % n;
    // A pair needs two different stocks. With n = 445, p = 72 gives a = 2073 and b = 2001 + 517 %
    // 445 = 2073, so b moves on to 2074 and PairCode becomes 20732074. The modulo wraps the last
    // stock round to 2001.
    if (b == a) b = 2001 + (b - 2001 + 1) % n;
    SayaListTable[p] = SayaPairRecordType{};
    SayaListTable[p].PairCode = a * 10000 + b;
    SayaListTable[p].UnitA = SayaListTable[p].UnitB = 1;
  }
  SayaListCount = pairs;
  (void)SayaListSave(store::WholeListSubject(SayaListPath));
  LatestDataDate = 41000;
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  VisibleBarCount = 242;
  ViewLastBar = 1000;
  // 1000 - 242 + 1, so first bar, last bar and visible count agree.
  ViewFirstBar = 759;
  SayaTeisu.DispFlags = 1 | 2;
  SayaTeisu.BollingerFlags = 4 | 8 | 0x10 | 0x20;
  SayaTeisu.BollingerShort = 26;
  SayaTeisu.BollingerLong = 52;
  SayaTeisu.BollingerFactor = 2;
  SayaTeisu.HeikinSelect = 1;
  SayaTeisu.QvzShort = 25;
  SayaTeisu.RciFlags = 1 | 2 | 4;
  SayaTeisu.MacdFlags = 1 | 2;
  SayaTeisu.MacdShort = 12, SayaTeisu.MacdLong = 26, SayaTeisu.MacdSignal = 9;
  SayaTeisu.StcasFlags = 1 | 2 | 4 | 8 | 0x10;
}

void BM_SayaStcasRanking2000(benchmark::State& state) {
  Prepare(2000);
  auto canvas = std::make_unique<platform::QtCanvas>(1400, 1000);
  ChartCanvas = canvas.get();
  for (auto _ : state) {
    platform::Status problem;
    auto ranks = SayaStcasRanks(problem);
    if (!problem) state.SkipWithError(problem.Text().c_str());
    benchmark::DoNotOptimize(ranks.data());
  }
  // ChartCanvas is a plain pointer that owns nothing; it is cleared before the canvas is destroyed
  // on return.
  ChartCanvas = nullptr;
}
// Wall time, because the kernels run on several threads and the main thread's CPU time would miss
// their work.
BENCHMARK(BM_SayaStcasRanking2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SayaOneBarForward(benchmark::State& state) {
  Prepare(20);
  auto canvas = std::make_unique<platform::QtCanvas>(1400, 1000);
  ChartCanvas = canvas.get();
  SayaListOpen(0);
  QuietAsk ask;
  for (auto _ : state) {
    state.PauseTiming();
    // Each key press starts from the same bar; otherwise the view would creep forward from round
    // to round.
    ViewLastBar = 900;
    state.ResumeTiming();
    SayaChartKeyDown(platform::VK_RIGHT, platform::ssShift, ask);
    benchmark::DoNotOptimize(ViewLastBar);
  }
  // With no rows the redraw would have next to nothing to draw, and its time would mean little.
  if (SayaValidBarCount == 0) state.SkipWithError("no spread rows were built");
  ChartCanvas = nullptr;
}
BENCHMARK(BM_SayaOneBarForward)->Unit(benchmark::kMillisecond);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN()
