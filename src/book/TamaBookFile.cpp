#include "book/TamaBookFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "frame/AppGlobals.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "util/TextAdm.h"

uint8_t CurAccountNo = 0;
std::string TamaFilePath;
int32_t TamaFileSize = 0;
int32_t TamaRecCount = 0;
TamaHeaderRecordType TamaHeader{};

void TamaBookStateReset() {
  CurAccountNo = 0;
  TamaFilePath.clear();
  TamaFileSize = 0;
  TamaRecCount = 0;
  TamaHeader = TamaHeaderRecordType{};
}

std::string TamaDefaultFileName(int account) {
  if (account <= 1 || account > TamaAccountCount) return "玉帳List.TAM";
  return std::string("玉帳List_") + char('A' + account - 2) + ".TAM";
}

std::string TamaKozaFileGet(uint8_t& account) {
  if (account < 1 || account > TamaAccountCount) account = 1;
  TeisuStr<100>& field = TeisuRec.Kouza[account - 1].KouzaFile;
  std::string p = field.Get();
  if (BareFileName(p).empty()) p = FolderOf(p) + TamaDefaultFileName(account);
  if (FolderOf(p).empty()) p = TamaKirokuFolder + TamaDefaultFileName(account);
  field.Set(p);
  return field.Get();
}

std::string TamaKozaFileGet(int account) {
  uint8_t k = static_cast<uint8_t>(account < 0 || account > 255 ? 1 : account);
  return TamaKozaFileGet(k);
}

bool IsTamaPath(const std::string& path) { return !path.empty() && path.find(".TAM") != std::string::npos; }

namespace {

TamaHeaderRecordType FreshHeader(const std::string& path) {
  TamaHeaderRecordType h{};
  h.Count = 0;
  h.FormatDate = TamaBookFormatDate;
  h.SaveDate = platform::Today();
  h.FileName.Set(BareFileName(path));
  return h;
}

std::string HeaderBytes(const TamaHeaderRecordType& h) {
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

}  // namespace

bool TamaBookFileEnsure(const std::string& path) {
  if (!IsTamaPath(path)) {
    TamaFileSize = -1;
    return false;
  }
  const int64_t size = platform::FileSize(path);
  if (size > 0) {
    TamaFileSize = static_cast<int32_t>(size);
    return true;
  }
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !platform::DirectoryExists(folder) && !platform::ForceDirectories(folder)) {
    TamaFileSize = 0;
    return false;
  }
  const bool ok = platform::WriteFileAtomic(path, HeaderBytes(FreshHeader(path)));
  TamaFileSize = ok ? static_cast<int32_t>(TamaRecordSize) : 0;
  return ok;
}

bool TamaHeaderRead(const std::string& path, TamaHeaderRecordType& header) {
  platform::RecordFile f(TamaRecordSize);
  if (!f.OpenRead(path)) return false;
  TamaHeaderRecordType h;
  if (!f.Read(0, &h)) return false;
  header = h;
  return true;
}

bool TamaHeaderNameWrite(const std::string& path, const std::string& name, size_t maxBytes) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes) || bytes.size() < TamaRecordSize) return false;
  TamaHeaderRecordType h;
  std::memcpy(&h, bytes.data(), sizeof h);
  h.FileName.Set(platform::CutToSjisBytes(name, maxBytes));
  std::memcpy(bytes.data(), &h, sizeof h);
  return platform::WriteFileAtomic(path, bytes);
}

bool TamaBookRename(const std::string& from, const std::string& to) {
  const std::string src = platform::ResolvePath(from);
  if (platform::FileExists(to)) return false;
  // The kernel refuses to replace an existing target; where it cannot be asked
  // to, the test above is the guard.
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return ::rename(src.c_str(), to.c_str()) == 0;
}

std::vector<TamaAccountBook> TamaAccountBooksList() {
  std::vector<TamaAccountBook> out;
  for (int k = 1; k <= TamaAccountCount; ++k) {
    TamaAccountBook b;
    b.account = k;
    b.path = TamaKozaFileGet(k);
    TamaBookFileEnsure(b.path);
    b.exists = platform::FileExists(b.path);
    TamaHeaderRecordType h;
    if (b.exists && TamaHeaderRead(b.path, h)) {
      b.headerRead = true;
      b.name = h.FileName.Get();
      b.count = h.Count;
    }
    out.push_back(b);
  }
  return out;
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
