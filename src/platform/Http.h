#pragma once
// HTTP(S) download to a file and FTP upload, on libcurl.
// Both run on the calling (GUI) thread and call platform::ProcessMessages()
// between chunks of data. The system proxy settings come from the usual
// environment variables (http_proxy, https_proxy, no_proxy); loopback hosts
// are always reached directly.
#include <cstdint>
#include <string>

namespace platform {

struct HttpGetResult {
  bool responded = false;  // the server answered with a status line
  long status = 0;         // final HTTP status after redirects (0 without answer)
  bool complete = false;   // the whole body arrived without a transfer error
  int64_t bytes = 0;       // body bytes written
  std::string contentType; // the answer's Content-Type header ("" without one)
  std::string error;       // libcurl's message when something failed
  bool saveFailed = false; // the body could not be saved here: the file not
                           // made, a write or its flush failed (the transfer
                           // was ended for it)
  bool Ok() const { return responded && complete && status >= 200 && status < 300; }
};

// GET `url` (http or https only) and write the body to `path`.
// Asks for a fresh copy (no cache), follows redirects, sends our user agent.
// The file is created (or truncated) only once the server has answered;
// when there is no answer (no network, refused, unknown host) `path` is not
// touched. On a failure after the answer the file may hold a partial body:
// the caller decides what to keep (see Ok()).
HttpGetResult HttpGetToFile(const std::string& url, const std::string& path);

// The user-agent text sent with every request.
const std::string& HttpUserAgent();

// FTP transfers. By default the session is encrypted with explicit TLS
// (AUTH TLS, protected data channel) and the server's certificate is checked;
// a server that offers no TLS gives FtpFailure::NoTls and nothing is sent,
// so the caller can tell the user before it tries plain FTP. Passive mode.
// FTP never goes through a proxy from the environment (ftp_proxy, all_proxy):
// an HTTP proxy would carry the login in the clear and drop the TLS asked for.
// Only a proxy the user configures is used, and only as a tunnel (CONNECT),
// so that TLS still runs from here to the server.
struct FtpOptions {
  bool tls = true;          // false: plain FTP (only after the user agreed)
  bool createDirs = true;   // create missing remote folders on upload
  std::string caFile;       // extra CA certificates (PEM); "" = the system's
  std::string proxy;        // a proxy the user configured ("" = none, direct)
};

enum class FtpFailure {
  None,
  LocalFile,     // the local file cannot be read
  NoConnection,  // host unknown, refused, timed out before login
  LoginRefused,  // user or password refused
  NoTls,         // the server offers no TLS
  TlsPeer,       // TLS failed (certificate not trusted, handshake)
  Dropped,       // the connection broke off during the session
  Refused,       // the server refused the command (no such folder, no permission, exists)
};

struct FtpUploadResult {
  bool ok = false;
  FtpFailure failure = FtpFailure::None;
  bool tls = false;  // the server accepted AUTH TLS and the session ran encrypted
  std::string error;
};

// Uploads the local file to `url` ("ftp://host[:port]/dir/name"). The
// password is passed to libcurl only, never logged.
FtpUploadResult FtpUpload(const std::string& localPath, const std::string& url, const std::string& user,
                          const std::string& password, const FtpOptions& options = {});
// Creates the remote folder `path` ("/a/b") on the server of `serverUrl`
// ("ftp://host[:port]"). Refused when it exists already.
FtpUploadResult FtpMakeDir(const std::string& serverUrl, const std::string& path, const std::string& user,
                           const std::string& password, const FtpOptions& options = {});

}  // namespace platform
