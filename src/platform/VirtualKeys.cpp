/*
 * Zeroes RunFlag on Esc or Pause; other keys leave it untouched.
 */
#include "platform/VirtualKeys.h"

#include "platform/Pump.h"

namespace platform {

bool RunFlagKeyCheck(int vk) {
  if (vk != VK_ESCAPE && vk != VK_PAUSE) return false;
  RunFlag = 0;
  return true;
}

}  // namespace platform
