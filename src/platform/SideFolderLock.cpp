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
  // a file here whose save another folder's journal undoes refuses itself
  // (JournalMarkCheck, which lets the folder go then), no other file here
  return JournalRecover(held);
}

}  // namespace platform
