#include "store/HttpGet.h"

#include "platform/Files.h"
#include "platform/Http.h"
#include "store/StoreCommon.h"

// The body's file beside the target while it comes: a name the start's sweep
// of what was cut short by the end of the process knows (RemoveAtomicSaveLeftovers).
const char* const DownloadSuffix = ".download.tmp~";

UrlFetchResult UrlFetch(const std::string& url, const std::string& path) {
  const std::string temp = path + DownloadSuffix;
  platform::HttpGetResult r = platform::HttpGetToFile(url, temp);
  UrlFetchResult out;
  out.contentType = r.contentType;
  // (a temporary file that is not there is nothing to remove)
  if (!r.responded) {
    (void)platform::DeleteFile(temp);
    return out;
  }
  if (r.Ok()) {
    // the body, whole on the disk, takes the place of the file there in one
    // step; one that cannot be put there leaves that file as it was
    if (platform::RenameFile(temp, path)) out.outcome = UrlFetchOutcome::Saved;
    else (void)platform::DeleteFile(temp);
    return out;
  }
  (void)platform::DeleteFile(temp);
  // a body that could not be saved here says nothing of the file there
  if (r.saveFailed) return out;
  (void)platform::DeleteFile(path);
  if (r.complete && (r.status == 404 || r.status == 410)) out.outcome = UrlFetchOutcome::NotThere;
  return out;
}

void UrlDownload(const std::string& url, const std::string& path) { (void)UrlFetch(url, path); }

platform::Status CopyFileToFolder(const std::string& source, const std::string& folder) {
  const std::string target = platform::IncludeTrailingSlash(folder) + platform::PathLeaf(source);
  return platform::CopyFile(source, target);
}

platform::Result<int64_t> FileSizeOf(const std::string& path) {
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  return look.Value().IsFile() ? look.Value().size : int64_t(0);
}
