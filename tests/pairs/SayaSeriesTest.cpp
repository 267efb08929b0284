// The spread series on the test's own price files.
#include <gtest/gtest.h>

#include <memory>

#include "SayaFixture.h"
#include "chart/ChartCal.h"
#include "pairs/SayaKernels.h"
#include "pairs/SayaSeries.h"

using namespace saya_test;

namespace {

constexpr int32_t kA = 1301, kB = 1332, kOnlyMaster = 1377, kMissing = 1400;

class SayaSeriesTest : public SayaStoreTest {
 protected:
  std::vector<int32_t> days = TradingDays(Day(2024, 6, 17), 1000);
  std::unique_ptr<BarArrayType> work = std::make_unique<BarArrayType>();
  SayaSeriesType series{};
  SayaLoadWindowType live{};  // the live files, positions 1..1000

  // Leg A closes 1000 + k, leg B 500 + k on every day, unless changed.
  Ring LegRing(int32_t code, int32_t slot, int32_t base) const {
    Ring r{code, slot, {}};
    for (size_t k = 0; k < days.size(); ++k) r.bars.push_back(Bar(days[k], base + int32_t(k % 50)));
    return r;
  }
  void Store(std::vector<Ring> rings, int32_t ringPos = 300) {
    WriteStore({Folder{"", ringPos, std::move(rings)}},
               {Stock(kA, "銘柄甲", 1, 1000), Stock(kB, "銘柄乙", 2, 100), Stock(kOnlyMaster, "銘柄丙", 3, 10)});
    CurrentList({Stock(kA, "銘柄甲", 1, 1000), Stock(kB, "銘柄乙", 2, 100)});
  }
};

TEST_F(SayaSeriesTest, RowsFollowTheValueRuleIn64Bits) {
  Ring a = LegRing(kA, 1, 1000), b = LegRing(kB, 2, 500);
  a.bars[999] = Bar(days[999], 5000);      // 1,000 shares at 5,000 yen
  b.bars[999] = Bar(days[999], 50000);     // 100 shares at 50,000 yen
  Store({a, b});
  SayaPairRecordType pair = Pair(kA, kB, 5, 3000);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));

  EXPECT_EQ(series.ValidBarCount, 1000);
  const SayaBarRecordType& r = series.Bars[1000];
  EXPECT_EQ(r.Date, days[999]);
  EXPECT_EQ(r.CloseA, 500000);
  EXPECT_EQ(r.CloseValueA, 2500000);  // 1000 x 500000 x 5 / 1000
  // 100 x 5,000,000 x 3000 / 1000 = 1,500,000,000; the product passes 2^31 on the way.
  EXPECT_EQ(r.CloseValueB, 1500000000LL);
  EXPECT_EQ(r.SayaClose, 2500000LL - 1500000000LL);
  // Row 1 is the oldest day; row 1001 stays empty.
  EXPECT_EQ(series.Bars[1].Date, days[0]);
  EXPECT_EQ(series.Bars[1].CloseValueA, 1000 * 100000LL * 5 / 1000);
  EXPECT_EQ(series.Bars[1001].Date, 0);
  EXPECT_EQ(series.Legs.MeigaraNameA, "銘柄甲");
  EXPECT_EQ(series.Legs.TaniKabusuB, 100);
  EXPECT_EQ(series.JoinDate, PrevTradingDay(days[0]));
}

TEST_F(SayaSeriesTest, UnitsOfZeroAreBuiltAsOneAndWrittenBack) {
  Store({LegRing(kA, 1, 1000), LegRing(kB, 2, 500)});
  SayaPairRecordType pair = Pair(kA, kB, 0, 0);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  EXPECT_EQ(pair.UnitA, 1);
  EXPECT_EQ(pair.UnitB, 1);
  EXPECT_EQ(series.Legs.UnitA, 1);
  EXPECT_EQ(series.Bars[1].CloseValueA, 1000 * 100000LL / 1000);
  EXPECT_EQ(series.Bars[1].CloseValueB, 100 * 50000LL / 1000);
}

TEST_F(SayaSeriesTest, SwappedPairTakesTheSecondCodeAsLegAWithItsUnits) {
  Store({LegRing(kA, 1, 1000), LegRing(kB, 2, 500)});
  SayaPairRecordType pair = Pair(kA, kB, 2, 7, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  EXPECT_EQ(series.Legs.CodeA, kB);
  EXPECT_EQ(series.Legs.UnitA, 7);
  EXPECT_EQ(series.Legs.CodeB, kA);
  EXPECT_EQ(series.Legs.UnitB, 2);
  const SayaBarRecordType& r = series.Bars[1];
  EXPECT_EQ(r.CloseA, 50000);
  EXPECT_EQ(r.CloseValueA, 100 * 50000LL * 7 / 1000);
  EXPECT_EQ(r.CloseValueB, 1000 * 100000LL * 2 / 1000);
  EXPECT_EQ(r.SayaClose, r.CloseValueA - r.CloseValueB);
}

TEST_F(SayaSeriesTest, LegsTradingOnDifferentDaysLeaveThoseRowsEmptyInPlace) {
  Ring a = LegRing(kA, 1, 1000), b = LegRing(kB, 2, 500);
  b.bars[600].Date = 0;                 // leg B did not trade that day
  a.bars[700] = Bar(days[701], 1234);  // leg A's bar of another day at that place
  Store({a, b});
  SayaPairRecordType pair = Pair(kA, kB, 1, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  EXPECT_EQ(series.ValidBarCount, 998);
  EXPECT_EQ(series.Bars[601].Date, 0);
  EXPECT_EQ(series.Bars[701].Date, 0);
  EXPECT_EQ(series.Bars[701].SayaClose, 0);
  // The rows after them keep their own places.
  EXPECT_EQ(series.Bars[602].Date, days[601]);
  EXPECT_EQ(series.Bars[702].Date, days[701]);
}

TEST_F(SayaSeriesTest, ZeroBarTakesThePreviousCloseScaledByItsSplit) {
  Ring a = LegRing(kA, 1, 1000), b = LegRing(kB, 2, 500);
  // Rows 101, 201, 301: dated bars without prices; the close before is 1000 + k % 50.
  a.bars[100] = Bar(days[100], 0, 0, 0);
  a.bars[200] = Bar(days[200], 0, 2000, 0);  // per mille: halves
  a.bars[300] = Bar(days[300], 0, -4, 0);    // plain ratio: a quarter
  Store({a, b});
  SayaPairRecordType pair = Pair(kA, kB, 1, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  EXPECT_EQ(series.Bars[101].CloseA, (1000 + 99 % 50) * 100);
  EXPECT_EQ(series.Bars[201].CloseA, (1000 + 199 % 50) / 2 * 100);
  EXPECT_EQ(series.Bars[301].CloseA, (1000 + 299 % 50) / 4 * 100);
  EXPECT_EQ(series.Bars[201].Split, 2000);
  EXPECT_EQ(series.SplitPresent, 1);
}

TEST_F(SayaSeriesTest, SplitAdjustmentSwitchedOnScalesEarlierBarsOfEachLeg) {
  Ring a = LegRing(kA, 1, 1000), b = LegRing(kB, 2, 500);
  a.bars[499].SplitFactor = 2000;  // per mille: halves leg A's bars before row 500
  b.bars[699].SplitFactor = -4;    // plain ratio: a quarter of leg B's bars before row 700
  Store({a, b});
  SplitAdjustOff = 0;
  SayaPairRecordType pair = Pair(kA, kB, 1, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  struct Case {
    int32_t row;
    int64_t closeA, closeB;  // yen
    int16_t split;           // an adjusted split carries 1000
  } cases[] = {
      {400, 1049 / 2, 549 / 4, 0}, {499, 1048 / 2, 548 / 4, 0}, {500, 1049, 549 / 4, 1000},
      {600, 1049, 549 / 4, 0},     {699, 1048, 548 / 4, 0},     {700, 1049, 549, 1000},
      {1000, 1049, 549, 0},
  };
  for (const Case& c : cases) {
    const SayaBarRecordType& r = series.Bars[c.row];
    EXPECT_EQ(r.CloseA, c.closeA * 100) << c.row;
    EXPECT_EQ(r.CloseB, c.closeB * 100) << c.row;
    EXPECT_EQ(r.SayaClose, r.CloseValueA - r.CloseValueB) << c.row;
    EXPECT_EQ(r.Split, c.split) << c.row;
  }
}

TEST_F(SayaSeriesTest, RecordsThatCannotBeReadLeaveTheirBarsEmpty) {
  Ring a = LegRing(kA, 1, 1000), b = LegRing(kB, 2, 500);
  // Leg B's slot is the last in the file and the file ends after ring
  // position 995: with the newest bar at position 1000, bars 996..1000 cannot be read.
  b.cutAfterPosition = 995;
  Store({a, b}, 1000);
  SayaPairRecordType pair = Pair(kA, kB, 1, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  for (int32_t row = 996; row <= 1000; ++row) EXPECT_EQ(series.Bars[row].Date, 0) << row;
  EXPECT_EQ(series.Bars[995].Date, days[994]);
  EXPECT_EQ(series.ValidBarCount, 995);
}

TEST_F(SayaSeriesTest, DatesPastEmptyNewestRowsCountFromTheNewestDatedRow) {
  Ring a = LegRing(kA, 1, 1000), b = LegRing(kB, 2, 500);
  b.cutAfterPosition = 995;  // rows 996..1000 stay empty
  Store({a, b}, 1000);
  SayaListTable[1] = Pair(kA, kB, 1, 1);
  SayaListCount = 1;
  ViewLastBar = 1000;
  ASSERT_TRUE(SayaDataMake(1));
  ASSERT_EQ(SayaBarTable[1000].Date, 0);
  ASSERT_EQ(SayaBarTable[995].Date, days[994]);
  // The dates of the empty rows land on those rows, on both look-ups.
  for (int32_t row = 996; row <= 1000; ++row) {
    EXPECT_EQ(SayaDateToBar(days[size_t(row - 1)]), row) << row;
    EXPECT_EQ(SayaDateToBarIndex(days[size_t(row - 1)]), row) << row;
  }
  EXPECT_EQ(SayaDateToBar(days[994]), 995);
  EXPECT_EQ(SayaDateToBarIndex(days[994]), 995);
  // Weeks count from the newest dated row too: 17 June is one week after row 995 (10 June).
  CurAshi = AshiType::Week;
  EXPECT_EQ(SayaDateToBar(days[999]), 996);
  EXPECT_EQ(SayaDateToBarIndex(days[999]), 996);
}

TEST_F(SayaSeriesTest, BuildingAPairClearsTheOscillatorsOfTheLastOne) {
  Store({LegRing(kA, 1, 1000), LegRing(kB, 2, 500)});
  SayaListTable[1] = Pair(kA, kB, 1, 1);
  SayaListCount = 1;
  // What the chart left of the previous pair, in every column.
  for (int32_t i = 0; i < SayaTableRows; ++i) {
    SayaOscRecordType& o = SayaOscTable[i];
    o.RciShort = o.RciLong = 50;
    o.StcasShortFast = o.StcasShortSlow = o.StcasLongFast = o.StcasLongSlow = 60;
    o.Parabolic = 70;
    o.MacdShortAverage = o.MacdLongAverage = o.MacdValue = o.MacdSignalLine = o.MacdHistogram = 80;
  }
  ASSERT_TRUE(SayaDataMake(1));
  int32_t stale = 0;
  for (int32_t i = 0; i < SayaTableRows; ++i) {
    const SayaOscRecordType& o = SayaOscTable[i];
    const float all[] = {o.RciShort,      o.RciLong,   o.StcasShortFast,   o.StcasShortSlow,
                         o.StcasLongFast, o.StcasLongSlow, o.Parabolic,    o.MacdShortAverage,
                         o.MacdLongAverage, o.MacdValue, o.MacdSignalLine, o.MacdHistogram};
    for (float v : all) stale += v != 0;
  }
  EXPECT_EQ(stale, 0);
}

TEST_F(SayaSeriesTest, LegOnlyInTheMasterListBuildsFromItsOwnRecord) {
  Store({LegRing(kA, 1, 1000), LegRing(kB, 2, 500), LegRing(kOnlyMaster, 3, 300)});
  SayaPairRecordType pair = Pair(kA, kOnlyMaster, 1, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  EXPECT_EQ(series.ValidBarCount, 1000);
  EXPECT_EQ(series.Legs.MeigaraNameB, "銘柄丙");
  EXPECT_EQ(series.Legs.SlotB, 3);
  EXPECT_EQ(series.Legs.MeigaraIndexB, MeigaraNotFound);
  EXPECT_EQ(series.Bars[1].CloseB, 30000);
  EXPECT_EQ(series.Bars[1].CloseValueB, 10 * 30000LL / 1000);
  // The current list is left as it was.
  EXPECT_EQ(MeigaraCount, 2);
  EXPECT_EQ(MeigaraList[2].Code, kB);
}

TEST_F(SayaSeriesTest, MissingLegsAreNamedAndLeaveAnEmptySeries) {
  Store({LegRing(kA, 1, 1000), LegRing(kB, 2, 500)});
  struct Case {
    SayaPairRecordType pair;
    const char* text;
  } cases[] = {
      {Pair(kMissing, kB, 1, 1), "1400: は銘柄に有りません。"},
      {Pair(kA, kMissing, 1, 1), "1400 は銘柄に有りません。"},
  };
  for (Case& c : cases) {
    platform::Status st = SayaSeriesMake(c.pair, live, AshiType::Day, series, *work);
    ASSERT_FALSE(st);
    EXPECT_NE(st.Message().find(c.text), std::string::npos) << st.Message();
    EXPECT_EQ(series.ValidBarCount, 0);
    EXPECT_EQ(series.Bars[1].Date, 0);
  }
}

TEST_F(SayaSeriesTest, NoPairCodeLeavesTheSeriesAsItWas) {
  Store({LegRing(kA, 1, 1000), LegRing(kB, 2, 500)});
  SayaPairRecordType pair = Pair(kA, kB, 1, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, live, AshiType::Day, series, *work));
  for (int32_t code : {0, -5, SayaDeletedCode}) {
    SayaPairRecordType none{};
    none.PairCode = code;
    ASSERT_TRUE(SayaSeriesMake(none, live, AshiType::Day, series, *work));
    EXPECT_EQ(series.ValidBarCount, 1000);
  }
}

TEST_F(SayaSeriesTest, DataMakeBuildsTheCurrentPairAndLinksItsDates) {
  Ring b = LegRing(kB, 2, 500);
  b.bars[600].Date = 0;
  Store({LegRing(kA, 1, 1000), b});
  SayaListTable[1] = Pair(kA, kB, 0, 2);
  SayaListCount = 1;
  ViewLastBar = 1000;
  ASSERT_TRUE(SayaDataMake(1));
  EXPECT_EQ(SayaValidBarCount, 999);
  EXPECT_EQ(SayaListTable[1].UnitA, 1);
  EXPECT_EQ(SayaCodeA, kA);
  EXPECT_EQ(SayaUnitB, 2);
  EXPECT_EQ(SayaTaniKabusuA, 1000);
  EXPECT_EQ(SayaMeigaraNameB, "銘柄乙");

  // Date to row, on both look-ups: a row's date, the day with no row, beyond the ends.
  const int32_t saturday = Day(2024, 6, 15);
  struct Case {
    int32_t date;
    int32_t row;
  } cases[] = {
      {days[999], 1000},
      {days[0], 1},
      {days[600], SayaNoRow},   // a trading day between two rows
      {saturday, 1000},         // the next trading day, 17 June
      {Day(2024, 6, 24), 1005}, // 7 days after the newest row: 5 rows
      {Day(2024, 6, 26), 1007},
  };
  for (const Case& c : cases) EXPECT_EQ(SayaDateToBar(c.date), c.row) << c.date;
  EXPECT_EQ(SayaDateToBarIndex(days[500]), 501);
  EXPECT_EQ(SayaDateToBarIndex(days[600]), SayaNoRow);
  // Before the oldest row: 5 rows per 7 days back from it.
  const int32_t before = TradingDayOnOrAfter(days[0] - 9), delta = days[0] - before;
  EXPECT_EQ(SayaDateToBar(days[0] - 9), 1 - (delta / 7) * 5 - delta % 7);
  EXPECT_LT(SayaDateToBar(days[0] - 9), 1);
}

TEST(SayaRowCheck, RowsFromDatesAreReadOnlyInsideTheTable) {
  struct Case {
    int32_t row;
    bool readable;
  } cases[] = {
      {SayaNoRow, false}, {0, false}, {-3, false}, {1002, false},
      {1, true},          {941, true}, {990, true}, {1001, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SayaRowReadable(c.row), c.readable) << c.row;
}

// A past screening day needs the daily past-year folder: 2021-01-15 less 427
// days is 2019-11-15 (y = 2019, y mod 3 = 0), so the generation tried is 23,
// joined to the live files after its last day.
TEST_F(SayaSeriesTest, LoadWindowJoinsAPastYearFolderToTheLiveFiles) {
  const std::vector<int32_t> past = TradingDays(Day(2022, 12, 30), 1000);
  auto ringOf = [](int32_t code, int32_t slot, const std::vector<int32_t>& d, int32_t base) {
    Ring r{code, slot, {}};
    for (size_t k = 0; k < d.size(); ++k) r.bars.push_back(Bar(d[k], base));
    return r;
  };
  WriteStore({Folder{"", 300, {ringOf(1001, 1, days, 100), ringOf(kA, 1 + 1, days, 1000), ringOf(kB, 3, days, 500)}},
              Folder{"日足23/", 1000,
                     {ringOf(1001, 1, past, 90), ringOf(kA, 2, past, 900), ringOf(kB, 3, past, 400)}}},
             {Stock(kA, "銘柄甲", 2, 1000), Stock(kB, "銘柄乙", 3, 100)});
  CurrentList({Stock(kA, "銘柄甲", 2, 1000), Stock(kB, "銘柄乙", 3, 100)});

  const int32_t end = Day(2021, 1, 15), start = end - 427;
  auto w = SayaKabukaKikanCalc(end, 2024, AshiType::Day, SayaLoadWindowType{});
  ASSERT_TRUE(w);
  int32_t p = 1;
  while (past[size_t(p - 1)] < start) ++p;
  int32_t q = 1;
  while (days[size_t(q - 1)] < past[999]) ++q;
  EXPECT_EQ(w.Value().DataGeneration, 23);
  EXPECT_EQ(w.Value().SayaLoadFrom1, p);
  EXPECT_EQ(w.Value().SayaLoadTo1, 1000);
  EXPECT_EQ(w.Value().SayaLoadLastDate, past[999]);
  EXPECT_EQ(w.Value().SayaLoadFile2, -1);
  EXPECT_EQ(w.Value().SayaLoadFrom2, q + 1);
  EXPECT_EQ(w.Value().SayaLoadTo2, p + q + 1 - 2);
  EXPECT_EQ(HiashiGeneration, -1);  // put back

  SayaPairRecordType pair = Pair(kA, kB, 1, 1);
  ASSERT_TRUE(SayaSeriesMake(pair, w.Value(), AshiType::Day, series, *work));
  EXPECT_EQ(series.ValidBarCount, 1000);
  const int32_t joined = 1001 - p;  // rows from the past-year folder
  EXPECT_EQ(series.Bars[1].Date, past[size_t(p - 1)]);
  EXPECT_EQ(series.Bars[joined].Date, past[999]);
  EXPECT_EQ(series.Bars[joined].CloseA, 90000);
  EXPECT_EQ(series.Bars[joined + 1].Date, NextTradingDay(past[999]));
  EXPECT_EQ(series.Bars[joined + 1].CloseA, 100000);
  EXPECT_EQ(series.Bars[1000].Date, days[size_t(q + p - 2)]);

  // The live files alone cover a window that starts after their first day.
  auto recent = SayaKabukaKikanCalc(days[999], 2024, AshiType::Day, SayaLoadWindowType{});
  ASSERT_TRUE(recent);
  EXPECT_EQ(recent.Value().DataGeneration, -1);
  EXPECT_EQ(recent.Value().SayaLoadFrom1, 1);
  EXPECT_EQ(recent.Value().SayaLoadFile2, 0);
}

// The older-data extension: rows before row 1 from the daily past-year
// folder before the newest stored year (2023 for 2024), joined on the
// trading day before the oldest matched row.
TEST_F(SayaSeriesTest, ExtensionPrependsOlderRowsFromThePastYearFolder) {
  const std::vector<int32_t> past = TradingDays(days[10], 1000);  // overlaps the live files
  auto ringOf = [](int32_t code, int32_t slot, const std::vector<int32_t>& d, int32_t base) {
    Ring r{code, slot, {}};
    for (size_t k = 0; k < d.size(); ++k) r.bars.push_back(Bar(d[k], base));
    return r;
  };
  Ring pastB = ringOf(kB, 2, past, 400);
  pastB.bars[900].Date = 0;  // leg B missing one older day
  WriteStore({Folder{"", 300, {LegRing(kA, 1, 1000), LegRing(kB, 2, 500)}},
              Folder{"日足23/", 1000, {ringOf(kA, 1, past, 900), pastB}}},
             {Stock(kA, "銘柄甲", 1, 1000), Stock(kB, "銘柄乙", 2, 100)});
  CurrentList({Stock(kA, "銘柄甲", 1, 1000), Stock(kB, "銘柄乙", 2, 100)});
  LatestDataDate = days[999];
  SayaListTable[1] = Pair(kA, kB, 1, 1);
  SayaListCount = 1;
  ViewLastBar = 150;
  ASSERT_TRUE(SayaDataMake(1));
  ASSERT_EQ(SayaValidBarCount, 1000);
  ASSERT_EQ(SayaSeries.JoinDate, PrevTradingDay(days[0]));

  ASSERT_TRUE(SayaDataKakoExtend(1, 150, 1100));
  // The newest 150 bars of the folder end at days[10]; the 139 from the join
  // date back go into rows 0 .. -138, leg B's gap leaving one row of leg A only.
  EXPECT_EQ(SayaBarTable[0].Date, PrevTradingDay(days[0]));
  EXPECT_EQ(SayaBarTable[0].CloseA, 90000);
  EXPECT_EQ(SayaBarTable[0].CloseB, 40000);
  EXPECT_EQ(SayaBarTable[-138].Date, past[1000 - 150]);
  EXPECT_EQ(SayaBarTable[-88].Date, 0);  // leg B's missing day: no row
  EXPECT_EQ(SayaBarTable[-89].Date, past[899]);
  EXPECT_EQ(SayaValidBarCount, 1000 + 139 - 1);
  EXPECT_EQ(SayaSeries.JoinDate, PrevTradingDay(past[850]));
  EXPECT_EQ(HiashiGeneration, -1);  // put back
  // Rows 1..1000 are untouched.
  EXPECT_EQ(SayaBarTable[1].Date, days[0]);
  EXPECT_EQ(SayaBarTable[1].CloseA, 100000);
}

TEST(SayaMemo, NumberPutsTheSmallerCodeFirst) {
  EXPECT_EQ(SayaMemoNumber(13011332), 13011332);
  EXPECT_EQ(SayaMemoNumber(13321301), 13011332);
}

}  // namespace

namespace {
TEST(SayaNeedBars, ViewPlusTwiceTheLargerBandCappedAt260) {
  SayaTeisuRecordType t{};
  struct Case {
    int32_t shortBand, longBand, need;
  } cases[] = {{20, 60, 150 + 1 + 120}, {75, 25, 150 + 1 + 150}, {20, 300, 150 + 1 + 520}};
  for (const Case& c : cases) {
    t.BollingerShort = c.shortBand;
    t.BollingerLong = c.longBand;
    EXPECT_EQ(SayaNeedBarsCalc(150, t), c.need) << c.longBand;
  }
}
}  // namespace
