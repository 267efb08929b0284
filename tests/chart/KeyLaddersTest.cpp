// The ladders and conversions behind the chart's keys: bars per screen, the
// log multipliers, the what-if shares and direction, the pair date stamp,
// the modifier classes and the date under the pointer past the loaded bars.
#include <gtest/gtest.h>

#include "chart/ChartCal.h"
#include "chart/ChartClick.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartKey.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartLin.h"
#include "chart/ChartPointer.h"
#include "chart/ChartViewKeys.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "util/DateCalc.h"

namespace {

TEST(KeyShift, ExactStatesOnlyAndEverythingElseIsPlain) {
  using platform::ssAlt;
  using platform::ssCtrl;
  using platform::ssLeft;
  using platform::ssShift;
  const struct {
    uint8_t shift;
    KeyShift want;
  } cases[] = {{0, KeyShift::None},
               {ssShift, KeyShift::Shift},
               {ssAlt, KeyShift::Alt},
               {ssCtrl, KeyShift::Ctrl},
               {ssShift | ssCtrl, KeyShift::ShiftCtrl},
               {ssCtrl | ssAlt, KeyShift::Other},
               {ssShift | ssAlt, KeyShift::Other},
               {ssLeft, KeyShift::Other},
               {ssShift | ssLeft, KeyShift::Other}};
  for (const auto& c : cases) EXPECT_EQ(KeyShiftOf(c.shift), c.want) << int(c.shift);
}

TEST(BarsPerScreen, CtrlLaddersOfDailyAndWeeklyBars) {
  const struct {
    AshiType ashi;
    int32_t from;
    bool more;
    int32_t to;
  } cases[] = {
      {AshiType::Day, 300, true, 487},  {AshiType::Day, 487, true, 733},  {AshiType::Day, 733, true, 733},
      {AshiType::Day, 125, true, 126},  {AshiType::Day, 126, true, 242},  {AshiType::Day, 241, true, 242},
      {AshiType::Day, 800, false, 733}, {AshiType::Day, 733, false, 487}, {AshiType::Day, 488, false, 487},
      {AshiType::Day, 487, false, 242}, {AshiType::Day, 243, false, 242}, {AshiType::Day, 242, false, 126},
      {AshiType::Week, 52, true, 53},   {AshiType::Week, 104, true, 105}, {AshiType::Week, 156, true, 157},
      {AshiType::Week, 157, true, 261}, {AshiType::Week, 262, false, 261}, {AshiType::Week, 158, false, 157},
      {AshiType::Week, 106, false, 105}, {AshiType::Week, 105, false, 53}, {AshiType::Month, 100, true, 100},
      {AshiType::Year, 60, false, 60},
  };
  for (const auto& c : cases) {
    CurAshi = c.ashi;
    EXPECT_EQ(BarsPerScreenLadder(c.from, c.more), c.to) << AshiText(c.ashi) << " " << c.from << (c.more ? " more" : " fewer");
  }
}

TEST(BarsPerScreen, CommaAndPeriodSteps) {
  const struct {
    AshiType ashi;
    int32_t from;
    uint8_t shift;
    bool increase;
    int32_t to;
    uint8_t split;  // the split flags after the step (from 0)
  } cases[] = {
      {AshiType::Day, 250, 0, false, 150, 0},   {AshiType::Day, 300, 0, false, 242, 0},
      {AshiType::Day, 700, 0, false, 550, 0},   {AshiType::Day, 600, 0, false, 487, 0},
      {AshiType::Day, 487, 0, false, 300, 0},   {AshiType::Day, 150, 0, false, 126, 0},
      {AshiType::Day, 126, 0, false, 100, 0},   {AshiType::Day, 100, 0, false, 63, 2},
      {AshiType::Day, 63, 0, false, 30, 4},     {AshiType::Day, 30, 0, false, 30, 0},
      {AshiType::Month, 400, 0, false, 300, 0}, {AshiType::Month, 250, 0, false, 150, 0},
      {AshiType::Month, 100, 0, false, 60, 2},  {AshiType::Month, 60, 0, false, 30, 2},
      {AshiType::Week, 400, 0, false, 250, 0},  {AshiType::Week, 300, 0, false, 157, 0},
      {AshiType::Week, 105, 0, false, 53, 2},   {AshiType::Week, 53, 0, false, 30, 2},
      {AshiType::Day, 30, 0, true, 60, 2},      {AshiType::Day, 60, 0, true, 100, 0},
      {AshiType::Day, 100, 0, true, 150, 0},    {AshiType::Day, 242, 0, true, 300, 0},
      {AshiType::Month, 150, 0, true, 200, 0},  {AshiType::Week, 157, 0, true, 300, 0},
      // Shift: steps of 50, never below the ladder's floor of 30
      {AshiType::Day, 242, platform::ssShift, false, 150, 0}, {AshiType::Day, 242, platform::ssShift, true, 250, 0},
      {AshiType::Day, 60, platform::ssShift, false, 30, 0},   {AshiType::Day, 20, platform::ssShift, false, 20, 0},
      // Ctrl and Shift+Ctrl leave the count
      {AshiType::Day, 242, platform::ssCtrl, true, 242, 0},
      {AshiType::Day, 242, platform::ssShift | platform::ssCtrl, false, 242, 0},
  };
  for (const auto& c : cases) {
    CurAshi = c.ashi;
    ScreenSplitFlags = 0;
    const int32_t got = c.increase ? BarCountIncreaseStep(c.from, c.shift) : BarCountDecreaseStep(c.from, c.shift);
    EXPECT_EQ(got, c.to) << AshiText(c.ashi) << " " << c.from << (c.increase ? " up" : " down") << " shift " << int(c.shift);
    EXPECT_EQ(ScreenSplitFlags, c.split) << AshiText(c.ashi) << " " << c.from;
  }
}

TEST(LogMultiplier, LegLadderKeepsItsFloor) {
  const struct {
    float from;
    bool up;
    float to;
  } cases[] = {{5, false, 5},     {10, false, 5},   {3, false, 5},     {100, false, 95}, {150, false, 140},
               {250, false, 200}, {5, true, 10},    {100, true, 105},  {150, true, 160}, {195, true, 200},
               {0, true, 0},      {-3, true, -3}};
  for (const auto& c : cases) EXPECT_EQ(LegLogMultiplierNext(c.from, c.up), c.to) << c.from << (c.up ? " up" : " down");
  // B, B, Shift+B from 5: it never reaches 0
  float m = 5;
  m = LegLogMultiplierNext(m, false);
  m = LegLogMultiplierNext(m, false);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(LegLogMultiplierNext(m, true), 10);
}

TEST(WhatIf, SharesWorthOfAnEntry) {
  const struct {
    int32_t price, shares;
  } cases[] = {{1300, 300}, {4000, 0}, {1000, 300}, {100, 3900}, {390001, 0}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(SikakeShares(c.price), c.shares) << c.price;
}

TEST(WhatIf, DirectionByTheRsiOfTheBar) {
  IndicatorTable[500].Rsi = 50.0f;
  IndicatorTable[501].Rsi = 50.1f;
  IndicatorTable[502].Rsi = 0;
  EXPECT_EQ(SikakeDirection(500), 1);
  EXPECT_EQ(SikakeDirection(501), -1);
  EXPECT_EQ(SikakeDirection(502), 1);
  EXPECT_EQ(SikakeDirection(-9), 1);  // no bar: a buy
}

TEST(PairStamp, HoldsEveryDateAndReadsTheOlderForm) {
  platform::SetFixedClock(EncodeDay(2024, 11, 15));
  // written now: the whole date, October to December included
  EXPECT_EQ(PairStampOf(EncodeDay(2024, 12, 24)), 20241224);
  EXPECT_EQ(PairStampDate(20241224), EncodeDay(2024, 12, 24));
  EXPECT_EQ(PairStampDate(PairStampOf(EncodeDay(2024, 10, 1))), EncodeDay(2024, 10, 1));
  // the older year x 1000 + month x 100 + day, read in the current year
  EXPECT_EQ(PairStampDate(24315), EncodeDay(2024, 3, 15));
  EXPECT_EQ(PairStampDate(24931), 0);  // 31 September: no date
  // a position number (year x 1000 + n) is no stamp
  EXPECT_EQ(PairStampDate(24005), 0);
  EXPECT_EQ(PairStampDate(24101), 0);
  EXPECT_EQ(PairStampDate(0), 0);
  platform::SetClock(nullptr);
}

class PointerDates : public ::testing::Test {
 protected:
  // Bars first..last on consecutive bars of the kind, ending at index `last`.
  void Bars(AshiType kind, int32_t first, int32_t last, int32_t lastDate) {
    CurAshi = kind;
    int32_t d = lastDate;
    for (int32_t i = last; i >= first; --i) {
      BarArray[i].Date = static_cast<uint16_t>(d);
      d = kind == AshiType::Day ? PrevTradingDay(d) : kind == AshiType::Week ? WeekLastTradingDay(d - 7)
                                                                             : MonthLastTradingDay(AddMonths(-1, MonthFirstDay(d)));
    }
    // one pixel per bar from x 0 at bar 1
    ChartLeft = 0;
    ViewFirstBar = 1;
    BarWidth = 1;
  }
};

TEST_F(PointerDates, DailyDatesPastTheBarsStepOverHolidays) {
  // newest bar on Friday 2023-12-29: the exchange is closed until 2024-01-04
  Bars(AshiType::Day, 901, 1000, EncodeDay(2023, 12, 29));
  const int32_t x = 1000 - 1;  // bar 1000
  EXPECT_EQ(ChartXToDate(x), EncodeDay(2023, 12, 29));
  EXPECT_EQ(ChartXToDate(x + 1), EncodeDay(2024, 1, 4));
  EXPECT_EQ(ChartXToDate(x + 2), EncodeDay(2024, 1, 5));
  EXPECT_EQ(ChartXToDate(x + 3), EncodeDay(2024, 1, 9));  // 8 January: 成人の日
  // an end point placed there maps back to the same bar
  for (int32_t b = 1001; b <= 1040; ++b) EXPECT_EQ(DateToBarIndex(ChartXToDate(b - 1)), b) << b;
  // and before the first bar the same way back
  for (int32_t b = 880; b <= 900; ++b) EXPECT_EQ(DateToBarIndex(ChartXToDate(b - 1)), b) << b;
}

TEST_F(PointerDates, MonthlyAndWeeklyExtrapolation) {
  // oldest monthly bar: March 2020 at index 500
  Bars(AshiType::Month, 500, 1000, MonthLastTradingDay(EncodeDay(2061, 11, 1)));
  ASSERT_EQ(MonthOf(BarArray[500].Date), 3);
  const int32_t year = YearOf(BarArray[500].Date);
  // 14 bars before March: the last trading day of January a year before
  EXPECT_EQ(ChartXToDate(500 - 14 - 1), MonthLastTradingDay(EncodeDay(year - 1, 1, 1)));
  EXPECT_EQ(ChartXToDate(500 - 1 - 1), MonthLastTradingDay(EncodeDay(year, 2, 1)));
  // two months after the newest bar
  EXPECT_EQ(ChartXToDate(1002 - 1), MonthLastTradingDay(EncodeDay(2062, 1, 1)));
  BarArray = BarArrayType{};
  Bars(AshiType::Week, 900, 1000, WeekLastTradingDay(EncodeDay(2024, 6, 14)));
  EXPECT_EQ(ChartXToDate(1001 - 1), WeekLastTradingDay(EncodeDay(2024, 6, 21)));
  EXPECT_EQ(DateToBarIndex(ChartXToDate(1003 - 1)), 1003);
  CurAshi = AshiType::Year;
  EXPECT_EQ(ChartXToDate(10), 0);
}

}  // namespace
