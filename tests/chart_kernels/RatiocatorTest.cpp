// The ratiocator against an index ring written to a price file.
#include <chrono>
#include <cstring>
#include <vector>

#include "KernelFixture.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "util/DateCalc.h"

using namespace kernels_test;

namespace {

// Counts days from 30 December 1899, so 1 January 1900 gives 2. Bar dates use the same scale, and
// the tests add them to that day to get the calendar date back.
int32_t RatioDayOf(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return int32_t((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1899} / December / 30}).count());
}

// Index and stock get the same dates, and the vectors keep the written values, so the tests can
// work out the expected ratios without reading the file.
class RatiocatorTest : public KernelTest {
 protected:
  velmora_test::TempDir dir;
  std::vector<int32_t> days, index;

  void SetUp() override {
    KernelTest::SetUp();
    SetDataFolder(dir.path());
    days.assign(1001, 0);
    index.assign(1001, 0);
    days[1000] = TradingDayOnOrBefore(RatioDayOf(2024, 6, 14));
    // Filled from the newest day back, since each entry needs the one after it.
    for (int i = 999; i >= 1; --i) days[i] = PrevTradingDay(days[i + 1]);
    // Index 1001 in slot 1 of the daily group-1 file, newest at ring position 1000.
    platform::RecordFile f(KabukaRecordSize);
    ASSERT_TRUE(f.OpenOrCreate(DataFolder + "株日_1.DAY"));
    KabukaHeaderRecordType h{};
    h.DayRingPos = 1000;
    ASSERT_TRUE(f.Write(1, &h));
    for (int i = 1; i <= 1000; ++i) {
      // Steps of 37 modulo the prime 3001 give 1000 different closes: bar 1 has 20037, bar 82
      // wraps to 20033.
      index[i] = 20000 + (i * 37) % 3001;
      KabukaBarRecordType b{};
      b.Date = static_cast<uint16_t>(days[i]);
      b.Open = b.High = b.Low = b.Close = index[i];
      b.Volume = 1;
      KabukaDiskRecordType r{};
      KabukaRecEncode(b, r);
      // Record 1 is the header; bar 1 goes to record 3 and bar 1000 to record 1002.
      ASSERT_TRUE(f.Write(2 + i, &r));
    }
    f.Close();
    // The stock: twice the index plus a slow drift.
    for (int i = 1; i <= 1000; ++i)
      SetBar(i, static_cast<uint16_t>(days[i]), 0, 0, 0, 2 * index[i] + i, 100);
    LoadedBarCount = 1000;
  }
};

TEST_F(RatiocatorTest, ViewAgainstTheYearBeforeIt) {
  ViewFirstBar = 800;
  ViewLastBar = 1000;
  BarArray[1001] = BarArray[1000];
  const BarArrayType before = BarArray;
  float average = -1;
  RatiocatorCalc(average);
  // The index series must not end up in the stock's bars, row 1001 included.
  EXPECT_EQ(std::memcmp(&before, &BarArray, sizeof before), 0);
  EXPECT_EQ(LoadedBarCount, 1000);

  // Base: the bars dated within one year before bar 799's date.
  int64_t y, m, d;
  {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{year{1899} / December / 30} + std::chrono::days{days[799]}};
    y = int(ymd.year());
    m = unsigned(ymd.month());
    d = unsigned(ymd.day());
  }
  const int32_t yearBefore = RatioDayOf(int(y - 1), unsigned(m), unsigned(d));
  // A bar dated exactly one year before still belongs to the base.
  int base = 799;
  while (base > 1 && days[base - 1] >= yearBefore) --base;
  double si = 0, ss = 0;
  for (int i = base; i <= 799; ++i) {
    si += index[i];
    ss += 2 * index[i] + i;
  }
  // The base holds bars base to 799, so a base of 600 would divide by 200.
  const double ai = si / (800 - base), as = ss / (800 - base);
  EXPECT_EQ(RatiocatorTable[base - 1].IndexRelative, 0.0f);
  double sum = 0;
  // The average runs over the base rows too, not just the view from 800.
  for (int r = base; r <= 1000; ++r) {
    const double ir = index[r] / ai, sr = (2 * index[r] + r) / as;
    ASSERT_NEAR(RatiocatorTable[r].IndexRelative, ir, 1e-5) << r;
    ASSERT_NEAR(RatiocatorTable[r].StockRelative, sr, 1e-5) << r;
    ASSERT_NEAR(RatiocatorTable[r].RelativeRatio, sr / ir, 1e-5) << r;
    sum += sr / ir;
  }
  EXPECT_NEAR(average, sum / (1001 - base), 1e-5);
}

TEST_F(RatiocatorTest, WholeSeriesUsesTheFirstYearOfData) {
  CalcWholeRange = 1;
  float average = -1;
  RatiocatorCalc(average);
  // Base: bar 1 up to the last bar within a year of it.
  int last = 1;
  {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{year{1899} / December / 30} + std::chrono::days{days[1]}};
    // Here the day one year on is itself outside the base.
    const int32_t end = RatioDayOf(int(ymd.year()) + 1, unsigned(ymd.month()), unsigned(ymd.day()));
    while (last < 1000 && days[last + 1] < end) ++last;
  }
  double si = 0;
  for (int i = 1; i <= last; ++i) si += index[i];
  EXPECT_NEAR(RatiocatorTable[1].IndexRelative, index[1] / (si / last), 1e-5);
  EXPECT_NEAR(RatiocatorTable[1000].IndexRelative, index[1000] / (si / last), 1e-5);
  // The factor of two cancels and the drift adds at most 1000 to 40000 or more, so ratios stay
  // near 1.
  EXPECT_GT(average, 0.5f);
  EXPECT_LT(average, 1.5f);
}

}  // namespace
