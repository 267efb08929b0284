// Every indicator kernel over 1,000 bars, for 4,000 stocks per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/ChartCal.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

constexpr int kStocks = 4000;
constexpr int kSeries = 16;

std::vector<BarArrayType> MakeStocks() {
  std::vector<BarArrayType> out(kSeries);
  uint32_t x = 777;
  auto next = [&x]() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  for (BarArrayType& bars : out) {
    bars = BarArrayType{};
    int32_t prev = 200 + static_cast<int32_t>(next() % 5000);
    for (int32_t i = 1; i <= 1000; ++i) {
      KabukaBarRecordType& b = bars[i];
      b.Date = static_cast<uint16_t>(40000 + i);
      b.Open = std::max(50, prev + static_cast<int32_t>(next() % 21) - 10);
      b.Close = std::max(50, b.Open + static_cast<int32_t>(next() % 61) - 30);
      b.High = std::max(b.Open, b.Close) + static_cast<int32_t>(next() % 15);
      b.Low = std::max(1, std::min(b.Open, b.Close) - static_cast<int32_t>(next() % 15));
      b.Volume = static_cast<float>(1000 + next() % 500000);
      prev = b.Close;
    }
  }
  return out;
}

// The chart state of a daily chart with the default settings.
void SetUpChartState() {
  app::ResetAllState();
  TeisuDefaultSet();
  CurAshi = AshiType::Day;
  CalcWholeRange = 1;
  ViewFirstBar = 1;
  ViewLastBar = 1000;
  const AshiTeisuRecordType& day = TeisuRec.Ashi[0];
  QvzLinePeriods[2] = day.MvaShort;
  QvzLinePeriods[3] = day.MvaMiddle;
  QvzLinePeriods[4] = day.MvaLong;
  QvzLinePeriods[5] = day.MvaSuper;
  QvzLineFlags = TeisuRec.MvaFlagsDay;
  DeviationLineFlags = day.KairiFlags;
  QvzLineKindFlags = TeisuRec.MvaBasis[0];
  MacdShortPeriod = TeisuRec.MacdShort[0];
  MacdLongPeriod = TeisuRec.MacdLong[0];
}

void RunAllKernels() {
  const AshiTeisuRecordType& day = TeisuRec.Ashi[0];
  float a = 0, b = 0;
  int32_t t = 0, p = 0;
  SeiryokuLineCalc(TeisuRec.SeiryokuShort[0], TeisuRec.SeiryokuLong[0]);
  SRocCalc(TeisuRec.SrocPeriod[0], TeisuRec.SrocEma[0]);
  QvzLinesCalc();
  QvzLineCalc(7, TeisuRec.SantenMaPeriod, 1, 0);
  MacdRangeGet(a, b);
  MomentumRocCalc(TeisuRec.MomentumPeriod[0], TeisuRec.MomentumEma[0], 1);
  MomentumRocCalc(TeisuRec.MomentumPeriod[0], TeisuRec.MomentumEma[0], 2);
  ParabolicCalc(t, p);
  DmiCalc(TeisuRec.DmiPeriod[0]);
  StochasticsCalc(16, day.StcasShort);
  StochasticsCalc(18, day.StcasLong);
  HighLowCloseCalc(TeisuRec.HighLowShort[0]);
  HighLowCloseCalc(TeisuRec.HighLowLong[0]);
  IchimokuCalc(9, 26, 52);
  EnergyCalc(1, day.EnergyShort);
  EnergyCalc(2, day.EnergyLong);
  VrCalc(day.VrPeriod);
  RsiCalc(day.RsiPeriod);
  RciCalc(1, day.RciShort);
  RciCalc(2, day.RciMiddle);
  RciCalc(3, day.RciLong);
  RciCalc(4, day.RciSuper);
  const int32_t boll = TeisuRec.BollingerPeriod[0] ? TeisuRec.BollingerPeriod[0] : 20;
  for (int32_t i = 1; i <= 1000; ++i) {
    IndicatorTable[i].AdPercent = static_cast<float>(AdPercentCalc(i, 10));
    IndicatorTable[i].Mfi = static_cast<float>(MfiCalc(i, 20));
    IndicatorTable[i].BollBandWidth = static_cast<float>(BollingerSigmaCalc(i, boll, a));
  }
}

// Each kernel once per stock with the daily defaults (the multi-line kernels
// once: RCI middle line, stochastics short, energy short, momentum, the
// high/low line short; the moving averages as QvzLinesCalc picks them), the
// single-bar kernels at every bar, and the ratiocator (its index load meets
// no price file here, so disk reads are not part of the figure).
void RunEveryKernelOnce() {
  const AshiTeisuRecordType& day = TeisuRec.Ashi[0];
  float a = 0, b = 0;
  int32_t t = 0, p = 0;
  SeiryokuLineCalc(TeisuRec.SeiryokuShort[0], TeisuRec.SeiryokuLong[0]);
  SRocCalc(TeisuRec.SrocPeriod[0], TeisuRec.SrocEma[0]);
  QvzLinesCalc();
  MacdRangeGet(a, b);
  MomentumRocCalc(TeisuRec.MomentumPeriod[0], TeisuRec.MomentumEma[0], 1);
  ParabolicCalc(t, p);
  DmiCalc(TeisuRec.DmiPeriod[0]);
  StochasticsCalc(16, day.StcasShort);
  HighLowCloseCalc(TeisuRec.HighLowShort[0]);
  IchimokuCalc(9, 26, 52);
  RatiocatorCalc(a);
  EnergyCalc(1, day.EnergyShort);
  VrCalc(day.VrPeriod);
  RsiCalc(day.RsiPeriod);
  RciCalc(2, day.RciMiddle);
  const int32_t boll = TeisuRec.BollingerPeriod[0] ? TeisuRec.BollingerPeriod[0] : 20;
  for (int32_t i = 1; i <= 1000; ++i) {
    IndicatorTable[i].AdPercent = static_cast<float>(AdPercentCalc(i, 10));
    IndicatorTable[i].Mfi = static_cast<float>(MfiCalc(i, 20));
    IndicatorTable[i].BollBandWidth = static_cast<float>(BollingerSigmaCalc(i, boll, a));
  }
}

// Runs f once for each of 4,000 stocks per iteration. With a folder, the data
// folder is set to it (a missing one keeps disk reads out of the figure).
template <class F>
void OverStocks(benchmark::State& state, F f, const char* folder = nullptr) {
  const std::vector<BarArrayType> stocks = MakeStocks();
  SetUpChartState();
  if (folder) SetDataFolder(folder);
  for (auto _ : state) {
    for (int s = 0; s < kStocks; ++s) {
      BarArray = stocks[s % kSeries];
      LoadedBarCount = 1000;
      f();
    }
    benchmark::DoNotOptimize(IndicatorTable[1000]);
    benchmark::ClobberMemory();
  }
}

void BM_EveryKernelOnce4000Stocks(benchmark::State& state) {
  OverStocks(state, RunEveryKernelOnce, "/nonexistent-velmora-bench");
}
BENCHMARK(BM_EveryKernelOnce4000Stocks)->Unit(benchmark::kMillisecond);

// Everything a daily chart with the default settings can show: both
// stochastics, both energy ratios, momentum and ROC, both high/low lines,
// three RCI lines, the averages and line 7, plus the ratiocator.
void BM_FullDefaultSet4000Stocks(benchmark::State& state) {
  OverStocks(
      state,
      [] {
        RunAllKernels();
        float ratio = 0;
        RatiocatorCalc(ratio);
        benchmark::DoNotOptimize(ratio);
      },
      "/nonexistent-velmora-bench");
}
BENCHMARK(BM_FullDefaultSet4000Stocks)->Unit(benchmark::kMillisecond);

// One kernel at a time over 4,000 stocks, to see where the time goes.
template <class F>
void PerKernel(benchmark::State& state, F f) {
  OverStocks(state, f);
}
BENCHMARK_CAPTURE(PerKernel, Rci3Lines, [] {
  RciCalc(1, 9);
  RciCalc(2, 35);
  RciCalc(3, 40);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, Rci9, [] { RciCalc(1, 9); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, Rci40, [] { RciCalc(3, 40); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, Ratiocator, [] {
  float r;
  RatiocatorCalc(r);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, QvzLines, [] {
  QvzLinesCalc();
  QvzLineCalc(7, 26, 1, 0);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, SingleBarKernels, [] {
  float m;
  for (int32_t i = 1; i <= 1000; ++i) {
    benchmark::DoNotOptimize(AdPercentCalc(i, 10));
    benchmark::DoNotOptimize(MfiCalc(i, 20));
    benchmark::DoNotOptimize(BollingerSigmaCalc(i, 20, m));
  }
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, VrRsi, [] {
  VrCalc(25);
  RsiCalc(14);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, StochIchimokuHighLow, [] {
  StochasticsCalc(16, 13);
  StochasticsCalc(18, 50);
  IchimokuCalc(9, 26, 52);
  HighLowCloseCalc(20);
  HighLowCloseCalc(50);
})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(PerKernel, SeiryokuSRoc, [] {
  SeiryokuLineCalc(2, 13);
  SRocCalc(13, 21);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, MacdRange, [] {
  float a, b;
  MacdRangeGet(a, b);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, MomentumParabolic, [] {
  int32_t t, p;
  MomentumRocCalc(7, 7, 1);
  ParabolicCalc(t, p);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, Dmi, [] { DmiCalc(13); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PerKernel, Energy, [] { EnergyCalc(1, 20); })->Unit(benchmark::kMillisecond);

}  // namespace
