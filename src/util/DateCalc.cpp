/*
 * Converts between calendar dates and day numbers counted from 1899-12-30, decides which days the
 * market trades, and reads and writes date texts. TryEncodeDay and DecodeDay are the two ends of
 * the conversion, and the boundary, text and parsing functions build on them. ClosedReason holds
 * the closing rules; IsTradingDay asks it, and the trading-day walks call IsTradingDay one day at
 * a time. Each such call overwrites the shared HolidayReason, so a reason must be read before the
 * next walk. Day 0 means "no date": the formatters turn it into empty text and the plain parsers
 * return it on failure, while ReadDate returns an error status.
 */
#include "util/DateCalc.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "platform/CodePage.h"
#include "util/TextAdm.h"

namespace {

constexpr int32_t kUnixEpochDay = 25569;  // 1970-01-01

// Counts days from 1970-01-01 with years that start in March, so the leap day comes last and the
// month formula needs no leap test. 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe
// 135080, and 4 * 146097 + 135080 - 719468 = 0. The arguments are not checked here; TryEncodeDay
// does that.
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  // The shift by 399 makes the division round down for negative years, which keeps yoe within
  // 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int32_t Day(int y, int m, int d) { return static_cast<int32_t>(DaysFromCivil(y, m, d) + kUnixEpochDay); }

// The inverse of DaysFromCivil, through the same March-based year; January and February (mp 10 and
// 11) therefore get one year added back at the end.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096 -
  // 100 + 4 - 1 = 145999 gives year 399, where a plain division would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int32_t kFirstDay = Day(1, 1, 1);
constexpr int32_t kLastDay = Day(9999, 12, 31);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1..12 because it indexes the table; TryEncodeDay tests it before calling.
int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool InYears(int y, std::initializer_list<int> years) {
  for (int v : years)
    if (v == y) return true;
  return false;
}

// Weekday numbers as DayOfWeekNo returns them, 1 for Sunday to 7 for Saturday.
constexpr int kMonday = 2, kTuesday = 3, kWednesday = 4, kSaturday = 7, kSunday = 1;

// The closing rules; returns the reason for a closed day, nullptr for a trading day.
const char* ClosedReason(int32_t dn) {
  // The first matching rule wins, so a holiday that falls on a Sunday is reported as the Sunday. A
  // substitute holiday is found from the date alone: Monday the 16th is closed because the 15th
  // was a Sunday.
  int y, m, d;
  CivilFromDays(static_cast<int64_t>(dn) - kUnixEpochDay, y, m, d);
  const int w = DayOfWeekNo(dn);

  if (w == kSunday) return "日曜日";
  if (w == kSaturday) {
    // From here on each Saturday is closed. The older branches close only some by day of month:
    // 8..14 is the second Saturday, 15..21 the third, 8..21 both. A Saturday that none of them
    // closes still goes through the month rules below.
    if (dn >= Day(1989, 2, 1)) return "土曜日";
    if (dn >= Day(1986, 8, 1)) {
      if (d >= 8 && d <= 21) return "土曜日";
      if (dn == Day(1989, 1, 7)) return "半ドン特例";
    } else if (dn >= Day(1983, 8, 1)) {
      if (d >= 8 && d <= 14) return "土曜日";
    } else if (dn >= Day(1973, 1, 1)) {
      if (d >= 15 && d <= 21) return "土曜日";
    } else if (dn == Day(1972, 11, 18)) {
      return "半ドン特例";
    }
  }
  const bool mon = w == kMonday;

  switch (m) {
    case 1:
      if (d <= 3) return "正月三ケ日";
      // The second Monday of a month is the one whose day lies in 8..14, for example 2024-01-08.
      if (y >= 2000 && mon && d >= 8 && d <= 14) return "成人の日";
      if (y <= 1999 && d == 15) return "成人の日";
      if (y >= 1973 && y <= 1999 && mon && d == 16) return "成人の日振替";
      break;
    case 2:
      if (y >= 2020 && d == 23) return "天皇誕生日";
      if (y >= 2020 && mon && d == 24) return "天皇誕生日振替";
      if (dn == Day(1951, 2, 15) || dn == Day(1953, 2, 9)) return "理由不明";
      if (y >= 1967 && d == 11) return "建国記念日";
      if (y >= 1974 && mon && d == 12) return "建国記念日振替";
      if (dn == Day(1989, 2, 24)) return "昭和天皇大喪の礼";
      break;
    case 3: {
      // The equinox moves between years, so its day is worked out first, and both the holiday and
      // its Monday substitute are tested against it.
      const int e = VernalEquinoxDay(y);
      if (d == e) return "春分の日";
      if (y >= 1973 && mon && d == e + 1) return "春分の日振替";
      break;
    }
    case 4:
      if (dn == Day(2019, 4, 30)) return "即位の日中日";
      if (dn == Day(1959, 4, 10)) return "明仁皇太子結婚記念";
      if (dn == Day(1952, 4, 30) || (d == 29 && y >= 1953 && y <= 1988)) return "天皇誕生日";
      if (d == 29 && y >= 1989 && y <= 2006) return "みどりの日";
      if (d == 29 && y >= 2007) return "昭和の日";
      if (mon && d == 30) {
        if (y >= 1973 && y <= 1988) return "天皇誕生日振替";
        if (y >= 1989 && y <= 2006) return "みどりの日振替";
        if (y >= 2007) return "昭和の日振替";
      }
      break;
    case 5:
      if (dn == Day(2019, 5, 1)) return "即位の日";
      if (dn == Day(2019, 5, 2)) return "即位の日中日";
      if (d == 3) return "憲法記念日";
      if (d == 5) return "子供の日";
      if (d == 4) {
        if (y >= 1986 && y <= 2006) return "連休中日";
        if (y >= 2007) return "みどりの日";
        if (mon && y >= 1973 && y <= 1985) return "憲法記念日振替";
      }
      if (d == 6 && mon && y >= 1973) return "子供の日振替";
      // From 2008 a Sunday holiday earlier in the run pushes its substitute to the 6th: on a
      // Tuesday the 4th was the Sunday (2008), on a Wednesday the 3rd was (2009).
      if (d == 6 && y >= 2008) {
        if (w == kTuesday) return "みどりの日振替";
        if (w == kWednesday) return "憲法記念日振替";
      }
      break;
    case 6:
      if (dn == Day(1993, 6, 9)) return "徳仁皇太子結婚記念";
      break;
    case 7:
      if (y == 2021) {
        if (d == 22) return "海の日";
        if (d == 23) return "スポーツの日";
      }
      if (y == 2020) {
        if (d == 23) return "海の日";
        if (d == 24) return "スポーツの日";
      }
      if (y >= 1996 && y <= 2002) {
        if (d == 20) return "海の日";
        if (mon && d == 21) return "海の日振替";
      }
      // 2020 and 2021 are excluded because their fixed dates above replace the third Monday; a day
      // that matched neither date falls through to this line.
      if (y >= 2003 && y != 2020 && y != 2021 && mon && d >= 15 && d <= 21) return "海の日";
      break;
    case 8:
      if (y == 2021) {
        if (d == 8) return "山の日";
        if (d == 9) return "山の日振替";
      }
      if (y == 2020 && d == 10) return "山の日";
      if (y >= 2016 && y != 2020 && y != 2021) {
        if (d == 11) return "山の日";
        if (mon && d == 12) return "山の日振替";
      }
      break;
    case 9: {
      if (y >= 2003 && mon && d >= 15 && d <= 21) return "敬老の日";
      if (y >= 1966 && y <= 2002) {
        if (d == 15) return "敬老の日";
        if (mon && d == 16 && y >= 1973) return "敬老の日振替";
      }
      const int a = AutumnalEquinoxDay(y);
      if (d == a) return "秋分の日";
      if (y >= 1973 && mon && d == a + 1) return "秋分の日振替";
      // A Tuesday caught between the third Monday and the equinox is closed too. In 2009 the
      // Monday was the 21st and the equinox the 23rd, so the 22nd is closed.
      if (y >= 2003 && w == kTuesday && d >= 17 && d <= 22 && d + 1 == a) return "国民の休日";
      break;
    }
    case 10:
      if (dn == Day(2019, 10, 22)) return "即位礼正殿の儀";
      // In these two years the October holiday was held in July, so the rules below must not run.
      if (y == 2020 || y == 2021) break;
      if (y >= 1966 && y <= 1999) {
        if (d == 10) return "体育の日";
        if (mon && d == 11 && y >= 1973) return "体育の日振替";
      }
      if (y >= 2000 && mon && d >= 8 && d <= 14) return "スポーツの日";
      if (dn == Day(1954, 10, 26)) return "不明";
      break;
    case 11:
      if (y >= 1948) {
        if (d == 3) return "文化の日";
        if (d == 23) return "勤労感謝の日";
      }
      if (y >= 1973 && mon) {
        if (d == 4) return "文化の日振替";
        if (d == 24) return "勤労感謝の日振替";
      }
      if (dn == Day(1990, 11, 12)) return "今上天皇即位";
      break;
    case 12:
      if (y >= 1990 && y <= 2018) {
        if (d == 23) return "今上天皇誕生日";
        if (mon && d == 24) return "今上天皇誕生日振替";
      }
      // The 29th and 30th are closed only through 1988; the 31st is closed in each year.
      if ((d == 29 || d == 30) && y <= 1988) return "年末市場立会休日";
      if (d == 31) return "大晦日";
      break;
  }
  return nullptr;
}

// The last two digits with a leading zero: 2024 gives "24", 5 gives "05".
std::string Two(int v) {
  v = std::abs(v) % 100;
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

std::string Four(int v) {
  std::string t = std::to_string(v);
  return t.size() < 4 ? std::string(4 - t.size(), '0') + t : t;
}

struct Ymd {
  int y, m, d;
};

// No range check is made: day 0 splits into 1899-12-30, so callers that treat 0 as "no date" test
// for it first.
Ymd Split(int32_t dn) {
  Ymd r{};
  DecodeDay(dn, r.y, r.m, r.d);
  return r;
}

// Integer field of a date text: blanks in front allowed, nothing after.
bool Field(const std::string& s, int32_t& v) { return TryStrToInt(s, v); }

// The date of StrToDay's last step; 0 for a date that does not exist.
int32_t NormalisedDay(int y, int m, int d) {
  int32_t day = 0;
  return TryEncodeDay(y, m, d, day) ? day : 0;
}

// Separated form "a<sep>b<sep>c".
int32_t SeparatedToDay(const std::string& text, char sep) {
  // Cuts at the first two separators; a third one stays in the last field, which then fails as a
  // number.
  std::string rest = text;
  size_t p = rest.find(sep);
  std::string a = rest.substr(0, p);
  rest = p == std::string::npos ? std::string() : rest.substr(p + 1);
  p = rest.find(sep);
  std::string b = rest.substr(0, p);
  std::string c = Trim(p == std::string::npos ? std::string() : rest.substr(p + 1));
  int32_t va = 0, vb = 0, vc = 0;
  if (!Field(a, va) || !Field(b, vb) || !Field(c, vc)) return 0;
  int y, m, d;
  // A last field of 1900 or more is the year, with month and day before it: "5/3/2024" is 3 May
  // 2024. Otherwise the year comes first, so "24/5/3" is the same day. Two-digit years 46..99 mean
  // 1946..1999 and 0..45 mean 2000..2045.
  if (vc >= 1900) {
    y = vc;
    m = va;
    d = vb;
  } else {
    m = vb;
    d = vc;
    if (va == 0) y = 2000;
    else if (va >= 1900) y = va;
    else if (va >= 46 && va <= 99) y = 1900 + va;
    else if (va <= 45) y = 2000 + va;
    else return 0;  // 100..1899
  }
  if (y < 1) return 0;
  return NormalisedDay(y, m, d);
}

}  // namespace

// --- day numbers ------------------------------------------------------------

bool TryEncodeDay(int y, int m, int d, int32_t& day) {
  // The month test must come before DaysInMonth, which indexes a table by it. On false, day is
  // left untouched.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  day = Day(y, m, d);
  return true;
}

// Returns 0 for a date that does not exist. 1899-12-30 also encodes to 0, so a caller that must
// tell the two apart needs TryEncodeDay.
int32_t EncodeDay(int y, int m, int d) {
  int32_t day = 0;
  return TryEncodeDay(y, m, d, day) ? day : 0;
}

void DecodeDay(int32_t day, int& y, int& m, int& d) {
  CivilFromDays(static_cast<int64_t>(day) - kUnixEpochDay, y, m, d);
}

int DayOfWeekNo(int32_t day) {
  // 1899-12-30 (day 0) was a Saturday.
  int r = static_cast<int>((static_cast<int64_t>(day) - 1) % 7);
  // The remainder is negative for day 0 and earlier. Day 0 gives -1, then 6, and returns 7,
  // Saturday.
  if (r < 0) r += 7;
  return r + 1;
}

// Listed years are looked up first and the rest come from a yearly drift of 0.242194 day less the
// leap days. For 2031, k is 51: 12.352 + 20.8431 - 12 = 21.195, so the 21st.
int VernalEquinoxDay(int y) {
  if (InYears(y, {1950, 1951, 1953, 1954, 1955, 1957, 1958, 1959, 1961, 1962, 1963, 1965, 1966, 1967,
                  1969, 1970, 1971, 1973, 1974, 1975, 1978, 1979, 2002, 2003, 2006, 2007, 2010, 2011,
                  2014, 2015, 2018, 2019, 2022, 2023, 2027}))
    return 21;
  if (InYears(y, {2000, 2001, 2004, 2005, 2008, 2009, 2012, 2013, 2016, 2017, 2020, 2021, 2024, 2025,
                  2026, 2028, 2029, 2030}))
    return 20;
  const int k = y - 1980;
  return static_cast<int>(std::trunc(0.242194 * k + 20.8431 - k / 4));
}

int AutumnalEquinoxDay(int y) {
  // These years must be tested before the 2000..2030 range below, which would otherwise answer 23
  // for them.
  if (InYears(y, {2012, 2016, 2020, 2024, 2028})) return 22;
  if ((y >= 2000 && y <= 2030) ||
      InYears(y, {1949, 1950, 1953, 1954, 1957, 1958, 1961, 1962, 1965, 1966, 1969, 1970, 1973, 1977, 1978}))
    return 23;
  if (InYears(y, {1951, 1955, 1959, 1963, 1967, 1971, 1975})) return 24;
  const int k = y - 1980;
  return static_cast<int>(std::trunc(0.242194 * k + 23.2488 - k / 4));
}

// --- trading days -----------------------------------------------------------

bool IsTradingDay(int32_t d) {
  // HolidayReason is set on both outcomes: the closing rule's text for a closed day, a fixed text
  // for a trading day.
  HolidayReason = {};
  const char* reason = ClosedReason(d);
  if (reason) {
    HolidayReason = reason;
    return false;
  }
  HolidayReason = "市場立会日";
  return true;
}

int32_t NextTradingDay(int32_t d) {
  // Steps before testing, so the result is later than d even when d itself trades. From Friday
  // 2018-12-28 it passes the weekend, the 31st and 1 to 3 January, and stops at 2019-01-04.
  do ++d;
  while (!IsTradingDay(d));
  return d;
}

int32_t PrevTradingDay(int32_t d) {
  do --d;
  while (!IsTradingDay(d));
  return d;
}

int32_t TradingDayOnOrAfter(int32_t d) { return IsTradingDay(d) ? d : NextTradingDay(d); }

int32_t TradingDayOnOrBefore(int32_t d) { return IsTradingDay(d) ? d : PrevTradingDay(d); }

int32_t AddTradingDays(int32_t d, int32_t n) {
  // At most one of the two loops runs. With n = 0 the day comes back unchanged, even when it is a
  // closed one.
  for (; n > 0; --n) d = NextTradingDay(d);
  for (; n < 0; ++n) d = PrevTradingDay(d);
  return d;
}

// The sign is that of a - b: from a Friday to the following ordinary Monday the result is -1, and
// with the arguments swapped 1. The walk stops on reaching or passing b, so a closed b still costs
// the step that jumps over it.
int32_t TradingDayDiff(int32_t a, int32_t b) {
  int32_t steps = 0;
  if (a < b) {
    while (a < b) {
      a = NextTradingDay(a);
      ++steps;
    }
    return -steps;
  }
  while (a > b) {
    a = PrevTradingDay(a);
    ++steps;
  }
  return steps;
}

// --- period boundaries ------------------------------------------------------

int32_t WeekFriday(int32_t d) {
  const int w = DayOfWeekNo(d);
  if (w == kSaturday) return d - 1;
  if (w == kSunday) return d - 2;
  // Monday is 2 and Friday 6, so 6 - w is the distance forward to Friday. Saturday and Sunday
  // above go back to the Friday just past.
  return d + (6 - w);
}

int32_t WeekFirstTradingDay(int32_t d) {
  const int w = DayOfWeekNo(d);
  int32_t start = w == kSaturday ? d - 1 : w == kSunday ? d - 2 : d - (w - kMonday);
  return TradingDayOnOrAfter(start);
}

int32_t WeekLastTradingDay(int32_t d) {
  const int w = DayOfWeekNo(d);
  int32_t end = w == kSunday ? d - 1 : d + (6 - w);
  // Walking back can leave the week when all its days are closed: for 2019-05-01 the Friday is 3
  // May and the result is 26 April.
  return TradingDayOnOrBefore(end);
}

int32_t NextWeekBarDate(int32_t d) {
  const int32_t r = WeekLastTradingDay(d + 7);
  // Next week's last trading day is taken at once only when it lies after d and still within d's
  // year; the rest handles the turn of the year.
  if (r > d && r <= YearLastTradingDay(d)) return r;
  const int32_t f = WeekFriday(d + 7);
  // When that Friday falls in the New Year closure, between one year's last trading day and the
  // next year's first, the bar moves on a week. From 1985-12-28 the Friday is 1986-01-03, trading
  // resumes on the 4th, and the result is 1986-01-10.
  if (YearLastTradingDay(d) < f && f < YearFirstTradingDay(d + 7)) return WeekLastTradingDay(f + 7);
  return WeekLastTradingDay(f);
}

int32_t MonthFirstDay(int32_t d) {
  Ymd t = Split(d);
  return Day(t.y, t.m, 1);
}

int32_t MonthLastDay(int32_t d) {
  // A day outside years 1..9999 is returned as it came.
  if (d < kFirstDay || d > kLastDay) return d;
  Ymd t = Split(d);
  return Day(t.y, t.m, DaysInMonth(t.y, t.m));
}

int32_t MonthFirstTradingDay(int32_t d) { return TradingDayOnOrAfter(MonthFirstDay(d)); }

int32_t MonthLastTradingDay(int32_t d) { return TradingDayOnOrBefore(MonthLastDay(d)); }

int32_t YearFirstDay(int32_t d) { return Day(Split(d).y, 1, 1); }

int32_t YearLastDay(int32_t d) { return Day(Split(d).y, 12, 31); }

int32_t YearFirstTradingDay(int32_t d) { return TradingDayOnOrAfter(YearFirstDay(d)); }

int32_t YearLastTradingDay(int32_t d) { return TradingDayOnOrBefore(YearLastDay(d)); }

int32_t AddMonths(int32_t n, int32_t d) {
  Ymd t = Split(d);
  int y = t.y, m = t.m, day = t.d;
  // The remainder keeps the sign of n, so the month can leave 1..12 at either end and the year is
  // adjusted by one; whole years follow from n / 12. January 2024 with n = -14 has c = -2, giving
  // November 2023, then November 2022.
  const int c = n % 12;
  if (m + c >= 13) {
    ++y;
    m = m + c - 12;
  } else if (m + c >= 1) {
    m += c;
  } else {
    --y;
    m = m + c + 12;
  }
  y += n / 12;
  int32_t out = 0;
  bool ok = TryEncodeDay(y, m, day, out);
  // A day the target month lacks is lowered to its last day. Three tries are enough, since the
  // worst case is 31 to 28. A year outside 1..9999 fails each try and gives 0.
  for (int tries = 0; !ok && tries < 3; ++tries) {
    --day;
    ok = TryEncodeDay(y, m, day, out);
  }
  return ok ? out : 0;
}

int YearOf(int32_t d) { return Split(d).y; }
int YearOf2(int32_t d) { return Split(d).y % 100; }
int MonthOf(int32_t d) { return Split(d).m; }
int DayOf(int32_t d) { return Split(d).d; }

// --- date texts -------------------------------------------------------------

std::string DateToYmd(int32_t d) {
  // Month and day are not padded here: 2024-05-03 gives "24/5/3", while DateToYmdPad gives
  // "24/05/03".
  if (d == 0) return {};
  Ymd t = Split(d);
  return Two(t.y) + "/" + std::to_string(t.m) + "/" + std::to_string(t.d);
}

std::string DateToYymmdd(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return Two(t.y) + Two(t.m) + Two(t.d);
}

std::string DateToYmdPad(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return Two(t.y) + "/" + Two(t.m) + "/" + Two(t.d);
}

std::string DateToIso(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return Four(t.y) + "-" + Two(t.m) + "-" + Two(t.d);
}

std::string DateToYyyymmdd(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return Four(t.y) + Two(t.m) + Two(t.d);
}

std::string DateToYm(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return Two(t.y) + "/" + std::to_string(t.m);
}

std::string DateToMd(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return Two(t.m) + "/" + Two(t.d);
}

std::string DateToYy(int32_t d) { return d == 0 ? std::string() : Two(Split(d).y); }
std::string DateToMm(int32_t d) { return d == 0 ? std::string() : Two(Split(d).m); }
std::string DateToM(int32_t d) { return d == 0 ? std::string() : std::to_string(Split(d).m); }
std::string DateToD(int32_t d) { return d == 0 ? std::string() : std::to_string(Split(d).d); }
std::string DateToYyyy(int32_t d) { return d == 0 ? std::string() : Four(Split(d).y); }

std::string DateToYmKanji(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return Two(t.y) + "年" + Two(t.m) + "月";
}

std::string DateToKanji(int32_t d) {
  if (d == 0) return {};
  Ymd t = Split(d);
  return std::to_string(t.y) + "年" + std::to_string(t.m) + "月" + std::to_string(t.d) + "日";
}

std::string YearToYy(int y) {
  if (y >= 2000 && y <= 2009) return "0" + std::to_string(y - 2000);
  return std::to_string(y % 100);
}

std::string ElapsedToKanji(double t) {
  // Only the fraction of the day counts; whole days are dropped. Rounding to milliseconds before
  // cutting to seconds keeps a fraction stored slightly low from losing a second. 0.0625 is 5400
  // seconds, "1時間30分".
  double frac = std::fabs(t - std::trunc(t));
  int64_t ms = std::llround(frac * 86400000.0);
  int64_t secs = ms / 1000;
  // A fraction just under one day can round up to 86400 seconds, so it is held at 23:59:59.
  if (secs >= 86400) secs = 86399;
  const int64_t parts[3] = {secs / 3600, secs / 60 % 60, secs % 60};
  static const char* const kUnits[3] = {"時間", "分", "秒"};
  std::string out;
  for (int i = 0; i < 3; ++i)
    if (parts[i] != 0) out += std::to_string(parts[i]) + kUnits[i];
  // Parts that are zero are left out, so a time under one second gives empty text.
  return out;
}

// --- date parsers -----------------------------------------------------------

int32_t StrToDay(const std::string& text) {
  if (text.empty()) return 0;
  if (text.find('/') != std::string::npos) return SeparatedToDay(text, '/');
  if (text.find('-') != std::string::npos) return SeparatedToDay(text, '-');
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  const size_t nz = text.find_first_not_of('0');
  if (nz == std::string::npos) return 0;
  // A lone 1, with or without zeros in front, is read as day number 1 and not as a date.
  if (nz == text.size() - 1 && text.back() == '1') return 1;
  const size_t len = text.size();
  if (len <= 4) return 0;  // no year
  // Month and day are taken from the end, so the year is whatever digits remain: "240503" and
  // "20240503" both give 2024-05-03.
  const int d = std::atoi(text.substr(len - 2).c_str());
  const int m = std::atoi(text.substr(len - 4, 2).c_str());
  const std::string yearDigits = text.substr(0, len - 4);
  const size_t ynz = yearDigits.find_first_not_of('0');
  // Refused before atoi, so a long run of digits cannot overflow it.
  if (ynz != std::string::npos && yearDigits.size() - ynz > 5) return 0;  // beyond any year
  int y = std::atoi(yearDigits.c_str());
  // Texts of five or six digits carry a short year: 0..45 become 2000..2045, 46..99 become
  // 1946..1999.
  if (len <= 6) y += y < 46 ? 2000 : 1900;
  return NormalisedDay(y, m, d);
}

std::string BadDateMessage(const std::string& text) { return "日付「" + text + "」は正しくありません。"; }

// Tells a mistyped date from one left blank. "24/2/30" is true; empty text, zeros alone or text
// without digits are false, although StrToDay gives 0 for these as well.
bool DateTextImpossible(const std::string& text) {
  const std::string t = Trim(text);
  bool digit = false, nonZero = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c >= '0' && c <= '9') {
      digit = true;
      // Full-width digits are three UTF-8 bytes, EF BC 90 to EF BC 99. The bounds test comes first
      // so that a cut-off sequence is not read past its end.
      nonZero = nonZero || c != '0';
    } else if (c == 0xEF && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0xBC &&
               static_cast<unsigned char>(t[i + 2]) >= 0x90 && static_cast<unsigned char>(t[i + 2]) <= 0x99) {
      // a full-width digit (U+FF10..U+FF19)
      digit = true;
      nonZero = nonZero || static_cast<unsigned char>(t[i + 2]) != 0x90;
      i += 2;
    }
  }
  return digit && nonZero && StrToDay(t) == 0;
}

int32_t YymmddDotToDay(const std::string& text) {
  size_t p1 = text.find('.');
  if (p1 == std::string::npos) return 0;
  size_t p2 = text.find('.', p1 + 1);
  if (p2 == std::string::npos) return 0;
  int32_t y = 0, m = 0, d = 0;
  if (!TryStrToInt(Trim(text.substr(0, p1)), y) || !TryStrToInt(Trim(text.substr(p1 + 1, p2 - p1 - 1)), m) ||
      !TryStrToInt(Trim(text.substr(p2 + 1)), d))
    return 0;
  // The century turns at 50 here, not at 46 as in StrToDay: "49.1.5" is 2049 and "50.1.5" is 1950.
  if (y < 1900) y += y > 49 ? 1900 : 2000;
  return EncodeDay(y, m, d);
}

int32_t KanjiToDay(const std::string& text) {
  static const char* const kMarks[3] = {"年", "月", "日"};
  int32_t v[3] = {0, 0, 0};
  std::string rest = text;
  for (int i = 0; i < 3; ++i) {
    size_t p = rest.find(kMarks[i]);
    if (p == std::string::npos) return 0;
    std::string num = DelCommas(rest.substr(0, p));
    // The mark is several bytes long in UTF-8, so its whole size is skipped. Text after the last
    // mark is ignored.
    rest = rest.substr(p + std::string(kMarks[i]).size());
    // The number is tried as typed first, and converted to half width only when that fails.
    if (!TryStrToInt(num, v[i]) && !TryStrToInt(DelCommas(platform::ToHalfWidth(num)), v[i])) return 0;
  }
  // No century is added, so "24年5月3日" is a date in the year 24.
  return EncodeDay(v[0], v[1], v[2]);
}

// --- text helpers -----------------------------------------------------------

std::string StrRemoveAll(const std::string& text, const std::string& sub) { return DelSubStr(text, sub); }

std::string DelCommas(const std::string& text) { return DelSubStr(text, ","); }

std::string DateFormText(const std::string& field) {
  return field + "は YYMMDD か YY/MM/DD の形で、暦にある日を入力して下さい。";
}

// A positive thisYear lets the year be left out and supplies it; with 0 or less the year must be
// typed. Each refusal quotes the typed text and the accepted form.
platform::Result<int32_t> ReadDate(const std::string& typed, const std::string& field, int thisYear) {
  const auto refuse = [&] {
    return platform::Status::Error("「" + Trim(typed) + "」は受け付けられません。\n" + DateFormText(field));
  };
  const std::string t = NumberInputText(typed);
  // the digit runs between the slashes
  std::string parts[3];
  int n = 0;
  for (char c : t) {
    if (c == '/') {
      if (++n > 2) return refuse();
    } else if ((c >= '0' && c <= '9')) {
      parts[n] += c;
    } else {
      return refuse();
    }
  }
  std::string y, m, d;
  const bool yearless = thisYear > 0;
  if (n == 0) {  // YYMMDD, YYYYMMDD, and MMDD where the year may be left out
    // Without slashes the length alone decides the form: 6 or 8 digits, or 4 when the year may be
    // left out.
    if (t.size() != 6 && t.size() != 8 && !(yearless && t.size() == 4)) return refuse();
    y = t.substr(0, t.size() - 4);
    m = t.substr(t.size() - 4, 2);
    d = t.substr(t.size() - 2);
  } else if (n == 2 || (n == 1 && yearless)) {  // YY/M/D, YYYY/M/D, M/D
    y = n == 2 ? parts[0] : "";
    // Counting from the last part serves both forms: "24/5/3" has n = 2 and "5/3" has n = 1, and
    // month and day are the last two parts either way.
    m = parts[n - 1];
    d = parts[n];
    if ((n == 2 && y.size() != 2 && y.size() != 4) || m.empty() || m.size() > 2 || d.empty() || d.size() > 2)
      return refuse();
  } else {
    return refuse();
  }
  int year = y.empty() ? thisYear : std::stoi(y);
  // Only a typed two-digit year is widened, 46..99 to 19xx and 00..45 to 20xx; four-digit years
  // and thisYear stay as they are.
  if (y.size() == 2) year += year >= 46 ? 1900 : 2000;
  if (year < 1900 || year > 2078) return refuse();
  int32_t day = 0;
  // The lengths checked above keep the conversions to int in range; this step refuses days the
  // calendar lacks, such as 30 February.
  if (!TryEncodeDay(year, std::stoi(m), std::stoi(d), day)) return refuse();
  return day;
}
