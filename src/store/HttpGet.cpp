#include "store/HttpGet.h"

#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "platform/Http.h"
#include "store/StoreCommon.h"

namespace fs = std::filesystem;

UrlFetchResult UrlFetch(const std::string& url, const std::string& path) {
  const std::string temp = path + ".download";
  platform::HttpGetResult r = platform::HttpGetToFile(url, temp);
  UrlFetchResult out;
  out.contentType = r.contentType;
  std::error_code ec;
  if (!r.responded) {
    fs::remove(temp, ec);
    return out;
  }
  if (r.Ok()) {
    fs::rename(temp, path, ec);
    if (!ec) {
      out.outcome = UrlFetchOutcome::Saved;
      return out;
    }
  }
  fs::remove(temp, ec);
  fs::remove(path, ec);
  if (r.complete && (r.status == 404 || r.status == 410)) out.outcome = UrlFetchOutcome::NotThere;
  return out;
}

void UrlDownload(const std::string& url, const std::string& path) { (void)UrlFetch(url, path); }

platform::Status CopyFileToFolder(const std::string& source, const std::string& folder) {
  const std::string target = platform::IncludeTrailingSlash(folder) + platform::ExtractFileName(source);
  return platform::CopyFile(source, target);
}

platform::Result<int64_t> FileSizeOf(const std::string& path) {
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  return look.Value().IsFile() ? look.Value().size : int64_t(0);
}
