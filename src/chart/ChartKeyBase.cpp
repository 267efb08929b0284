/*
 * Sorts the shift-state byte into the classes the key table looks up, and pauses the calling
 * thread after a key.
 */
#include "chart/ChartKeyBase.h"

#include <chrono>
#include <thread>

#include "platform/VirtualKeys.h"

KeyShift KeyShiftOf(uint8_t shift) {
  switch (shift) {
    case 0: return KeyShift::None;
    case platform::ssShift: return KeyShift::Shift;
    case platform::ssAlt: return KeyShift::Alt;
    case platform::ssCtrl: return KeyShift::Ctrl;
    case platform::ssShift | platform::ssCtrl: return KeyShift::ShiftCtrl;
    default: return KeyShift::Other;
  }
}

// An installed KeyWait replaces the sleep altogether.
void ChartKeyWait(int ms) {
  if (ChartKeyState.KeyWait) ChartKeyState.KeyWait(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
