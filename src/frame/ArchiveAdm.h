#pragma once
// Archive helpers over platform/Archive.h and the user-data backup command.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Archive.h"
#include "platform/Status.h"

// Packs `file` into the LZH archive `archive` (created when missing; a member
// of the same name is replaced) under its plain file name. The file-name part
// of `file` may hold the wildcards * and ?; every match is packed.
// Fails when nothing matches, an existing archive cannot be read whole (a
// read of it fails, or it is broken) or the archive cannot be written (an
// existing archive is then left as it was).
platform::Status ArchiveAdd(const std::string& file, const std::string& archive);

// Extracts every file of `archive` into `destFolder` under its plain file name
// (folders inside the archive are dropped). Members named with an absolute
// path or a ".." step are refused: nothing is ever written outside the folder.
// Never throws. A damaged archive (read whole and found truncated, with a CRC
// error, not an archive at all, for example a saved error page) is deleted,
// so the next read fetches it again; an archive that could not be read (a
// read of it failed: readError) is no damaged one and stays where it is, and
// so does one whose failure is on our side (a full disk, a folder that cannot
// be written) or a member refused for passing `maxBytes` (members are written
// up to that many bytes in all). The result says what happened (ok false
// with the reason).
platform::LzhExtractResult ArchiveExtract(const std::string& archive, const std::string& destFolder,
                                          uint64_t maxBytes = UINT64_MAX);

// The folder that holds the backups of the data folder `dataFolder`:
// on this system there is no drive, so the data folder's parent takes the
// drive's place: "/home/u/Velmora/" -> "/home/u/" + AppFolderName + "保存/".
std::string BackupFolderOf(const std::string& dataFolder);

// The archive name proposed for a backup on day number `today` in
// `backupFolder` (ends with "/"): backupFolder + AppFolderName + "保存" +
// YYYYMMDD + "/" + YYYYMMDD + ".lzh", or, when that folder exists,
// the first free "...YYYYMMDD-n/YYYYMMDD-n.lzh" (n = 1, 2, ...). A name
// that cannot be looked at is a failure naming it: no archive is proposed
// where an earlier backup may be.
platform::Result<std::string> BackupArchiveName(const std::string& backupFolder, int32_t today);

// The command "Cntl+Insバックアップ": asks through `ask` (the question names
// the archive), then packs the whole data folder (except the day-price files
// and archives "Y"/"N" + YYMMDD + ".csv"/".lzh" under "株価/", which can be
// fetched again) into the proposed archive and reads the archive back.
// `made` when that succeeded (the window then says Text()), not when the user
// declined; a failure says what failed and leaves no archive. A folder of
// the data folder that this user may not list (a lost+found of a drive,
// another user's folder) is left out, and `leftOut` names it; one that
// cannot be listed for another reason (an I/O error) fails the backup.
struct UserDataBackupDone {
  bool made = false;
  std::string leftOut;  // the folders left out, for the user; "" when none
  // What the window says: UserDataBackupDoneText, and the folders left out.
  std::string Text() const;
};
platform::Result<UserDataBackupDone> UserDataBackup(const std::function<bool(const std::string& question)>& ask);
extern const char* const UserDataBackupDoneText;  // "終了したよ！！"
