#pragma once
// Event pump and the process-wide run flag. The core calls ProcessMessages()
// between items of a long run; the UI installs the real pump.
#include <cstdint>

extern uint8_t RunFlag;  // set when a long run starts, cleared by Esc / Pause

namespace platform {

struct EventPump {
  virtual ~EventPump() = default;
  virtual void ProcessMessages() = 0;
  virtual bool EscapePressed() = 0;  // key-state query used by long file jobs
};

void ProcessMessages();
bool EscapePressed();
void SetEventPump(EventPump* pump);  // nullptr: a pump that does nothing
void ResetRunState();                // tests

}  // namespace platform
