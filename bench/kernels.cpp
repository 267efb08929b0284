// Indicator kernels over 4,000 stocks x 1,000 bars per iteration: the eight
// kernels that a general indicator library also computes (simple and
// exponential averages, MACD, Bollinger bands, ADX, parabolic, RSI and
// stochastics), each beside a plain C-style form of the same indicator over
// double arrays (bench/plain_indicators.h; `bench/kernel-ratios.py` gives
// the ratios and their geometric mean from one run's JSON); the moving
// averages also beside a form with the deviation they give too; Bollinger
// also one bar at a time; six exponential lines of one stock as the chart
// computes them, beside their baseline; the chart's whole kernel set on one
// core; and whole-list runs over a price store as the screens run them
// (ForEachStockParallel picking stocks by code and slot, one-stock kernels on
// each thread's own object), on 1, 2, 4 and 8 threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "../tests/chart_kernels/ChartKernelSet.h"
#include "chart/ChartCalParallel.h"
#include "chart/ChartCalSimd.h"
#include "platform/Files.h"
#include "platform/Parallel.h"
#include "plain_indicators.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

constexpr int kStocks = 4000;
constexpr int kSeries = 16;
constexpr int kBars = 1000;

// kSeries different random walks; stock s uses series s % kSeries.
struct Data {
  std::vector<std::unique_ptr<BarArrayType>> bars;
  // The same prices as double arrays (index 0 = bar 1), as a general library takes them.
  std::vector<std::vector<double>> high, low, close;
  std::unique_ptr<BarArrayType> index;
};

const Data& TheData() {
  static const Data data = [] {
    Data d;
    uint32_t x = 777;
    auto next = [&x]() {
      x = x * 1664525u + 1013904223u;
      return x >> 8;
    };
    for (int s = 0; s <= kSeries; ++s) {
      auto bars = std::make_unique<BarArrayType>();
      *bars = BarArrayType{};
      int32_t prev = 200 + static_cast<int32_t>(next() % 5000);
      for (int32_t i = 1; i <= kBars; ++i) {
        KabukaBarRecordType& b = (*bars)[i];
        b.Date = static_cast<uint16_t>(40000 + i);
        b.Open = std::max(50, prev + static_cast<int32_t>(next() % 21) - 10);
        b.Close = std::max(50, b.Open + static_cast<int32_t>(next() % 61) - 30);
        b.High = std::max(b.Open, b.Close) + static_cast<int32_t>(next() % 15);
        b.Low = std::max(1, std::min(b.Open, b.Close) - static_cast<int32_t>(next() % 15));
        b.Volume = static_cast<float>(1000 + next() % 500000);
        prev = b.Close;
      }
      if (s == kSeries) {
        d.index = std::move(bars);
        break;
      }
      std::vector<double> h(kBars), l(kBars), c(kBars);
      for (int32_t i = 1; i <= kBars; ++i) {
        h[i - 1] = (*bars)[i].High;
        l[i - 1] = (*bars)[i].Low;
        c[i - 1] = (*bars)[i].Close;
      }
      d.high.push_back(std::move(h));
      d.low.push_back(std::move(l));
      d.close.push_back(std::move(c));
      d.bars.push_back(std::move(bars));
    }
    return d;
  }();
  return data;
}

// The daily defaults of the settings.
const KernelParams& DailyParams() {
  static const KernelParams p = [] {
    app::ResetAllState();
    TeisuDefaultSet();
    return KernelParamsFromSettings(TeisuRec, KernelBarKind::Day);
  }();
  return p;
}

// One kernel object over 4,000 stocks on this thread.
template <class F>
void OverStocks(benchmark::State& state, F f) {
  const Data& d = TheData();
  const KernelParams& p = DailyParams();
  IndicatorKernels k;
  auto tables = std::make_unique<IndicatorTables>();
  tables->Clear();
  const KernelSeries index{d.index.get(), kBars};
  k.BindIndex(index);
  for (auto _ : state) {
    for (int s = 0; s < kStocks; ++s) {
      k.Bind(KernelSeries{d.bars[s % kSeries].get(), kBars}, p, *tables);
      f(k);
    }
    benchmark::DoNotOptimize(tables->IndicatorTable[1000]);
    benchmark::ClobberMemory();
  }
}

// A baseline over the same 4,000 stocks.
template <class F>
void OverArrays(benchmark::State& state, F f) {
  const Data& d = TheData();
  std::vector<double> a(kBars), b(kBars), c(kBars);
  for (auto _ : state) {
    for (int s = 0; s < kStocks; ++s) f(d, s % kSeries, a.data(), b.data(), c.data());
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}

// ---- the eight kernels beside their baselines -----------------------------------------------
// Periods as the ratios are quoted: SMA 25, EMA 20, MACD 12/26/9, Bollinger
// 20, ADX 14, RSI 14, stochastics 13 (slowed over three), the parabolic at
// 0.02/0.2. Each kernel writes what its chart pane reads; each baseline what
// the library's function gives.

constexpr int32_t kSmaPeriod = 25;

void BM_Sma(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) { k.QvzLineCalc(2, kSmaPeriod, 0, 0); });
}
// The same line on each path the kernels' width limit chooses: AVX-512 (512),
// AVX2 (256), SSE2 (128) or the general loops (0), so that one machine times
// the paths a processor without AVX-512 takes, beside the baseline of the
// same run.
void BM_SmaPaths(benchmark::State& state) {
  DailyParams();  // its first call resets the process state, the width limit with it
  chartcal::LimitKernelVectorWidth(static_cast<int32_t>(state.range(0)));
  if (chartcal::KernelVectorWidth() != state.range(0)) state.SkipWithError("this processor has not that path");
  OverStocks(state, [](IndicatorKernels& k) { k.QvzLineCalc(2, kSmaPeriod, 0, 0); });
  chartcal::LimitKernelVectorWidth(512);
}
void BM_SmaBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double*, double*) {
    plain::Sma(d.close[s].data(), kBars, kSmaPeriod, a);
  });
}
void BM_SmaDeviationBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double* b, double*) {
    plain::SmaDeviation(d.close[s].data(), kBars, kSmaPeriod, a, b);
  });
}
void BM_Ema(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) { k.QvzLineCalc(2, 20, 0, 1); });
}
void BM_EmaBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double*, double*) { plain::Ema(d.close[s].data(), kBars, 20, a); });
}
void BM_EmaDeviationBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double* b, double*) {
    plain::EmaDeviation(d.close[s].data(), kBars, 20, a, b);
  });
}
// MACD as the chart's pane computes it (the settings' signal and histogram
// periods, 9 and 9).
void BM_Macd(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) { k.MacdCalc(12, 26); });
}
void BM_MacdBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double* b, double* c) {
    plain::Macd(d.close[s].data(), kBars, 12, 26, 9, a, b, c);
  });
}
void BM_Bollinger(benchmark::State& state) {
  std::vector<double> sigma(kBars);
  std::vector<float> mean(kBars);
  OverStocks(state, [&](IndicatorKernels& k) {
    k.BollingerSigmaRun(1, kBars, 20, sigma.data(), mean.data());
    benchmark::DoNotOptimize(sigma.data());
  });
}
// The same values one bar at a time (BollingerSigmaCalc per bar), as the
// chart drew them before it took the run.
void BM_BollingerPerBar(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) {
    float mean;
    for (int32_t i = 1; i <= kBars; ++i) benchmark::DoNotOptimize(k.BollingerSigmaCalc(i, 20, mean));
  });
}
void BM_BollingerBaseline(benchmark::State& state) {
  std::vector<double> m(kBars);
  OverArrays(state, [&](const Data& d, int s, double* a, double* b, double*) {
    plain::Bollinger(d.close[s].data(), kBars, 20, 2.0, m.data(), a, b);
  });
}
// The DMI pane's kernel: the ratios, DI+, DI-, DX, ADX and ADXR; the baseline
// gives ADX alone.
void BM_Adx(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) { k.DmiCalc(14); });
}
void BM_AdxBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double*, double*) {
    plain::Adx(d.high[s].data(), d.low[s].data(), d.close[s].data(), kBars, 14, a);
  });
}
void BM_Parabolic(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) {
    int32_t t, p;
    k.ParabolicCalc(t, p);
  });
}
void BM_ParabolicBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double*, double*) {
    plain::Parabolic(d.high[s].data(), d.low[s].data(), kBars, 0.02, 0.2, a);
  });
}
void BM_Rsi(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) { k.RsiCalc(14); });
}
void BM_RsiBaseline(benchmark::State& state) {
  OverArrays(state, [](const Data& d, int s, double* a, double*, double*) {
    plain::Rsi(d.close[s].data(), kBars, 14, a);
  });
}
// The short stochastics (fast and slow lines) of the chart's pane.
void BM_Stochastics(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) { k.StochasticsCalc(16, 13); });
}
void BM_StochasticsBaseline(benchmark::State& state) {
  std::vector<double> fast(kBars);
  OverArrays(state, [&](const Data& d, int s, double* a, double* b, double*) {
    plain::Stochastics(d.high[s].data(), d.low[s].data(), d.close[s].data(), kBars, 13, 3, 3, fast.data(), a, b);
  });
}
BENCHMARK(BM_Sma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmaPaths)->Arg(512)->Arg(256)->Arg(128)->Arg(0)->ArgName("bits")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmaBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmaDeviationBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ema)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmaBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmaDeviationBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Macd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MacdBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bollinger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BollingerPerBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BollingerBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdxBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parabolic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParabolicBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RsiBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stochastics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StochasticsBaseline)->Unit(benchmark::kMillisecond);

// ---- the chart's exponential lines ---------------------------------------------------------------
// The moving-average lines a chart shows, all six exponential, computed for
// one stock after another as a chart computes its stock's lines
// (QvzLinesCalc), beside six runs of the baseline. Figures are for the six
// lines.
constexpr int32_t kChartLinePeriods[7] = {0, 5, 10, 20, 40, 75, 150};
KernelParams ChartLineParams() {
  KernelParams p = DailyParams();
  for (int k = 1; k <= 6; ++k) p.QvzLinePeriods[k] = kChartLinePeriods[k];
  p.QvzLineFlags = 0x3F;
  p.MvaEmaFlags = 0x3F;
  p.OwarineChart = 0;
  return p;
}
// Argument 512: the lines side by side (what the chart runs); 0: the
// general loop, one line after another (what it ran before).
void BM_EmaChartLines(benchmark::State& state) {
  chartcal::LimitKernelVectorWidth(static_cast<int32_t>(state.range(0)));
  const Data& d = TheData();
  const KernelParams p = ChartLineParams();
  IndicatorKernels k;
  auto tables = std::make_unique<IndicatorTables>();
  tables->Clear();
  for (auto _ : state) {
    for (int s = 0; s < kStocks; ++s) {
      k.Bind(KernelSeries{d.bars[s % kSeries].get(), kBars}, p, *tables);
      k.QvzLinesCalc();
    }
    benchmark::DoNotOptimize(tables->AverageTable[1000]);
    benchmark::ClobberMemory();
  }
  chartcal::LimitKernelVectorWidth(512);
}
// One exponential line of one stock (the chart showing a single one), by
// the vector-width limit: its chain in segments side by side in 512- or
// 256-bit lanes, or the general loop step by step (0).
void BM_EmaOneLine(benchmark::State& state) {
  chartcal::LimitKernelVectorWidth(static_cast<int32_t>(state.range(0)));
  OverStocks(state, [](IndicatorKernels& k) { k.QvzLineCalc(2, 20, 0, 1); });
  chartcal::LimitKernelVectorWidth(512);
}
void BM_EmaBaselineLines(benchmark::State& state) {
  std::vector<double> out[6];
  for (auto& o : out) o.resize(kBars);
  OverArrays(state, [&](const Data& d, int s, double*, double*, double*) {
    for (int line = 1; line <= 6; ++line)
      plain::Ema(d.close[s].data(), kBars, kChartLinePeriods[line], out[line - 1].data());
    benchmark::DoNotOptimize(out[5].data());
  });
}
void BM_EmaDeviationBaselineLines(benchmark::State& state) {
  std::vector<double> out[6], dev[6];
  for (int k = 0; k < 6; ++k) out[k].resize(kBars), dev[k].resize(kBars);
  OverArrays(state, [&](const Data& d, int s, double*, double*, double*) {
    for (int line = 1; line <= 6; ++line)
      plain::EmaDeviation(d.close[s].data(), kBars, kChartLinePeriods[line], out[line - 1].data(),
                              dev[line - 1].data());
    benchmark::DoNotOptimize(out[5].data());
    benchmark::DoNotOptimize(dev[5].data());
  });
}
BENCHMARK(BM_EmaChartLines)->Arg(512)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmaOneLine)->Arg(512)->Arg(256)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmaBaselineLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmaDeviationBaselineLines)->Unit(benchmark::kMillisecond);

// The Bollinger run by period on each path: SIMD lanes up to 8 or 4 doubles
// wide, or 1 for the plain sliding form.
void BM_BollingerPaths(benchmark::State& state) {
  std::vector<double> sigma(kBars);
  std::vector<float> mean(kBars);
  const int32_t n = static_cast<int32_t>(state.range(0)), lanes = static_cast<int32_t>(state.range(1));
  chartcal::LimitKernelVectorWidth(lanes == 8 ? 512 : lanes == 4 ? 256 : 0);
  OverStocks(state, [&](IndicatorKernels& k) {
    k.BollingerSigmaRun(1, kBars, n, sigma.data(), mean.data());
    benchmark::DoNotOptimize(sigma.data());
  });
  chartcal::LimitKernelVectorWidth(512);
}
BENCHMARK(BM_BollingerPaths)->ArgsProduct({{20, 75, 200}, {8, 4, 1}})->Unit(benchmark::kMillisecond);

// ---- the other kernels, to see where the time goes -------------------------------------------

template <class F>
void PerKernel(benchmark::State& state, F f) {
  OverStocks(state, f);
}
BENCHMARK_CAPTURE(PerKernel, Rci3Lines, [](IndicatorKernels& k) {
  k.RciCalc(1, 9);
  k.RciCalc(2, 35);
  k.RciCalc(3, 40);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, Ratiocator, [](IndicatorKernels& k) {
  float r;
  k.RatiocatorCalc(r);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, QvzLines, [](IndicatorKernels& k) {
  k.QvzLinesCalc();
  k.QvzLineCalc(7, 26, 1, 0);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, AdMfi, [](IndicatorKernels& k) {
  for (int32_t i = 1; i <= kBars; ++i) {
    benchmark::DoNotOptimize(k.AdPercentCalc(i, 10));
    benchmark::DoNotOptimize(k.MfiCalc(i, 20));
  }
})->Unit(benchmark::kMillisecond);
// The same two as the default set computes them, each a run over every bar.
BENCHMARK_CAPTURE(PerKernel, AdMfiRuns, [](IndicatorKernels& k) {
  double ad[kBars], mfi[kBars];
  k.AdPercentRun(1, kBars, 10, ad);
  k.MfiRun(1, kBars, 20, mfi);
  benchmark::DoNotOptimize(ad);
  benchmark::DoNotOptimize(mfi);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, VrRsi, [](IndicatorKernels& k) {
  k.VrCalc(25);
  k.RsiCalc(14);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, StochIchimokuHighLow, [](IndicatorKernels& k) {
  k.StochasticsCalc(16, 13);
  k.StochasticsCalc(18, 50);
  k.IchimokuCalc(9, 26, 52);
  k.HighLowCloseCalc(20);
  k.HighLowCloseCalc(50);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, SeiryokuSRoc, [](IndicatorKernels& k) {
  k.SeiryokuLineCalc(2, 13);
  k.SRocCalc(13, 21);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, MacdRange, [](IndicatorKernels& k) {
  float a, b;
  k.MacdRangeGet(a, b);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, MomentumRoc, [](IndicatorKernels& k) {
  k.MomentumRocCalc(7, 7, 1);
  k.MomentumRocCalc(7, 7, 2);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, Energy, [](IndicatorKernels& k) {
  k.EnergyCalc(1, 20);
  k.EnergyCalc(2, 130);
})->Unit(benchmark::kMillisecond);

// ---- the whole kernel set ---------------------------------------------------------------------------

// Everything a daily chart with the default settings can show, one stock after another.
void BM_DefaultSetOneCore(benchmark::State& state) {
  OverStocks(state, [](IndicatorKernels& k) { kernels_test::ChartKernelSetCalc(k, TeisuRec, KernelBarKind::Day); });
}
BENCHMARK(BM_DefaultSetOneCore)->Unit(benchmark::kMillisecond);

// A daily price store of four group files of 1,000 stocks each.
std::string MakePriceStore(benchmark::State& state) {
  const Data& d = TheData();
  const std::string folder = (std::filesystem::temp_directory_path() / "velmora-bench-store").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (int g = 1; g <= 4; ++g) {
    platform::RecordFile f(KabukaRecordSize);
    if (!f.OpenOrCreate(folder + "/" + KabukaFileName(AshiType::Day, g))) {
      state.SkipWithError("cannot write the price store");
      return "";
    }
    KabukaHeaderRecordType h{};
    h.DayRingPos = 1000;
    bool ok = f.Write(1, &h).Ok();
    std::vector<KabukaDiskRecordType> block(1001);
    for (int slot = 1; slot <= 1000 && ok; ++slot) {
      const BarArrayType& bars = *d.bars[(g * 1000 + slot) % kSeries];
      block[0] = KabukaDiskRecordType{};
      for (int i = 1; i <= 1000; ++i) KabukaRecEncode(bars[i], block[i]);
      ok = f.WriteMany(int64_t(slot - 1) * 1001 + 2, block.data(), 1001).Ok();
    }
    f.Close();
    if (!ok) {
      state.SkipWithError("cannot write the price store");
      return "";
    }
  }
  SetDataFolder(folder + "/");
  return folder;
}

// Codes and slots of the store's stocks.
int32_t StoreCode(int32_t s) { return 1000 * (1 + s / 1000) + s % 1000; }
int32_t StoreSlot(int32_t s) { return 1 + s % 1000; }

// The loads alone, one stock after another.
void BM_LoadFromPriceStore(benchmark::State& state) {
  const std::string folder = MakePriceStore(state);
  if (folder.empty()) return;
  auto bars = std::make_unique<BarArrayType>();
  for (auto _ : state) {
    KabukaSeriesLoader loader;
    int32_t loaded = 0;
    for (int32_t s = 0; s < kStocks; ++s) (void)loader.Load(StoreCode(s), StoreSlot(s), *bars, loaded);
    benchmark::DoNotOptimize(bars.get());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadFromPriceStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- whole-list runs as the screens run them ---------------------------------------------------
// ForEachStockParallel over the price store: stocks picked by code and slot on
// this thread, read and computed on state.range(0) threads, the calling
// thread counted (platform::ParallelThreadLimit: the runs' own helpers beyond
// it are neither started nor woken), each on its thread's own kernel object
// with fresh tables. Process
// CPU time beside the real time: with every thread's time counted, a CPU time
// near the one-thread figure means the run scales with the free cores.

// Every kernel a daily chart can show, for each of the 4,000 stocks.
void BM_DefaultSetWholeList(benchmark::State& state) {
  const Data& d = TheData();
  const KernelParams& p = DailyParams();
  const std::string folder = MakePriceStore(state);
  if (folder.empty()) return;
  const platform::ParallelThreadLimit threads(static_cast<int>(state.range(0)));
  const KernelSeries index{d.index.get(), kBars};
  std::vector<float> out(kStocks);
  for (auto _ : state) {
    const platform::Result<int32_t> run = ForEachStockParallel(
        kStocks,
        [](int32_t s, KabukaStockRef& stock) -> platform::Result<bool> {
          stock = {StoreCode(s), StoreSlot(s)};
          return true;
        },
        p,
        [&](int32_t s, IndicatorKernels& k) {
          kernels_test::ChartKernelSetCalc(k, TeisuRec, KernelBarKind::Day);
          out[s] = k.Tables().IndicatorTable[1000].Rsi;
        },
        &index);
    if (!run) {
      state.SkipWithError("the run failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DefaultSetWholeList)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// The moving-average sign test of the daily simulation on its last bar
// (SimRun.cpp): the four display lines (simple, on closes here), the short
// stochastics, the short RCI, both energy ratios and the parabolic over the
// 150 bars before it, each stock taken only when it has a bar on that date.
void BM_SimSignsWholeList(benchmark::State& state) {
  const KernelParams& daily = DailyParams();
  const std::string folder = MakePriceStore(state);
  if (folder.empty()) return;
  const platform::ParallelThreadLimit threads(static_cast<int>(state.range(0)));
  constexpr int32_t b = kBars;
  KernelParams p = daily;
  p.CalcWholeRange = 0;
  p.ViewFirstBar = b - 150;
  p.ViewLastBar = b;
  const AshiTeisuRecordType& a = TeisuRec.Ashi[TeisuDay];
  const int32_t periods[4] = {a.MvaShort, a.MvaMiddle, a.MvaLong, a.MvaSuper};
  std::vector<int32_t> trend(kStocks);
  for (auto _ : state) {
    const platform::Result<int32_t> run = ForEachStockParallel(
        kStocks,
        [](int32_t s, KabukaStockRef& stock) -> platform::Result<bool> {
          stock = {StoreCode(s), StoreSlot(s)};
          return true;
        },
        p,
        [&](int32_t s, IndicatorKernels& k) {
          for (int32_t n = 2; n <= 5; ++n)
            if (periods[n - 2] > 0) k.QvzLineCalc(n, periods[n - 2], 0, 0);
          k.StochasticsCalc(16, a.StcasShort);
          if (a.RciShort <= 150) k.RciCalc(1, a.RciShort);
          k.EnergyCalc(1, a.EnergyShort);
          k.EnergyCalc(2, a.EnergyLong);
          int32_t t = 1, previous = 1;
          k.ParabolicCalc(t, previous);
          trend[s] = t;
        },
        nullptr, [](int32_t, const BarArrayType& bars, int32_t, bool) { return bars[b].Date != 0; });
    if (!run) {
      state.SkipWithError("the run failed");
      break;
    }
    benchmark::DoNotOptimize(trend.data());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SimSignsWholeList)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace
