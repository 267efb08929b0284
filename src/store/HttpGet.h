#pragma once
// The shared HTTP fetch and two small file helpers.
#include <cstdint>
#include <string>

#include "platform/Status.h"

// Downloads `url` (http or https) into the file `path`. Reports nothing:
// callers test the file afterwards.
// - Success (a 2xx answer received whole): the file holds the body.
// - No answer (no network, unknown host, refused connection): the file at
//   `path`, if any, is left as it was.
// - An answer that is not a success (404, 500 ...) or a transfer that breaks
//   off midway: no file is left at `path` (an older file there is removed too),
//   so a caller never mistakes an error page or a partial body for the resource.
// - A body that could not be saved here (its file not made, a write or the
//   flush failed, or it could not be put in place): the file at `path`, if
//   any, is left as it was.
// The body is written to a file of its own beside `path` ("<path>.download.tmp~",
// which the start's sweep of leftovers removes when the process ended
// meanwhile), flushed, and put in place whole when complete. Messages are
// pumped between 1 KB chunks. RunFlag is not touched: a stop the user asked
// for stays asked for.
void UrlDownload(const std::string& url, const std::string& path);

// UrlDownload with its outcome, for callers that must tell a resource the
// server does not have (a definite answer, not worth asking again) from a
// fetch that failed on the way (worth another try).
enum class UrlFetchOutcome {
  Saved,     // the body is at `path`
  NotThere,  // the server answered 404 or 410: it has no such resource
  Failed,    // no answer, another error status, or a transfer cut off
};
struct UrlFetchResult {
  UrlFetchOutcome outcome = UrlFetchOutcome::Failed;
  std::string contentType;  // the answer's Content-Type ("" when none)
};
UrlFetchResult UrlFetch(const std::string& url, const std::string& path);

// Copies `source` into `folder` under its own file name, overwriting.
// "x/y" and "x/y/" name the same folder.
platform::Status CopyFileToFolder(const std::string& source, const std::string& folder);

// Size in bytes of a file; 0 when it does not exist (or is a folder); a
// failure naming it when that cannot be told (never 0 for it).
platform::Result<int64_t> FileSizeOf(const std::string& path);
