// The simple moving-average line against its plain per-bar form, bit for
// bit, over awkward series, at every vector width the processor offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chart/ChartCalKernels.h"
#include "chart/ChartCalSimd.h"

namespace {

// The line row by row: a running single-precision sum of the basis prices
// (double adds stored back to single), restarted at an undated bar; a split
// rescales the sum and the copied prices of the window before it; the average
// is the sum over n once more than n bars are counted since the restart, and
// a row keeps the last average until then.
void PlainLine(const BarArrayType& bars, const KernelParams& p, int32_t loaded, int32_t line, int32_t n,
               int32_t basis, IndicatorTables& t) {
  int32_t first = 1, last = loaded;
  if (p.CalcWholeRange != 1) {
    first = std::max(1, p.ViewFirstBar - 2 * n - 1);
    last = p.ViewLastBar;
  }
  last = std::min(last, IndicatorLastRow);
  if (first > last) return;
  std::vector<int32_t> price(BarArrayLast - BarArrayFirst + 1, 0);
  auto at = [&](int32_t i) -> int32_t& { return price[i - BarArrayFirst]; };
  const int32_t copyFrom = std::max(first - n, BarArrayFirst);
  for (int32_t i = copyFrom; i <= last; ++i)
    at(i) = basis == 1 ? bars[i].High : basis == 2 ? bars[i].Low : bars[i].Close;
  auto cells = [&](int32_t r) -> std::pair<float*, float*> {
    if (line == 7) return {&t.IndicatorTable[r].ExtraAverage, &t.IndicatorTable[r].ExtraDeviation};
    return {&t.AverageTable[r].Average1 + (line - 1), &t.AverageTable[r].Deviation1 + (line - 1)};
  };
  int32_t i = 0;
  float sum = 0.0f, v = 0.0f;
  for (int32_t r = first; r <= last; ++r) {
    auto [ave, dev] = cells(r);
    const KabukaBarRecordType& b = bars[r];
    if (b.Date == 0) {
      sum = 0.0f;
      i = 0;
      *ave = *dev = 0.0f;
      continue;
    }
    ++i;
    const int16_t f = b.SplitFactor;
    if (f != 0 && f != 1000) {
      const double s = f > 0 ? 1.0 / (f / 1000.0) : 1.0 / -f;
      sum = static_cast<float>(sum * s);
      for (int32_t q = std::max(r - n, std::max(1, copyFrom)); q <= r - 1; ++q)
        at(q) = static_cast<int32_t>(std::trunc(at(q) * s));
    }
    const int32_t x = at(r);
    sum = static_cast<float>(sum + static_cast<double>(x));
    if (i > n) {
      sum = static_cast<float>(sum - static_cast<double>(r - n >= copyFrom ? at(r - n) : 0));
      v = static_cast<float>(static_cast<double>(sum) / n);
    }
    *ave = v != 0.0f ? v : 0.0f;
    *dev = v != 0.0f ? static_cast<float>((x - static_cast<double>(v)) / v * 100.0) : 0.0f;
  }
}

enum Shape {
  kWalk,        // a random walk, every bar dated
  kUndated,     // undated bars here and there
  kSplits,      // split factors (and 1000s, which change nothing)
  kThousands,   // split factors of 1000 only
  kZeros,       // runs of prices of 0
  kLargest,     // prices at the largest the exact sums allow: (n + 1) x price just below 2^24
  kTooLarge,    // one price past it
  kNegative,    // a few negative lows and closes
  kBeforeFirst  // prices in the bars before bar 1
};

struct SmaCase {
  const char* name;
  Shape shape;
  int32_t loaded;
  int32_t n;
  int32_t line;
  int32_t basis;
  bool whole;            // rows 1..loaded, else the view
  int32_t viewFirst, viewLast;
};

std::unique_ptr<BarArrayType> MakeSmaBars(const SmaCase& c, uint32_t seed) {
  auto bars = std::make_unique<BarArrayType>();
  *bars = BarArrayType{};
  std::mt19937 rng(seed);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  const int32_t largest = ((1 << 24) - 1) / (c.n + 1);
  int32_t prev = c.shape == kLargest || c.shape == kTooLarge ? largest - 40 : pick(100, 30000);
  for (int32_t i = 1; i <= std::min(c.loaded, IndicatorLastRow); ++i) {
    KabukaBarRecordType& b = (*bars)[i];
    b.Date = static_cast<uint16_t>(40000 + i);
    const int32_t close = std::max(1, prev + pick(-30, 30));
    b.Open = close;
    b.Close = std::min(close, c.shape == kLargest || c.shape == kTooLarge ? largest : INT32_MAX);
    b.High = std::min(close + pick(0, 15), c.shape == kLargest || c.shape == kTooLarge ? largest : INT32_MAX);
    b.Low = std::max(1, close - pick(0, 15));
    b.Volume = 1000.0f;
    prev = close;
    switch (c.shape) {
      case kUndated:
        if (pick(0, 60) == 0) b = KabukaBarRecordType{};
        break;
      case kSplits:
        if (pick(0, 150) == 0) b.SplitFactor = static_cast<int16_t>(pick(0, 1) ? 500 : -2);
        if (pick(0, 100) == 0) b.SplitFactor = 1000;
        break;
      case kThousands:
        if (pick(0, 20) == 0) b.SplitFactor = 1000;
        break;
      case kZeros:
        if (i % 97 < 30) b.Close = b.High = b.Low = 0;
        break;
      case kLargest:
        b.Close = b.High = b.Low = largest - (i % 3 == 0 ? 0 : pick(0, 50));
        break;
      case kTooLarge:
        if (i == std::min(c.loaded, 1000) / 2) b.Close = b.High = b.Low = largest + 1;
        break;
      case kNegative:
        if (pick(0, 40) == 0) b.Low = -pick(1, 500);
        if (pick(0, 80) == 0) b.Close = -pick(1, 500);
        break;
      case kBeforeFirst:
        break;
      case kWalk:
        break;
    }
  }
  if (c.shape == kBeforeFirst)
    for (int32_t i = BarArrayFirst; i <= 0; ++i) {
      (*bars)[i].Date = static_cast<uint16_t>(39990 + i);
      (*bars)[i].Close = (*bars)[i].High = (*bars)[i].Low = 5000 + i;
    }
  return bars;
}

const SmaCase kSmaCases[] = {
    {"walk n20 line2 close", kWalk, 1000, 20, 2, 0, true, 1, 1000},
    {"walk n1 line1 high", kWalk, 1000, 1, 1, 1, true, 1, 1000},
    {"walk n2 line6 low", kWalk, 1000, 2, 6, 2, true, 1, 1000},
    {"walk n75 line4 close", kWalk, 1000, 75, 4, 0, true, 1, 1000},
    {"walk n200 line5 high", kWalk, 1000, 200, 5, 1, true, 1, 1000},
    {"walk n20 line7 high", kWalk, 1000, 20, 7, 1, true, 1, 1000},
    {"walk n75 line7 low", kWalk, 1000, 75, 7, 2, true, 1, 1000},
    {"walk with live quote row", kWalk, 1001, 20, 3, 0, true, 1, 1000},
    {"view with look-back", kWalk, 1000, 20, 3, 2, false, 601, 1000},
    {"view to the live quote row", kWalk, 1001, 26, 7, 1, false, 601, 1001},
    {"view near the start", kWalk, 1000, 75, 2, 0, false, 30, 500},
    {"view of a few rows", kWalk, 1000, 2, 1, 0, false, 990, 1001},
    {"view with a long look-back", kWalk, 1000, 200, 6, 0, false, 700, 1000},
    {"undated n20", kUndated, 1000, 20, 2, 0, true, 1, 1000},
    {"undated n1 line7", kUndated, 1000, 1, 7, 0, true, 1, 1000},
    {"splits n20", kSplits, 1000, 20, 2, 0, true, 1, 1000},
    {"splits n75 view", kSplits, 1000, 75, 3, 1, false, 400, 1000},
    {"factors of 1000 n20", kThousands, 1000, 20, 4, 0, true, 1, 1000},
    {"zeros n20", kZeros, 1000, 20, 2, 0, true, 1, 1000},
    {"zeros n2 line7", kZeros, 1000, 2, 7, 2, true, 1, 1000},
    {"largest exact n20", kLargest, 1000, 20, 2, 0, true, 1, 1000},
    {"largest exact n1", kLargest, 1000, 1, 5, 1, true, 1, 1000},
    {"largest exact n200 line7", kLargest, 1000, 200, 7, 0, true, 1, 1000},
    {"one price too large n20", kTooLarge, 1000, 20, 2, 0, true, 1, 1000},
    {"negative prices n20", kNegative, 1000, 20, 3, 2, true, 1, 1000},
    {"prices before bar 1 n20", kBeforeFirst, 1000, 20, 2, 0, true, 1, 1000},
    {"short 1 bar", kWalk, 1, 1, 2, 0, true, 1, 1000},
    {"short 15 bars n2", kWalk, 15, 2, 2, 0, true, 1, 1000},
    {"short 17 bars n1", kWalk, 17, 1, 7, 0, true, 1, 1000},
    {"short 20 bars n20", kWalk, 20, 20, 2, 0, true, 1, 1000},
    {"short 40 bars n20", kWalk, 40, 20, 6, 1, true, 1, 1000},
    {"short 33 bars n75", kWalk, 33, 75, 2, 0, true, 1, 1000},
    {"nothing loaded", kWalk, 0, 20, 2, 0, true, 1, 1000},
};

// Both tables filled with a pattern no kernel writes.
void Fill(IndicatorTables& t) { std::memset(&t, 0x5A, sizeof t); }

bool SameAverageTables(const IndicatorTables& a, const IndicatorTables& b) {
  return std::memcmp(a.AverageTable, b.AverageTable, sizeof a.AverageTable) == 0 &&
         std::memcmp(a.IndicatorTable, b.IndicatorTable, sizeof a.IndicatorTable) == 0;
}

// The first row whose line columns differ, for the message.
std::string FirstDifference(const IndicatorTables& got, const IndicatorTables& want, int32_t line) {
  for (int32_t r = 0; r <= IndicatorLastRow; ++r) {
    const float* g = line == 7 ? &got.IndicatorTable[r].ExtraAverage : &got.AverageTable[r].Average1 + line - 1;
    const float* w = line == 7 ? &want.IndicatorTable[r].ExtraAverage : &want.AverageTable[r].Average1 + line - 1;
    const float* gd =
        line == 7 ? &got.IndicatorTable[r].ExtraDeviation : &got.AverageTable[r].Deviation1 + line - 1;
    const float* wd =
        line == 7 ? &want.IndicatorTable[r].ExtraDeviation : &want.AverageTable[r].Deviation1 + line - 1;
    if (std::memcmp(g, w, 4) != 0 || std::memcmp(gd, wd, 4) != 0)
      return "row " + std::to_string(r) + ": got " + std::to_string(*g) + " / " + std::to_string(*gd) +
             ", want " + std::to_string(*w) + " / " + std::to_string(*wd);
  }
  return "a column outside the line";
}

// Each path the width limit chooses (the processor's widest up to it).
constexpr int32_t kWidths[] = {512, 256, 128, 0};

// Every test starts at the widest vector paths (the state reset).
TEST(SmaLine, EveryWidthGivesThePlainFormBitForBit) {
  auto got = std::make_unique<IndicatorTables>();
  auto want = std::make_unique<IndicatorTables>();
  IndicatorKernels k;
  for (const SmaCase& c : kSmaCases) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      const std::unique_ptr<BarArrayType> bars = MakeSmaBars(c, seed);
      KernelParams p;
      p.CalcWholeRange = c.whole ? 1 : 0;
      p.ViewFirstBar = c.viewFirst;
      p.ViewLastBar = c.viewLast;
      Fill(*want);
      PlainLine(*bars, p, c.loaded, c.line, c.n, c.basis, *want);
      for (int32_t width : kWidths) {
        chartcal::LimitKernelVectorWidth(width);
        Fill(*got);
        k.Bind(KernelSeries{bars.get(), c.loaded}, p, *got);
        k.QvzLineCalc(c.line, c.n, c.basis, 0);
        ASSERT_TRUE(SameAverageTables(*got, *want))
            << c.name << ", seed " << seed << ", width " << width << ": " << FirstDifference(*got, *want, c.line);
      }
    }
  }
}

// One bar that makes the rows not plain (undated, an odd split factor, a
// price too large for exact sums), or one that changes nothing (a split
// factor of 1000), at each place among the first and last bars of the range:
// the paths read the bars in steps of four, eight or sixteen and look at the
// ones around whole steps one by one (the four-lane path reads a bar's date
// with the split factor of the bar before it). The periods put the range's
// first bar at each place of a step of four.
TEST(SmaLine, OneOddBarAtEveryPlaceNearTheEnds) {
  enum Odd { kNoDate, kHalfSplit, kThousandSplit, kTooLargePrice };
  auto got = std::make_unique<IndicatorTables>();
  auto want = std::make_unique<IndicatorTables>();
  IndicatorKernels k;
  const SmaCase base{"walk", kWalk, 1000, 0, 2, 0, true, 1, 1000};
  for (int32_t n : {20, 25, 2, 7}) {
    SmaCase c = base;
    c.n = n;
    const std::unique_ptr<BarArrayType> walk = MakeSmaBars(c, 11);
    std::vector<int32_t> places;
    for (int32_t i = -3; i <= 20; ++i) places.push_back(i);
    for (int32_t i = 980; i <= 1000; ++i) places.push_back(i);
    for (int32_t at : places)
      for (Odd odd : {kNoDate, kHalfSplit, kThousandSplit, kTooLargePrice}) {
        auto bars = std::make_unique<BarArrayType>(*walk);
        KabukaBarRecordType& b = (*bars)[at];
        if (odd == kNoDate) b.Date = 0;
        if (odd == kHalfSplit) b.SplitFactor = 500;
        if (odd == kThousandSplit) b.SplitFactor = 1000;
        if (odd == kTooLargePrice) b.Close = ((1 << 24) - 1) / (n + 1) + 1;
        KernelParams p;
        p.CalcWholeRange = 1;
        Fill(*want);
        PlainLine(*bars, p, c.loaded, c.line, n, c.basis, *want);
        for (int32_t width : kWidths) {
          chartcal::LimitKernelVectorWidth(width);
          Fill(*got);
          k.Bind(KernelSeries{bars.get(), c.loaded}, p, *got);
          k.QvzLineCalc(c.line, n, c.basis, 0);
          ASSERT_TRUE(SameAverageTables(*got, *want)) << "n " << n << ", bar " << at << ", odd " << odd
                                                      << ", width " << width << ": "
                                                      << FirstDifference(*got, *want, c.line);
        }
      }
  }
}

// Split factors other than 0 and 1000, negative and positive, small and
// at the ends of their range, on each bar of a step of four in the middle of
// the line: every path sees them and gives the plain form's rows.
TEST(SmaLine, EveryOtherSplitFactorIsSeen) {
  auto got = std::make_unique<IndicatorTables>();
  auto want = std::make_unique<IndicatorTables>();
  IndicatorKernels k;
  const SmaCase c{"walk", kWalk, 1000, 25, 2, 0, true, 1, 1000};
  const std::unique_ptr<BarArrayType> walk = MakeSmaBars(c, 5);
  for (int16_t f : {int16_t{1}, int16_t{8}, int16_t{-1}, int16_t{-1000}, int16_t{999}, int16_t{1001},
                    int16_t{2000}, int16_t{32767}, int16_t{-32768}})
    for (int32_t at = 500; at < 504; ++at) {
      auto bars = std::make_unique<BarArrayType>(*walk);
      (*bars)[at].SplitFactor = f;
      KernelParams p;
      p.CalcWholeRange = 1;
      Fill(*want);
      PlainLine(*bars, p, c.loaded, c.line, c.n, c.basis, *want);
      for (int32_t width : kWidths) {
        chartcal::LimitKernelVectorWidth(width);
        Fill(*got);
        k.Bind(KernelSeries{bars.get(), c.loaded}, p, *got);
        k.QvzLineCalc(c.line, c.n, c.basis, 0);
        ASSERT_TRUE(SameAverageTables(*got, *want))
            << "split " << f << ", bar " << at << ", width " << width << ": " << FirstDifference(*got, *want, c.line);
      }
    }
}

// The plain path divides in single precision: a sum below 2^24 over n is the
// double quotient rounded to single (two roundings of a quotient of 24-bit
// values agree, 53 >= 2 x 24 + 2). For periods up to 2^20 the sum times the
// double reciprocal of n, rounded to single, is that quotient too (a
// quotient of such values lies at least 2^-45 of itself from the middle
// between two singles, the product within 2^-52 of it): the four-lane path
// multiplies.
TEST(SmaLine, SingleQuotientIsTheDoubleQuotientRounded) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> sum(1, (1 << 24) - 1);
  int32_t checked = 0;
  for (int32_t n : {1, 2, 3, 5, 7, 13, 20, 25, 26, 49, 75, 100, 200, 255, 1000, 4093, 65521, (1 << 24) - 3}) {
    const float fn = static_cast<float>(n);
    const double reciprocal = 1.0 / n;
    auto same = [&](int32_t s) {
      const float single = static_cast<float>(s) / fn;
      const float twice = static_cast<float>(static_cast<double>(s) / n);
      const float product = static_cast<float>(s * reciprocal);
      ++checked;
      return std::memcmp(&single, &twice, 4) == 0 && (n > (1 << 20) || std::memcmp(&single, &product, 4) == 0);
    };
    // Every sum near both ends, sums next to multiples of n across the range
    // (quotients at and beside exact values), and a spread of others.
    for (int32_t s = 1; s < 4096; ++s) ASSERT_TRUE(same(s)) << s << " / " << n;
    for (int32_t s = (1 << 24) - 4096; s < (1 << 24); ++s) ASSERT_TRUE(same(s)) << s << " / " << n;
    for (int64_t m = n; m < (1 << 24); m += std::max<int64_t>(n, (1 << 24) / 4096) / n * n) {
      for (int64_t s = std::max<int64_t>(1, m - 2); s <= std::min<int64_t>((1 << 24) - 1, m + 2); ++s) {
        ASSERT_TRUE(same(static_cast<int32_t>(s))) << s << " / " << n;
      }
    }
    for (int32_t j = 0; j < 100000; ++j) {
      const int32_t s = sum(rng);
      ASSERT_TRUE(same(s)) << s << " / " << n;
    }
  }
  EXPECT_GT(checked, 1000000);
}

}  // namespace
