#include "store/WriteSubject.h"

#include "app/AppState.h"
#include "platform/FolderLock.h"

namespace store {

StockSubject StockSubjectOf(int32_t code) { return StockSubject{DataFolder, code}; }

platform::Status SubjectFolderCheck(const std::string& folder) {
  if (folder.empty())
    return platform::Status::Error("この画面はデータフォルダーを読む前に開かれたため、保存できません。");
  if (DataFolder.empty() || platform::FolderPathKey(folder) != platform::FolderPathKey(DataFolder) ||
      !platform::FolderLockHolds(folder))
    return platform::Status::Error("この画面はデータフォルダー " + folder + " のものです。\n" +
                                   "今のデータフォルダー " + DataFolder + " には書き込みませんでした。");
  return {};
}

platform::Status StockSubjectCheck(const StockSubject& subject, int32_t recordCode, bool emptyPasses) {
  if (subject.Code == 0) return platform::Status::Error("表示中の銘柄がないため、書き込みませんでした。");
  if (platform::Status st = SubjectFolderCheck(subject.Folder); !st) return st;
  if (recordCode == subject.Code || (emptyPasses && recordCode == 0)) return {};
  return SubjectRefused("この画面", "銘柄コード " + std::to_string(subject.Code),
                        "銘柄コード " + std::to_string(recordCode));
}

platform::Status SubjectRefused(const std::string& what, const std::string& shown, const std::string& target) {
  return platform::Status::Error(what + "は " + shown + " のものです。" + target +
                                 " には書き込みませんでした。\n表示し直してから実行してください。");
}

}  // namespace store
