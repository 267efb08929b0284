/*
 * Turns a date typed by the user into a bar position: the default bar's date is proposed, the
 * answer is read as a day number, and a forward search finds the bar.
 */
#include "trade/InputDateToBarIndex.h"

#include <algorithm>

#include "store/KabukaIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {
int32_t BarDate(int32_t i) { return i >= BarArrayFirst && i <= BarArrayLast ? BarArray[i].Date : 0; }
}  // namespace

int32_t BarIndexOfDay(int32_t day, int32_t defaultBar, int32_t lastBar) {
  if (lastBar <= 0) return defaultBar;
  lastBar = std::min(lastBar, BarArrayLast);
  // With three bars dated 100, 103 and 105, day 101 gives bar 2, and day 200 is cut to 105 and
  // gives bar 3.
  day = std::min(day, BarDate(lastBar));
  for (int32_t i = 1; i <= lastBar; ++i)
    if (BarDate(i) >= day) return i;
  return lastBar;
}

int32_t InputDateToBarIndex(platform::Asker& ask, const std::string& caption, int32_t defaultBar, int32_t lastBar) {
  const std::string def = DateToYmd(BarDate(defaultBar));
  const std::string answer = Trim(ask.Input(caption, "YY/MM/DD", def));
  if (answer.empty()) return defaultBar;
  const platform::Result<int32_t> day = ReadDate(answer, caption);
  if (!day) {
    ask.Warn(day.status().Text(), caption);
    return defaultBar;
  }
  return BarIndexOfDay(day.Value(), defaultBar, lastBar);
}
