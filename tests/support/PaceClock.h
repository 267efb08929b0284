#pragma once
// A clock of the test's own for the loops that turn by time (the paced pump,
// the daily read's pump): each reading is `step` later than the one before,
// whatever the machine's speed, and the readings are counted. While it lives
// every such loop reads it instead of the steady clock.
#include <chrono>
#include <cstdint>

#include "platform/PacedPump.h"

namespace velmora_test {

struct PaceTestClock {
  std::chrono::milliseconds step;
  // far below the steady clock of a running machine: the loops that read the
  // steady clock again after the test never see its time ahead of theirs
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point(std::chrono::seconds(1));
  int readings = 0;
  explicit PaceTestClock(std::chrono::milliseconds s) : step(s) {
    platform::SetPaceClock([this] {
      ++readings;
      return now += step;
    });
  }
  ~PaceTestClock() { platform::SetPaceClock(nullptr); }
  PaceTestClock(const PaceTestClock&) = delete;
  PaceTestClock& operator=(const PaceTestClock&) = delete;
  // The time gone on this clock, in milliseconds.
  int64_t Elapsed() const { return static_cast<int64_t>(readings) * step.count(); }
};

}  // namespace velmora_test
