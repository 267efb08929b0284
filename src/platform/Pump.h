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

// Runs the pump one level up (a PumpTurn for its time).
void ProcessMessages();
bool EscapePressed();
void SetEventPump(EventPump* pump);  // nullptr: a pump that does nothing

// One level of nested event handling, for the time it is in scope: every
// loop that handles window events inside a call of the core (the pump
// above, a dialog's own loop) runs under one. A save made at a level is
// its own, never held in the batch of a run of a level below (Journal.h).
class PumpTurn {
 public:
  PumpTurn();
  ~PumpTurn();
  PumpTurn(const PumpTurn&) = delete;
  PumpTurn& operator=(const PumpTurn&) = delete;
};
// The levels of nested event handling now (0: none).
int PumpLevel();

}  // namespace platform
