#include <benchmark/benchmark.h>

#include "util/DateCalc.h"

// IsTradingDay over every day from 1950 to 2050.
static void BM_IsTradingDayAllDays1950To2050(benchmark::State& state) {
  const int32_t first = EncodeDay(1950, 1, 1);
  const int32_t last = EncodeDay(2050, 12, 31);
  for (auto _ : state) {
    int open = 0;
    for (int32_t d = first; d <= last; ++d) open += IsTradingDay(d);
    benchmark::DoNotOptimize(open);
  }
  state.SetItemsProcessed(state.iterations() * (last - first + 1));
}
BENCHMARK(BM_IsTradingDayAllDays1950To2050)->Unit(benchmark::kMicrosecond);

// Stepping a year of trading days forward, as a daily chart does.
static void BM_NextTradingDayOneYear(benchmark::State& state) {
  const int32_t first = EncodeDay(2023, 1, 1);
  const int32_t last = EncodeDay(2023, 12, 31);
  for (auto _ : state) {
    int32_t d = first;
    while (d < last) d = NextTradingDay(d);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_NextTradingDayOneYear)->Unit(benchmark::kMicrosecond);
