#pragma once
// Shared set-up of the indicator kernel tests: a clean bar array, tables and
// settings, and a deterministic 1,000-bar series.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chart/ChartCal.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace kernels_test {

inline void SetBar(int32_t i, uint16_t date, int32_t open, int32_t high, int32_t low, int32_t close,
                   float volume, int16_t split = 0) {
  KabukaBarRecordType& b = BarArray[i];
  b = KabukaBarRecordType{};
  b.Date = date;
  b.Open = open;
  b.High = high;
  b.Low = low;
  b.Close = close;
  b.Volume = volume;
  b.SplitFactor = split;
}

// A bar whose four prices are the close.
inline void SetClose(int32_t i, int32_t close, float volume = 1000.0f, int16_t split = 0) {
  SetBar(i, static_cast<uint16_t>(40000 + i), close, close, close, close, volume, split);
}

struct Series {
  std::vector<int32_t> open, high, low, close;  // index = bar 1..1000
  std::vector<float> volume;
};

// A random walk with gaps, flat bars and repeated closes; the same every run.
inline Series MakeSeries(uint32_t seed = 12345) {
  Series s;
  s.open.assign(1001, 0);
  s.high.assign(1001, 0);
  s.low.assign(1001, 0);
  s.close.assign(1001, 0);
  s.volume.assign(1001, 0.0f);
  uint32_t x = seed;
  auto next = [&x]() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int32_t prev = 2000;
  for (int32_t i = 1; i <= 1000; ++i) {
    const int32_t move = static_cast<int32_t>(next() % 61) - 30;
    int32_t open = std::max(100, prev + static_cast<int32_t>(next() % 21) - 10);
    int32_t close = std::max(100, open + move);
    if (next() % 9 == 0) close = prev;  // unchanged closes
    int32_t high = std::max(open, close) + static_cast<int32_t>(next() % 15);
    int32_t low = std::min(open, close) - static_cast<int32_t>(next() % 15);
    if (next() % 40 == 0) high = low = open = close;  // a flat bar
    s.open[i] = open;
    s.high[i] = high;
    s.low[i] = low;
    s.close[i] = close;
    s.volume[i] = static_cast<float>(1000 + next() % 500000);
    prev = close;
  }
  return s;
}

inline void LoadSeries(const Series& s) {
  for (int32_t i = 1; i <= 1000; ++i)
    SetBar(i, static_cast<uint16_t>(40000 + i), s.open[i], s.high[i], s.low[i], s.close[i],
           s.volume[i]);
  LoadedBarCount = 1000;
}

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    TeisuRec.ParabolicStep = 20;
    TeisuRec.ParabolicLimit = 20;
    TeisuRec.MacdSignal = 9;
    TeisuRec.MacdHistSignal = 9;
    CurAshi = AshiType::Day;
    LoadedBarCount = 1000;
    ViewFirstBar = 1;
    ViewLastBar = 1000;
  }
};

}  // namespace kernels_test
