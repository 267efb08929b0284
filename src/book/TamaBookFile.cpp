#include "book/TamaBookFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "store/DataPath.h"
#include "util/TextAdm.h"

std::string TamaDefaultFileName(int account) { return KouzaDefaultFileName(account); }

std::string TamaKozaFileGet(int account) {
  if (account < 1 || account > TamaAccountCount) account = 1;
  TeisuStr<100>& field = TeisuRec.Kouza[account - 1].KouzaFile;
  const KouzaFilePlace place = KouzaFilePlaceOf(account, field.Get());
  field.Set(place.stored);
  return place.path;
}

void TamaKozaFileSet(int account, const std::string& path) {
  if (account < 1 || account > TamaAccountCount) return;
  TeisuRec.Kouza[account - 1].KouzaFile.Set(path.empty() ? path : DataPathStored(path));
}

std::string TamaKozaFileKept(const std::string& path) { return path.empty() ? path : DataPathStored(path); }

bool IsTamaPath(const std::string& path) {
  std::string up = path;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return up.find(".TAM") != std::string::npos;
}

bool TamaPathInDataFolder(const std::string& path) { return DataPathInside(path); }

TamaHeaderRecordType TamaFreshHeader(const std::string& path) {
  TamaHeaderRecordType h{};
  h.Count = 0;
  h.FormatDate = TamaBookFormatDate;
  h.SaveDate = platform::Today();
  h.FileName.Set(BareFileName(path));
  return h;
}

namespace {

std::string HeaderBytes(const TamaHeaderRecordType& h) {
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

}  // namespace

platform::Status TamaBookFileEnsure(const std::string& path) {
  if (!IsTamaPath(path)) {
    TamaFileSize = -1;
    return platform::Status::Error("玉帳ファイルの名前ではありません（.TAM）。", path);
  }
  const int64_t size = platform::FileSize(path);
  if (size > 0) {
    TamaFileSize = static_cast<int32_t>(size);
    return {};
  }
  TamaFileSize = 0;
  if (size < 0 && !TamaPathInDataFolder(path))
    return platform::Status::Error("玉帳ファイルがありません。データフォルダーの外には作成しません。", path);
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !platform::DirectoryExists(folder))
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  if (platform::Status st = platform::WriteFileAtomic(path, HeaderBytes(TamaFreshHeader(path))); !st)
    return platform::Status::Error("玉帳ファイルを作成できませんでした。", st.Detail());
  TamaFileSize = static_cast<int32_t>(TamaRecordSize);
  return {};
}

platform::Status TamaHeaderRead(const std::string& path, TamaHeaderRecordType& header) {
  platform::RecordFile f(TamaRecordSize);
  if (platform::Status st = f.OpenRead(path); !st) return st;
  TamaHeaderRecordType h;
  const auto read = f.ReadOrEnd(0, &h);
  if (!read) return read.status();
  if (!read.Value()) return platform::Status::Error("玉帳ファイルに見出しがありません。", path);
  header = h;
  return {};
}

platform::Status TamaHeaderNameWrite(const std::string& path, const std::string& name, size_t maxBytes) {
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
  if (bytes.size() < TamaRecordSize) return platform::Status::Error("玉帳ファイルに見出しがありません。", path);
  TamaHeaderRecordType h;
  std::memcpy(&h, bytes.data(), sizeof h);
  h.FileName.Set(platform::CutToSjisBytes(name, maxBytes));
  std::memcpy(bytes.data(), &h, sizeof h);
  return platform::WriteFileAtomic(path, bytes);
}

platform::Status TamaBookRename(const std::string& from, const std::string& to) {
  const std::string src = platform::ResolvePath(from);
  for (const std::string& end : {src, to})
    if (platform::Status st = platform::FolderWriteCheck(end); !st) return st;
  if (platform::FileExists(to)) return platform::Status::Error("同じ名前の玉帳ファイルがあります。", to);
  // The kernel refuses to replace an existing target; where it cannot be asked
  // to, the test above is the guard.
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno == EINVAL || errno == ENOSYS) {
    if (::rename(src.c_str(), to.c_str()) == 0) return {};
  }
  return platform::Status::FileError("玉帳ファイルの名前を変更できませんでした。", from + " → " + to);
}

namespace {
// Two paths name the same file: equal after resolving the case of existing parts.
bool SameFile(const std::string& a, const std::string& b) {
  return platform::ResolvePath(a) == platform::ResolvePath(b);
}
}  // namespace

int TamaAccountUsingFile(const std::string& path, int except) {
  for (int k = 1; k <= TamaAccountCount; ++k) {
    if (k == except) continue;
    if (SameFile(TamaKozaFileGet(k), path)) return k;
  }
  return 0;
}
