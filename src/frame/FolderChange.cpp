#include "frame/FolderChange.h"

#include "app/AppState.h"
#include "app/State.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

const char* const FolderChangeRefusedTail =
    "同じフォルダーを二つの Velmora で使うとデータが壊れるため、データフォルダーは変更しません。";

bool FolderChangeIsCurrent(const std::string& folder) {
  // the very folder in use, whatever name it is chosen by
  if (DataFolder.empty() || folder.empty()) return false;
  if (!platform::FolderLockHeld().empty()) return platform::FolderLockHolds(folder);
  const platform::Result<platform::FileId> chosen = platform::FolderIdOf(folder), now = platform::FolderIdOf(DataFolder);
  if (chosen && now && chosen.Value().Known() && now.Value().Known()) return chosen.Value() == now.Value();
  return platform::FolderPathKey(folder) == platform::FolderPathKey(DataFolder);
}

platform::Status FolderChangeTake(const std::string& folder) {
  if (!platform::DirectoryExists(folder))
    return platform::Status::Error("データフォルダーにできるフォルダーではありません。", folder);
  if (platform::Status st = platform::FolderLockTakeNext(folder, FolderChangeRefusedTail); !st) return st;
  StartUpState.FolderChangeNext = folder;
  return {};
}

void FolderChangeDrop() {
  platform::FolderLockNextRelease();
  StartUpState.FolderChangeNext.clear();
}

platform::Status FolderChangeSettingsSave() {
  if (TeisuFilePath == TeisuSaveBlockedPath) return {};
  return TeisuSave(TeisuFilePath);
}

platform::Status FolderChangeEnter(StartUpView& view) {
  const std::string next = StartUpState.FolderChangeNext;
  if (next.empty()) return platform::Status::Error("変更先のデータフォルダーが決まっていません。");
  // From here on the folder left is not written; it stays locked until the
  // new one is read, so no other program takes it half way.
  platform::FolderLockAdvance();
  StartUpState.FolderChangeNext.clear();
  app::LeaveDataFolder();
  SetDataFolder(next);
  platform::Status st = DataFolderStart(view, false);
  // the every-run values of the main window, and the master list in hand
  st.Keep(EveryRunStores());
  st.Keep(PairSettingsEveryRun());
  ListTitle = "活動銘柄";
  st.Keep(MeigaraListLoad());
  platform::FolderLockLeftRelease();
  return st;
}
