#pragma once
// Telling a place that refuses writes from other failures, for the reads that
// also mend what they read where they can (a read-only folder is read as it is).
#include "platform/Status.h"

namespace platform {

// The status is CannotWriteFolder's (Status.h).
bool IsFolderWriteRefusal(const Status& status);

}  // namespace platform
