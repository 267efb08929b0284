#include "platform/PacedPump.h"

#include "platform/Pump.h"

namespace platform {
namespace {
std::chrono::milliseconds pace{0};
std::chrono::steady_clock::time_point lastTurn{};
}  // namespace

void SetPumpPace(std::chrono::milliseconds p) {
  pace = p;
  lastTurn = {};  // the next paced call turns the loop
}

bool PacedTurnDue() { return pace.count() <= 0 || std::chrono::steady_clock::now() - lastTurn >= pace; }

void ProcessMessagesPaced() {
  if (pace.count() > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTurn < pace) return;
    lastTurn = now;
  }
  ProcessMessages();
}

}  // namespace platform
