// Ring positions, the live ring writer and the past-generation writer.
#include <gtest/gtest.h>

#include "FileHelpers.h"
#include "SeriesFixture.h"
#include "prices/KabukaImport.h"

using namespace series_test;

namespace {

// The position stepping one period at a time, as the ring is laid out. A
// week, month or year bar has the place of its period, whichever day of it
// the bar is dated (a year bar carries its newest month's date).
int32_t NaivePos(AshiType ashi, int32_t T, int32_t R, int32_t P, int32_t m) {
  auto periodEnd = [&](int32_t d) {
    if (ashi == AshiType::Week) return WeekLastTradingDay(d);
    if (ashi == AshiType::Month) return MonthLastTradingDay(d);
    if (ashi == AshiType::Year) return YearLastTradingDay(d);
    return d;
  };
  if (periodEnd(T) == periodEnd(R)) return P;
  T = periodEnd(T);
  auto back = [&](int32_t d) {
    if (ashi == AshiType::Week) return WeekLastTradingDay(d - 7);
    if (ashi == AshiType::Month) return MonthLastTradingDay(MonthFirstDay(MonthFirstDay(d) - 1));
    if (ashi == AshiType::Year) return YearLastTradingDay(YearFirstDay(d) - 1);
    return PrevTradingDay(d);
  };
  auto fwd = [&](int32_t d) {
    if (ashi == AshiType::Week) return WeekLastTradingDay(d + 7);
    if (ashi == AshiType::Month) return MonthLastTradingDay(MonthLastDay(d) + 1);
    if (ashi == AshiType::Year) return YearLastTradingDay(YearLastDay(d) + 1);
    return NextTradingDay(d);
  };
  if (T == R) return P;
  int32_t d = R, pos = P;
  for (int32_t k = 1;; ++k) {
    if (T < R) {
      d = back(d);
      pos = pos == 1 ? m : pos - 1;
      if (k >= m) return 9999;
      if (d == T) return pos;
      if (d < T) return pos;
    } else {
      d = fwd(d);
      pos = pos == m ? 1 : pos + 1;
      if (k >= m || d >= T) return pos;
    }
  }
}

class RingTest : public prices_test::PriceStoreTest {
 protected:
  void SetUp() override {
    PriceStoreTest::SetUp();
    RunFlag = 1;
    WriteList({{1001, 1, "日経平均"}, {1003, 2, "米ドル"}, {1301, 3, "潮見"}});
    EXPECT_TRUE(MeigaraListLoad());
  }
  void TearDown() override { PriceStoreTest::TearDown(); }
  void Current(int32_t code) {
    CurMeigaraIndex = MeigaraIndexSearch(code);
    CurMeigaraCode = code;
    CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
  }
};

TEST_F(RingTest, PositionsStepOnePeriodAtATime) {
  struct Case {
    AshiType ashi;
    int32_t T, R, P, m, want;
  };
  const int32_t R = Day(2023, 12, 15);
  const Case cases[] = {
      {AshiType::Day, R, R, 10, 1000, 10},
      {AshiType::Day, Day(2023, 12, 14), R, 10, 1000, 9},
      {AshiType::Day, Day(2023, 12, 14), R, 1, 1000, 1000},
      {AshiType::Day, Day(2023, 12, 9), R, 10, 1000, 5},  // a Saturday: the trading day before it
      {AshiType::Day, AddTradingDays(R, -999), R, 10, 1000, 11},
      // A whole ring back would be the newest bar's own position: no position.
      {AshiType::Day, AddTradingDays(R, -1000), R, 10, 1000, 9999},
      {AshiType::Day, AddTradingDays(R, -1001), R, 10, 1000, 9999},
      {AshiType::Day, Day(2023, 12, 18), R, 1000, 1000, 1},
      {AshiType::Week, Day(2023, 12, 8), R, 5, 1000, 4},
      {AshiType::Month, Day(2023, 11, 30), Day(2023, 12, 29), 1, 1000, 1000},
      {AshiType::Year, Day(2022, 12, 30), Day(2023, 12, 29), 100, 100, 99},
      {AshiType::Year, Day(1900, 12, 28), Day(2023, 12, 29), 100, 100, 9999},
      // Dated within a period: the period's place, also the reference's own
      // period and a reference in the middle of its year.
      {AshiType::Week, Day(2023, 12, 6), R, 5, 1000, 4},
      {AshiType::Week, Day(2023, 12, 13), R, 5, 1000, 5},
      {AshiType::Month, Day(2023, 11, 15), Day(2023, 12, 29), 1, 1000, 1000},
      {AshiType::Year, Day(2024, 6, 28), Day(2024, 5, 31), 100, 100, 100},
      {AshiType::Year, Day(2024, 1, 31), Day(2024, 5, 31), 100, 100, 100},
      {AshiType::Year, Day(2023, 6, 30), Day(2024, 5, 31), 100, 100, 99},
      {AshiType::Year, Day(2025, 3, 31), Day(2024, 5, 31), 100, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AshiText(c.ashi)) + " " + DateToIso(c.T));
    CurAshi = c.ashi;
    EXPECT_EQ(AshiRingPosCalc(c.T, c.R, c.P, c.m), c.want);
    EXPECT_EQ(NaivePos(c.ashi, c.T, c.R, c.P, c.m), c.want);
  }
  // The remembered steps agree with stepping afresh over a spread of dates.
  for (AshiType ashi : {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year}) {
    CurAshi = ashi;
    const int32_t m = ashi == AshiType::Year ? 100 : 1000;
    for (int32_t T = Day(2000, 1, 1); T <= Day(2024, 3, 1); T += 37)
      ASSERT_EQ(AshiRingPosCalc(T, R, 21, m), NaivePos(ashi, T, R, 21, m)) << AshiText(ashi) << " " << DateToIso(T);
  }
}

TEST_F(RingTest, LiveWriterMovesTheHeaderAndKeepsToTheWindow) {
  const int32_t newest = Day(2023, 12, 15);
  WriteHeader(newest, 500, 300, 200, 50);
  EXPECT_TRUE(KabukaFileSetOpen());
  Current(1301);
  CurAshi = AshiType::Day;
  const int32_t tooOld = AddTradingDays(newest, -1000);
  LoadSeries({B(tooOld, 1, 1, 1, 1, 1), B(Day(2023, 12, 14), 100, 110, 90, 105, 10),
              B(Day(2023, 12, 18), 106, 120, 100, 118, 20), B(Day(2023, 12, 19), 118, 125, 110, 120, 30)});
  int32_t date = newest, pos = 500;
  EXPECT_TRUE(AshiRingWrite(4, 1, date, 0, pos).Ok());
  KabukaFileSetClose();
  EXPECT_EQ(date, Day(2023, 12, 19));
  EXPECT_EQ(pos, 502);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 19));
  EXPECT_EQ(Header(1).DayRingPos, 502);
  EXPECT_TRUE(SameBar(Bar(1, 1301, 3, 499), B(Day(2023, 12, 14), 100, 110, 90, 105, 10)));
  EXPECT_TRUE(SameBar(Bar(1, 1301, 3, 502), B(Day(2023, 12, 19), 118, 125, 110, 120, 30)));
  // The bar a whole ring back is not written (its position is the newest bar's).
  EXPECT_EQ(Rec(1, 1301, 3, 500).Date, 0);
  EXPECT_EQ(JikeiretuMaxPrice, 125);
}

TEST_F(RingTest, RatesSkipClosedDaysAndClearEmptiesTheBlock) {
  const int32_t newest = Day(2023, 12, 15);
  WriteHeader(newest, 500, 300, 200, 50);
  EXPECT_TRUE(KabukaFileSetOpen());
  Current(1003);
  CurAshi = AshiType::Day;
  // Something old in the block first.
  LoadSeries({B(Day(2023, 12, 1), 5, 5, 5, 5, 0)});
  int32_t date = newest, pos = 500;
  EXPECT_TRUE(AshiRingWrite(1, 1, date, 0, pos).Ok());
  LoadSeries({B(Day(2023, 12, 9), 14500, 14600, 14400, 14550, 0), B(Day(2023, 12, 11), 14600, 14700, 14500, 14650, 0)});
  EXPECT_TRUE(AshiRingWrite(2, 1, date, 1, pos).Ok());
  KabukaFileSetClose();
  EXPECT_EQ(Rec(1, 1003, 2, 490).Date, 0);  // cleared
  EXPECT_EQ(Bar(1, 1003, 2, 496).Close, 14650);
  for (int32_t p = 1; p <= 1000; ++p)
    if (p != 496) {
      ASSERT_EQ(Rec(1, 1003, 2, p).Date, 0) << p;  // the Saturday is not written
    }
  EXPECT_EQ(date, newest);
}

TEST_F(RingTest, PastGenerationsTakeTheirOwnWindow) {
  // A daily history of 1983..2023 lands in the generations 1984 .. 2020
  // (2023 is not below the newest stored year), each holding only the 1000
  // trading days up to the end of its year.
  WriteHeader(Day(2023, 6, 15), 1000, 1000, 1000, 100);
  const auto days = MakeDaily({Day(1983, 1, 4), Day(2023, 12, 29), 7});
  LoadSeries(days);
  Current(1301);
  CurAshi = AshiType::Day;
  EXPECT_TRUE(AshiKakoWrite(1301, int32_t(days.size()), 1, 1, 3).Ok());
  EXPECT_FALSE(platform::DirectoryExists(df + "日足81"));
  EXPECT_FALSE(platform::DirectoryExists(df + "日足23"));
  for (int y = 1984; y <= 2020; y += 3) {
    SCOPED_TRACE(y);
    char gen[8];
    std::snprintf(gen, sizeof gen, "%02d", y % 100);
    platform::RecordFile f(24);
    ASSERT_TRUE(f.OpenRead(df + "日足" + gen + "/株日_1.DAY"));
    const int32_t E = YearLastTradingDay(Day(y, 12, 31));
    const int32_t S = AddTradingDays(E, -999);
    int32_t p = 1000;
    for (int32_t d = E; d >= S; d = PrevTradingDay(d), --p) {
      KabukaDiskRecordType r{};
      ASSERT_TRUE(velmora_test::ReadRecord(f, int64_t(3 - 1) * 1001 + 2 + p, &r));
      ASSERT_EQ(r.Date, d < days.front().Date ? 0 : d) << p;
    }
  }
}

TEST_F(RingTest, SortByDateBothWays) {
  LoadSeries({B(30, 0, 0, 0, 3, 0), B(10, 0, 0, 0, 1, 0), B(20, 0, 0, 0, 2, 0), B(10, 0, 0, 0, 4, 0)});
  int32_t n = 4;
  KabukaSortByDate(1, n, 1);
  EXPECT_EQ(JikeiretuBarArray[1].Date, 10);
  EXPECT_EQ(JikeiretuBarArray[3].Date, 20);
  EXPECT_EQ(JikeiretuBarArray[4].Date, 30);
  KabukaSortByDate(1, n, 0);
  EXPECT_EQ(JikeiretuBarArray[1].Date, 30);
  EXPECT_EQ(JikeiretuBarArray[4].Date, 10);
}

TEST_F(RingTest, WorkSeriesGrowsWithTheDataAndChecksItsBounds) {
  JikeiretuSeries s;
  s[25000].Close = 7;
  EXPECT_EQ(s.Last(), 25000);
  EXPECT_EQ(s.Used(), 25000);
  // Outside the bounds: nothing in the series changes, reads see an empty bar.
  s[JikeiretuSeries::kMaxBars + 1].Close = 9;
  s[-1].Close = 9;
  EXPECT_EQ(s.Last(), 25000);
  EXPECT_EQ(s.Used(), 25000);
  // (the bars are packed: their fields are read by value)
  EXPECT_EQ(int32_t{s[JikeiretuSeries::kMaxBars + 1].Close}, 0);
  const JikeiretuSeries& c = s;
  EXPECT_EQ(int32_t{c[-1].Close}, 0);
  EXPECT_EQ(int32_t{c[25000].Close}, 7);
  s.Ensure(JikeiretuSeries::kMaxBars + 5);
  EXPECT_EQ(s.Last(), JikeiretuSeries::kMaxBars);
}

TEST_F(RingTest, OverflowingBarsAreWrittenAndLoggedOncePerBar) {
  WriteHeader(Day(2023, 12, 15), 500, 300, 200, 50);
  EXPECT_TRUE(KabukaFileSetOpen());
  Current(1301);
  CurAshi = AshiType::Day;
  LoadSeries({B(Day(2023, 12, 15), 400000, 500000, 10, 20, 1)});
  int32_t date = Day(2023, 12, 15), pos = 500;
  EXPECT_TRUE(AshiRingWrite(1, 1, date, 0, pos).Ok());
  KabukaFileSetClose();
  EXPECT_EQ(Rec(1, 1301, 3, 500).OpenDelta, -32767);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(df + "株価ＩＲＥＧ/異常株価" + DateToYymmdd(platform::Today()) + ".csv", lines));
  ASSERT_EQ(lines.size(), 2u);  // open and high capped: one line
  EXPECT_EQ(lines[1].rfind("1301,潮見,Day,上限超過", 0), 0u);
}

}  // namespace
