// Windows that hold undated bars, and stocks priced above a million yen:
// the stochastics take only complete windows, and every lowest-price search
// starts above any price a bar can hold.
#include <algorithm>
#include <climits>
#include <vector>

#include "KernelFixture.h"

using namespace kernels_test;

namespace {

class PriceRangeTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    CalcWholeRange = 1;
  }
};

// The stochastics of row r by their definition: a value only when the n bars
// of each of the three windows ending at r, r - 1, r - 2 have a date.
struct StochRef {
  std::vector<double> fast, slow;
  StochRef(int32_t n, int32_t last) : fast(last + 1, 0.0), slow(last + 1, 0.0) {
    auto dated = [](int32_t from, int32_t to) {
      for (int32_t q = from; q <= to; ++q)
        if (q < 1 || BarArray[q].Date == 0) return false;
      return true;
    };
    for (int32_t r = n + 2; r <= last; ++r) {
      if (!dated(r - n - 1, r)) continue;
      if (BarArray[r].Close == 0 || BarArray[r - 1].Close == 0 || BarArray[r - 2].Close == 0) continue;
      double num = 0, den = 0;
      for (int32_t w = 0; w <= 2; ++w) {
        double hi = -1e300, lo = 1e300;
        for (int32_t q = r - w - n + 1; q <= r - w; ++q) {
          hi = std::max<double>(hi, BarArray[q].High);
          lo = std::min<double>(lo, BarArray[q].Low);
        }
        num += BarArray[r - w].Close - lo;
        den += hi - lo;
      }
      fast[r] = den != 0 ? num / den * 100.0 : 0.0;
    }
    for (int32_t r = n + 4; r <= last; ++r) {
      bool closes = true;
      for (int32_t q = r - 4; q <= r; ++q) closes = closes && BarArray[q].Close != 0;
      if (dated(r - n - 3, r) && closes) slow[r] = (fast[r - 2] + fast[r - 1] + fast[r]) / 3.0;
    }
  }
};

TEST_F(PriceRangeTest, StochasticsGiveNoValueForWindowsWithUndatedBars) {
  // Undated bars: one in the middle, two apart, one right after the start
  // rows; and a dated bar without a close (its 0 would enter as a close too).
  const std::vector<std::vector<int32_t>> gapCases = {{20}, {14, 23}, {9}, {-17}};
  const int32_t n = 5, last = 40;
  for (const auto& gaps : gapCases) {
    SCOPED_TRACE(gaps.back());
    ChartCalReset();
    CalcWholeRange = 1;
    for (int32_t i = 1; i <= last; ++i)
      SetBar(i, static_cast<uint16_t>(40000 + i), 1000 + 7 * (i % 5), 1030 + 11 * (i % 4), 980 - 3 * (i % 6),
             1000 + 9 * (i % 7), 100);
    for (int32_t g : gaps) {
      if (g > 0) {
        BarArray[g] = KabukaBarRecordType{};
      } else {
        BarArray[-g].Close = 0;
      }
    }
    LoadedBarCount = last;
    StochasticsCalc(16, n);
    const StochRef want(n, last);
    for (int32_t r = 1; r <= last; ++r) {
      const IndicatorRecordType& t = IndicatorTable[r];
      EXPECT_FLOAT_EQ(t.StcasShortFast, static_cast<float>(want.fast[r])) << "row " << r;
      EXPECT_FLOAT_EQ(t.StcasShortSlow, static_cast<float>(want.slow[r])) << "row " << r;
      // The close of 0 of an undated bar never pulls a value below 0.
      EXPECT_GE(t.StcasShortFast, 0.0f) << "row " << r;
      EXPECT_LE(t.StcasShortFast, 100.0f) << "row " << r;
      EXPECT_GE(t.StcasShortSlow, 0.0f) << "row " << r;
    }
    // The windows right after a gap hold it: no value until n + 1 dated bars
    // follow (after a missing close, until two bars with a close follow).
    const int32_t g = gaps.back();
    if (g > 0) {
      EXPECT_EQ(IndicatorTable[g + 1].StcasShortFast, 0.0f);
      EXPECT_EQ(IndicatorTable[g + n + 1].StcasShortFast, 0.0f);
      EXPECT_NE(IndicatorTable[g + n + 2].StcasShortFast, 0.0f);
      EXPECT_EQ(IndicatorTable[g + n + 3].StcasShortSlow, 0.0f);
      EXPECT_NE(IndicatorTable[g + n + 4].StcasShortSlow, 0.0f);
    } else {
      EXPECT_EQ(IndicatorTable[-g + 2].StcasShortFast, 0.0f);
      EXPECT_NE(IndicatorTable[-g + 3].StcasShortFast, 0.0f);
      EXPECT_EQ(IndicatorTable[-g + 4].StcasShortSlow, 0.0f);
      EXPECT_NE(IndicatorTable[-g + 5].StcasShortSlow, 0.0f);
    }
  }
}

TEST_F(PriceRangeTest, LowestPricesAboveAMillion) {
  // A stock around 1.2 to 3 million yen, one around 2 billion (near the top of
  // a 32-bit price), each with a dated bar without a low.
  for (const int32_t base : {1200000, 2000000000}) {
    SCOPED_TRACE(base);
    ChartCalReset();
    CalcWholeRange = 1;
    const int32_t last = 80;
    for (int32_t i = 1; i <= last; ++i) {
      const int32_t step = base / 1000;
      const int32_t low = base + step * (i % 9), high = low + step * (3 + i % 4), close = low + step * (1 + i % 3);
      SetBar(i, static_cast<uint16_t>(40000 + i), low, high, low, close, 100);
    }
    BarArray[30].Low = 0;
    LoadedBarCount = last;
    HighLowCloseCalc(20);
    IchimokuCalc(9, 26, 52);
    StochasticsCalc(18, 13);
    const StochRef stoch(13, last);
    for (int32_t r = 1; r <= last; ++r) {
      // Lowest close of the 20 bars before r, lowest non-zero low of the m bars ending at r.
      if (r > 20) {
        int32_t lowClose = INT32_MAX;
        for (int32_t q = r - 20; q <= r - 1; ++q) lowClose = std::min(lowClose, BarArray[q].Close);
        EXPECT_EQ(IndicatorTable[r].LowLine, static_cast<float>(lowClose)) << "row " << r;
      }
      auto mid = [r](int32_t m) {
        int32_t hi = 0, lo = INT32_MAX;
        for (int32_t q = r - m + 1; q <= r; ++q) {
          hi = std::max(hi, BarArray[q].High);
          if (BarArray[q].Low != 0) lo = std::min(lo, BarArray[q].Low);
        }
        return static_cast<float>((static_cast<double>(hi) + lo) / 2.0);
      };
      if (r >= 9) {
        EXPECT_EQ(IchimokuTable[r].IchimokuConversion, mid(9)) << "row " << r;
      }
      if (r >= 26) {
        EXPECT_EQ(IchimokuTable[r].IchimokuBase, mid(26)) << "row " << r;
      }
      if (r >= 52) {
        EXPECT_EQ(IchimokuTable[r].IchimokuSpanB, mid(52)) << "row " << r;
      }
      EXPECT_FLOAT_EQ(IndicatorTable[r].StcasLongFast, static_cast<float>(stoch.fast[r])) << "row " << r;
      EXPECT_GE(IndicatorTable[r].StcasLongFast, 0.0f);
      EXPECT_LE(IndicatorTable[r].StcasLongFast, 100.0f);
    }
  }
}

}  // namespace
