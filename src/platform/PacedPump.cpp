#include "platform/PacedPump.h"

#include <utility>

#include "platform/Pump.h"

namespace platform {
namespace {
std::chrono::milliseconds pace{0};
std::chrono::steady_clock::time_point lastTurn{};
std::function<std::chrono::steady_clock::time_point()> clock;
}  // namespace

std::chrono::steady_clock::time_point PaceNow() { return clock ? clock() : std::chrono::steady_clock::now(); }

void SetPumpPace(std::chrono::milliseconds p) {
  pace = p;
  lastTurn = {};  // the next paced call turns the loop
}

void SetPaceClock(std::function<std::chrono::steady_clock::time_point()> now) { clock = std::move(now); }

bool PacedTurnTake() {
  if (pace.count() <= 0) return true;
  // the clock is read once: the answer and the turn's time are one reading
  const auto now = PaceNow();
  if (now - lastTurn < pace) return false;
  lastTurn = now;
  return true;
}

void ProcessMessagesPaced() {
  if (PacedTurnTake()) ProcessMessages();
}

}  // namespace platform
