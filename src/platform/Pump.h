#pragma once
// Event pump. The core calls ProcessMessages() between items of a long run
// (which stops when RunFlag, app/AppState.h, is cleared); the UI installs the
// real pump.
#include <cstdint>

#include "app/AppState.h"

namespace platform {

struct EventPump {
  virtual ~EventPump() = default;
  virtual void ProcessMessages() = 0;
  virtual bool EscapePressed() = 0;  // key-state query used by long file jobs
};

void ProcessMessages();
bool EscapePressed();
void SetEventPump(EventPump* pump);  // nullptr: a pump that does nothing

}  // namespace platform
