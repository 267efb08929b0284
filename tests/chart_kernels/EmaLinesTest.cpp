// A stock's exponential moving-average lines computed side by side (the
// chains over plain rows, as the chart computes the lines it shows) against
// the general loop of one line at a time (vector width 0), bit for bit in
// both columns of every line and every row: periods longer and shorter than
// the rows, bases of highs, lows and closes, prices near 2^24 and far above,
// the whole series and views with their look-back, a split or an undated
// bar in some lines' rows and not in others', and a single line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartCalKernels.h"
#include "chart/ChartCalSimd.h"

namespace {

void EmaWalk(BarArrayType& b, uint32_t seed, int32_t base, int32_t step) {
  uint32_t x = seed;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  int32_t c = base;
  for (int32_t i = 1; i <= 1001; ++i) {
    c = std::max(2, c + static_cast<int32_t>(next() % (2 * step + 1)) - step);
    KabukaBarRecordType& k = b[i];
    k = KabukaBarRecordType{};
    k.Date = static_cast<uint16_t>(40000 + i);
    k.Open = c;
    k.Close = c + static_cast<int32_t>(next() % (step + 1)) - step / 2;
    k.High = std::max(k.Open, k.Close) + static_cast<int32_t>(next() % (step + 1));
    k.Low = std::max(1, std::min(k.Open, k.Close) - static_cast<int32_t>(next() % (step + 1)));
    k.Volume = 1000.0f;
  }
}

struct EmaLinesCase {
  const char* name;
  uint32_t seed;
  int32_t base, step;
  uint8_t whole;
  int32_t viewFirst, viewLast, loaded;
  int32_t periods[7];
  uint8_t bases;       // QvzLineKindFlags (lines 2..5)
  uint8_t ultraBases;  // QvzLineUltraKindFlags (lines 1 and 6)
  uint8_t exponential; // MvaEmaFlags
  int32_t splitAt;     // a split on this bar, 0 none
  int32_t undatedAt;   // an undated bar, 0 none
};

const EmaLinesCase kEmaLinesCases[] = {
    {"six lines, whole series", 1, 2500, 30, 1, 1, 1000, 1000, {0, 5, 10, 20, 40, 75, 150}, 0, 0, 0x3F, 0, 0},
    {"bases of highs and lows", 2, 900, 8, 1, 1, 1000, 1000, {0, 3, 13, 26, 52, 100, 200}, 0x99, 0x06, 0x3F, 0, 0},
    {"periods past the rows", 3, 2500, 30, 1, 1, 1000, 180, {0, 5, 150, 200, 260, 400, 999}, 0, 0, 0x3F, 0, 0},
    {"periods at the rows' count", 13, 2500, 30, 1, 1, 1000, 100, {0, 98, 99, 100, 101, 5, 20}, 0, 0, 0x3F, 0, 0},
    {"view with look-back", 4, 4000, 50, 0, 759, 1000, 1000, {0, 5, 25, 50, 75, 100, 150}, 0x24, 0x01, 0x3F, 0, 0},
    {"view at the start", 5, 4000, 50, 0, 1, 242, 1000, {0, 5, 25, 50, 75, 100, 150}, 0, 0, 0x3F, 0, 0},
    {"mixed with simple lines", 6, 1500, 20, 1, 1, 1000, 1000, {0, 5, 25, 50, 75, 100, 150}, 0, 0, 0x15, 0, 0},
    {"prices near 2^24", 7, 16777000, 40, 1, 1, 1000, 1000, {0, 5, 10, 20, 40, 75, 150}, 0, 0, 0x3F, 0, 0},
    {"prices far above 2^24", 8, 900000000, 9000, 1, 1, 1000, 1000, {0, 5, 10, 20, 40, 75, 150}, 0, 0, 0x3F, 0, 0},
    {"a split in some lines' rows", 9, 3000, 30, 0, 800, 1000, 1000, {0, 5, 10, 20, 40, 75, 150}, 0, 0, 0x3F, 560, 0},
    {"an undated bar in some lines' rows", 10, 3000, 30, 0, 800, 1000, 1000, {0, 5, 10, 20, 40, 75, 150}, 0, 0, 0x3F, 0, 600},
    {"one line", 11, 3000, 30, 1, 1, 1000, 1000, {0, 0, 0, 20, 0, 0, 0}, 0, 0, 0x04, 0, 0},
    {"the live quote", 12, 3000, 30, 1, 1, 1001, 1001, {0, 5, 10, 20, 40, 75, 150}, 0, 0, 0x3F, 0, 0},
};

struct LineRun {
  std::unique_ptr<BarArrayType> bars = std::make_unique<BarArrayType>();
  std::unique_ptr<IndicatorTables> tables = std::make_unique<IndicatorTables>();
  IndicatorKernels k;
};

void Prepare(LineRun& r, const EmaLinesCase& c) {
  *r.bars = BarArrayType{};
  EmaWalk(*r.bars, c.seed, c.base, c.step);
  if (c.splitAt) (*r.bars)[c.splitAt].SplitFactor = 2000;
  if (c.undatedAt) (*r.bars)[c.undatedAt].Date = 0;
  // every cell set to something a kernel would not write, so that a row
  // left unwritten by one path shows
  std::memset(r.tables.get(), 0x5A, sizeof(IndicatorTables));
  KernelParams p;
  p.CalcWholeRange = c.whole;
  p.ViewFirstBar = c.viewFirst;
  p.ViewLastBar = c.viewLast;
  std::memcpy(p.QvzLinePeriods, c.periods, sizeof p.QvzLinePeriods);
  p.QvzLineFlags = 0x3F;
  p.QvzLineKindFlags = c.bases;
  p.QvzLineUltraKindFlags = c.ultraBases;
  p.MvaEmaFlags = c.exponential;
  r.k.Bind(KernelSeries{r.bars.get(), c.loaded}, p, *r.tables);
}

TEST(EmaLines, SideBySideGiveTheGeneralLoopsBits) {
  for (const EmaLinesCase& c : kEmaLinesCases)
    for (const int32_t width : {512, 256, 128}) {
      SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
      LineRun plain, together, single;
      chartcal::LimitKernelVectorWidth(0);
      Prepare(plain, c);
      plain.k.QvzLinesCalc();
      chartcal::LimitKernelVectorWidth(width);
      Prepare(together, c);
      together.k.QvzLinesCalc();
      // each line alone through QvzLineOfKindCalc, as the channel computes its centre line
      Prepare(single, c);
      for (int32_t k = 1; k <= 6; ++k) single.k.QvzLineOfKindCalc(k);
      chartcal::LimitKernelVectorWidth(512);
      for (int32_t r = 0; r <= IndicatorLastRow; ++r) {
        ASSERT_EQ(0, std::memcmp(&plain.tables->AverageTable[r], &together.tables->AverageTable[r],
                                 sizeof(AverageRecordType)))
            << "row " << r;
        ASSERT_EQ(0, std::memcmp(&plain.tables->AverageTable[r], &single.tables->AverageTable[r],
                                 sizeof(AverageRecordType)))
            << "row " << r;
      }
      // the lines hold values, not only zeros
      int32_t nonZero = 0;
      for (int32_t r = 1; r <= 1000; ++r) nonZero += together.tables->AverageTable[r].Average3 != 0.0f;
      EXPECT_GT(nonZero, 0);
    }
}

// Line 7 (the work line of the panes and the print) takes the same chain.
TEST(EmaLines, TheExtraLineKeepsItsBitsAndItsNeighbours) {
  for (const EmaLinesCase& c : kEmaLinesCases)
    for (const int32_t width : {512, 256, 128}) {
      SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
      LineRun plain, fast;
      chartcal::LimitKernelVectorWidth(0);
      Prepare(plain, c);
      plain.k.QvzLineCalc(7, 13, 0, 1);
      chartcal::LimitKernelVectorWidth(width);
      Prepare(fast, c);
      fast.k.QvzLineCalc(7, 13, 0, 1);
      chartcal::LimitKernelVectorWidth(512);
      ASSERT_EQ(0, std::memcmp(plain.tables->IndicatorTable, fast.tables->IndicatorTable,
                               sizeof plain.tables->IndicatorTable));
    }
}

}  // namespace
