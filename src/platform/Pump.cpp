/*
 * Forwards event handling to the installed pump, a do-nothing one by default, and counts nesting:
 * ProcessMessages holds a PumpTurn, so the level drops again even when the pump throws.
 */
#include "platform/Pump.h"

namespace platform {
namespace {
struct NullPump : EventPump {
  void ProcessMessages() override {}
  bool EscapePressed() override { return false; }
};
NullPump nullPump;
EventPump* current = &nullPump;
int level = 0;
}  // namespace

PumpTurn::PumpTurn() { ++level; }
PumpTurn::~PumpTurn() { --level; }
int PumpLevel() { return level; }

void ProcessMessages() {
  const PumpTurn turn;
  current->ProcessMessages();
}
bool EscapePressed() { return current->EscapePressed(); }
void SetEventPump(EventPump* pump) { current = pump ? pump : &nullPump; }

}  // namespace platform
