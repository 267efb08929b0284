#pragma once
// Upload of collected day archives to the price-sharing service: the version
// check, the offer, the free remote names, the upload record and the FTP
// transfers. The FTP account is the user's own (ShareAccount.txt in the data
// folder); its password lives in the desktop keyring, never in a file.
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

// The user's account with the service and what the upload record publishes.
struct ShareAccountType {
  std::string FtpServer;  // "ftp://host[:port]"
  std::string FtpUser;
  std::string FtpProxy;   // a proxy for the upload ("http://host:port"); "" = direct
  std::string UserName;   // published only with Publish
  std::string Mail;       // published only with Publish
  bool Publish = false;
};
extern ShareAccountType ShareAccount;
extern const char* const ShareAccountFileName;  // "ShareAccount.txt"
// Reads the account file of the data folder (empty values when missing);
// fails, with empty values, when it is there but cannot be read.
platform::Status ShareAccountLoad();

// The account file as a window filled its fields from it (the price-loading
// settings window): its lines as read, and what the held-file gate holds of
// it. A save writes only over the file it read, while it is still that file.
struct ShareAccountHeld {
  store::SubjectHolder File;
  std::vector<std::string> Lines;  // the file's lines as read or last written (none: absent or unreadable)
};
// Reads the account file of the data folder into ShareAccount and `held`. A
// file that cannot be read fails, naming it: ShareAccount is then empty and
// `held` holds the file as left, so that no save goes over it.
platform::Status ShareAccountFill(ShareAccountHeld& held);
// The lines a save writes: `read` (the file's lines) with the values of the
// keys the window shows (FtpServer, FtpUser, UserName, Mail, Publish) set to
// `typed`'s, each where its line stands, and those the file lacks added at
// its end; every other line (comments, keys the program does not know or
// does not show, as FtpProxy) is kept as it is. With no lines read (a new
// file): the whole account, with its heading. The password is never written.
std::vector<std::string> ShareAccountLines(const std::vector<std::string>& read, const ShareAccountType& typed);
// Saves `typed` into the file `held` was filled from (ShareAccountLines):
// only while it is still what the fill read or this save last wrote, or
// still not there; otherwise refuses, naming the file, and writes nothing.
// A fill whose read failed saves nothing. After a save ShareAccount is
// `typed` (with the file's own proxy) and `held` holds what was written.
platform::Status ShareAccountSave(ShareAccountHeld& held, const ShareAccountType& typed);
// Whether such a refusal is because the file changed since the fill (the
// window may then offer to read it again).
bool ShareAccountFileChanged(const ShareAccountHeld& held);
// The keyring entry of the account's password.
std::string SharePasswordKey();
// Stores the password in the keyring; fails when there is no keyring (it is
// then kept for this run only).
platform::Status SharePasswordStore(const std::string& password);
// The password for this run: the keyring's, or the one asked once per run.
// False when the user gave none.
bool SharePassword(platform::Asker& ask, std::string& password);
// Whether an upload can be made: the service's web folder, the FTP server and
// the account are set.
bool ShareUploadConfigured();

// CA certificates for the FTP server's certificate ("" = the system's; tests).
extern std::string ShareFtpCaFile;

// The version the service distributes against ours: false (after telling the
// user) when this program is outdated.
bool VersionFileCheck(platform::Asker& ask);
// Whether distributed is newer than ours (both "digits[-revision]").
bool VersionOutdated(const std::string& distributed, const std::string& ours);

// The line of the upload record (what is published with an archive).
std::string UploadRecordLine();
void KabukaUploadOffer(platform::Asker& ask, uint8_t source, int32_t date, const std::string& archivePath);
void KabukaArchiveUpload(platform::Asker& ask, uint8_t source, const std::string& archivePath);

// FTP primitives: remote paths are "/dir/name" on the account's server.
platform::Status FtpFileUpload(platform::Asker& ask, const std::string& server, const std::string& user,
                               const std::string& password, const std::string& localFile,
                               const std::string& remotePath);
// Creates the remote folder and puts the index page from the data folder
// ("Tarnisk/index.html") into it. Fails when the folder was not created (it
// exists already, or the server refused).
platform::Status FtpDirMake(platform::Asker& ask, const std::string& server, const std::string& user,
                            const std::string& password, const std::string& remoteDir);

// The account, the CA file, a password asked this run and the consent to plain
// FTP back to none.
void ResetKabukaUpload();
inline const app::StateReset KabukaUploadReset{"prices/KabukaUpload", ResetKabukaUpload, app::AtFolderChange::LetGoAll()};
