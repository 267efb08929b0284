// The DMI kernel against its one-bar-at-a-time form (kept here as the
// reference), bit for bit, over awkward series: undated bars, splits, bars
// without range, closes of 0, very large and very small prices, short
// series, views, and tables holding values from an earlier stock. Every case
// runs through the packed paths and through the plain fallback.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "chart/ChartCalSimd.h"
#include "chart/ChartCalWork.h"

using namespace kernels_test;

namespace {

// ---- the reference forms -------------------------------------------------------------------

chartcal::Rows RowsOf(const KernelParams& p, int32_t loaded, int32_t viewStart) {
  // The reference takes its rows from the shared function, so it checks the values in those rows
  // and not how the rows are chosen.
  return chartcal::RowsFrom(p, loaded, viewStart);
}

// Keeps running sums of the last n ratios and writes into the same table it reads them back from.
// Cells it does not write keep their content, so a comparison is only meaningful if both tables
// start out identical.
void ReferenceDmi(const BarArrayType& B, int32_t loaded, const KernelParams& params, IndicatorRecordType* table,
                  int32_t n) {
  if (n <= 0) return;
  // The run starts n rows ahead of the view but not before row n: a view from 600 with n = 13 asks
  // for 587, a view from 3 asks for 13.
  const chartcal::Rows rg = RowsOf(params, loaded, std::max(n, params.ViewFirstBar - n));
  // j counts dated bars only, so undated rows delay the first DI value.
  int32_t j = 0;
  double sumP = 0.0, sumM = 0.0;
  // These count the nonzero ratios inside the sums. When one reaches 0 its sum is set to exactly
  // 0, which removes the rounding residue that adding and subtracting leaves behind.
  int32_t liveP = 0, liveM = 0;
  chartcal::SeededEma adx(n), adxr(n);
  for (int32_t r = rg.first; r <= rg.last; ++r) {
    IndicatorRecordType& t = table[r];
    const KabukaBarRecordType& b = B[r];
    if (b.Date == 0) {
      t.DiPlus = t.DiMinus = t.Dx = 0.0f;
      // An undated row still steps both averages with a 0, so it counts towards their seed and
      // pulls them down.
      t.Adx = adx.Step(t.Dx);
      t.Adxr = adxr.Step(t.Adx);
      continue;
    }
    ++j;
    const KabukaBarRecordType& p = B[r - 1];
    // Without a dated previous bar there is no move to measure. For row 1 the previous bar is row
    // 0, which the series here leave undated.
    if (p.Date == 0) {
      t.DmPlusRatio = t.DmMinusRatio = 0.0f;
    } else {
      // The differences are taken in 64 bits because two int32 prices can lie further apart than
      // int32 can hold.
      int64_t plus = static_cast<int64_t>(b.High) - p.High;
      int64_t minus = static_cast<int64_t>(p.Low) - b.Low;
      const bool none = (plus < 0 && minus < 0) || plus == minus;
      const bool plusWins = !none && plus > minus;
      const bool minusWins = !none && minus > plus;
      plus = plusWins ? plus : 0;
      minus = minusWins ? minus : 0;
      const int64_t tr = std::max({std::llabs(static_cast<int64_t>(b.High) - b.Low),
                                   std::llabs(static_cast<int64_t>(b.High) - p.Close),
                                   std::llabs(static_cast<int64_t>(p.Close) - b.Low)});
      if (tr != 0) {
        // The losing move is already 0, so the sum is the winning move and one division serves
        // both directions.
        const float ratio = static_cast<float>(static_cast<double>(plus + minus) / tr);
        t.DmPlusRatio = plusWins ? ratio : 0.0f;
        t.DmMinusRatio = minusWins ? ratio : 0.0f;
      }
    }
    sumP += t.DmPlusRatio;
    sumM += t.DmMinusRatio;
    liveP += t.DmPlusRatio != 0.0f;
    liveM += t.DmMinusRatio != 0.0f;
    if (j > n) {
      const IndicatorRecordType& o = table[r - n];
      sumP -= o.DmPlusRatio;
      sumM -= o.DmMinusRatio;
      liveP -= o.DmPlusRatio != 0.0f;
      liveM -= o.DmMinusRatio != 0.0f;
    }
    if (liveP == 0) sumP = 0.0;
    if (liveM == 0) sumM = 0.0;
    if (j < n) {
      t.DiPlus = t.DiMinus = t.Dx = 0.0f;
    } else {
      // The comparison is bit for bit, so the place of each rounding matters: divide in double,
      // round to float, then build Dx from the rounded values.
      t.DiPlus = static_cast<float>(static_cast<double>(sumP) / n);
      t.DiMinus = static_cast<float>(static_cast<double>(sumM) / n);
      const double total = static_cast<double>(t.DiPlus) + t.DiMinus;
      t.Dx = total != 0.0
                 ? static_cast<float>(std::fabs(static_cast<double>(t.DiPlus) - t.DiMinus) / total * 100.0)
                 : 0.0f;
    }
    t.Adx = adx.Step(t.Dx);
    t.Adxr = adxr.Step(t.Adx);
  }
}

// ---- series ----------------------------------------------------------------------------------

struct DmiRng {
  uint32_t x;
  uint32_t Next() {
    x = x * 1664525u + 1013904223u;
    // The state wraps at 32 bits, and the low 8 bits are dropped because they repeat with short
    // periods in a generator of this kind. A fixed seed gives the same series on every run.
    return x >> 8;
  }
};

// A random walk around `base` with moves of up to `spread`, every bar dated.
std::unique_ptr<BarArrayType> DmiWalk(uint32_t seed, int32_t base, int32_t spread, int32_t bars = 1001) {
  auto a = std::make_unique<BarArrayType>();
  *a = BarArrayType{};
  DmiRng g{seed};
  int64_t prev = base;
  for (int32_t i = 1; i <= bars; ++i) {
    KabukaBarRecordType& b = (*a)[i];
    // Open and close stay between half and twice the base. The upper bound also leaves room for
    // the spread added to the high: a base of 2,000,000,000 would double past int32 and is capped
    // at 2,067,483,647.
    const int64_t lo = std::max<int64_t>(1, base / 2), hi = std::min<int64_t>(INT32_MAX - 2 * spread, base * 2LL);
    // The remainder is made signed before the spread is subtracted, as unsigned arithmetic would
    // wrap. A spread of 30 gives moves from -30 to 30.
    const int64_t open = std::clamp<int64_t>(prev + static_cast<int64_t>(g.Next() % (2 * spread + 1)) - spread, lo, hi);
    const int64_t close = std::clamp<int64_t>(open + static_cast<int64_t>(g.Next() % (2 * spread + 1)) - spread, lo, hi);
    b.Date = static_cast<uint16_t>(40000 + i);
    b.Open = static_cast<int32_t>(open);
    b.Close = static_cast<int32_t>(close);
    b.High = static_cast<int32_t>(std::max(open, close) + g.Next() % (spread + 1));
    // Small prices can push the low below zero, so it is held at 0: an open of 1 less 2 would be
    // -1.
    b.Low = static_cast<int32_t>(std::max<int64_t>(0, std::min(open, close) - g.Next() % (spread + 1)));
    b.Volume = static_cast<float>(1000 + g.Next() % 50000);
    prev = close;
  }
  return a;
}

// `loaded` is the bar count told to the kernel and can be below the number of bars that `make`
// fills, so that dated bars may follow the last loaded one.
struct SeriesCase {
  const char* name;
  std::function<std::unique_ptr<BarArrayType>()> make;
  int32_t loaded;
};

std::vector<SeriesCase> SeriesCases() {
  std::vector<SeriesCase> c;
  c.push_back({"walk", [] { return DmiWalk(11, 2000, 30); }, 1000});
  c.push_back({"walk with the live quote", [] { return DmiWalk(12, 2000, 30); }, 1001});
  c.push_back({"undated bars here and there", [] {
                 auto a = DmiWalk(13, 1500, 25);
                 for (int32_t i = 7; i <= 1001; i += 37) (*a)[i] = KabukaBarRecordType{};
                 (*a)[500] = (*a)[501] = (*a)[502] = KabukaBarRecordType{};
                 return a;
               },
               1000});
  c.push_back({"undated first bars and a long halt", [] {
                 auto a = DmiWalk(14, 800, 12);
                 for (int32_t i = 1; i <= 30; ++i) (*a)[i] = KabukaBarRecordType{};
                 // The halt of 71 rows is longer than the longest period tried, 50.
                 for (int32_t i = 400; i <= 470; ++i) (*a)[i] = KabukaBarRecordType{};
                 return a;
               },
               1000});
  c.push_back({"bars without range and repeated bars", [] {
                 auto a = DmiWalk(15, 300, 3);
                 for (int32_t i = 1; i <= 1001; ++i) {
                   KabukaBarRecordType& b = (*a)[i];
                   if (i % 3 == 0) b.High = b.Low = b.Open = b.Close;
                   if (i % 11 == 0) {
                     // Repeating the earlier bar's high and low makes both moves 0, which takes
                     // the branch for equal moves.
                     b.High = (*a)[i - 1].High;
                     b.Low = (*a)[i - 1].Low;
                     b.Close = (*a)[i - 1].Close;
                   }
                 }
                 // The stretch outlasts periods up to 14, so their windows run empty and the sums
                 // must return to exactly 0, while the window of 50 still holds older moves.
                 for (int32_t i = 600; i <= 640; ++i) {  // a flat stretch: no moves, no ranges
                   (*a)[i].Open = (*a)[i].High = (*a)[i].Low = (*a)[i].Close = 300;
                 }
                 return a;
               },
               1000});
  c.push_back({"closes of 0", [] {
                 auto a = DmiWalk(16, 50, 5);
                 for (int32_t i = 1; i <= 1001; i += 5) {
                   KabukaBarRecordType& b = (*a)[i];
                   b.Close = 0;
                   if (i % 10 == 1) b.Open = b.High = b.Low = 0;
                 }
                 return a;
               },
               1000});
  c.push_back({"prices near the int32 limit", [] { return DmiWalk(17, 2000000000, 40000000); }, 1000});
  c.push_back({"prices of a few yen", [] { return DmiWalk(18, 3, 2); }, 1000});
  c.push_back({"high below close and low above it", [] {
                 auto a = DmiWalk(19, 5000, 80);
                 // With high and low exchanged their difference turns negative, so the true range
                 // depends on taking absolute values.
                 for (int32_t i = 2; i <= 1001; i += 4) std::swap((*a)[i].High, (*a)[i].Low);
                 return a;
               },
               1000});
  c.push_back({"splits", [] {
                 // Only the split factor is set and the prices stay as they are. The reference
                 // never reads the factor, so it must not change the kernel's result.
                 auto a = DmiWalk(20, 4000, 60);
                 (*a)[200].SplitFactor = 2000;
                 (*a)[450].SplitFactor = -3;
                 (*a)[451].SplitFactor = 1000;
                 (*a)[700].SplitFactor = 500;
                 return a;
               },
               1000});
  // The lengths lie just below, at and above the periods 2, 14 and 50, where the first full window
  // either just fits or does not.
  for (int32_t len : {1, 2, 3, 5, 13, 14, 15, 49, 50, 51})
    c.push_back({"short series", [len] { return DmiWalk(21 + len, 1000, 20, len); }, len});
  c.push_back({"no bars", [] { return DmiWalk(40, 1000, 20, 0); }, 0});
  return c;
}

struct ParamCase {
  const char* name;
  uint8_t whole;
  int32_t viewFirst, viewLast;
};

const ParamCase kParamCases[] = {
    {"whole series", 1, 1, 1000},
    {"view to the live quote", 0, 600, 1001},
    {"view near the start", 0, 3, 120},
    {"view of a few rows", 0, 997, 1000},
    {"empty view", 0, 900, 800},
};

// A table as an earlier stock and other kernels leave it: every cell some
// value, a few of them 0, negative, or not a number.
void FillStale(IndicatorTables& t, uint32_t seed) {
  DmiRng g{seed};
  // The table is filled as one flat run of floats. This needs EnergyRatioShort to be the first
  // member of the record and every member to be a float; otherwise the fill would run past the end
  // or write other types.
  float* f = &t.IndicatorTable[0].EnergyRatioShort;
  constexpr size_t cells = (IndicatorLastRow + 1) * (sizeof(IndicatorRecordType) / sizeof(float));
  for (size_t i = 0; i < cells; ++i) {
    // The tests apply in order, so 91, divisible by both 13 and 7, gives 0, while 29 gives a NaN
    // and 7 gives -7/64.
    const uint32_t v = g.Next();
    f[i] = v % 13 == 0 ? 0.0f : v % 29 == 0 ? std::nanf("") : v % 7 == 0 ? -static_cast<float>(v % 100) / 64.0f
                                                                            : static_cast<float>(v % 1000) / 997.0f;
  }
}

// Restores the packed paths when a test ends.
struct PlainOnly {
  // The width limit outlives the test, so the destructor resets it even when a failed ASSERT
  // leaves the test early.
  explicit PlainOnly(bool on) { chartcal::LimitKernelVectorWidth(on ? 0 : 512); }
  ~PlainOnly() { chartcal::LimitKernelVectorWidth(512); }
};

class DmiKernel : public KernelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DmiKernel, DmiMatchesItsOneBarForm) {
  const PlainOnly plain(GetParam());
  const auto series = SeriesCases();
  auto got = std::make_unique<IndicatorTables>(), want = std::make_unique<IndicatorTables>();
  IndicatorKernels k;
  int cases = 0;
  for (const SeriesCase& sc : series) {
    const auto bars = sc.make();
    for (const ParamCase& pc : kParamCases) {
      for (int32_t n : {1, 2, 3, 13, 14, 50}) {
        for (bool stale : {false, true}) {
          KernelParams p;
          p.CalcWholeRange = pc.whole;
          p.ViewFirstBar = pc.viewFirst;
          p.ViewLastBar = pc.viewLast;
          got->Clear();
          if (stale) FillStale(*got, static_cast<uint32_t>(n * 7 + cases));
          // Both tables start with the same bits, so cells that neither side writes still compare
          // equal.
          std::memcpy(want->IndicatorTable, got->IndicatorTable, sizeof got->IndicatorTable);
          k.Bind(KernelSeries{bars.get(), sc.loaded}, p, *got);
          k.DmiCalc(n);
          ReferenceDmi(*bars, sc.loaded, p, want->IndicatorTable, n);
          // Comparing the whole table also catches writes to other rows or columns, and bytes let
          // equal NaNs match, which == would not.
          ASSERT_EQ(std::memcmp(got->IndicatorTable, want->IndicatorTable, sizeof got->IndicatorTable), 0)
              << sc.name << " (" << sc.loaded << " bars), " << pc.name << ", n " << n << (stale ? ", stale table" : "");
          ++cases;
        }
      }
    }
  }
  // The lists above give 21 series, 5 views, 6 periods and 2 table states, 1,260 cases; the check
  // guards against the loops shrinking unnoticed.
  EXPECT_GT(cases, 500);
}

TEST_P(DmiKernel, DmiPeriodZeroAndNegativeWriteNothing) {
  const PlainOnly plain(GetParam());
  const auto bars = DmiWalk(3, 900, 10);
  auto t = std::make_unique<IndicatorTables>();
  // A table full of odd values shows any write, even one of 0, which a cleared table would hide.
  FillStale(*t, 5);
  auto before = std::make_unique<IndicatorTables>(*t);
  IndicatorKernels k;
  k.Bind(KernelSeries{bars.get(), 1000}, KernelParams{}, *t);
  k.DmiCalc(0);
  k.DmiCalc(-3);
  EXPECT_EQ(std::memcmp(t->IndicatorTable, before->IndicatorTable, sizeof t->IndicatorTable), 0);
}

// The parameter is true for the plain fallback and false for the packed paths, and the names show
// which one failed.
INSTANTIATE_TEST_SUITE_P(Paths, DmiKernel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Plain" : "Packed"; });

}  // namespace
