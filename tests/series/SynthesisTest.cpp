// Period bar synthesis: the merge rules of one bar into a period bar, and
// week, month and year bars over generated multi-year series against a
// direct re-computation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "SeriesFixture.h"
#include "platform/Files.h"
#include "prices/KabukaPage.h"

using namespace series_test;

namespace series_test {

namespace {

double Ratio(int16_t f) { return f > 0 ? f / 1000.0 : double(-f); }

// One group of bars folded: the bar starts at the first traded bar (all
// bars for the index codes); every split divides what came before it.
KabukaBarRecordType Fold(const std::vector<KabukaBarRecordType>& g, int32_t date, bool alwaysMerge,
                         bool lastDate) {
  size_t t0 = 0;
  if (!alwaysMerge) {
    t0 = g.size() - 1;
    for (size_t i = 0; i < g.size(); ++i)
      if (g[i].Volume != 0) {
        t0 = i;
        break;
      }
  }
  KabukaBarRecordType r{};
  r.Date = static_cast<uint16_t>(date);
  auto isSplit = [](const KabukaBarRecordType& d) { return d.SplitFactor != 0 && d.SplitFactor != 1000; };
  double factor = isSplit(g[t0]) ? Ratio(g[t0].SplitFactor) : 0;
  int16_t only = isSplit(g[t0]) ? g[t0].SplitFactor : 0;  // the factor as given when it is the only one
  int splits = isSplit(g[t0]) ? 1 : 0;
  auto adj = [&](int32_t v, size_t j) {
    // Divided by each later split of the group in turn, truncating each time.
    for (size_t k = j + 1; k < g.size(); ++k)
      if (g[k].SplitFactor != 0 && g[k].SplitFactor != 1000) v = static_cast<int32_t>(std::trunc(v / Ratio(g[k].SplitFactor)));
    return v;
  };
  float volume = 0;
  for (size_t j = t0; j < g.size(); ++j) {
    const KabukaBarRecordType& d = g[j];
    if (j > t0 && d.SplitFactor != 0 && d.SplitFactor != 1000) {
      volume = static_cast<float>(Ratio(d.SplitFactor) * volume);
      factor = factor == 0 ? Ratio(d.SplitFactor) : factor * Ratio(d.SplitFactor);
      only = d.SplitFactor;
      ++splits;
    }
    volume += d.Volume;
    if (r.Open == 0) r.Open = adj(d.Open, j);
    r.High = std::max(r.High, adj(d.High, j));
    if (d.Low > 0) r.Low = r.Low == 0 ? adj(d.Low, j) : std::min(r.Low, adj(d.Low, j));
    if (d.Close != 0) r.Close = adj(d.Close, j);
    if (lastDate) r.Date = d.Date;
  }
  r.Volume = volume;
  if (splits == 1) r.SplitFactor = only;
  else if (splits > 1)
    r.SplitFactor = static_cast<int16_t>(factor * 1000 <= 32000 ? std::lround(factor * 1000) : -std::lround(factor));
  return r;
}

}  // namespace

std::vector<KabukaBarRecordType> NaivePeriods(std::vector<KabukaBarRecordType> days, AshiType kind, bool alwaysMerge) {
  const bool week = kind == AshiType::Week;
  // A day without a close is a day at the last close without trading (weeks only).
  if (week)
    for (size_t i = 1; i < days.size(); ++i)
      if (days[i].Close == 0) {
        const int32_t c = days[i - 1].Close;
        days[i].Open = days[i].High = days[i].Low = days[i].Close = c;
        days[i].Volume = 0;
        days[i].SplitFactor = 0;
      }
  size_t start = 0;
  while (start < days.size() && (week ? WeekFirstTradingDay(days[start].Date) : MonthFirstTradingDay(days[start].Date)) !=
                                    days[start].Date)
    ++start;
  std::map<int32_t, std::vector<KabukaBarRecordType>> groups;
  for (size_t i = start; i < days.size(); ++i) {
    const int32_t key = week ? WeekLastTradingDay(days[i].Date) : MonthLastTradingDay(days[i].Date);
    groups[key].push_back(days[i]);
  }
  std::vector<KabukaBarRecordType> out;
  for (auto& [key, g] : groups) out.push_back(Fold(g, key, alwaysMerge, false));
  return out;
}

std::vector<KabukaBarRecordType> NaiveYears(const std::vector<KabukaBarRecordType>& months, bool alwaysMerge) {
  size_t start = 0;
  while (start < months.size() && MonthOf(months[start].Date) != 1) ++start;
  std::map<int32_t, std::vector<KabukaBarRecordType>> groups;
  for (size_t i = start; i < months.size(); ++i) groups[YearOf(months[i].Date)].push_back(months[i]);
  std::vector<KabukaBarRecordType> out;
  for (auto& [y, g] : groups) out.push_back(Fold(g, g.front().Date, alwaysMerge, true));
  return out;
}

}  // namespace series_test

namespace {

class SynthesisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    RunFlag = 1;
  }
};

TEST_F(SynthesisTest, BarMergeRules) {
  const int32_t wed = Day(2023, 12, 13), thu = Day(2023, 12, 14), fri = Day(2023, 12, 15);
  struct Case {
    const char* what;
    int32_t code;
    AshiType ashi;
    KabukaBarRecordType period, day, want;
  };
  const Case cases[] = {
      {"plain merge: open kept, high up, low down, close taken, volume added", 1301, AshiType::Week,
       B(fri, 1000, 1050, 990, 1020, 100), B(thu, 1015, 1080, 980, 1060, 50), B(fri, 1000, 1080, 980, 1060, 150)},
      {"a source low of 0 and close of 0 change nothing", 1301, AshiType::Week, B(fri, 1000, 1050, 990, 1020, 100),
       B(thu, 0, 0, 0, 0, 0), B(fri, 1000, 1050, 990, 1020, 100)},
      {"split 2000 halves what came before and doubles its volume", 1301, AshiType::Week,
       B(fri, 2000, 2100, 1901, 2050, 300), B(thu, 1010, 1030, 1000, 1020, 40, 2000),
       B(fri, 1000, 1050, 950, 1020, 640, 2000)},
      {"two splits of 2000 give 4000", 1301, AshiType::Week, B(fri, 2000, 2100, 1900, 2050, 300, 2000),
       B(thu, 1010, 1030, 1000, 1020, 40, 2000), B(fri, 1000, 1050, 950, 1020, 640, 4000)},
      {"a product above 32000 per mille is stored as a negative ratio", 1301, AshiType::Week,
       B(fri, 20000, 21000, 19000, 20500, 300, 20000), B(thu, 1010, 1030, 1000, 1020, 40, 2000),
       B(fri, 10000, 10500, 1000, 1020, 640, -40)},
      {"a plain ratio -3 divides by 3", 1301, AshiType::Month, B(fri, 3000, 3300, 2999, 3150, 10),
       B(thu, 1000, 1010, 990, 1005, 5, -3), B(fri, 1000, 1100, 990, 1005, 35, -3)},
      {"ratio 1500 onto a ratio -50 gives -75", 1301, AshiType::Month, B(fri, 7500, 7500, 7500, 7500, 10, -50),
       B(thu, 100, 110, 90, 105, 5, 1500), B(fri, 5000, 5000, 90, 105, 20, -75)},
      {"ratio -2 onto 2000 per mille gives 4000", 1301, AshiType::Month, B(fri, 400, 420, 380, 400, 10, 2000),
       B(thu, 200, 210, 190, 205, 5, -2), B(fri, 200, 210, 190, 205, 25, 4000)},
      {"factor 1000 is no split", 1301, AshiType::Week, B(fri, 1000, 1050, 990, 1020, 100),
       B(thu, 1015, 1080, 980, 1060, 50, 1000), B(fri, 1000, 1080, 980, 1060, 150)},
      {"a period without volume starts again at the traded day", 1301, AshiType::Week, B(fri, 700, 700, 700, 700, 0),
       B(wed, 720, 760, 715, 750, 30), B(fri, 720, 760, 715, 750, 30)},
      {"the monthly copy takes the month's last trading day", 1301, AshiType::Month, B(Day(2023, 12, 29), 700, 700, 700, 700, 0),
       B(wed, 720, 760, 715, 750, 30, 2000), B(Day(2023, 12, 29), 720, 760, 715, 750, 30, 2000)},
      {"the index codes always merge", 1001, AshiType::Week, B(fri, 700, 700, 700, 700, 0), B(wed, 720, 760, 715, 750, 30),
       B(fri, 700, 760, 700, 750, 30)},
      {"a source without a date is passed over", 1301, AshiType::Week, B(fri, 700, 700, 700, 700, 0),
       B(0, 720, 760, 715, 750, 30), B(fri, 700, 700, 700, 700, 0)},
      // Damaged factors from a file: the prices and the stored ratio are held to
      // their fields' ranges instead of converting out of range.
      {"a factor of 1 per mille on a high price holds to the largest price", 1301, AshiType::Week,
       B(fri, 9000000, 9000000, 9000000, 9000000, 1000), B(thu, 100, 110, 90, 105, 5, 1),
       B(fri, 2147483647, 2147483647, 90, 105, 6, 1)},
      {"two large plain ratios hold to the ratio field", 1301, AshiType::Month, B(fri, 30000, 30000, 30000, 30000, 10, -30000),
       B(thu, 1, 1, 1, 1, 5, -30000), B(fri, 1, 1, 1, 1, 300005, -32768)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JikeiretuSeries s;
    s[1] = c.period;
    s[2] = c.day;
    AshiBarMerge(s, 1, 2, c.code, c.ashi);
    EXPECT_TRUE(SameBar(s[1], c.want)) << BarText(s[1]) << " want " << BarText(c.want);
  }
}

// Week, month and year bars over five years of days with holidays, trading
// halts (one spanning whole weeks, one starting a week), splits and a day
// without a close, for a stock and for the index (which always merges).
TEST_F(SynthesisTest, PeriodsEqualADirectComputation) {
  DailyPlan plan;
  plan.from = Day(2015, 1, 7);  // a Wednesday: the first week starts the week after
  plan.to = Day(2019, 12, 30);
  plan.splits = {{Day(2016, 3, 16), 2000}, {Day(2016, 3, 17), 2000}, {Day(2017, 6, 7), 1500},
                 {Day(2018, 9, 3), -3},    {Day(2019, 2, 1), 2000}};
  plan.halts = {{Day(2016, 7, 11), Day(2016, 7, 29)}, {Day(2017, 10, 2), Day(2017, 10, 3)}};
  plan.zeroClose = Day(2018, 1, 10);
  const std::vector<KabukaBarRecordType> days = MakeDaily(plan);
  for (int32_t code : {1301, 1001}) {
    SCOPED_TRACE(code);
    const bool always = code == 1001;
    for (AshiType kind : {AshiType::Week, AshiType::Month}) {
      SCOPED_TRACE(AshiText(kind));
      LoadSeries(days);
      const int32_t n = static_cast<int32_t>(days.size());
      const int32_t g = kind == AshiType::Week
                            ? ShuashiGouseiSeries(JikeiretuBarArray, n, 0, code, nullptr)
                            : TukiashiGouseiSeries(JikeiretuBarArray, n, 0, code);
      const std::vector<KabukaBarRecordType> want = NaivePeriods(days, kind, always);
      ASSERT_EQ(g, static_cast<int32_t>(want.size()));
      for (int32_t k = 1; k <= g; ++k)
        ASSERT_TRUE(SameBar(JikeiretuBarArray[k], want[size_t(k - 1)]))
            << AshiText(kind) << " bar " << k << ": " << BarText(JikeiretuBarArray[k]) << " want " << BarText(want[size_t(k - 1)]);
      if (kind == AshiType::Month) {
        std::vector<KabukaBarRecordType> months(want);
        months.insert(months.begin(), KabukaBarRecordType{});  // entries from 1
        JikeiretuSeries years;
        const int32_t y = NenashiGouseiSeries(months.data(), g, 0, code, years);
        const std::vector<KabukaBarRecordType> wantYears = NaiveYears(want, always);
        ASSERT_EQ(y, static_cast<int32_t>(wantYears.size()));
        for (int32_t k = 1; k <= y; ++k)
          ASSERT_TRUE(SameBar(years[k], wantYears[size_t(k - 1)]))
              << "year " << k << ": " << BarText(years[k]) << " want " << BarText(wantYears[size_t(k - 1)]);
      }
    }
  }
}

TEST_F(SynthesisTest, WeeksAroundHaltsAndStarts) {
  // A week of halted days only is flat at the last close with volume 0; a
  // week whose first days are halted opens at its first traded day.
  DailyPlan plan;
  plan.from = Day(2023, 1, 4);
  plan.to = Day(2023, 3, 31);
  plan.halts = {{Day(2023, 2, 6), Day(2023, 2, 15)}};
  const auto days = MakeDaily(plan);
  LoadSeries(days);
  const int32_t g = ShuashiGouseiSeries(JikeiretuBarArray, int32_t(days.size()), 0, 1301, nullptr);
  int32_t lastClose = 0;
  for (auto& d : days)
    if (d.Date == Day(2023, 2, 3)) lastClose = d.Close;
  bool flatSeen = false, resumedSeen = false;
  for (int32_t k = 1; k <= g; ++k) {
    const auto& w = JikeiretuBarArray[k];
    if (w.Date == Day(2023, 2, 10)) {
      flatSeen = true;
      EXPECT_TRUE(SameBar(w, B(Day(2023, 2, 10), lastClose, lastClose, lastClose, lastClose, 0)));
    }
    if (w.Date == Day(2023, 2, 17)) {
      resumedSeen = true;
      const auto& thu = days[size_t(std::find_if(days.begin(), days.end(), [](auto& d) { return d.Date == Day(2023, 2, 16); }) -
                                    days.begin())];
      EXPECT_EQ(w.Open, thu.Open);
    }
  }
  EXPECT_TRUE(flatSeen);
  EXPECT_TRUE(resumedSeen);
  // 2023-01-04, a Wednesday, is the first trading day of its week: the first week starts there.
  EXPECT_EQ(JikeiretuBarArray[1].Date, Day(2023, 1, 6));
}

// The run writes nothing of a stock whose synthesis was stopped: the step
// leaves RunFlag cleared for the run to see (ImportTest has the run).
TEST_F(SynthesisTest, StopEndsTheStepAndLeavesTheFlagForTheRun) {
  DailyPlan plan{Day(2023, 1, 2), Day(2023, 12, 29)};
  const auto days = MakeDaily(plan);
  LoadSeries(days);
  prices_test::StopAfter pump(30);
  platform::SetEventPump(&pump);
  RunFlag = 1;
  const int32_t g = ShuashiGouseiSeries(JikeiretuBarArray, int32_t(days.size()), 0, 1301, nullptr);
  platform::SetEventPump(nullptr);
  EXPECT_EQ(RunFlag, 0);
  EXPECT_GT(g, 3);
  EXPECT_LT(g, 10);
}

TEST_F(SynthesisTest, WeeklyTraceFile) {
  velmora_test::TempDir dir;
  SetDataFolder(dir.path());
  const auto days = MakeDaily({Day(2023, 1, 2), Day(2023, 1, 31)});
  LoadSeries(days);
  CurMeigaraCode = 1301;
  CurMeigaraName = "潮見";
  ShuashiGousei(int32_t(days.size()), Day(2023, 1, 2));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(JikeiretuTraceFolder() + "週足作成.CSV", lines));
  ASSERT_EQ(lines.size(), size_t(2 + GouseiBarCount));
  EXPECT_EQ(lines[0], "週足作成, 1301, 潮見, データー数 = " + std::to_string(days.size()) + ", 開始日＝2023年1月2日");
  EXPECT_EQ(lines[1], "順番,期日,始値,高値,安値,終値,出来高,増資");
  EXPECT_EQ(lines[2].rfind("1,2023年1月6日,", 0), 0u);
  // The folder lies inside the data folder.
  EXPECT_EQ(JikeiretuTraceFolder(), DataFolder + "ＤＬＭ/");
}

TEST_F(SynthesisTest, YearsGoOnAfterAYearWithoutMonths) {
  std::vector<KabukaBarRecordType> months(1);
  for (int y : {2010, 2011, 2013})
    for (int m = 1; m <= 12; ++m)
      months.push_back(B(MonthLastTradingDay(Day(y, m, 1)), 100 + m, 110 + m, 90 + m, 105 + m, 10));
  JikeiretuSeries years;
  const int32_t g = NenashiGouseiSeries(months.data(), int32_t(months.size() - 1), 0, 1301, years);
  ASSERT_EQ(g, 3);
  EXPECT_EQ(YearOf(years[3].Date), 2013);
  EXPECT_EQ(years[3].Date, MonthLastTradingDay(Day(2013, 12, 1)));
  EXPECT_EQ(years[3].Volume, 120);
}

}  // namespace
