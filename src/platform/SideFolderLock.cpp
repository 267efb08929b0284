#include "platform/SideFolderLock.h"

#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace platform {

Status SideFolderLockTake(const std::string& folder, const std::string& refusedTail) {
  // held already, the journals are still rolled back: one a failed save of
  // this program left; taken now, a journal here is a save of this
  // program's that was cut short
  if (Status st = FolderLockSideTake(folder, refusedTail); !st) return st;
  const std::string held = FolderLockSideHeld();
  // a save of a file here that another folder's journal undoes: that
  // folder's program undoes it, and needs the folder free to do so
  if (Status st = JournalMarksIn(held); !st) {
    FolderLockSideRelease();
    return st;
  }
  return JournalRecover(held);
}

}  // namespace platform
