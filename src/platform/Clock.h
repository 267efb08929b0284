#pragma once
// "Today" and the time of day from one place; tests set them.
#include <cstdint>

namespace platform {

struct ClockSource {
  virtual ~ClockSource() = default;
  virtual int32_t Today() = 0;          // day number: days since 1899-12-30
  virtual double Now() = 0;             // day number plus fraction of the day
};

int32_t Today();
double Now();
// Seconds since midnight of Now().
int32_t TimeOfDaySeconds();

void SetClock(ClockSource* source);    // nullptr restores the system clock
// Tests: a fixed clock at the given day number and time of day (hours, minutes).
void SetFixedClock(int32_t day, int hour = 9, int minute = 0);

}  // namespace platform
