#include "book/TamaPstn.h"

#include <algorithm>
#include <vector>

#include "app/AppState.h"
#include "book/TamaStore.h"
#include "platform/Files.h"

namespace {

std::vector<int32_t> SortedIds() {
  const int32_t n = TamaCount();
  std::vector<int32_t> ids;
  ids.reserve(static_cast<size_t>(n));
  for (int32_t k = 1; k <= n; ++k) ids.push_back(TamaRec(k).Pstn);
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

int32_t TamaPstnNewGet() {
  const std::vector<int32_t> ids = SortedIds();
  int32_t want = 1;
  for (const int32_t id : ids) {
    if (id < want) continue;  // 0, negatives and doubles
    if (id > want) break;
    ++want;
  }
  return want;
}

int32_t PostnDupeFind() {
  const std::vector<int32_t> ids = SortedIds();
  for (size_t i = 1; i < ids.size(); ++i)
    if (ids[i] == ids[i - 1]) return ids[i];
  return 0;
}

std::string PostnDupeMessage(int32_t id) {
  return "玉帳の中で玉番号 " + std::to_string(id) +
         " が重複しました。記帳していない変更を元に戻し、玉帳をファイルから読み直します。";
}

platform::Status PostnDupeCheck(const std::function<void(const std::string&)>& tell, bool* found) {
  const int32_t id = PostnDupeFind();
  if (found) *found = id != 0;
  if (id == 0) return {};
  if (tell) tell(PostnDupeMessage(id));
  return TamaReload();  // the book in memory, whatever the account in hand says now
}

std::string TamaBackupPath() { return DataFolder + "玉帳Backup.Dat"; }

platform::Status TamaBackupWrite() {
  const int32_t n = TamaCount();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(n + 2) * TamaRecordSize);
  for (int32_t k = 0; k <= n + 1; ++k)
    bytes.append(reinterpret_cast<const char*>(&TamaRec(k)), TamaRecordSize);
  // A plain write: a copy nothing reads back needs no flush to the disk. The
  // old copy is removed first; a file cut to nothing and written again is
  // flushed by the file system when it is closed.
  const platform::Result<platform::FileLook> old = platform::LookAt(TamaBackupPath());
  if (!old) return platform::Status::Error("玉帳の控えを書き込めませんでした。", old.status().Text());
  if (old.Value().IsFile()) (void)platform::DeleteFile(TamaBackupPath());
  platform::Status st = platform::WriteWholeFile(TamaBackupPath(), bytes);
  if (!st) return platform::Status::Error("玉帳の控えを書き込めませんでした。", st.Text());
  return {};
}
