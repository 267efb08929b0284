// Period bar synthesis: week, month and year bars for 4,000 stocks of 1,000
// trading days each (the target is under 2 s for all three kinds).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/Pump.h"
#include "prices/KabukaJikeiretsu.h"
#include "util/DateCalc.h"

namespace {

// One pass of the timed loop covers all of these stocks, so the reported time is for 4,000 x 1,000
// daily bars in all three kinds.
constexpr int kStocks = 4000;
constexpr int kDays = 1000;

// kDays trading days up to the end of 2023 for every stock, seeded walks.
const std::vector<std::vector<KabukaBarRecordType>>& Histories() {
  // Built once, on the first call; the benchmark calls this before its loop, so making the data is
  // not timed.
  static std::vector<std::vector<KabukaBarRecordType>> all = [] {
    std::vector<int32_t> dates;
    // Walks backwards from the last day and inserts at the front, so the dates end up ascending.
    for (int32_t d = EncodeDay(2023, 12, 29); static_cast<int>(dates.size()) < kDays; d = PrevTradingDay(d))
      dates.insert(dates.begin(), d);
    std::vector<std::vector<KabukaBarRecordType>> out(kStocks);
    for (int s = 0; s < kStocks; ++s) {
      // The seed depends only on the stock number and unsigned arithmetic wraps, so every run gets
      // the same prices.
      uint32_t x = 2654435761u * uint32_t(s + 1);
      int32_t close = 500 + s % 3000;
      auto& bars = out[size_t(s)];
      // Bars count from 1; element 0 stays blank.
      bars.resize(kDays + 1);
      for (int i = 0; i < kDays; ++i) {
        x = x * 1103515245u + 12345u;
        KabukaBarRecordType& b = bars[size_t(i + 1)];
        b.Date = static_cast<uint16_t>(dates[size_t(i)]);
        // Opens within 10 of the previous close and closes within 15 of the open; High and Low
        // then lie 3 outside both.
        b.Open = close + int32_t((x >> 8) % 21) - 10;
        b.Close = b.Open + int32_t((x >> 16) % 31) - 15;
        b.High = std::max(b.Open, b.Close) + 3;
        b.Low = std::min(b.Open, b.Close) - 3;
        b.Volume = float(1000 + (x >> 12) % 50000);
        // Bar 501 of every 50th stock, 80 stocks in all.
        if (i == 500 && s % 50 == 0) b.SplitFactor = 2000;
        close = b.Close;
      }
    }
    return out;
  }();
  return all;
}

void BM_SynthesisWeekMonthYear4000x1000(benchmark::State& state) {
  const auto& all = Histories();
  JikeiretuSeries s, years;
  std::vector<KabukaBarRecordType> months(kDays + 2);
  RunFlag = 1;
  int64_t built = 0;
  for (auto _ : state) {
    for (int k = 0; k < kStocks; ++k) {
      const auto& days = all[size_t(k)];
      const int32_t code = 1301 + k;
      s.Ensure(kDays);
      std::memcpy(&s[1], &days[1], sizeof(KabukaBarRecordType) * kDays);
      built += ShuashiGouseiSeries(s, kDays, 0, code, nullptr);
      // The week pass was handed s itself, so the daily bars are copied in afresh for the month
      // pass.
      std::memcpy(&s[1], &days[1], sizeof(KabukaBarRecordType) * kDays);
      const int32_t m = TukiashiGouseiSeries(s, kDays, 0, code);
      // The m month bars are read back out of s, and the year bars are made from them, not from
      // the days.
      std::memcpy(&months[1], &s[1], sizeof(KabukaBarRecordType) * size_t(m));
      built += m + NenashiGouseiSeries(months.data(), m, 0, code, years);
    }
  }
  benchmark::DoNotOptimize(built);
  state.counters["stocks"] = kStocks;
}
BENCHMARK(BM_SynthesisWeekMonthYear4000x1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
