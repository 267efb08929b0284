#pragma once
// Turning the message loop inside a loop over many items (the codes of a file
// being made, the stocks of a list): the loop turns once the pace has passed
// since the last paced turn, not at every item. On a display a turn repaints
// what changed and waits for the display server, which at each of thousands
// of items cost more than the items themselves.
#include <chrono>

namespace platform {

// ProcessMessages() when the pace has passed since the last paced turn; with
// a pace of 0 (no window, the tests' pumps) at every call.
void ProcessMessagesPaced();
// Whether ProcessMessagesPaced() called now would turn the loop: what a loop
// shows need only be drawn before a turn that can show it.
bool PacedTurnDue();
// The pace of ProcessMessagesPaced (the Qt platform sets it with its pump).
void SetPumpPace(std::chrono::milliseconds pace);

}  // namespace platform
