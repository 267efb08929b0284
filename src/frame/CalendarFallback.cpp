// TEMPORARY: weekday-only calendar until util/DateCalc is merged. Remove then.
#include <cstdint>
#include <string>

namespace {
// The second modulo keeps days before 1 in range: day 0 gives -1, then 6, a Saturday.
int Weekday(int32_t d) { return ((d - 1) % 7 + 7) % 7; }  // 0 Sunday (1899-12-31 was a Sunday)
bool Weekend(int32_t d) { int w = Weekday(d); return w == 0 || w == 6; }
void Civil(int32_t dn, int& y, int& m, int& d) {
  // Day 25569 is 1970-01-01; adding 719468 counts from 1 March of year 0, so a leap day falls at
  // the end of its year.
  int64_t z = static_cast<int64_t>(dn) - 25569 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Years here begin in March, so January and February belong to the next civil year.
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}
}  // namespace

// Weak, so an ordinary definition elsewhere replaces it at link time without a duplicate symbol
// error.
__attribute__((weak)) bool IsTradingDay(int32_t d) { return !Weekend(d); }
__attribute__((weak)) int32_t NextTradingDay(int32_t d) { do ++d; while (Weekend(d)); return d; }
__attribute__((weak)) int32_t PrevTradingDay(int32_t d) { do --d; while (Weekend(d)); return d; }
__attribute__((weak)) int32_t TradingDayOnOrAfter(int32_t d) { while (Weekend(d)) ++d; return d; }
// Saturday opens the week: day 7, a Saturday, gives 7 + 6 = 13, the Friday after it.
__attribute__((weak)) int32_t WeekFriday(int32_t d) { return d + (5 - Weekday(d) + 7) % 7; }
__attribute__((weak)) int32_t WeekLastTradingDay(int32_t d) { int32_t f = WeekFriday(d); while (Weekend(f)) --f; return f; }
__attribute__((weak)) int32_t MonthLastDay(int32_t d) {
  int y, m, dd; Civil(d, y, m, dd);
  int32_t x = d;
  int y2, m2, d2;
  do { ++x; Civil(x, y2, m2, d2); } while (m2 == m);
  return x - 1;
}
__attribute__((weak)) int32_t MonthLastTradingDay(int32_t d) { int32_t x = MonthLastDay(d); while (Weekend(x)) --x; return x; }
__attribute__((weak)) int32_t StrToDay(const std::string&) { return 0; }
