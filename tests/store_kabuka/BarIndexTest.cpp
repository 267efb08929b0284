/*
 * Checks how dates turn into bar numbers and back when bar 1000 is the newest loaded bar. The
 * fixture fills the global bar array with dummy prices, so the dates alone decide the results. The
 * tests look up dates inside the loaded span, before it and after it, and then with gaps or no
 * data, where 9999 stands for no usable number. The spread series is looked up through its own
 * date callback instead of the bar array.
 */
#include "KabukaTestUtil.h"
#include "util/DateCalc.h"

using namespace kabuka_test;

namespace {

class KabukaBarIndexTest : public KabukaStoreTest {
 protected:
  std::vector<int32_t> days;
  void LoadDaily() {
    CurAshi = AshiType::Day;
    BarArrayClear(-4, 1004);
    LoadedBarCount = 1000;
    days.assign(1000, 0);
    days[999] = Day(2024, 6, 14);
    // Dates run back from Friday 2024-06-14, and bar i takes days[i - 1], so days[499] belongs to
    // bar 500.
    for (int i = 998; i >= 0; --i) days[i] = PrevTradingDay(days[i + 1]);
    for (int i = 1; i <= 1000; ++i) BarArray[i] = Bar(days[i - 1], 1, 1, 1, 1);
  }
  // Weekly bars 990..1000 (bar 1000 the week of 2024-06-14), monthly bars 990..1000 (May 2024 newest).
  void LoadPeriods(AshiType ashi) {
    CurAshi = ashi;
    BarArrayClear(-4, 1004);
    LoadedBarCount = 1000;
    for (int j = 0; j <= 10; ++j) {
      // Any period other than the week takes month-end dates, the yearly one included; there the
      // test expects 9999 whatever the array holds.
      const int32_t d = CurAshi == AshiType::Week ? WeekLastTradingDay(Day(2024, 6, 14) - 7 * j)
                                          : MonthLastTradingDay(AddMonths(-j, Day(2024, 5, 15)));
      BarArray[1000 - j] = Bar(d, 1, 1, 1, 1);
    }
  }
};

}  // namespace

TEST_F(KabukaBarIndexTest, BarFindInsideAndOutsideTheLoadedBars) {
  LoadDaily();
  // Starting found at 9 proves that a miss really writes 0.
  int32_t date = Day(2024, 6, 17), found = 9;
  EXPECT_EQ(KabukaBarFind("", date, found), 1001);
  EXPECT_EQ(found, 0);
  date = days[499];
  EXPECT_EQ(KabukaBarFind("", date, found), 500);
  EXPECT_EQ(found, 1);
  // days[0] is bar 1, so two trading days earlier counts down through 0 to -1.
  date = PrevTradingDay(PrevTradingDay(days[0]));
  EXPECT_EQ(KabukaBarFind("", date, found), -1);
  EXPECT_EQ(found, 0);
  // A date given as text is used for the search and handed back through date.
  date = 0;
  EXPECT_EQ(KabukaBarFind("2024/06/07", date, found), 995);
  EXPECT_EQ(date, Day(2024, 6, 7));
  EXPECT_EQ(found, 1);

  LoadPeriods(AshiType::Week);
  date = Day(2024, 6, 5);  // between the weekly bars of 5/31 and 6/7
  EXPECT_EQ(KabukaBarFind("", date, found), 999);
  EXPECT_EQ(found, 1);
  date = Day(2024, 6, 21);
  EXPECT_EQ(KabukaBarFind("", date, found), 1001);
  EXPECT_EQ(found, 0);
}

TEST_F(KabukaBarIndexTest, DailyDateToIndex) {
  LoadDaily();
  struct { int32_t date; int32_t index; } cases[] = {
      {days[499], 500},
      {days[0], 1},                 // bar 1 is never scanned: extrapolated from bar 2
      {Day(2024, 6, 8), 995 + 1},   // Saturday -> Monday 6/10
      {Day(2024, 6, 17), 1001},
      {Day(2024, 6, 19), 1003},
      {PrevTradingDay(days[0]), 0},
  };
  for (auto c : cases) EXPECT_EQ(DateToBarIndex(c.date), c.index) << c.date;
  BarArray[600].Date = 0;  // a gap in the data
  EXPECT_EQ(DateToBarIndex(days[599]), 9999);
  BarArray[1001] = Bar(Day(2024, 6, 17), 1, 1, 1, 1);
  EXPECT_EQ(DateToBarIndex(Day(2024, 6, 17)), 1001);

  EXPECT_EQ(BarIndexToDate(1003), Day(2024, 6, 19));
  EXPECT_EQ(BarIndexToDate(500), days[499]);
  EXPECT_EQ(BarIndexToDate(1000), Day(2024, 6, 14));
  BarArrayClear(-4, 1004);
  EXPECT_EQ(DateToBarIndex(Day(2024, 6, 14)), 9999);  // nothing loaded
  EXPECT_EQ(BarIndexToDate(10), 0);
}

TEST_F(KabukaBarIndexTest, PeriodDateToIndex) {
  LoadPeriods(AshiType::Week);
  EXPECT_EQ(DateToBarIndex(Day(2024, 6, 12)), 1000);  // inside the newest week
  EXPECT_EQ(DateToBarIndex(Day(2024, 6, 4)), 999);
  EXPECT_EQ(DateToBarIndex(Day(2024, 6, 19)), 1001);  // the week after
  // Bar 990 is the week of 2024-04-05, so these two dates lie one and two weeks before it.
  EXPECT_EQ(DateToBarIndex(Day(2024, 3, 27)), 990 - 1);
  EXPECT_EQ(DateToBarIndex(Day(2024, 3, 18)), 990 - 2);
  EXPECT_EQ(BarIndexToDate(1002), BarArray[1000].Date + 14);

  LoadPeriods(AshiType::Month);
  EXPECT_EQ(DateToBarIndex(Day(2024, 5, 2)), 1000);
  EXPECT_EQ(DateToBarIndex(Day(2024, 7, 10)), 1002);
  // Bar 990 is July 2023, ten months before May 2024, so May 2023 comes out as 988.
  EXPECT_EQ(DateToBarIndex(Day(2023, 5, 10)), 990 - 2);
  // Past the newest month the result is the first of the month, not its last trading day.
  EXPECT_EQ(BarIndexToDate(1001), Day(2024, 6, 1));

  LoadPeriods(AshiType::Year);
  EXPECT_EQ(DateToBarIndex(Day(2025, 7, 10)), 9999);
  EXPECT_EQ(DateToBarIndex(Day(2020, 7, 10)), 9999);
}

TEST_F(KabukaBarIndexTest, SpreadSeriesUsesItsOwnRows) {
  CurAshi = AshiType::Day;
  std::vector<int32_t> rows(1001, 0);
  rows[1000] = Day(2024, 6, 14);
  for (int i = 999; i >= 1; --i) rows[i] = PrevTradingDay(rows[i + 1]);
  EXPECT_EQ(SayaDateToBarIndex(rows[700]), 9999);  // no spread series
  // Rows count from 1 like the bars, so rows[0] stays 0 as padding.
  SayaBarDateLink = [&](int32_t r) { return rows[r]; };
  EXPECT_EQ(SayaDateToBarIndex(rows[700]), 700);
  EXPECT_EQ(SayaDateToBarIndex(Day(2024, 6, 17)), 1001);
}
