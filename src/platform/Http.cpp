#include "platform/Http.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Pump.h"

namespace platform {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Hosts that never go through a proxy, plus the user's own no_proxy list.
std::string NoProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* v = std::getenv(name); v && *v) {
      list += ",";
      list += v;
      break;
    }
  }
  return list;
}

int PumpProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  ProcessMessages();
  return 0;
}

struct Sink {
  const std::string* path;
  std::FILE* f = nullptr;
  bool failed = false;
  int64_t bytes = 0;
};

size_t WriteBody(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<Sink*>(user);
  size_t len = size * n;
  if (!s->f) {
    s->f = std::fopen(s->path->c_str(), "wb");
    if (!s->f) {
      s->failed = true;
      return 0;  // aborts the transfer
    }
  }
  if (len && std::fwrite(data, 1, len, s->f) != len) {
    s->failed = true;
    return 0;
  }
  s->bytes += static_cast<int64_t>(len);
  ProcessMessages();
  return len;
}

void CommonOptions(CURL* c, const std::string& noProxy) {
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  // Give up on a transfer that stalls for a minute.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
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
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = "libcurl could not start";
    return r;
  }
  std::string noProxy = NoProxyList();
  Sink sink{&path};
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, HttpUserAgent().c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 1024L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CommonOptions(c, noProxy);

  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  r.responded = status != 0;
  r.complete = rc == CURLE_OK && !sink.failed;
  r.bytes = sink.bytes;
  if (rc != CURLE_OK) r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  if (sink.failed && r.error.empty()) r.error = "cannot write " + path;

  if (sink.f) {
    if (std::fclose(sink.f) != 0) {
      r.complete = false;
      if (r.error.empty()) r.error = "cannot write " + path;
    }
  } else if (r.responded && rc == CURLE_OK) {
    // Empty body: the file still exists, empty.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fclose(f);
    } else {
      r.complete = false;
      r.error = "cannot write " + path;
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return r;
}

FtpUploadResult FtpUpload(const std::string& localPath, const std::string& url,
                          const std::string& user, const std::string& password) {
  GlobalInit();
  FtpUploadResult r;
  std::FILE* f = std::fopen(localPath.c_str(), "rb");
  if (!f) {
    r.error = "cannot read " + localPath;
    return r;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  CURL* c = curl_easy_init();
  if (!c) {
    std::fclose(f);
    r.error = "libcurl could not start";
    return r;
  }
  std::string noProxy = NoProxyList();
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READDATA, f);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
  curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CommonOptions(c, noProxy);
  CURLcode rc = curl_easy_perform(c);
  r.ok = rc == CURLE_OK;
  if (!r.ok) r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  curl_easy_cleanup(c);
  std::fclose(f);
  return r;
}

}  // namespace platform
