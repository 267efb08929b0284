// Further commands of the price-acquisition window: the specific-day panel's
// dates, the margin publish date and the help page.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "prices/KabukaGtCommands.h"
#include "store/WebHosts.h"

using namespace prices_test;

namespace {

// Both dates depend on the calendar and the hour. On Friday 27 October the latest day becomes that
// Friday from 15:00, but the start day stays Thursday until later; at 22:00 both are Friday. On a
// closed day the hour no longer matters: Saturday 4 November at 23:00 goes back past the Friday
// holiday to Thursday the 2nd.
TEST(SpecificDayTest, SuggestedDatesByCalendarAndHour) {
  struct Case {
    const char* what;
    int32_t today;
    int hour;
    int32_t latest, start;
  };
  const int32_t fri = EncodeDay(2023, 10, 27), thu = EncodeDay(2023, 10, 26);
  const Case cases[] = {
      {"trading day at 22", fri, 22, fri, fri},
      {"trading day at 21", fri, 21, fri, thu},
      {"trading day at 15", fri, 15, fri, thu},
      {"trading day before 15", fri, 14, thu, thu},
      {"Saturday", EncodeDay(2023, 10, 28), 10, fri, fri},
      {"Saturday after a Friday holiday", EncodeDay(2023, 11, 4), 23, EncodeDay(2023, 11, 2), EncodeDay(2023, 11, 2)},
      {"Monday after a Monday holiday", EncodeDay(2023, 9, 18), 23, EncodeDay(2023, 9, 15), EncodeDay(2023, 9, 15)},
  };
  for (const Case& c : cases) {
    int32_t latest = 0, start = 0;
    SpecificDaySuggest(c.today, c.hour, latest, start);
    EXPECT_EQ(latest, c.latest) << c.what;
    EXPECT_EQ(start, c.start) << c.what;
  }
}

// Each expected date is a Friday, and the step to the next one falls on Tuesday at 23:00. For
// Tuesday the 24th, 22:59 still gives the 13th and 23:00 gives the 20th, which then holds through
// Saturday the 28th.
TEST(SpecificDayTest, MarginPublishDate) {
  struct Case {
    int32_t date;
    int hour;
    int32_t want;
  };
  const Case cases[] = {
      {EncodeDay(2023, 10, 24), 22, EncodeDay(2023, 10, 13)},  // Tuesday 22:59: 11 days earlier
      {EncodeDay(2023, 10, 24), 23, EncodeDay(2023, 10, 20)},  // Tuesday 23:00: 4 days earlier
      {EncodeDay(2023, 10, 25), 9, EncodeDay(2023, 10, 20)},   // Wednesday
      {EncodeDay(2023, 10, 28), 9, EncodeDay(2023, 10, 20)},   // Saturday
      {EncodeDay(2023, 10, 27), 9, EncodeDay(2023, 10, 20)},   // Friday: one week earlier
      {EncodeDay(2023, 10, 22), 23, EncodeDay(2023, 10, 13)},  // Sunday
      {EncodeDay(2023, 10, 23), 23, EncodeDay(2023, 10, 13)},  // Monday
  };
  for (const Case& c : cases) {
    // Only the date is passed in, so the hour has to come from the clock. Minute 59 puts the 22
    // o'clock case right at the edge.
    platform::SetFixedClock(c.date, c.hour, c.hour == 22 ? 59 : 0);
    EXPECT_EQ(SinyouZanPublishDate(c.date), c.want) << DateToYmd(c.date) << " " << c.hour;
  }
  // Drops the fixed time so that it does not carry over into later tests.
  platform::SetClock(nullptr);
}

TEST(KabuGetHelpTest, HelpAddress) {
  WebHostsParse({"Help = https://help.invalid/velmora/"});
  // The page path is appended to the configured base, with the query percent-escaped, parentheses
  // included, and the # of the fragment left literal.
  EXPECT_EQ(KabukaGetHelpUrl(),
            "https://help.invalid/velmora/index.php?%E5%B0%8E%E5%85%A5%E5%9F%BA%E7%A4%8E%E7%B7%A8%28%E7%9B%AE%E6%AC%A1"
            "%29#content_2_27");
  // An empty setting must give an empty address, not the page path without a host.
  WebHostsParse({"Help ="});
  EXPECT_EQ(KabukaGetHelpUrl(), "");
  WebHostsReset();
}

}  // namespace
