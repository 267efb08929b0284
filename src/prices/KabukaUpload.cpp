/*
 * Sends the day's price archive and a one-line text record to a sharing service by FTP, and keeps
 * the account this needs. The offer asks the user and then starts the upload, which gets the
 * password, writes the record, looks over HTTP for a file name not yet in use, renames the local
 * files to it, sends them and renames the archive back. The transfers share one answer about
 * unencrypted FTP, held in file-level state while an upload scope is open. The account lives in a
 * text file that is edited line by line, while the password goes to the keyring or stays in memory
 * for the run.
 */
#include "prices/KabukaUpload.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Journal.h"
#include "platform/Secrets.h"
#include "platform/Shell.h"
#include "prices/KabukaGtState.h"
#include "prices/KabukaPage.h"
#include "store/HttpGet.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

ShareAccountType ShareAccount;
const char* const ShareAccountFileName = "ShareAccount.txt";
std::string ShareFtpCaFile;

namespace {

// Kept for the run: a password asked for (no keyring).
std::string g_runPassword;

// The user's answer to plain FTP with a server that offers no TLS. It holds
// for that server within one upload (the archive, its record and the year
// folder); outside an upload, for one transfer.
struct PlainConsent {
  // The server the answer belongs to; FtpSession starts again at "not asked" when it is called
  // with a different one.
  std::string server;
  int answer = 0;  // 1 agreed, -1 declined, 0 not asked yet
};
PlainConsent g_plain;
int g_uploadDepth = 0;

// Scopes nest: KabukaArchiveUpload opens the outer one and each FtpSession an inner one. The
// answer is cleared only as the depth leaves or returns to 0, so it lasts through the transfers of
// one upload, and the destructor covers the early returns too.
struct UploadScope {
  UploadScope() {
    if (g_uploadDepth++ == 0) g_plain = {};
  }
  ~UploadScope() {
    if (--g_uploadDepth == 0) g_plain = {};
  }
};

// Bit 8 of the source selects N, whatever the other bits are; the letter becomes part of the
// remote folder name.
char LetterOf(uint8_t source) { return (source & 8) ? 'N' : 'Y'; }

// The first line of a downloaded file; the failure where it cannot be read.
platform::Result<std::string> FirstLineOf(const std::string& path) {
  std::string bytes;
  if (platform::Status read = platform::ReadWholeFile(path, bytes); !read) return read;
  // Without a line end the search gives npos and substr takes the whole text, so a one-line file
  // needs no line feed. An empty file gives an empty line, not a failure.
  const size_t e = bytes.find_first_of("\r\n");
  return platform::SjisToUtf8(bytes.substr(0, e));
}

// One FTP session with `server`: TLS first; plain only after the user agreed
// for this server in this upload.
platform::FtpUploadResult FtpSession(platform::Asker& ask, const std::string& server,
                                     const std::function<platform::FtpUploadResult(const platform::FtpOptions&)>& run) {
  // For a transfer outside an upload this is the outermost scope, so the answer is dropped when
  // the session ends.
  UploadScope scope;
  if (g_plain.server != server) g_plain = {server, 0};
  platform::FtpOptions opt;
  opt.caFile = ShareFtpCaFile;
  opt.proxy = Trim(ShareAccount.FtpProxy);
  opt.createDirs = false;
  // Once the user has agreed, later sessions of the same upload go straight to plain FTP without
  // trying TLS again.
  opt.tls = g_plain.answer != 1;
  platform::FtpUploadResult r = run(opt);
  // The question is put only while the answer is 0. After a refusal the later transfers return the
  // NoTls failure without asking again, and callers read that failure as the user's no.
  if (r.failure == platform::FtpFailure::NoTls && g_plain.answer == 0) {
    g_plain.answer = ask.YesNo(
                         "株価Corvalleのサーバーは暗号化（TLS）に対応していません。\r\r"
                         "アカウント・パスワードと株価ファイルが暗号化されずに送られます。\r送信しますか？")
                         ? 1
                         : -1;
    if (g_plain.answer != 1) return r;
    opt.tls = false;
    // The same transfer is run a second time, so `run` must be repeatable; the callers here only
    // pass their arguments on.
    r = run(opt);
  }
  return r;
}

std::string ServerUrl() {
  std::string s = Trim(ShareAccount.FtpServer);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

platform::FtpUploadResult FtpPut(platform::Asker& ask, const std::string& server, const std::string& user,
                                 const std::string& password, const std::string& localFile,
                                 const std::string& remotePath) {
  return FtpSession(ask, server, [&](const platform::FtpOptions& opt) {
    return platform::FtpUpload(localFile, server + remotePath, user, password, opt);
  });
}

void Wait(int ms) {
  if (CollectWaitLink) CollectWaitLink(ms);
}

// The limit counts Shift-JIS bytes, not characters, so a name in full-width characters, at two
// bytes each, keeps at most ten.
std::string Cut20(const std::string& s) { return platform::CutToSjisBytes(Trim(s), 20); }

}  // namespace

// The consent and the run's password are cleared along with the account, since both belong to the
// server and user that were set. The keyring entry is not touched.
void ResetKabukaUpload() {
  ShareAccount = ShareAccountType{};
  ShareFtpCaFile.clear();
  g_runPassword.clear();
  g_plain = {};
}

// ---- account ------------------------------------------------------------------------

namespace {

// The key and value of a line of the account file: "key = value"; false for
// an empty line, a comment (#) or a line without "=".
bool AccountLineKey(const std::string& raw, std::string& key, std::string& value) {
  const std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return false;
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  // Only the first "=" divides the line, so a value may itself contain one: "FtpProxy = a=b" gives
  // the value "a=b".
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

void AccountLinesTake(const std::vector<std::string>& lines, ShareAccountType& a) {
  // Starting from a blank account means a key missing from the file ends up empty rather than
  // keeping an older value. When a key occurs twice the later line wins, and unknown keys are
  // passed over.
  a = ShareAccountType{};
  for (const std::string& raw : lines) {
    std::string k, v;
    if (!AccountLineKey(raw, k, v)) continue;
    if (k == "FtpServer") a.FtpServer = v;
    else if (k == "FtpUser") a.FtpUser = v;
    else if (k == "FtpProxy") a.FtpProxy = v;
    else if (k == "UserName") a.UserName = v;
    else if (k == "Mail") a.Mail = v;
    else if (k == "Publish") a.Publish = v == "1";
  }
}

std::string AccountFilePath() { return platform::ResolvePath(DataFolder + ShareAccountFileName); }

}  // namespace

platform::Status ShareAccountLoad() {
  // The account is emptied first, so a failed load leaves no data of an earlier one. A file that
  // does not exist is a success with an empty account.
  ShareAccount = ShareAccountType{};
  std::vector<std::string> lines;
  const std::string path = AccountFilePath();
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  if (look.Value().Absent()) return {};
  if (platform::Status st = platform::ReadTextLines(path, lines); !st) return st;
  AccountLinesTake(lines, ShareAccount);
  return {};
}

// Fills the account for editing and keeps in `held` what was read, which ShareAccountSave and
// ShareAccountFileChanged later work from. The lines are kept whole, comments and unknown keys
// included, because saving edits them in place.
platform::Status ShareAccountFill(ShareAccountHeld& held) {
  ShareAccount = ShareAccountType{};
  held.Lines.clear();
  const std::string path = AccountFilePath();
  held.File.FillText(path);
  std::vector<std::string> lines;
  const platform::Result<store::FileSeen> seen = store::HeldTextRead(path, lines);
  if (!seen) {
    const platform::Status failed = platform::Status::Error(
        "アカウントのファイルを読み込めません。", seen.status().Detail().empty() ? path : seen.status().Detail());
    // The failure is recorded in `held` as well as returned, with the lines and the account left
    // empty.
    held.File.FileRead(path, store::FileHold::Left, failed.Text());
    return failed;
  }
  held.File.FileRead(path, seen.Value());
  held.Lines = std::move(lines);
  AccountLinesTake(held.Lines, ShareAccount);
  return {};
}

// Merges the typed values into the lines read. With no lines it builds a new file; otherwise it
// rewrites only the lines whose value differs and leaves comments, order and unknown keys alone.
// The proxy is not among the compared keys, so an existing proxy line passes through unchanged.
std::vector<std::string> ShareAccountLines(const std::vector<std::string>& read, const ShareAccountType& typed) {
  // This needs to be a named variable: Shown keeps references, and a temporary string would be
  // gone before the table is used.
  const std::string publish = typed.Publish ? "1" : "0";
  struct Shown {
    const char* key;
    const std::string& value;
    bool same(const std::string& v) const {
      // Publish is compared as a switch, so a line saying "no" already matches an unticked box and
      // is not rewritten as "0".
      return key == std::string("Publish") ? (v == "1") == (value == "1") : v == value;
    }
  };
  const Shown shown[] = {{"FtpServer", typed.FtpServer},
                         {"FtpUser", typed.FtpUser},
                         {"UserName", typed.UserName},
                         {"Mail", typed.Mail},
                         {"Publish", publish}};
  if (read.empty()) {
    std::vector<std::string> lines = {"# 株価Corvalle アップロード用アカウント（パスワードはキーリングに保存）"};
    for (const Shown& s : shown) {
      lines.push_back(std::string(s.key) + " = " + s.value);
      // The window has no proxy field, so in a new file the line is written only when there is a
      // proxy, right after the user.
      if (s.key == std::string("FtpUser") && !typed.FtpProxy.empty()) lines.push_back("FtpProxy = " + typed.FtpProxy);
    }
    return lines;
  }
  std::vector<std::string> lines = read;
  bool found[std::size(shown)] = {};
  for (std::string& raw : lines) {
    std::string k, v;
    if (!AccountLineKey(raw, k, v)) continue;
    // The loop does not stop at a match in an earlier line, so a key written twice is brought to
    // the new value in both places. Otherwise the old value in the later line would win at the
    // next load.
    for (size_t i = 0; i < std::size(shown); ++i) {
      if (k != shown[i].key) continue;
      found[i] = true;
      // a line that says what the window shows stays as it is written
      if (!shown[i].same(v)) raw = k + " = " + shown[i].value;
    }
  }
  // a key the file lacks is added only where its value says more than none
  for (size_t i = 0; i < std::size(shown); ++i)
    if (!found[i] && !shown[i].same(std::string(shown[i].key) == "Publish" ? "0" : ""))
      lines.push_back(std::string(shown[i].key) + " = " + shown[i].value);
  return lines;
}

// Checks the target, builds the new lines, encodes them and writes, in that order, so that text
// which cannot be encoded stops the save before the file is touched. The account in memory changes
// only in the callback after the write.
platform::Status ShareAccountSave(ShareAccountHeld& held, const ShareAccountType& typed) {
  const store::WriteSubject& file = held.File.Subject();
  if (platform::Status st = store::SubjectKindCheck(file, store::SubjectKind::Text); !st) return st;
  if (platform::Status st = store::SubjectFolderCheck(file); !st) return st;
  // the proxy (no field of the window's) is the file's own, as read
  ShareAccountType saved = typed;
  ShareAccountType read;
  AccountLinesTake(held.Lines, read);
  saved.FtpProxy = read.FtpProxy;
  std::vector<std::string> lines = ShareAccountLines(held.Lines, saved);
  const platform::Result<std::string> bytes = platform::SjisLines(lines);
  if (!bytes) return platform::Status::Error(bytes.status().Message(), file.File());
  if (platform::Status st = store::HeldFileWrite(file, file.File(), bytes.Value()); !st) return st;
  // held as what was written once it is on disk
  platform::WhenWritten(
      [&held, path = file.File(), written = bytes.Value(), lines = std::move(lines), saved]() mutable {
        // The callback holds `held` by reference, so that object must still exist when the write
        // completes. If it has since been filled from another file, the result of this write must
        // not overwrite that state.
        if (held.File.Subject().File() != path) return;
        held.File.FileWritten(path, written);
        held.Lines = std::move(lines);
        ShareAccount = saved;
      });
  return {};
}

bool ShareAccountFileChanged(const ShareAccountHeld& held) {
  const store::WriteSubject& file = held.File.Subject();
  return store::FileChangedSinceFill(file, file.File());
}

std::string SharePasswordKey() { return "price-share:" + ShareAccount.FtpUser + "@" + ServerUrl(); }

platform::Status SharePasswordStore(const std::string& password) {
  // Kept for the run before the keyring is tried, so the password still works in this session when
  // the function reports a failure.
  g_runPassword = password;
  if (platform::Secrets().Write(SharePasswordKey(), password) == platform::SecretStatus::Ok) return {};
  return platform::Status::Error("パスワードをキーリングに保存できません。", SharePasswordKey());
}

// Tries the password held for the run, then the keyring, then the user, and keeps what it finds
// for the run. A typed password is not written to the keyring here; SharePasswordStore does that.
// An empty or cancelled answer returns false and leaves the held one empty.
bool SharePassword(platform::Asker& ask, std::string& password) {
  if (!g_runPassword.empty()) {
    password = g_runPassword;
    return true;
  }
  std::string v;
  if (platform::Secrets().Read(SharePasswordKey(), v) == platform::SecretStatus::Ok && !v.empty()) {
    password = g_runPassword = v;
    return true;
  }
  auto answer =
      ask.Password("株価Corvalle", "アカウント「" + ShareAccount.FtpUser + "」のパスワードを入力して下さい。");
  if (!answer || answer->empty()) return false;
  password = g_runPassword = *answer;
  return true;
}

bool ShareUploadConfigured() {
  const std::string s = ServerUrl();
  return !KabukaShareBaseUrl().empty() && s.rfind("ftp://", 0) == 0 && s.size() > 6 &&
         !Trim(ShareAccount.FtpUser).empty();
}

// ---- version --------------------------------------------------------------------------

bool VersionOutdated(const std::string& distributed, const std::string& ours) {
  if (distributed == ours) return false;
  // Splits at the first "-": "8.30-2" gives the base "8.30" and revision 2. A missing revision, or
  // one that is no integer, counts as 0, so "8.30" is older than "8.30-1".
  auto split = [](const std::string& v, std::string& base, int64_t& rev) {
    const size_t d = v.find('-');
    base = Trim(v.substr(0, d));
    rev = 0;
    if (d != std::string::npos) {
      int32_t r = 0;
      if (TryStrToInt(Trim(v.substr(d + 1)), r)) rev = r;
    }
  };
  std::string b1, b2;
  int64_t r1, r2;
  split(distributed, b1, r1);
  split(ours, b2, r2);
  // Revisions are compared only under the same base text: "8.30-3" against "8.30-2" is outdated.
  // With different bases the numbers decide and revisions play no part, so a distributed "8.3"
  // beats our "8.2-5".
  if (b1 == b2) return r1 > r2;
  double n1 = 0, n2 = 0;
  // A version that is no number is not taken as newer.
  if (!TryStrToFloat(b1, n1) || !TryStrToFloat(b2, n2)) return false;
  return n1 >= n2;
}

bool VersionFileCheck(platform::Asker& ask) {
  // The check is passed by (true) where its scratch file cannot be looked at
  // or removed, as where the service has no version file.
  const std::string local = DataFolder + "株価/VerData.txt";
  const platform::Result<platform::FileLook> left = platform::LookAt(local);
  if (!left || (!left.Value().Absent() && !platform::DeleteFile(local))) return true;
  const std::string base = KabukaShareBaseUrl();
  if (base.empty()) return true;
  // The download's result is not looked at; whether a file now stands at the local path tells.
  // That is why an old copy has to be gone before this point.
  UrlDownload((base.back() == '/' ? base.substr(0, base.size() - 1) : base) + "/Kabuka/VerData.txt", local);
  const platform::Result<platform::FileLook> got = platform::LookAt(local);
  if (!got || !got.Value().IsFile()) return true;
  const platform::Result<std::string> first = FirstLineOf(local);
  (void)platform::DeleteFile(local);  // a scratch copy: the next check replaces it
  if (!first) return true;  // a version file that cannot be read: no check
  std::string line = first.Value();
  // The version is what follows the marker up to the comma, and the label is the rest: after the
  // marker, "8.30-2,May" gives version "8.30-2" and label "May". Without a comma the whole
  // remainder is the version and the label is empty.
  const size_t p = line.find("配信");
  if (p == std::string::npos) return true;
  line.erase(0, p + std::string("配信").size());
  const size_t comma = line.find(',');
  const std::string distributed = Trim(line.substr(0, comma));
  const std::string label = comma == std::string::npos ? std::string() : line.substr(comma + 1);
  if (distributed.empty()) return true;
  // Only the part after the first "r" is compared, so a text such as "Ver8.30" counts as "8.30"; a
  // text without an "r" is used whole.
  const size_t r = VersionText.find('r');
  const std::string ours = r == std::string::npos ? VersionText : VersionText.substr(r + 1);
  if (!VersionOutdated(distributed, ours)) return true;
  ask.Inform("最新の「Velmora」は、ＶＥＲ" + distributed + "「" + label + "」です。\r\r貴方の「Velmora」は" + ours +
             "「" + EditionCaption + "」です。\r\r必須更新で、最新の「Velmora」にバージョンアップを行ってください。");
  ask.Inform("株価ファイルの株価CorvalleへのＵＰ－ＬＯＡＤは行わずに \r株価データーの読込みに進みます。");
  // The only false result: a newer version was clearly read, and the user has been told that the
  // upload is skipped.
  return false;
}

// ---- record and offer -------------------------------------------------------------------

std::string UploadRecordLine() {
  // Builds the one line that goes out with the archive. Name and mail stay empty unless the user
  // chose to publish them, while the version and the time are put in either way.
  const auto& a = ShareAccount;
  std::string name, mail;
  if (a.Publish) {
    name = Cut20(a.UserName);
    const std::string m = Trim(a.Mail);
    const size_t at = m.find('@');
    // Each side of the "@" is cut to 20 bytes by itself, so a long name before it cannot push out
    // the sign or the domain.
    if (at != std::string::npos) mail = Cut20(m.substr(0, at)) + "@" + Cut20(m.substr(at + 1));
    else mail = Cut20(m);
  }
  const size_t r = VersionText.find('r');
  const std::string ver = r == std::string::npos ? VersionText : VersionText.substr(r + 1);
  const double now = platform::Now();
  const int32_t today = static_cast<int32_t>(now);
  const int32_t secs = platform::TimeOfDaySeconds();
  char hm[8];
  // 34260 seconds give 09:31: 34260 / 3600 is 9, and 34260 / 60 is 571, which leaves 31 after
  // whole hours. Five characters and the terminator fit the buffer.
  std::snprintf(hm, sizeof hm, "%02d:%02d", secs / 3600 % 24, secs / 60 % 60);
  return name + ",　" + mail + ",  VelmoraＶＥＲ" + ver + ",　Ｕ／Ｌ日時：" + DateToYy(today) + "/" +
         DateToMm(today) + "/" + ZeroPad2(DayOf(today)) + "/" + hm;
}

namespace {
// Whether the day archive is there to be offered and sent: not when that
// cannot be told (nothing is sent then).
bool ArchiveThere(const std::string& path) {
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  return look && look.Value().IsFile();
}
}  // namespace

// Asks whether to send the archive. Yes uploads at once, OK opens the manual and asks a second
// time, and another answer sends nothing. The window's panel is closed on the way out of these
// branches, and each use of a window link first checks that the window exists and the link is set.
void KabukaUploadOffer(platform::Asker& ask, uint8_t source, int32_t date, const std::string& archivePath) {
  const auto& o = KabukaStatus;
  auto& w = KabuGetWindow;
  for (int32_t r : {200, 215, 230, 245, 260, 275, 280}) KabukaBlank(o.Left + 50, o.TextTop + r, 87);
  KabukaText(o.Left + 50, o.TextTop + 20, "株価アップロード");
  const std::string note = "（株価Corvalleへ株価をＵＰ－Ｌｏａｄする時は、\r最新Ｖｅｒの「Velmora」をご使用下さい。）";
  // An archive that is not there, or cannot be looked at, is not offered.
  if (!ArchiveThere(archivePath)) {
    if (KabuGetFormExists() && w.UploadPanel) w.UploadPanel(true, "", note);
    if (KabuGetFormExists() && w.UploadPanel) w.UploadPanel(false, "", "");
    return;
  }
  const std::string caption = (source & 8) ? "日経マネー日足株価" : "日足Ｙ株価";
  if (KabuGetFormExists() && w.SetCaption) w.SetCaption(caption);
  const std::string m = "貴方が、本日(" + DateToYymmdd(date) + ")の" + caption + "収集の第一番でした。\r\r株価Corvalleに本日の「" +
                        caption + "」のＵＰＬＯＡＤをお願いします。\r\rＵｐＬｏａｄは、「はい(Ｙ)」ボタンで自動で行われます。\r\r";
  // What goes out with the archive, shown before the user agrees.
  const std::string published = "公開される内容：\r" + UploadRecordLine() + "\r\r";
  if (KabuGetFormExists() && w.UploadPanel)
    w.UploadPanel(true,
                  m + published + "ご使用の機材環境によっては、セキュリティソフトの一時待避を\r必要とされる場合があります。",
                  note);
  const platform::DialogResult a =
      ask.Choose(m + published + "マニュアルを参照してからＵＰＬＯＡＤする時は「ＯＫ」ボタンを押して下さい。\r\r" +
                     "（株価CorvalleへＹ株価をＵＰ－Ｌｏａｄする時は、\r最新Ｖｅｒの「Velmora」をご使用下さい。）",
                 "株価Corvalleアップロード",
                 {platform::DialogResult::Yes, platform::DialogResult::Ok, platform::DialogResult::Abort});
  if (a == platform::DialogResult::Yes) {
    // Looked at again because the file may have gone while the question stood open.
    if (ArchiveThere(archivePath)) {
      KabukaArchiveUpload(ask, source, archivePath);
      // The pause leaves the final status text on view before the panel is closed.
      Wait(2000);
    }
  } else if (a == platform::DialogResult::Ok) {
    const std::string help = WebUrl(webhost::Help, "upload.html");
    if (!help.empty()) platform::OpenWebPage(help);
    const platform::DialogResult b = ask.Choose(
        "株価CorvalleにＵＰＬＯＡＤをお願いします。\rＵｐＬｏａｄは、「ＯＫ」ボタンで自動で行われます。\r\r" + note,
        "株価Corvalleアップロード", {platform::DialogResult::Ok, platform::DialogResult::Abort});
    if (b == platform::DialogResult::Ok && ArchiveThere(archivePath)) {
      KabukaArchiveUpload(ask, source, archivePath);
      Wait(2000);
    }
  }
  if (KabuGetFormExists() && w.UploadPanel) w.UploadPanel(false, "", "");
}

// ---- upload --------------------------------------------------------------------------------

platform::Status FtpFileUpload(platform::Asker& ask, const std::string& server, const std::string& user,
                               const std::string& password, const std::string& localFile,
                               const std::string& remotePath) {
  // Goes through FtpPut and so may ask about plain FTP. The printer of messages is the caller: the
  // status carries the remote path and the server's error text.
  const platform::FtpUploadResult r = FtpPut(ask, server, user, password, localFile, remotePath);
  if (r.ok) return {};
  return platform::Status::Error("ファイルをアップロードできません。", remotePath + "（" + r.error + "）");
}

platform::Status FtpDirMake(platform::Asker& ask, const std::string& server, const std::string& user,
                            const std::string& password, const std::string& remoteDir) {
  // Uses the same session wrapper as the file transfers, so an answer given while making the
  // folder also holds for the archive and record that follow.
  const platform::FtpUploadResult r = FtpSession(ask, server, [&](const platform::FtpOptions& opt) {
    return platform::FtpMakeDir(server, remoteDir, user, password, opt);
  });
  if (!r.ok) return platform::Status::Error("ディレクトリを作成できません。", remoteDir + "（" + r.error + "）");
  // The index page comes from the data folder only.
  const std::string index = platform::ResolvePath(DataFolder + "Tarnisk/index.html");
  // The folder is made; a missing index page there (or one that cannot be
  // looked at) is no reason to say otherwise.
  const platform::Result<platform::FileLook> page = platform::LookAt(index);
  // The result of this transfer is dropped on purpose: the folder exists by now, and that is what
  // the return value reports.
  if (page && page.Value().IsFile()) (void)FtpFileUpload(ask, server, user, password, index, remoteDir + "/index.html");
  return {};
}

namespace {

// Unknown is kept apart from Free so that a failed check cannot lead to overwriting a file on the
// service.
enum class Probe { Free, Taken, Unknown };

// A scratch file removed when it is there; one that cannot be looked at
// stays (the next probe or upload removes it before it writes).
void ScratchDrop(const std::string& path) {
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (look && !look.Value().Absent()) (void)platform::DeleteFile(path);
}

Probe ProbeName(const std::string& url, const std::string& probePath) {
  // A probe left from before would be taken for the answer.
  const platform::Result<platform::FileLook> left = platform::LookAt(probePath);
  if (!left || (!left.Value().Absent() && !platform::DeleteFile(probePath))) return Probe::Unknown;
  // Asks for the name by HTTP at the address where a file already shared would be found. Statuses
  // 404 and 410 mean free; no response, or an error such as 500, leaves the result at Unknown.
  const platform::HttpGetResult r = platform::HttpGetToFile(url, probePath);
  Probe p = Probe::Unknown;
  if (!r.responded) {
    p = Probe::Unknown;
  } else if (r.status == 404 || r.status == 410) {
    p = Probe::Free;
  } else if (r.Ok()) {
    // an answer that cannot be read tells nothing of the name
    const platform::Result<std::string> line = FirstLineOf(probePath);
    if (!line) p = Probe::Unknown;
    else p = line.Value().empty() || line.Value().find("404 Not Found") != std::string::npos ? Probe::Free : Probe::Taken;
  }
  ScratchDrop(probePath);
  return p;
}

// Clears the five status lines that the upload writes its progress and failure texts to, so that a
// shorter text does not leave the end of a longer one behind.
void StatusBlank() {
  const auto& o = KabukaStatus;
  for (int32_t r : {100, 120, 140, 160}) KabukaBlank(o.Left + 50, o.AreaTop + r, 120);
  KabukaBlank(o.Left + 50, o.AreaTop + 180, 110);
}

}  // namespace

// Runs the whole upload in four steps. Returns before the renaming leave the archive under its own
// name; after it, the transfer loop is left by break only, so the steps below it that restore the
// name and drop the record run on success, refusal and failure alike.
void KabukaArchiveUpload(platform::Asker& ask, uint8_t source, const std::string& archivePath) {
  const UploadScope scope;  // an answer to plain FTP holds for this upload only
  const auto& o = KabukaStatus;
  if (!ShareUploadConfigured()) {
    ask.Inform("株価Corvalleのアカウントが設定されていません。\r「株価読込設定」で設定して下さい。");
    return;
  }
  std::string password;
  if (!SharePassword(ask, password)) return;
  const char letter = LetterOf(source);
  // The year folder follows the date of the prices being read, not today's date.
  const std::string year = DateToYyyy(KabukaYomikomiDate);
  const std::string server = ServerUrl();
  // The record takes the archive's name without its extension: "day.lzh" gives "dayUpload.Txt" in
  // the same folder.
  const std::string bare = DelExt(archivePath);
  const std::string recordPath = bare + "Upload.Txt";

  // 1. the record
  // The record replaces one left from before.
  if (!platform::WriteTextLines(recordPath, {UploadRecordLine()})) {
    ask.Warn("アップロード記録「" + platform::PathLeaf(recordPath) + "」を書き込めません。");
    return;
  }
  // 2. free names on the service
  std::string base = KabukaShareBaseUrl();
  if (!base.empty() && base.back() == '/') base.pop_back();
  const std::string folder = std::string("/Kabuka") + letter + "/" + year + "/";
  std::string archiveName = platform::PathLeaf(archivePath), recordName = platform::PathLeaf(recordPath);
  std::string remoteArchive, remoteRecord;
  const std::string probePath = DataFolder + "株価/Upload.Txt";
  // The first round tries the archive's own name, later ones add a number: "day.lzh", "day-1.lzh",
  // "day-2.lzh" and so on to 99. At 100 the result is forced to Unknown, which ends the loop with
  // the warning below.
  for (int n = 0;; ++n) {
    if (n > 0) {
      // Built from the original name in each round, so the numbers do not pile up as "day-1-2".
      // The record gets the same number, which keeps the pair recognisable on the service.
      archiveName = platform::PathLeaf(bare) + "-" + std::to_string(n) + ".lzh";
      recordName = platform::PathLeaf(bare) + "-" + std::to_string(n) + "Upload.Txt";
    }
    const Probe p = n > 99 ? Probe::Unknown : ProbeName(base + folder + archiveName, probePath);
    StatusBlank();
    if (p == Probe::Unknown) {
      // A name that cannot be checked is never taken as free.
      (void)platform::DeleteFile(recordPath);  // rewritten by the next upload
      ask.Warn(
          "株価Corvalleに接続できないため、同じ名前のファイルがあるか確かめられません。\r"
          "アップロードは行いませんでした。");
      return;
    }
    if (p == Probe::Free) break;
  }
  // The FTP path has "/public_html" in front of the folder while the HTTP address probed above
  // does not; the two must otherwise stay the same, or the check would look at another place.
  remoteArchive = "/public_html" + folder + archiveName;
  remoteRecord = "/public_html" + folder + recordName;
  const std::string localArchive = platform::FolderPrefixOf(archivePath) + archiveName;
  const std::string localRecord = platform::FolderPrefixOf(archivePath) + recordName;
  // The files go up under their free names, renamed for the upload.
  platform::Status renamed;
  // A default status counts as success, so when the original name is free nothing is renamed and
  // the upload goes on. The record is renamed only if the archive could be.
  if (localArchive != archivePath) renamed = platform::RenameFile(archivePath, localArchive);
  if (renamed && localRecord != recordPath) renamed = platform::RenameFile(recordPath, localRecord);
  if (!renamed) {
    StatusBlank();
    std::string left;
    // This matters when the archive was renamed and the record then failed: the archive has to get
    // its own name back before returning.
    if (localArchive != archivePath) {
      // Renamed back only where it is known to stand under the upload name.
      const platform::Result<platform::FileLook> moved = platform::LookAt(localArchive);
      if (!moved) {
        left = "\r" + moved.status().Text() + "\r株価ファイルは「" + platform::PathLeaf(localArchive) +
               "」の名前で残っている場合があります。";
      } else if (!moved.Value().Absent()) {
        (void)platform::RenameFile(localArchive, archivePath);
      }
    }
    ask.Warn(renamed.Text() + "\rアップロードは行いませんでした。" + left);
    return;
  }

  // 3. upload
  KabukaText(o.Left + 50, o.AreaTop + 120, "株価ファイルのアップロード中です。");
  KabukaText(o.Left + 50, o.AreaTop + 140, "このまま、暫くお待ち下さい。");
  // The year folder is made whenever it is missing (it is refused when it exists).
  const std::string yearDir = "/public_html/Kabuka" + std::string(1, letter) + "/" + year;
  // A failure is not reported, since an existing folder is refused as well; a real connection
  // problem shows up again in the transfer below. The first question about plain FTP can appear
  // here.
  if (FtpDirMake(ask, server, ShareAccount.FtpUser, password, yearDir))
    ask.InformAt(yearDir + "\rディレクトリの作成が終了しました．", "", {50, 300});
  const std::vector<platform::DialogResult> yesOkAbort = {platform::DialogResult::Yes, platform::DialogResult::Ok,
                                                          platform::DialogResult::Abort};
  // Set once the archive is through, so a repeat caused by the record does not send the archive
  // again.
  bool archiveUp = false;
  for (;;) {
    if (!archiveUp) {
      const platform::FtpUploadResult r =
          FtpPut(ask, server, ShareAccount.FtpUser, password, localArchive, remoteArchive);
      KabukaBlank(o.Left + 50, o.AreaTop + 140, 140);
      if (r.ok) {
        archiveUp = true;
      } else if (r.failure == platform::FtpFailure::LoginRefused) {
        // Forgets the refused password, so the next upload reads the keyring again or asks. There
        // is no retry here, because this run would only send the same password.
        g_runPassword.clear();
        KabukaText(o.Left + 50, o.AreaTop + 120, "株価ファイルのアップロードに失敗しました。", platform::clRed);
        ask.Warn(
            "株価Corvalleのアカウントまたはパスワードが受け付けられませんでした。\r"
            "「株価読込設定」で確かめて下さい。");
        break;
      } else if (r.failure == platform::FtpFailure::NoTls) {
        // Left without a failure text, as the user made this choice in the question of FtpSession.
        break;  // the user did not agree to plain FTP
      } else {
        KabukaText(o.Left + 50, o.AreaTop + 120, "株価ファイルのアップロードに失敗しました。", platform::clRed);
        KabukaText(o.Left + 50, o.AreaTop + 140, "セキュリティーソフトがＵｐＬｏａｄを妨げている場合があります。", platform::clNavy);
        KabukaText(o.Left + 50, o.AreaTop + 160, "セキュリティーソフトの設定を一時解除してもう一度試してみて下さい。", platform::clNavy);
        KabukaText(o.Left + 50, o.AreaTop + 180, "セキュリティーソフトの一時解除についてはマニュアルを参照下さい。", platform::clNavy);
        const platform::DialogResult a = ask.Choose(
            "株価ファイルのＵＰＬＯＡＤの再実行を行います。\r\rセキュリティーソフトの解除を行ってください。\r\r"
            "マニュアルを参照してからＵＰＬＯＡＤする時は「ＯＫ」ボタンを押して下さい。",
            "株価Corvalleアップロード", yesOkAbort);
        StatusBlank();
        // Leaves only the loop, so the renaming back below still takes place.
        if (a == platform::DialogResult::Abort) break;
        // OK opens the manual and asks once more before the retry, while Yes goes straight to the
        // next round.
        if (a == platform::DialogResult::Ok) {
          const std::string help = WebUrl(webhost::Help, "upload.html");
          if (!help.empty()) platform::OpenWebPage(help);
          const platform::DialogResult b = ask.Choose(
              "株価Corvalleに本日の「Ｙ株価」のＵＰＬＯＡＤをお願いします。\rＵｐＬｏａｄは、「ＯＫ」ボタンで自動で行わ"
              "れます。\r\r"
              "（株価CorvalleへＹ株価をＵＰ－Ｌｏａｄする時は、\r最新Ｖｅｒの「Velmora」をご使用下さい。）",
              "株価Corvalleアップロード", {platform::DialogResult::Ok, platform::DialogResult::Abort});
          if (b == platform::DialogResult::Abort) break;
          KabukaText(o.Left + 50, o.AreaTop + 100, "株価ファイルのアップロード中です。");
          KabukaText(o.Left + 50, o.AreaTop + 120, "このまま、暫くお待ち下さい。");
        }
        continue;
      }
    }
    // Sent only after the archive, so a record on the service does not announce an archive that
    // failed to arrive.
    const platform::FtpUploadResult rr = FtpPut(ask, server, ShareAccount.FtpUser, password, localRecord, remoteRecord);
    KabukaBlank(o.Left + 50, o.AreaTop + 120, 60);
    if (rr.ok) {
      KabukaText(o.Left + 50, o.AreaTop + 120, "アップロードが終了しました。          ", platform::clGreen);
      KabukaBlank(o.Left + 50, o.AreaTop + 20, 39);
      break;
    }
    // The archive is up, its record is not: the user decides whether to try again.
    const platform::DialogResult a = ask.Choose(
        "株価ファイルはアップロードしましたが、アップロード記録のＵＰＬＯＡＤに失敗しました。\r\r再実行しますか？",
        "株価Corvalleアップロード", {platform::DialogResult::Yes, platform::DialogResult::Abort});
    // Yes goes round again with archiveUp set, so only the record is repeated.
    if (a != platform::DialogResult::Yes) break;
  }
  // 4. the archive keeps its own name; the record is not kept
  if (localArchive != archivePath) {
    // The number was needed only for the remote name. If the file cannot be renamed back, the user
    // is told the name it now has, since later code would look for the original one.
    if (platform::Status st = platform::RenameFile(localArchive, archivePath); !st)
      ask.Warn(st.Text() + "\r株価ファイルは「" + platform::PathLeaf(localArchive) + "」の名前で残っています。");
  }
  ScratchDrop(localRecord);  // the record is not kept
}
