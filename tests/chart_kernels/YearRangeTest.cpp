// The last year's extremes and days without trades (the kernel behind the
// info panel and the active-loan list's whole-list run) against the form the
// chart computed them with before they became a kernel, kept here frozen,
// over every bar kind and series that stress it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/State.h"
#include "chart/ChartCalKernels.h"
#include "chart/ChartLin.h"

namespace {

// The former form, as it was.
void FormerYearHighLow(const BarArrayType& bars, int32_t last, AshiType ashi, int32_t& highBar, int32_t& lowBar,
                       int32_t& volMaxBar, int32_t& volMinBar, int32_t& noTradeDays) {
  // The first bar of the window, counted back from `last`: 365 daily, 56 weekly or 16 monthly
  // bars, but a fixed bar 80 for yearly ones. With few bars loaded, 80 can lie beyond `last`, and
  // then neither loop below runs.
  int32_t s = ashi == AshiType::Week    ? last - 55
              : ashi == AshiType::Month ? last - 15
              : ashi == AshiType::Year  ? 80
                                        : last - 364;
  if (s < 1) s = 1;
  // Bars too old by date are trimmed from the front: weekly bars read as daily, with `last` 1000,
  // start at 948 (364 days back) instead of 636. Undated bars at the front go too when `last` has
  // a real date, as their date counts as 0.
  const int32_t lastDate = bars[last].Date;
  while (s < last && lastDate - bars[s].Date > 365.25) ++s;
  int32_t H = 0, L = 214783647;
  double V = 0;
  float W = 214783639552.0f;
  // highBar and lowBar are not reset here, so they keep the caller's values when no bar in the
  // window traded.
  noTradeDays = volMaxBar = volMinBar = 0;
  int32_t missing = 0;
  for (int32_t i = s; i <= last; ++i) {
    const auto& b = bars[i];
    if (b.Date == 0) {
      ++missing;
      continue;
    }
    // The running extremes move to the price basis from this bar on before it is compared. A
    // positive factor is in thousandths, a negative one a plain multiple: 2000 gives 2 and -3
    // gives 3, so a high of 3000 becomes 1500 or 1000 while volumes grow. H is 0 until a traded
    // bar has set it.
    if (H != 0 && b.SplitFactor != 0) {
      const double f = b.SplitFactor > 0 ? b.SplitFactor * 0.001 : -double(b.SplitFactor);
      if (f != 0) {
        H = ChartTrunc(H / f);
        L = ChartTrunc(L / f);
        V = std::trunc(V * f);
        W = float(std::trunc(double(W) * f));
      }
    }
    // Only traded bars compete. The comparisons are strict, so of equal values the earliest bar
    // wins.
    if (b.Volume != 0) {
      if (b.High > H) {
        H = b.High;
        highBar = i;
      }
      if (b.Low != 0 && b.Low < L) {
        L = b.Low;
        lowBar = i;
      }
      if (b.Volume > V) {
        V = b.Volume;
        volMaxBar = i;
      }
      if (b.Volume < W) {
        W = b.Volume;
        volMinBar = i;
      }
    } else {
      ++noTradeDays;
    }
  }
  if (missing > 0) {
    // With 365 bars, 73 of them undated, and 3 quiet ones, 365 * 3 / 292 = 3.75 gives 3. A wholly
    // undated window returns its length, which also avoids dividing by zero.
    const int32_t n = last - s + 1;
    noTradeDays = missing == n ? missing : ChartTrunc(double(n) * noTradeDays / (n - missing));
  }
}

// Seeded and self-contained, so each case gets the same bars on every run. The shift drops the low
// bits, the least random ones of such a generator.
struct YearRng {
  uint32_t x;
  uint32_t operator()() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  }
};

// Bars 1..1000 `days` apart, prices and volumes of a random walk.
void YearWalk(BarArrayType& b, uint32_t seed, int32_t days) {
  YearRng r{seed};
  int32_t c = 3000;
  for (int32_t i = 1; i <= 1000; ++i) {
    c = std::max(10, c + static_cast<int32_t>(r() % 81) - 40);
    KabukaBarRecordType& k = b[i];
    k.Date = static_cast<uint16_t>(20000 + days * i);
    k.Open = k.Close = c;
    k.High = c + static_cast<int32_t>(r() % 30);
    k.Low = c - static_cast<int32_t>(r() % 30);
    k.Volume = static_cast<float>(1000 + r() % 90000);
  }
}

struct YearCase {
  const char* name;
  std::function<void(BarArrayType&)> make;
};

const YearCase kYearCases[] = {
    {"daily", [](BarArrayType& b) { YearWalk(b, 1, 1); }},
    {"trading days", [](BarArrayType& b) {
       YearWalk(b, 2, 1);
       // Five bars to seven days: of the 365 bars counted back from 1000, the date limit keeps
       // only 740 to 1000.
       for (int32_t i = 1; i <= 1000; ++i) b[i].Date = static_cast<uint16_t>(20000 + i * 7 / 5);
     }},
    {"weekly", [](BarArrayType& b) { YearWalk(b, 3, 7); }},
    {"monthly", [](BarArrayType& b) { YearWalk(b, 4, 30); }},
    {"days without trades", [](BarArrayType& b) {
       YearWalk(b, 5, 1);
       for (int32_t i = 700; i <= 1000; i += 13) b[i].Volume = 0;
     }},
    {"undated bars in the year", [](BarArrayType& b) {
       YearWalk(b, 6, 1);
       for (int32_t i = 650; i <= 1000; i += 17) b[i].Date = 0;
       for (int32_t i = 660; i <= 1000; i += 29) b[i].Volume = 0;
     }},
    {"splits in the year", [](BarArrayType& b) {
       YearWalk(b, 7, 1);
       b[700].SplitFactor = 2000;
       b[800].SplitFactor = -3;
       b[900].SplitFactor = 500;
       b[950].SplitFactor = 1000;
       b[990].Volume = 0;
     }},
    {"a young stock", [](BarArrayType& b) {
       YearWalk(b, 8, 1);
       for (int32_t i = 1; i < 930; ++i) b[i] = KabukaBarRecordType{};
     }},
    {"a gap of years", [](BarArrayType& b) {
       YearWalk(b, 9, 1);
       // The jump lies between bars 989 and 990, so with 1000 loaded the year holds just 11 bars.
       for (int32_t i = 990; i <= 1000; ++i) b[i].Date = static_cast<uint16_t>(b[i].Date + 1500);
     }},
    {"lows of 0", [](BarArrayType& b) {
       YearWalk(b, 10, 1);
       for (int32_t i = 800; i <= 1000; i += 7) b[i].Low = 0;
     }},
    {"no trade at all", [](BarArrayType& b) {
       YearWalk(b, 11, 1);
       for (int32_t i = 1; i <= 1000; ++i) b[i].Volume = 0;
     }},
    {"no bars", [](BarArrayType&) {}},
};

TEST(YearRange, TheKernelGivesTheFormerValues) {
  app::ResetAllState();
  for (const YearCase& c : kYearCases) {
    auto bars = std::make_unique<BarArrayType>();
    *bars = BarArrayType{};
    c.make(*bars);
    for (const AshiType kind : {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year}) {
      for (const int32_t loaded : {1000, 999, 100, 1, 0}) {
        const std::string where =
            std::string(c.name) + ", kind " + std::to_string(static_cast<int>(kind)) + ", " + std::to_string(loaded) + " bars";
        // Both arrays start from the same odd values, so an output that one form writes and the
        // other leaves alone shows up as a difference.
        int32_t want[5] = {-7, -8, -1, -1, -1};
        FormerYearHighLow(*bars, loaded, kind, want[0], want[1], want[2], want[3], want[4]);
        KernelParams p;
        p.BarKind = kind;
        IndicatorTables tables;
        IndicatorKernels k;
        k.Bind(KernelSeries{bars.get(), loaded}, p, tables);
        int32_t got[5] = {-7, -8, -1, -1, -1};
        k.YearHighLowCalc(got[0], got[1], got[2], got[3], got[4]);
        for (int32_t v = 0; v < 5; ++v) EXPECT_EQ(got[v], want[v]) << where << ", value " << v;
      }
    }
  }
}

TEST(YearRange, DaysWithoutTradesAreCountedOverTheDatedBars) {
  app::ResetAllState();
  auto bars = std::make_unique<BarArrayType>();
  *bars = BarArrayType{};
  YearWalk(*bars, 12, 1);
  // All four lie in the window of bars 636 to 1000.
  for (const int32_t i : {640, 700, 800, 999}) (*bars)[i].Volume = 0;
  (*bars)[500].Volume = 0;  // more than a year back: not counted
  KernelParams p;
  IndicatorTables tables;
  IndicatorKernels k;
  k.Bind(KernelSeries{bars.get(), 1000}, p, tables);
  int32_t high = -7, low = -8, vMax = 0, vMin = 0, days = 0;
  k.YearHighLowCalc(high, low, vMax, vMin, days);
  EXPECT_EQ(days, 4);
  EXPECT_GE(high, 636);
  EXPECT_GE(low, 636);
  // A fifth of the year's bars undated: the count over the dated bars scales up to the year's 365.
  for (int32_t i = 640; i <= 1000; i += 5) (*bars)[i].Date = 0;
  (*bars)[1000].Date = static_cast<uint16_t>(21000);
  k.YearHighLowCalc(high, low, vMax, vMin, days);
  int32_t undated = 0;
  // 72 bars are undated here, 640, 700 and 800 among them, so only 999 still counts as quiet: 365
  // * 1 / 293 gives 1.
  for (int32_t i = 636; i <= 1000; ++i) undated += (*bars)[i].Date == 0;
  int32_t quiet = 0;
  for (int32_t i = 636; i <= 1000; ++i) quiet += (*bars)[i].Date != 0 && (*bars)[i].Volume == 0;
  EXPECT_EQ(days, static_cast<int32_t>(365.0 * quiet / (365 - undated)));
  // Nothing traded: the high and low bars stay as they were, the rest are 0.
  for (int32_t i = 1; i <= 1000; ++i) (*bars)[i].Volume = 0;
  // The earlier calls stored real bars in these two, so they are set again to show that the next
  // call leaves them alone.
  high = -7;
  low = -8;
  k.YearHighLowCalc(high, low, vMax, vMin, days);
  EXPECT_EQ(high, -7);
  EXPECT_EQ(low, -8);
  EXPECT_EQ(vMax, 0);
  EXPECT_EQ(vMin, 0);
}

}  // namespace
