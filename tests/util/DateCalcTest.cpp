/*
 * Checks a trading calendar that stores dates as integer day numbers: conversions, open and closed
 * days, stepping, period boundaries, and text parsing and formatting. Expected dates come from
 * std::chrono through D and Ymd, so the calendar is not measured against its own arithmetic.
 * ClosedDays builds a second set of closing rules for one year, and the sweep from 1950 to 2050
 * compares both the verdict and the reason day by day. IsTradingDay reports its reason through the
 * shared HolidayReason, so a test has to read that before it asks about another day.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "util/DateCalc.h"

using namespace std::chrono;

namespace {

// Day number of a civil date, from the standard library's calendar.
int32_t D(int y, unsigned m, unsigned d) {
  // The offset makes 1970-01-01 day 25569, which puts day 0 at 1899-12-30 and 1900-01-01 at 2.
  // Nothing checks the date here: chrono carries an excess day forward, so February 30 of 2023
  // would silently become March 2. Callers must pass dates that exist.
  return static_cast<int32_t>(sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count() + 25569);
}

year_month_day Ymd(int32_t dn) { return year_month_day{sys_days{days{dn - 25569}}}; }

// ---------------------------------------------------------------------------
// The exchange's closing rules written out once more, independently of the
// code under test: per year, the closed dates are listed rule by rule, and the
// first rule that names a date keeps it.

class ClosedDays {
 public:
  // Weekends go in before holidays because the first reason stored for a date stays. A year end on
  // a Sunday, such as 2023-12-31, therefore reads 日曜日 and not 大晦日.
  explicit ClosedDays(int y) : y_(y) {
    Weekends();
    Holidays();
  }
  // A date that is not in the map counts as open, so the answer only means something for days of
  // the year given to the constructor.
  std::string ReasonFor(int32_t dn) const {
    auto it = closed_.find(dn);
    return it == closed_.end() ? "市場立会日" : it->second;
  }

 private:
  // emplace leaves an existing entry alone, which is what makes the order of the calls decide the
  // reason. Dates that do not exist are dropped before D could carry them into the next month.
  void Add(unsigned m, unsigned d, const char* reason) {
    year_month_day ymd{year{y_} / month{m} / day{d}};
    if (ymd.ok()) closed_.emplace(D(y_, m, d), reason);
  }
  // Callers pass the day after a holiday: if that day is a Monday, the holiday fell on a Sunday
  // and the closing moves on. For example, 2024-02-12 is a Monday, so it becomes 建国記念日振替.
  void AddIfMonday(unsigned m, unsigned d, const char* reason) {
    if (weekday{sys_days{year{y_} / month{m} / day{d}}} == Monday) Add(m, d, reason);
  }
  // Monday[n] is resolved to a real date by the conversion to year_month_day; the second Monday of
  // January 2023 gives the 9th.
  void AddNthMonday(unsigned m, unsigned n, const char* reason) {
    year_month_day ymd{year{y_} / month{m} / Monday[n]};
    Add(m, static_cast<unsigned>(ymd.day()), reason);
  }

  void Weekends() {
    for (sys_days t = sys_days{year{y_} / January / 1}; t <= sys_days{year{y_} / December / 31}; t += days{1}) {
      year_month_day ymd{t};
      weekday wd{t};
      int32_t dn = static_cast<int32_t>(t.time_since_epoch().count() + 25569);
      if (wd == Sunday) {
        closed_.emplace(dn, "日曜日");
      } else if (wd == Saturday) {
        // Days 1 to 7 give 1, days 8 to 14 give 2, and so on. In March 1985 the 9th gives 8 / 7 +
        // 1 = 2 and is closed, while the 16th gives 15 / 7 + 1 = 3 and is open.
        unsigned nth = (static_cast<unsigned>(ymd.day()) - 1) / 7 + 1;  // 1st, 2nd, .. Saturday
        std::vector<unsigned> closedNth;
        // The periods are tested from the newest back, so the first cutoff reached is the one in
        // force; reversing the order would apply the 1973 rule to all later dates. Before 1973 the
        // list stays empty and Saturdays are open.
        if (t >= sys_days{1989y / February / 1}) closedNth = {1, 2, 3, 4, 5};
        else if (t >= sys_days{1986y / August / 1}) closedNth = {2, 3};
        else if (t >= sys_days{1983y / August / 1}) closedNth = {2};
        else if (t >= sys_days{1973y / January / 1}) closedNth = {3};
        for (unsigned n : closedNth)
          if (n == nth) closed_.emplace(dn, "土曜日");
        // Both dates are Saturdays that the list above leaves open: 1989-01-07 is a first Saturday
        // while only the second and third are closed, and 1972-11-18 precedes the first cutoff.
        if (t == sys_days{1989y / January / 7} || t == sys_days{1972y / November / 18})
          closed_.emplace(dn, "半ドン特例");
      }
    }
  }

  // Listed years take precedence and the formula serves the rest. For 1990 it gives 2.42194 +
  // 20.8431 - 2 = 21.265, and the cast cuts that to 21.
  static int Vernal(int y) {
    static const std::map<int, int> listed = {
        {1950, 21}, {1951, 21}, {1953, 21}, {1954, 21}, {1955, 21}, {1957, 21}, {1958, 21}, {1959, 21},
        {1961, 21}, {1962, 21}, {1963, 21}, {1965, 21}, {1966, 21}, {1967, 21}, {1969, 21}, {1970, 21},
        {1971, 21}, {1973, 21}, {1974, 21}, {1975, 21}, {1978, 21}, {1979, 21}, {2002, 21}, {2003, 21},
        {2006, 21}, {2007, 21}, {2010, 21}, {2011, 21}, {2014, 21}, {2015, 21}, {2018, 21}, {2019, 21},
        {2022, 21}, {2023, 21}, {2027, 21}, {2000, 20}, {2001, 20}, {2004, 20}, {2005, 20}, {2008, 20},
        {2009, 20}, {2012, 20}, {2013, 20}, {2016, 20}, {2017, 20}, {2020, 20}, {2021, 20}, {2024, 20},
        {2025, 20}, {2026, 20}, {2028, 20}, {2029, 20}, {2030, 20}};
    auto it = listed.find(y);
    if (it != listed.end()) return it->second;
    long double k = y - 1980;
    // The division by 4 is done on integers on purpose: it counts whole leap cycles, and a
    // fractional quotient would shift the result.
    return static_cast<int>(0.242194L * k + 20.8431L - static_cast<long double>((y - 1980) / 4));
  }
  static int Autumnal(int y) {
    std::map<int, int> listed;
    // The years with the 22nd must be entered before the next loop, which fills in 23 only for
    // years from 2000 to 2030 that are still absent.
    for (int v : {2012, 2016, 2020, 2024, 2028}) listed[v] = 22;
    for (int v = 2000; v <= 2030; ++v)
      if (!listed.count(v)) listed[v] = 23;
    for (int v : {1949, 1950, 1953, 1954, 1957, 1958, 1961, 1962, 1965, 1966, 1969, 1970, 1973, 1977, 1978})
      listed[v] = 23;
    for (int v : {1951, 1955, 1959, 1963, 1967, 1971, 1975}) listed[v] = 24;
    auto it = listed.find(y);
    if (it != listed.end()) return it->second;
    long double k = y - 1980;
    // For 1990 this is 2.42194 + 23.2488 - 2 = 23.67, cut to 23.
    return static_cast<int>(0.242194L * k + 23.2488L - static_cast<long double>((y - 1980) / 4));
  }

  // Year conditions decide which rules exist at all, and a substitute day is requested separately
  // from its holiday. A holiday that lands on a closed weekend day keeps the weekend's reason, but
  // its Monday substitute is still added.
  void Holidays() {
    const int y = y_;
    // January
    for (unsigned d : {1u, 2u, 3u}) Add(1, d, "正月三ケ日");
    if (y >= 2000) AddNthMonday(1, 2, "成人の日");
    if (y <= 1999) Add(1, 15, "成人の日");
    if (y >= 1973 && y <= 1999) AddIfMonday(1, 16, "成人の日振替");
    // February
    if (y >= 2020) {
      Add(2, 23, "天皇誕生日");
      AddIfMonday(2, 24, "天皇誕生日振替");
    }
    if (y == 1951) Add(2, 15, "理由不明");
    if (y == 1953) Add(2, 9, "理由不明");
    if (y >= 1967) Add(2, 11, "建国記念日");
    if (y >= 1974) AddIfMonday(2, 12, "建国記念日振替");
    if (y == 1989) Add(2, 24, "昭和天皇大喪の礼");
    // March
    const unsigned e = static_cast<unsigned>(Vernal(y));
    Add(3, e, "春分の日");
    if (y >= 1973) AddIfMonday(3, e + 1, "春分の日振替");
    // April
    if (y == 2019) Add(4, 30, "即位の日中日");
    if (y == 1959) Add(4, 10, "明仁皇太子結婚記念");
    if (y == 1952) Add(4, 30, "天皇誕生日");
    if (y >= 1953 && y <= 1988) Add(4, 29, "天皇誕生日");
    if (y >= 1989 && y <= 2006) Add(4, 29, "みどりの日");
    if (y >= 2007) Add(4, 29, "昭和の日");
    // The label has to switch at the same years as the three holiday names for April 29 above,
    // 1988 and 2006, or a substitute day would carry the wrong era's name.
    if (y >= 1973) AddIfMonday(4, 30, y <= 1988 ? "天皇誕生日振替" : y <= 2006 ? "みどりの日振替" : "昭和の日振替");
    // May
    if (y == 2019) {
      Add(5, 1, "即位の日");
      Add(5, 2, "即位の日中日");
    }
    Add(5, 3, "憲法記念日");
    Add(5, 5, "子供の日");
    if (y >= 1986 && y <= 2006) Add(5, 4, "連休中日");
    if (y >= 2007) Add(5, 4, "みどりの日");
    if (y >= 1973 && y <= 1985) AddIfMonday(5, 4, "憲法記念日振替");
    if (y >= 1973) AddIfMonday(5, 6, "子供の日振替");
    // May 3, 4 and 5 are all holidays, so a Sunday among them pushes the substitute to the 6th. A
    // Tuesday there means the 4th was the Sunday, as in 2014; a Wednesday means the 3rd was, as in
    // 2015. The Monday case is the line above.
    if (y >= 2008) {
      weekday w{sys_days{year{y} / May / 6}};
      if (w == Tuesday) Add(5, 6, "みどりの日振替");
      if (w == Wednesday) Add(5, 6, "憲法記念日振替");
    }
    // June
    if (y == 1993) Add(6, 9, "徳仁皇太子結婚記念");
    // July
    if (y == 2021) {
      // 2021 and 2020 are matched ahead of the general branches, because the rule for 2003 onward
      // would otherwise claim them with a third Monday.
      Add(7, 22, "海の日");
      Add(7, 23, "スポーツの日");
    } else if (y == 2020) {
      Add(7, 23, "海の日");
      Add(7, 24, "スポーツの日");
    } else if (y >= 1996 && y <= 2002) {
      Add(7, 20, "海の日");
      AddIfMonday(7, 21, "海の日振替");
    } else if (y >= 2003) {
      AddNthMonday(7, 3, "海の日");
    }
    // August
    if (y == 2021) {
      // 2021-08-08 is a Sunday, so this entry loses to 日曜日 and the substitute on the 9th is the
      // day that actually changes the outcome.
      Add(8, 8, "山の日");
      Add(8, 9, "山の日振替");
    } else if (y == 2020) {
      Add(8, 10, "山の日");
    } else if (y >= 2016) {
      Add(8, 11, "山の日");
      AddIfMonday(8, 12, "山の日振替");
    }
    // September
    if (y >= 2003) AddNthMonday(9, 3, "敬老の日");
    if (y >= 1966 && y <= 2002) Add(9, 15, "敬老の日");
    if (y >= 1973 && y <= 2002) AddIfMonday(9, 16, "敬老の日振替");
    const unsigned a = static_cast<unsigned>(Autumnal(y));
    Add(9, a, "秋分の日");
    // In 2024 the equinox is the 22nd, a Sunday, so Monday the 23rd becomes the substitute.
    if (y >= 1973) AddIfMonday(9, a + 1, "秋分の日振替");
    // A Tuesday just before the equinox lies between two holidays, since the Monday before it is
    // the third one of the month. In 2015 the equinox is the 23rd, so the 22nd is closed between
    // the 21st and the 23rd.
    if (y >= 2003 && a - 1 >= 17 && a - 1 <= 22 && weekday{sys_days{year{y} / September / (a - 1)}} == Tuesday)
      Add(9, a - 1, "国民の休日");
    // October
    if (y == 2019) Add(10, 22, "即位礼正殿の儀");
    // In these two years スポーツの日 is entered in July, so October must not get it again; 2020-10-12,
    // a second Monday, is open.
    if (y != 2020 && y != 2021) {
      if (y >= 1966 && y <= 1999) Add(10, 10, "体育の日");
      if (y >= 1973 && y <= 1999) AddIfMonday(10, 11, "体育の日振替");
      if (y >= 2000) AddNthMonday(10, 2, "スポーツの日");
      if (y == 1954) Add(10, 26, "不明");
    }
    // November
    Add(11, 3, "文化の日");
    Add(11, 23, "勤労感謝の日");
    if (y >= 1973) {
      AddIfMonday(11, 4, "文化の日振替");
      AddIfMonday(11, 24, "勤労感謝の日振替");
    }
    if (y == 1990) Add(11, 12, "今上天皇即位");
    // December
    if (y >= 1990 && y <= 2018) {
      Add(12, 23, "今上天皇誕生日");
      AddIfMonday(12, 24, "今上天皇誕生日振替");
    }
    if (y <= 1988) {
      Add(12, 29, "年末市場立会休日");
      Add(12, 30, "年末市場立会休日");
    }
    Add(12, 31, "大晦日");
  }

  int y_;
  // Maps a day number to the first reason given for it; open days have no entry.
  std::map<int32_t, std::string> closed_;
};

}  // namespace

TEST(DateCalc, DayNumbersAndWeekdays) {
  EXPECT_EQ(EncodeDay(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDay(2003, 1, 1), 37622);
  // Impossible dates come back as 0, not as an exception or a date carried into the next month.
  EXPECT_EQ(EncodeDay(2023, 2, 29), 0);
  EXPECT_EQ(EncodeDay(2023, 13, 1), 0);
  // The samples reach from a negative year to 9999-12-31 and cross day 0, where a division that
  // rounds toward zero would go wrong.
  for (int32_t dn : {-700000, -1, 0, 1, 2, 37622, 45000, 2958465}) {
    int y, m, d;
    DecodeDay(dn, y, m, d);
    year_month_day ref = Ymd(dn);
    EXPECT_EQ(y, static_cast<int>(ref.year())) << dn;
    EXPECT_EQ(m, static_cast<int>(static_cast<unsigned>(ref.month()))) << dn;
    EXPECT_EQ(d, static_cast<int>(static_cast<unsigned>(ref.day()))) << dn;
    // c_encoding counts from Sunday as 0, so adding 1 gives Sunday 1 through Saturday 7.
    EXPECT_EQ(DayOfWeekNo(dn), static_cast<int>(weekday{sys_days{days{dn - 25569}}}.c_encoding()) + 1) << dn;
  }
  EXPECT_EQ(DayOfWeekNo(37622), 4);  // 2003-01-01, a Wednesday
}

// Hand-picked days on either side of a rule change, with literal reasons, so they hold even if
// ClosedDays were changed. The pair of 12-30 dates, for instance, shows the year-end closing of
// 1988 gone by 1999.
TEST(DateCalc, WorkedTradingDays) {
  struct Case {
    int32_t day;
    bool trading;
    const char* reason;
  } cases[] = {
      {D(1989, 1, 7), false, "半ドン特例"},        {D(1989, 1, 14), false, "土曜日"},
      {D(1985, 3, 9), false, "土曜日"},            {D(1985, 3, 16), true, "市場立会日"},
      {D(2019, 4, 29), false, "昭和の日"},         {D(2019, 4, 30), false, "即位の日中日"},
      {D(2019, 5, 6), false, "子供の日振替"},      {D(2015, 9, 22), false, "国民の休日"},
      {D(2020, 7, 24), false, "スポーツの日"},     {D(2020, 10, 12), true, "市場立会日"},
      {D(1999, 12, 30), true, "市場立会日"},       {D(1988, 12, 30), false, "年末市場立会休日"},
      {D(1990, 3, 21), false, "春分の日"},         {D(1972, 11, 18), false, "半ドン特例"},
      {D(1972, 11, 11), true, "市場立会日"},       {D(1989, 2, 24), false, "昭和天皇大喪の礼"},
      {D(2023, 1, 9), false, "成人の日"},          {D(2024, 2, 12), false, "建国記念日振替"},
      {D(2024, 9, 23), false, "秋分の日振替"},     {D(2024, 11, 4), false, "文化の日振替"},
      {D(2023, 12, 29), true, "市場立会日"},       {D(2023, 12, 31), false, "日曜日"},
      {D(2024, 12, 31), false, "大晦日"},          {D(2019, 10, 22), false, "即位礼正殿の儀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTradingDay(c.day), c.trading) << c.day;
    // Must follow the IsTradingDay call for the same day, which sets the reason.
    EXPECT_EQ(HolidayReason, c.reason) << c.day;
  }
  // Neither 1990 nor 2031 is listed in ClosedDays, so the sweep's expectation for them also rests
  // on the formula; these literals pin the result separately.
  EXPECT_EQ(VernalEquinoxDay(1990), 21);
  EXPECT_EQ(VernalEquinoxDay(2031), 21);
  EXPECT_EQ(AutumnalEquinoxDay(1990), 23);
}

TEST(DateCalc, EveryDay1950To2050FollowsTheClosingRules) {
  int mismatches = 0;
  for (int y = 1950; y <= 2050; ++y) {
    ClosedDays expected(y);
    for (int32_t dn = D(y, 1, 1); dn <= D(y, 12, 31); ++dn) {
      std::string want = expected.ReasonFor(dn);
      bool open = IsTradingDay(dn);
      // The reason is compared as well as the verdict, so a day closed under the wrong rule also
      // fails.
      if (open != (want == "市場立会日") || HolidayReason != want) {
        year_month_day ymd = Ymd(dn);
        ADD_FAILURE() << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-"
                      << static_cast<unsigned>(ymd.day()) << ": got " << HolidayReason << ", want " << want;
        // Stops at the 21st mismatch, since one wrong rule can repeat across a century of dates.
        if (++mismatches > 20) return;
      }
    }
  }
}

// Plain yearly totals that do not depend on ClosedDays, so a mistake shared by both rule sets can
// still show up in these years.
TEST(DateCalc, TradingDaysPerYearMatchTheExchange) {
  auto count = [](int y) {
    int n = 0;
    for (int32_t dn = D(y, 1, 1); dn <= D(y, 12, 31); ++dn) n += IsTradingDay(dn);
    return n;
  };
  EXPECT_EQ(count(2019), 241);
  EXPECT_EQ(count(2023), 246);
  EXPECT_EQ(count(2024), 245);
}

TEST(DateCalc, Steppers) {
  const int32_t fri = D(2019, 4, 26), after = D(2019, 5, 7);  // ten closed days between
  EXPECT_EQ(NextTradingDay(fri), after);
  EXPECT_EQ(PrevTradingDay(after), fri);
  EXPECT_EQ(TradingDayOnOrAfter(D(2019, 5, 1)), after);
  EXPECT_EQ(TradingDayOnOrAfter(fri), fri);
  EXPECT_EQ(TradingDayOnOrBefore(D(2019, 5, 1)), fri);
  EXPECT_EQ(AddTradingDays(fri, 0), fri);
  // Counting starts after the given day: May 7 is the first step and May 8 the second.
  EXPECT_EQ(AddTradingDays(fri, 2), D(2019, 5, 8));
  EXPECT_EQ(AddTradingDays(after, -2), D(2019, 4, 25));
  EXPECT_EQ(TradingDayDiff(after, fri), 1);
  EXPECT_EQ(TradingDayDiff(fri, after), -1);
  EXPECT_EQ(TradingDayDiff(fri, fri), 0);
  EXPECT_EQ(TradingDayDiff(D(2023, 4, 1), D(2023, 4, 3)), -1);  // Saturday to Monday
  // The start day is left out and the end day counted: April 4 to 7 gives 4 and April 10 to 14
  // gives 5, in total 9.
  EXPECT_EQ(TradingDayDiff(D(2023, 4, 14), D(2023, 4, 3)), 9);
}

// Saturday and Sunday belong to the Friday before them. When a whole week is closed, its last
// trading day falls back into an earlier week, as from 2019-04-29 to 04-26. A week cut short by
// New Year ends on its last open day, 2019-12-30, and the next bar is then 2020-01-10. A day
// number past the calendar's range comes back unchanged from MonthLastDay.
TEST(DateCalc, PeriodBoundaries) {
  struct Case {
    int32_t got, want;
  } cases[] = {
      {WeekFriday(D(2023, 4, 5)), D(2023, 4, 7)},
      {WeekFriday(D(2023, 4, 8)), D(2023, 4, 7)},
      {WeekFriday(D(2023, 4, 9)), D(2023, 4, 7)},
      {WeekFirstTradingDay(D(2019, 5, 8)), D(2019, 5, 7)},
      {WeekFirstTradingDay(D(2023, 4, 9)), D(2023, 4, 7)},
      {WeekLastTradingDay(D(2019, 4, 29)), D(2019, 4, 26)},
      {WeekLastTradingDay(D(1985, 3, 17)), D(1985, 3, 16)},  // Sunday: the open Saturday before
      {WeekLastTradingDay(D(1985, 3, 16)), D(1985, 3, 15)},
      {NextWeekBarDate(D(2023, 4, 7)), D(2023, 4, 14)},
      {NextWeekBarDate(D(2023, 12, 29)), D(2024, 1, 5)},
      {NextWeekBarDate(D(2019, 12, 27)), D(2019, 12, 30)},
      {NextWeekBarDate(D(2019, 12, 30)), D(2020, 1, 10)},
      {MonthFirstDay(D(2024, 2, 10)), D(2024, 2, 1)},
      {MonthLastDay(D(2024, 2, 10)), D(2024, 2, 29)},
      {MonthLastDay(3000000), 3000000},
      {MonthFirstTradingDay(D(2019, 5, 15)), D(2019, 5, 7)},
      {MonthLastTradingDay(D(2019, 4, 10)), D(2019, 4, 26)},
      {YearFirstDay(D(2023, 6, 1)), D(2023, 1, 1)},
      {YearLastDay(D(2023, 6, 1)), D(2023, 12, 31)},
      {YearFirstTradingDay(D(2023, 6, 1)), D(2023, 1, 4)},
      {YearLastTradingDay(D(2023, 6, 1)), D(2023, 12, 29)},
  };
  // The results were computed while the table was built, so the zero-based index is what leads
  // back to the failing call.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
  EXPECT_EQ(YearOf(D(2023, 6, 1)), 2023);
  EXPECT_EQ(YearOf2(D(2003, 6, 1)), 3);
  EXPECT_EQ(MonthOf(D(2023, 6, 1)), 6);
  EXPECT_EQ(DayOf(D(2023, 6, 1)), 1);
}

// A day missing from the target month is cut to that month's last day, so January 31 plus 1 gives
// February 28, or 29 in 2024. Negative counts cross year ends: 13 months back from January 2023 is
// December 2021.
TEST(DateCalc, AddMonths) {
  struct Case {
    int n;
    int32_t from, want;
  } cases[] = {
      {1, D(2023, 1, 31), D(2023, 2, 28)},   {-1, D(2023, 3, 31), D(2023, 2, 28)},
      {12, D(2024, 2, 29), D(2025, 2, 28)},  {-13, D(2023, 1, 15), D(2021, 12, 15)},
      {14, D(2023, 11, 30), D(2025, 1, 30)}, {0, D(2023, 5, 31), D(2023, 5, 31)},
      {1, D(2024, 1, 31), D(2024, 2, 29)},   {-12, D(2023, 7, 4), D(2022, 7, 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(AddMonths(c.n, c.from), c.want) << c.n << " " << c.from;
  EXPECT_EQ(AddMonths(12 * 9000, D(2023, 1, 1)), 0);  // beyond the calendar
}

TEST(DateCalc, DateTexts) {
  // A one-digit month and day and a year ending in 03 make missing or extra zero padding visible
  // in each format.
  const int32_t d = D(2003, 1, 5);
  struct Case {
    std::string (*fn)(int32_t);
    const char* want;
  } cases[] = {
      {DateToYmd, "03/1/5"},       {DateToYymmdd, "030105"},     {DateToYmdPad, "03/01/05"},
      {DateToIso, "2003-01-05"},   {DateToYyyymmdd, "20030105"},
      {DateToYm, "03/1"},          {DateToMd, "01/05"},          {DateToYy, "03"},
      {DateToMm, "01"},            {DateToM, "1"},
      {DateToD, "5"},              {DateToYyyy, "2003"},         {DateToYmKanji, "03年01月"},
      {DateToKanji, "2003年1月5日"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fn(d), c.want);
    // Day 0 means no date and is written as empty text in every format of the table.
    EXPECT_EQ(c.fn(0), "") << c.want;
  }
  EXPECT_EQ(DateToYmd(D(2023, 12, 25)), "23/12/25");

  EXPECT_EQ(YearToYy(2005), "05");
  EXPECT_EQ(YearToYy(2015), "15");
  EXPECT_EQ(YearToYy(1905), "5");
  EXPECT_EQ(YearToYy(2000), "00");
  EXPECT_EQ(YearToYy(1999), "99");

  EXPECT_EQ(ElapsedToKanji(330.0 / 86400), "5分30秒");
  // The value is in days, and whole days are dropped: 3605 seconds remain, which is 1 hour and 5
  // seconds. Units that are zero are left out.
  EXPECT_EQ(ElapsedToKanji(1 + 3605.0 / 86400), "1時間5秒");
  EXPECT_EQ(ElapsedToKanji(2 * 3600.0 / 86400 + 60.0 / 86400), "2時間1分");
}

TEST(DateCalc, StrToDayParsesRefusesImpossibleDatesAndNeverRaises) {
  // Two-digit years from 46 on belong to the 1900s and lower ones to the 2000s. Undivided digits
  // may lack the leading zero of the year, so 10401 reads as 2001-04-01, while a short number such
  // as 1 is taken as a day number itself.
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"1", 1},
      {"0515", 0},                   {"", 0},                      {"0", 0},
      {"4/1/2023", D(2023, 4, 1)},   {"4/1/2023 ", D(2023, 4, 1)}, {"99/12/31", D(1999, 12, 31)},
      {"46/1/1", D(1946, 1, 1)},     {"45/1/1", D(2045, 1, 1)},    {"0/1/5", D(2000, 1, 5)},
      // a date that does not exist is no date: never the month's last day or its first
      {"23/4/31", 0},                {"20230229", 0},              {"2023/6/31", 0},
      {"23/4/0", 0},                 {"23/9/31", 0},               {"23/11/31", 0},
      {"23/2/30", 0},                {"24/2/30", 0},               {"25/02/30", 0},
      {"2025/02/30", 0},             {"26/13/45", 0},              {"250230", 0},
      {"24/2/29", D(2024, 2, 29)},   {"20240229", D(2024, 2, 29)}, {"23/4/30", D(2023, 4, 30)},
      {"23/2/31", 0},                {"23/13/1", 0},               {"23/4/32", 0},
      {"150/1/1", 0},                {"x/1/1", 0},                 {"23/4", 0},
      {"2023-04-01", D(2023, 4, 1)}, {"23-4-1", D(2023, 4, 1)},    {"2023-x-01", 0},
      {"230401", D(2023, 4, 1)},     {"990401", D(1999, 4, 1)},    {"10401", D(2001, 4, 1)},
      {"19991231", D(1999, 12, 31)}, {"12a", 0},                   {"01", 1},
      // a year of 0 or 100..1899 with a date that needs correcting
      {"0229", 0},                   {"0931", 0},                  {"150/9/31", 0},
      {"150/2/30", 0},               {"99999999999999", 0},
      {"20230401", D(2023, 4, 1)},   {"20230230", 0},              {"2023O401", 0},
  };
  for (const auto& c : cases) {
    // No case expects -1, so a call that throws also fails the comparison below.
    int32_t got = -1;
    EXPECT_NO_THROW(got = StrToDay(c.text)) << c.text;
    EXPECT_EQ(got, c.want) << c.text;
  }
  EXPECT_EQ("日付「25/02/30」は正しくありません。", BadDateMessage("25/02/30"));
}

// What a file reader refuses by name: a text written as a date that names no
// day. No text at all, zeros and a text without digits hold no date.
TEST(DateCalc, DateTextImpossible) {
  // Full-width digits count as digits, so a date written with them is reported instead of passing
  // as empty, yet a lone full-width zero still counts as no date.
  const struct {
    const char* text;
    bool impossible;
  } cases[] = {{"2023/02/30", true}, {"23/13/1", true},   {"20230229", true},   {" 2023-04-31 ", true},
               {"1234", true},       {"12a", true},       {"２０２３/１/４", true}, {"2023/02/28", false},
               {"23/4/30", false},   {"1", false},        {"", false},          {"  ", false},
               {"0", false},         {"00/00/00", false}, {"---", false},       {"日付", false},
               {"-", false},         {"０", false}};
  for (const auto& c : cases) EXPECT_EQ(DateTextImpossible(c.text), c.impossible) << c.text;
}

TEST(DateCalc, OtherParsers) {
  EXPECT_EQ(YymmddDotToDay("23.4.1"), D(2023, 4, 1));
  EXPECT_EQ(YymmddDotToDay("2023.04.01"), D(2023, 4, 1));
  EXPECT_EQ(YymmddDotToDay("99.12.31"), D(1999, 12, 31));
  // The century turns at 50 here, not at 46 as in StrToDay: 49 is 2049 and 50 is 1950.
  EXPECT_EQ(YymmddDotToDay("49.1.1"), D(2049, 1, 1));
  EXPECT_EQ(YymmddDotToDay("50.1.1"), D(1950, 1, 1));
  EXPECT_EQ(YymmddDotToDay("23.2.30"), 0);
  EXPECT_EQ(YymmddDotToDay("23/2/3"), 0);

  EXPECT_EQ(KanjiToDay("2023年4月1日"), D(2023, 4, 1));
  // Full-width digits and a thousands comma in the year are accepted by this parser.
  EXPECT_EQ(KanjiToDay("２０２３年１２月３１日"), D(2023, 12, 31));
  EXPECT_EQ(KanjiToDay("2,023年4月1日"), D(2023, 4, 1));
  EXPECT_EQ(KanjiToDay("2023年2月30日"), 0);
  EXPECT_EQ(KanjiToDay("平成年"), 0);

  EXPECT_EQ(StrRemoveAll("a--b--c", "--"), "abc");
  EXPECT_EQ(DelCommas("1,234,5"), "12345");
}
