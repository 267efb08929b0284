#include "frame/ArchiveAdm.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/AppState.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/StoreCommon.h"

namespace fs = std::filesystem;

namespace {

std::string Yyyymmdd(int32_t day) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{1899y / December / 30} + days{day}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Day-price files and their archives: "Y" or "N", six digits, ".csv" or ".lzh".
bool IsDayPriceFile(const std::string& name) {
  if (name.size() != 11) return false;
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (k != 'Y' && k != 'N') return false;
  for (int i = 1; i <= 6; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  std::string ext = name.substr(7);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".csv" || ext == ".lzh";
}

// Whether this user may not list the folder `path` (no permission: a
// lost+found of a drive, another user's folder): no file of the user's is
// in it.
int NotListable(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) == 0) return 0;
  return errno == EACCES || errno == EPERM ? errno : 0;
}

// Every file below `root` + `rel` (a folder, "" or ending in "/"), by its path
// from `root`: folders are walked (a symbolic link to one is not followed),
// files are taken, symbolic links to files too. A folder below `root` that
// this user may not list is left out, into `leftOut`; one that cannot be
// listed for another reason (an I/O error) fails naming it.
platform::Status FilesBelow(const std::string& root, const std::string& rel, std::vector<std::string>& out,
                            std::vector<platform::ListingSkip>& leftOut) {
  const platform::Result<std::vector<std::string>> names = platform::ListFiles(root + rel, "*");
  if (!names) return names.status();
  for (const std::string& n : names.Value()) {
    const std::string path = root + rel + n;
    // an entry that cannot be looked at fails the walk: a backup without it is no backup
    const platform::Result<platform::FileLook> look = platform::LookAtName(path, platform::LookHow::NoFollow);
    if (!look) return look.status();
    if (look.Value().IsFolder()) {
      if (const int err = NotListable(path); err != 0) {
        leftOut.push_back({path, err});
        continue;
      }
      if (platform::Status sub = FilesBelow(root, rel + n + "/", out, leftOut); !sub) return sub;
    } else if (look.Value().IsFile()) {
      out.push_back(rel + n);
    } else if (look.Value().IsLink()) {
      const platform::Result<platform::FileLook> target = platform::LookAtName(path);
      if (!target) return target.status();
      if (target.Value().IsFile()) out.push_back(rel + n);
    }
  }
  return {};
}

}  // namespace

platform::Status ArchiveAdd(const std::string& file, const std::string& archive) {
  std::vector<platform::LzhSource> sources;
  const std::string name = platform::PathLeaf(file);
  if (HasWildcard(name)) {
    const std::string dir = platform::FolderOfPath(file);
    const std::string folder = platform::FolderPrefixOf(file);
    // a folder that cannot be listed is told as such, not as one without the files
    const platform::Result<std::vector<std::string>> names = platform::ListFiles(dir, name);
    if (!names) return platform::Status::Error("書庫に入れるファイルを探せません。", names.status().Text());
    for (const std::string& n : names.Value()) {
      const platform::Result<bool> isFile = store::FileAt(folder + n);
      if (!isFile) return isFile.status();  // never an archive without a file that may be there
      if (isFile.Value()) sources.push_back({folder + n, n});
    }
  } else {
    const platform::Result<bool> isFile = store::FileAt(file);
    if (!isFile) return isFile.status();
    if (isFile.Value()) sources.push_back({platform::ResolvePath(file), name});
  }
  if (sources.empty()) return platform::Status::Error("書庫に入れるファイルがありません。", file);
  platform::LzhResult r = platform::LzhPack(archive, sources);
  if (!r.ok) return platform::Status::Error("書庫を作成できません。", r.error);
  return {};
}

platform::LzhExtractResult ArchiveExtract(const std::string& archive, const std::string& destFolder,
                                          uint64_t maxBytes) {
  platform::LzhExtractResult r;
  try {
    r = platform::LzhExtract(archive, destFolder, maxBytes);
  } catch (const std::exception& e) {
    r.ok = false;
    r.error = e.what();
  }
  if (r.damaged) {
    // removed only as the file it is known to be
    if (const platform::Result<platform::FileLook> look = platform::LookAtName(archive, platform::LookHow::NoFollow);
        look && look.Value().IsFile())
      (void)platform::DeleteFile(archive);
  }
  return r;
}

std::string BackupFolderOf(const std::string& dataFolder) {
  std::string d = dataFolder;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::string parent = platform::FolderOfPath(d);
  return platform::IncludeTrailingSlash(parent) + AppFolderName + "保存/";
}

platform::Result<std::string> BackupArchiveName(const std::string& backupFolder, int32_t today) {
  const std::string date = Yyyymmdd(today);
  const std::string base = backupFolder + AppFolderName + "保存" + date;
  std::string archive = base + "/" + date + ".lzh";
  std::string candidate = base;
  for (int n = 1;; ++n) {
    // a name that cannot be looked at may hold an earlier backup: no name is proposed over it
    const platform::Result<bool> taken = store::FolderAt(candidate);
    if (!taken) return taken.status();
    if (!taken.Value()) break;
    const std::string suffix = "-" + std::to_string(n);
    candidate = base + suffix;
    archive = candidate + "/" + date + suffix + ".lzh";
  }
  return archive;
}

const char* const UserDataBackupDoneText = "終了したよ！！";

platform::Result<UserDataBackupDone> UserDataBackup(const std::function<bool(const std::string& question)>& ask) {
  const std::string data = platform::IncludeTrailingSlash(DataFolder.empty() ? fs::current_path().string() : DataFolder);
  const std::string backupFolder = BackupFolderOf(data);
  if (!platform::ForceDirectories(backupFolder))
    return platform::Status::Error("バックアップ用フォルダーを作れません。\n" + backupFolder);
  const platform::Result<std::string> named = BackupArchiveName(backupFolder, platform::Today());
  if (!named) return platform::Status::Error("バックアップに失敗しました。\n" + named.status().Text());
  const std::string& archive = named.Value();
  if (!ask || !ask("「Velmora」データーを\n" + archive + "\nに圧縮保存します。")) return UserDataBackupDone{};

  // Every file of the data folder, except the day-price files under 株価/. A
  // folder that cannot be listed ends the backup with a failure naming it: a
  // backup without its files would be told done. One this user may not list
  // holds none of the user's files: it is left out, and the result says so.
  std::vector<std::string> files;
  std::vector<platform::ListingSkip> leftOut;
  if (platform::Status st = FilesBelow(data, "", files, leftOut); !st)
    return platform::Status::Error("バックアップに失敗しました。\nデーターフォルダーを読めません。", st.Text());
  std::vector<platform::LzhSource> sources;
  for (const std::string& rel : files) {
    if (rel.rfind("株価/", 0) == 0 && IsDayPriceFile(platform::PathLeaf(rel))) continue;
    if ((data + rel).rfind(backupFolder, 0) == 0) continue;
    if (rel == platform::FolderLockFileName) continue;  // the running program's hold, not data
    sources.push_back({data + rel, rel});
  }

  const std::string folder = platform::FolderOfPath(archive);
  bool madeFolder = false;
  auto fail = [&](const std::string& why) -> platform::Result<UserDataBackupDone> {
    if (madeFolder) {
      (void)platform::DeleteFile(archive);  // (none made yet: nothing to remove)
      (void)platform::RemoveFolderIfEmpty(folder);
    }
    return platform::Status::Error("バックアップに失敗しました。\n" + why);
  };
  if (platform::Status made = platform::ForceDirectories(folder); !made) return fail("フォルダーを作れません: " + folder);
  if (const platform::Result<bool> isFolder = store::FolderAt(folder); !isFolder || !isFolder.Value())
    return fail("フォルダーを作れません: " + (isFolder ? folder : isFolder.status().Text()));
  madeFolder = true;
  platform::LzhResult packed = platform::LzhPack(archive, sources);
  if (!packed.ok) return fail(packed.error);
  std::vector<platform::LzhEntry> entries;
  platform::LzhResult check = platform::LzhTest(archive, &entries);
  if (!check.ok) return fail("書庫の読み返しに失敗しました: " + check.error);
  if (entries.size() != sources.size()) return fail("書庫の読み返しに失敗しました: ファイルの数が合いません");
  UserDataBackupDone done{true, {}};
  if (!leftOut.empty()) {
    done.leftOut = "次のフォルダーは中を調べられないため、バックアップに入れていません。";
    for (const platform::ListingSkip& s : leftOut) done.leftOut += "\n" + s.folder + "（" + platform::SystemReason(s.error) + "）";
  }
  return done;
}

std::string UserDataBackupDone::Text() const {
  std::string text = UserDataBackupDoneText;
  if (!leftOut.empty()) text.append("\n\n").append(leftOut);
  return text;
}
