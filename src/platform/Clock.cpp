/*
 * Answers day and time queries through one replaceable source, initially the system's local time,
 * which SetClock or SetFixedClock switches for later calls.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {

struct SystemClock : ClockSource {
  double Now() override {
    std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    // days from 1899-12-30 to 1970-01-01 is 25569
    std::tm mid = lt;
    mid.tm_hour = 0; mid.tm_min = 0; mid.tm_sec = 0;
    // timegm reads the local date as if it were UTC, so the division by 86400 is exact in whatever
    // zone: local 1970-01-02 gives 86400, hence day 25570.
    time_t utcMidnight = timegm(&mid);
    double day = 25569.0 + static_cast<double>(utcMidnight / 86400);
    return day + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
  }
  int32_t Today() override { return static_cast<int32_t>(Now()); }
};

struct FixedClock : ClockSource {
  double value = 0;
  double Now() override { return value; }
  int32_t Today() override { return static_cast<int32_t>(value); }
};

SystemClock systemClock;
FixedClock fixedClock;
ClockSource* current = &systemClock;

}  // namespace

int32_t Today() { return current->Today(); }
double Now() { return current->Now(); }
int32_t TimeOfDaySeconds() {
  double n = Now();
  // Adding 0.5 rounds to the nearest second, as the stored fraction is often inexact and plain
  // truncation could lose one.
  return static_cast<int32_t>((n - static_cast<int64_t>(n)) * 86400.0 + 0.5);
}
void SetClock(ClockSource* source) { current = source ? source : &systemClock; }
void SetFixedClock(int32_t day, int hour, int minute) {
  fixedClock.value = day + (hour * 3600 + minute * 60) / 86400.0;
  current = &fixedClock;
}

}  // namespace platform
