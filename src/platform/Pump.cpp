#include "platform/Pump.h"

namespace platform {
namespace {
struct NullPump : EventPump {
  void ProcessMessages() override {}
  bool EscapePressed() override { return false; }
};
NullPump nullPump;
EventPump* current = &nullPump;
}  // namespace

void ProcessMessages() { current->ProcessMessages(); }
bool EscapePressed() { return current->EscapePressed(); }
void SetEventPump(EventPump* pump) { current = pump ? pump : &nullPump; }

}  // namespace platform
