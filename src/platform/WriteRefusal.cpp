/*
 * Recognises the refusal by its message, which is the same for every path and error number.
 */
#include "platform/WriteRefusal.h"

namespace platform {

bool IsFolderWriteRefusal(const Status& status) {
  return !status && status.Message() == CannotWriteFolder({}, 0).Message();
}

}  // namespace platform
