#pragma once
// Turning the message loop inside a loop over many items (the codes of a file
// being made, the stocks of a list): the loop turns once the pace has passed
// since the last paced turn, not at every item. On a display a turn repaints
// what changed and waits for the display server, which at each of thousands
// of items cost more than the items themselves.
#include <chrono>
#include <functional>

namespace platform {

// ProcessMessages() when the pace has passed since the last paced turn; with
// a pace of 0 (no window, the tests' pumps) at every call.
void ProcessMessagesPaced();
// Whether the loop turns now, decided once: true when the pace has passed
// since the last paced turn (always with a pace of 0), and the turn is then
// taken (the pace counts from now). The caller that asks turns the loop
// itself (ProcessMessages) on a true answer: a loop that draws what a turn
// shows draws it on the same answer, so the turn shows what it drew.
bool PacedTurnTake();
// The pace of ProcessMessagesPaced (the Qt platform sets it with its pump).
void SetPumpPace(std::chrono::milliseconds pace);
// The clock the pace is read from: the steady clock, or a test's (nullptr
// gives the steady clock back).
void SetPaceClock(std::function<std::chrono::steady_clock::time_point()> now);
// The pace clock's time now: what every loop that turns by time reads.
std::chrono::steady_clock::time_point PaceNow();

}  // namespace platform
