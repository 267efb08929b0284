/*
 * Runs HTTP downloads and FTP sessions, each as one blocking curl_easy_perform on a fresh libcurl
 * handle. HttpGetToFile reaches the target folder first, then body bytes flow through WriteBody
 * into a Sink, and the file is flushed and closed before the result is final. FtpUpload and
 * FtpMakeDir share FtpRun, which sets up login, TLS and proxy, lets the caller add its own
 * options, and turns the libcurl code into an FtpFailure. The callbacks get raw pointers to
 * objects on the caller's stack, so these must outlive the perform call.
 */
#include "platform/Http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/FileReader.h"
#include "platform/FolderLock.h"
#include "platform/FolderReach.h"
#include "platform/Pump.h"

namespace platform {
namespace {

void GlobalInit() {
  // curl_global_init must run before the first easy handle is made; the once_flag keeps two first
  // callers from both running it.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Hosts that never go through a proxy, plus the user's own no_proxy list.
std::string NoProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    // The lowercase name wins; a variable that is set but empty is passed over, so NO_PROXY still
    // gets its turn.
    if (const char* v = std::getenv(name); v && *v) {
      list += ",";
      list += v;
      break;
    }
  }
  return list;
}

// libcurl calls this also while no data moves, for instance during a slow connect, which WriteBody
// alone would not cover. A return other than 0 would abort the transfer.
int PumpProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  ProcessMessages();
  return 0;
}

// The file the body goes to, made (over one there) at the first bytes, in
// the folder reached for it.
struct Sink {
  const FolderReach* at;
  int fd = -1;
  bool failed = false;
  int err = 0;  // why it failed
  int64_t bytes = 0;
  // Opens the file once: later calls find fd set, and after a failure `failed` stops a second try.
  // Error() is looked at first because At() may be used only when it is 0.
  bool Make() {
    if (fd < 0 && !failed) {
      err = at->Error() != 0 ? at->Error() : disk::Make(at->At(), disk::Making::Over, fd);
      failed = err != 0;
    }
    return fd >= 0;
  }
  std::string Failure(const std::string& path) const {
    return "ファイルに書き込めません" + (err != 0 ? "（" + SystemReason(err) + "）" : std::string()) + ": " + path;
  }
};

// Returning a count other than the one handed over makes libcurl end the transfer with a write
// error, so 0 serves as the abort signal for a failed open or write.
size_t WriteBody(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  size_t len = size * n;
  if (!s->Make()) return 0;  // aborts the transfer
  if (len) s->err = disk::WriteAll(s->fd, data, static_cast<int64_t>(len));
  if (s->err != 0) {
    s->failed = true;
    return 0;
  }
  s->bytes += static_cast<int64_t>(len);
  ProcessMessages();
  return len;
}

void CommonOptions(CURL* c, const std::string& noProxy) {
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // libcurl copies string options, so noProxy need not outlive this call; pointers to lists,
  // buffers and callback data are not copied.
  curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // Give up on a transfer that stalls for a minute.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  // Progress calls are off by default; without this PumpProgress would never run.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, PumpProgress);
}

}  // namespace

const std::string& HttpUserAgent() {
  static const std::string ua = "Velmora/1.0 (Linux; libcurl)";
  return ua;
}

HttpGetResult HttpGetToFile(const std::string& url, const std::string& path) {
  GlobalInit();
  HttpGetResult r;
  FolderReach at;
  // Done before any network traffic: a refused folder returns with `responded` false and no
  // request sent.
  if (Status st = FolderReachFile(path, ReachFor::Write, at); !st) {
    r.error = st.Text();
    return r;
  }
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = "通信を開始できません（libcurl）。";
    return r;
  }
  std::string noProxy = NoProxyList();
  Sink sink{&at};
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirect targets have a protocol list of their own, so the limit is set for them as well as
  // for the first URL.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, HttpUserAgent().c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // A small receive buffer hands the body over in small pieces, so WriteBody pumps messages often.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 1024L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CommonOptions(c, noProxy);

  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  // The string belongs to the handle and is gone after curl_easy_cleanup, hence the copy into the
  // result.
  if (char* type = nullptr; curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
    r.contentType = type;
  r.responded = status != 0;
  // An HTTP error status is no transfer error here: a 404 whose page arrives whole gives CURLE_OK
  // and `complete` true, its page is saved, and only Ok() turns it down by the status.
  r.complete = rc == CURLE_OK && !sink.failed;
  r.saveFailed = sink.failed;
  r.bytes = sink.bytes;
  if (rc != CURLE_OK) r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  // Comes after libcurl's text on purpose: when WriteBody aborted, libcurl knows only that a write
  // failed, while the sink has the system's reason.
  if (sink.failed) r.error = sink.Failure(path);

  // Empty body: the file still exists, empty.
  if (sink.fd < 0 && r.responded && rc == CURLE_OK && !sink.Make()) {
    r.complete = false;
    r.saveFailed = true;
    r.error = sink.Failure(path);
  }
  if (sink.fd >= 0) {
    // a body received whole is on the disk before anything takes it in place
    if (r.complete) sink.err = disk::Flush(sink.fd);
    // close can report a late write error. An earlier error is kept, as it is the first cause;
    // after a mere network failure sink.err stays 0 and libcurl's message stands.
    if (::close(sink.fd) != 0 && sink.err == 0) sink.err = errno;
    if (sink.err != 0) {
      r.complete = false;
      r.saveFailed = true;
      r.error = sink.Failure(path);
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return r;
}

namespace {

// Codes not listed fall to Dropped, among them send and receive errors and an abort by a callback;
// FtpUpload replaces the last with LocalFile when its own read failed.
FtpFailure FailureOf(CURLcode rc) {
  switch (rc) {
    case CURLE_OK: return FtpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
      return FtpFailure::NoConnection;
    case CURLE_LOGIN_DENIED: return FtpFailure::LoginRefused;
    case CURLE_USE_SSL_FAILED: return FtpFailure::NoTls;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return FtpFailure::TlsPeer;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_DISK_FULL:
      return FtpFailure::Refused;
    default: return FtpFailure::Dropped;
  }
}

// Watches the control connection for the server's "234" answer to AUTH TLS:
// only then did the session switch to TLS. Nothing seen here is kept.
struct TlsWatch {
  bool authSent = false;
  bool accepted = false;
};

int WatchControl(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* w = static_cast<TlsWatch*>(user);
  if (type == CURLINFO_HEADER_OUT) {
    // Every command sent sets this afresh, so only the reply straight after AUTH TLS counts; a 234
    // at another point in the session is ignored.
    w->authSent = size >= 8 && std::string_view(data, 8) == "AUTH TLS";
  } else if (type == CURLINFO_HEADER_IN && w->authSent) {
    if (size >= 3 && std::string_view(data, 3) == "234") w->accepted = true;
    w->authSent = false;
  }
  return 0;
}

// Runs one FTP session set up by `setup` and fills the result.
template <typename Setup>
FtpUploadResult FtpRun(const std::string& url, const std::string& user, const std::string& password,
                       const FtpOptions& options, Setup&& setup) {
  GlobalInit();
  FtpUploadResult r;
  CURL* c = curl_easy_init();
  if (!c) {
    r.failure = FtpFailure::NoConnection;
    r.error = "通信を開始できません（libcurl）。";
    return r;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  TlsWatch watch;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  // curl_easy_setopt is variadic, so the argument must have exactly the type libcurl reads, hence
  // the casts to long. With CURLUSESSL_ALL a server without TLS ends in CURLE_USE_SSL_FAILED,
  // which becomes NoTls.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(options.tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
  curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, 30L);
  // "*" matches every host, so nothing is proxied. The block below must come after this call,
  // since it lifts that list when a proxy is configured.
  CommonOptions(c, "*");
  // The environment's proxies are not used; a configured one only as a tunnel.
  curl_easy_setopt(c, CURLOPT_PROXY, options.proxy.c_str());
  if (!options.proxy.empty()) {
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
  }
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, WatchControl);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &watch);
  // The debug callback is called only in verbose mode; without WatchControl set, this would print
  // the session to stderr.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  // Runs last, so the caller's options can override those above.
  setup(c);
  CURLcode rc = curl_easy_perform(c);
  r.ok = rc == CURLE_OK;
  r.failure = FailureOf(rc);
  // Encrypted only when the server took AUTH TLS and the handshake held.
  r.tls = watch.accepted && r.failure != FtpFailure::TlsPeer && r.failure != FtpFailure::NoConnection;
  if (!r.ok) r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  curl_easy_cleanup(c);
  return r;
}

}  // namespace

namespace {
// The file an upload sends, read by libcurl through the FileReader: a read
// that fails aborts the upload (libcurl would take it for the file's end).
struct UploadInput {
  FileReader* in;
  int64_t pos = 0;
};
size_t ReadUpload(char* buf, size_t size, size_t n, void* user) {
  auto* u = static_cast<UploadInput*>(user);
  // `pos` is the next offset to send. A result of 0 tells libcurl the file has ended, so an error
  // must be told apart by the abort code.
  const int64_t got = u->in->ReadAt(u->pos, buf, size * n);
  if (got < 0) return CURL_READFUNC_ABORT;
  u->pos += got;
  return static_cast<size_t>(got);
}
std::string LocalReadError(int err, const std::string& path) {
  return "ファイルを読み込めません（" + SystemReason(err) + "）: " + path;
}
}  // namespace

FtpUploadResult FtpUpload(const std::string& localPath, const std::string& url, const std::string& user,
                          const std::string& password, const FtpOptions& options) {
  FileReader in;
  // Opened before the session starts, so an unreadable file causes no connection.
  if (const int err = in.Open(localPath); err != 0) {
    FtpUploadResult r;
    r.failure = FtpFailure::LocalFile;
    r.error = LocalReadError(err, localPath);
    return r;
  }
  UploadInput input{&in};
  FtpUploadResult r = FtpRun(url, user, password, options, [&](CURL* c) {
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &input);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(in.Size()));
    // RETRY makes libcurl try to enter the folder again even when its MKD failed, which covers a
    // folder another session made in between.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(options.createDirs ? CURLFTP_CREATE_DIR_RETRY : CURLFTP_CREATE_DIR_NONE));
  });
  // a read of the file that failed is the upload's failure, whatever libcurl made of it
  if (in.Error() != 0) {
    r.ok = false;
    r.failure = FtpFailure::LocalFile;
    r.error = LocalReadError(in.Error(), localPath);
  }
  return r;
}

FtpUploadResult FtpMakeDir(const std::string& serverUrl, const std::string& path, const std::string& user,
                           const std::string& password, const FtpOptions& options) {
  std::string url = serverUrl;
  if (url.empty() || url.back() != '/') url += '/';
  curl_slist* cmds = curl_slist_append(nullptr, ("MKD " + path).c_str());
  FtpUploadResult r = FtpRun(url, user, password, options, [&](CURL* c) {
    // No body means no listing or transfer; the quoted command is the session's whole work.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, cmds);
  });
  // libcurl keeps only the pointer to the list, so it is freed after FtpRun has returned.
  curl_slist_free_all(cmds);
  return r;
}

}  // namespace platform
