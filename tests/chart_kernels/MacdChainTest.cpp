// The MACD pane's table computed as chains over closes that skip no row,
// against the general loop (vector width 0), bit for bit in every column
// of every row on every vector width: the usual periods, short and long
// ones, a short period longer than the long one, no signal or no
// histogram average, views with their look-back, prices far above 2^24
// (seeds summed in hundreds), rows just past the periods, closes that end
// before the view does, and a zero close inside the rows (which the loop
// skips, so the chains must not run), each after other work on the same
// kernel object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "chart/ChartCalKernels.h"
#include "chart/ChartCalSimd.h"

namespace {

struct MacdCase {
  const char* name;
  uint32_t seed;
  int32_t base, step;
  uint8_t whole;
  int32_t viewFirst, viewLast, loaded;
  int32_t shortPeriod, longPeriod, signal, histSignal;
  int32_t zeroAt;  // a close of 0 on this bar, 0 none
};

const MacdCase kMacdCases[] = {
    {"12, 26, 9, 9 over the whole series", 1, 2500, 30, 1, 1, 1000, 1000, 12, 26, 9, 9, 0},
    {"short periods", 2, 800, 8, 1, 1, 1000, 1000, 2, 3, 2, 1, 0},
    {"long periods", 3, 3000, 40, 1, 1, 1000, 1000, 75, 200, 30, 20, 0},
    {"short period longer than the long one", 4, 2500, 30, 1, 1, 1000, 1000, 26, 12, 9, 9, 0},
    {"no signal line", 5, 2500, 30, 1, 1, 1000, 1000, 12, 26, 0, 9, 0},
    {"no histogram average", 6, 2500, 30, 1, 1, 1000, 1000, 12, 26, 9, 0, 0},
    {"view with look-back", 7, 4000, 50, 0, 700, 1000, 1000, 12, 26, 9, 9, 0},
    {"view at the start", 8, 4000, 50, 0, 1, 300, 1000, 12, 26, 9, 9, 0},
    {"prices far above 2^24", 9, 900000000, 9000, 1, 1, 1000, 1000, 12, 26, 9, 9, 0},
    {"rows just past the periods", 10, 2500, 30, 1, 1, 1000, 28, 12, 26, 9, 9, 0},
    {"rows at the long period", 11, 2500, 30, 1, 1, 1000, 26, 12, 26, 9, 9, 0},
    {"closes ending before the view", 12, 2500, 30, 1, 1, 1000, 640, 12, 26, 9, 9, 0},
    {"a zero close inside the rows", 13, 2500, 30, 1, 1, 1000, 1000, 12, 26, 9, 9, 500},
    {"the live quote", 14, 2500, 30, 1, 1, 1001, 1001, 12, 26, 9, 9, 0},
};

struct MacdRun {
  std::unique_ptr<BarArrayType> bars = std::make_unique<BarArrayType>();
  std::unique_ptr<IndicatorTables> tables = std::make_unique<IndicatorTables>();
  IndicatorKernels k;
};

void PrepareMacd(MacdRun& r, const MacdCase& c) {
  *r.bars = BarArrayType{};
  uint32_t x = c.seed;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int32_t close = c.base;
  for (int32_t i = 1; i <= c.loaded; ++i) {
    close = std::max(2, close + static_cast<int32_t>(next() % (2 * c.step + 1)) - c.step);
    KabukaBarRecordType& b = (*r.bars)[i];
    b.Date = static_cast<uint16_t>(40000 + i);
    b.Open = b.High = b.Low = b.Close = close;
    b.Volume = 1000.0f;
  }
  if (c.zeroAt) (*r.bars)[c.zeroAt].Close = 0;
  // every cell set to something the kernel would not write, so that a row
  // left unwritten by one path shows
  std::memset(r.tables.get(), 0x5A, sizeof(IndicatorTables));
  KernelParams p;
  p.CalcWholeRange = c.whole;
  p.ViewFirstBar = c.viewFirst;
  p.ViewLastBar = c.viewLast;
  p.MacdSignal = c.signal;
  p.MacdHistSignal = c.histSignal;
  r.k.Bind(KernelSeries{r.bars.get(), c.loaded}, p, *r.tables);
}

TEST(MacdChain, ChainsGiveTheGeneralLoopsBits) {
  for (const MacdCase& c : kMacdCases)
    for (const int32_t width : {512, 256, 128}) {
      SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
      MacdRun plain, fast;
      chartcal::LimitKernelVectorWidth(0);
      PrepareMacd(plain, c);
      plain.k.MacdCalc(c.shortPeriod, c.longPeriod);
      chartcal::LimitKernelVectorWidth(width);
      PrepareMacd(fast, c);
      // an exponential line first leaves its values in the object's work
      // rows, as a chart computing its panes one after another does
      fast.k.QvzLineCalc(7, 5, 0, 1);
      fast.k.MacdCalc(c.shortPeriod, c.longPeriod);
      chartcal::LimitKernelVectorWidth(512);
      for (int32_t r = 0; r <= MacdLastRow; ++r)
        ASSERT_EQ(0, std::memcmp(&plain.tables->MacdTable[r], &fast.tables->MacdTable[r], sizeof(MacdRecordType)))
            << "row " << r;
      // the table holds values, not only zeros
      int32_t values = 0;
      for (int32_t r = 1; r <= 1000; ++r) values += fast.tables->MacdTable[r].MacdLongAverage != 0.0f;
      EXPECT_GT(values, 0);
    }
}

}  // namespace
