#pragma once
// A data folder with a price store for the time-series tests, generated
// daily series and a straightforward re-computation of period bars.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../prices/PriceFixture.h"
#include "prices/KabukaJikeiretsu.h"

namespace series_test {

using prices_test::Day;

inline KabukaBarRecordType B(int32_t date, int32_t o, int32_t h, int32_t l, int32_t c, float v, int16_t f = 0) {
  KabukaBarRecordType b{};
  b.Date = static_cast<uint16_t>(date);
  b.Open = o, b.High = h, b.Low = l, b.Close = c, b.Volume = v, b.SplitFactor = f;
  return b;
}

inline bool SameBar(const KabukaBarRecordType& a, const KabukaBarRecordType& b) {
  return a.Date == b.Date && a.Open == b.Open && a.High == b.High && a.Low == b.Low && a.Close == b.Close &&
         a.Volume == b.Volume && a.SplitFactor == b.SplitFactor;
}

inline std::string BarText(const KabukaBarRecordType& b) {
  return DateToIso(b.Date) + " " + std::to_string(b.Open) + "/" + std::to_string(b.High) + "/" +
         std::to_string(b.Low) + "/" + std::to_string(b.Close) + " v" + std::to_string(b.Volume) + " f" +
         std::to_string(b.SplitFactor);
}

// Every trading day from..to with a seeded random walk; options add trading
// halts (flat days at the last close, volume 0), splits and a zero close.
struct DailyPlan {
  int32_t from, to;
  uint32_t seed = 1;
  int32_t price = 1500;
  std::vector<std::pair<int32_t, int16_t>> splits{};  // date, factor
  std::vector<std::pair<int32_t, int32_t>> halts{};   // first, last date without trading
  int32_t zeroClose = 0;                             // a day whose close field is 0
};

inline std::vector<KabukaBarRecordType> MakeDaily(const DailyPlan& s) {
  std::vector<KabukaBarRecordType> out;
  uint32_t x = s.seed * 2654435761u + 12345;
  auto rnd = [&x](int32_t n) {
    x = x * 1103515245u + 12345u;
    return static_cast<int32_t>((x >> 8) % static_cast<uint32_t>(n));
  };
  int32_t close = s.price;
  for (int32_t d = TradingDayOnOrAfter(s.from); d <= s.to; d = NextTradingDay(d)) {
    bool halted = false;
    for (auto& h : s.halts) halted |= d >= h.first && d <= h.second;
    KabukaBarRecordType b{};
    b.Date = static_cast<uint16_t>(d);
    if (halted) {
      b.Open = b.High = b.Low = b.Close = close;
      out.push_back(b);
      continue;
    }
    int16_t factor = 0;
    for (auto& sp : s.splits)
      if (sp.first == d) factor = sp.second;
    if (factor > 0) close = close * 1000 / factor;
    if (factor < 0) close = close / -factor;
    const int32_t open = std::max(10, close + rnd(41) - 20);
    const int32_t c = std::max(10, open + rnd(61) - 30);
    b.Open = open;
    b.Close = c;
    b.High = std::max(open, c) + rnd(15);
    b.Low = std::max(1, std::min(open, c) - rnd(15));
    b.Volume = static_cast<float>(1000 + rnd(90000));
    b.SplitFactor = factor;
    close = c;
    if (d == s.zeroClose) b.Close = 0;
    out.push_back(b);
  }
  return out;
}

// Period bars computed directly: group the days, then fold each group.
// kind: weeks or months; `alwaysMerge` for the index and rate codes.
std::vector<KabukaBarRecordType> NaivePeriods(std::vector<KabukaBarRecordType> days, AshiType kind, bool alwaysMerge);
// Year bars from month bars.
std::vector<KabukaBarRecordType> NaiveYears(const std::vector<KabukaBarRecordType>& months, bool alwaysMerge);

// True while any file of the price-file set is open.
inline bool AnySetFileOpen() {
  for (auto& row : KabukaFileSet)
    for (auto& f : row)
      if (f.IsOpen()) return true;
  for (auto& f : SinyouZanFileSet)
    if (f.IsOpen()) return true;
  return false;
}

// Loads the work series with bars (entries 1..n).
inline void LoadSeries(const std::vector<KabukaBarRecordType>& bars) {
  JikeiretuBarArray = JikeiretuSeries{};
  for (size_t i = 0; i < bars.size(); ++i) JikeiretuBarArray[static_cast<int32_t>(i + 1)] = bars[i];
}

}  // namespace series_test
