#include "store/HttpGet.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/Files.h"
#include "platform/Http.h"

namespace fs = std::filesystem;

void UrlDownload(const std::string& url, const std::string& path) {
  const std::string temp = path + ".download";
  platform::HttpGetResult r = platform::HttpGetToFile(url, temp);
  std::error_code ec;
  if (!r.responded) {
    fs::remove(temp, ec);
    return;
  }
  if (r.Ok()) {
    fs::rename(temp, path, ec);
    if (!ec) return;
  }
  fs::remove(temp, ec);
  fs::remove(path, ec);
}

platform::Status CopyFileToFolder(const std::string& source, const std::string& folder) {
  const std::string target = platform::IncludeTrailingSlash(folder) + platform::ExtractFileName(source);
  return platform::CopyFile(source, target);
}

int32_t FileSizeOf(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(platform::ResolvePath(path), ec);
  if (ec || !fs::is_regular_file(p, ec)) return 0;
  auto size = fs::file_size(p, ec);
  if (ec) return 0;
  if (size > static_cast<uintmax_t>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(size);
}
