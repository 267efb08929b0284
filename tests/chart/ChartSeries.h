#pragma once
// A generated stock for the chart tests: a random walk over trading days in
// the bar array, the same every run.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ChartCoreFixture.h"
#include "app/AppState.h"
#include "app/Kinds.h"
#include "chart/ChartDraw.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace chart_test {

// A random walk over trading days ending at bar `last`; the same every run.
inline void MakeStock(int32_t last = 1000, int32_t start = 2500, uint32_t seed = 7, AshiType kind = AshiType::Day) {
  uint32_t x = seed;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int32_t d = kind == AshiType::Day     ? TradingDayOnOrAfter(EncodeDay(2019, 1, 7))
              : kind == AshiType::Week  ? EncodeDay(2006, 1, 6)
              : kind == AshiType::Month ? EncodeDay(1960, 1, 31)
                                        : EncodeDay(1925, 12, 30);
  int32_t prev = start;
  for (int32_t i = 1; i <= last; ++i) {
    auto& b = BarArray[i];
    b = KabukaBarRecordType{};
    b.Date = static_cast<uint16_t>(d);
    const int32_t open = std::max(50, prev + static_cast<int32_t>(next() % 41) - 20);
    const int32_t close = std::max(50, open + static_cast<int32_t>(next() % 81) - 40);
    b.Open = open;
    b.Close = close;
    b.High = std::max(open, close) + static_cast<int32_t>(next() % 25);
    b.Low = std::min(open, close) - static_cast<int32_t>(next() % 25);
    b.Volume = static_cast<float>(50000 + next() % 400000);
    prev = close;
    d = kind == AshiType::Day    ? NextTradingDay(d)
        : kind == AshiType::Week ? d + 7
                                 : AddMonths(kind == AshiType::Month ? 1 : 12, d);
  }
  LoadedBarCount = last;
}

// Default settings, data in `folder`, daily bars of the generated stock and a
// one-stock list of it (7203 テスト自動車) as the current stock, loaded.
inline void ChartStockSetUp(const std::string& folder) {
  chart_core_test::OneStockChartSetUp(folder);
  MeigaraList[1].Name.Set("テスト自動車");
  MakeStock();  // counts as loaded: PrevMeigaraCode is the stock's
}

}  // namespace chart_test
