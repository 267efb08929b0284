#pragma once
// Folders whose listing fails.
//
// A walk through a tree of folders (the start's undo of saves cut short, its
// sweep of leftovers) goes past a folder it cannot list (no permission: a
// lost+found of a drive, another user's folder; an I/O error) and on with
// the rest, and tells that folder, with the reason: the folders below it are
// not known then. While a ListingSkipsToldOnce lives (a start) each such
// folder is told once, however many walks meet it.
//
// Tests: a folder whose listings fail, as an I/O error or a process out of
// descriptors would make them fail. Every listing of the platform (the files
// of a folder, the journals, the leftovers of atomic saves, the folders a
// sweep walks) asks here first, so a test can show what each does with a
// listing that fails.
#include <string>
#include <vector>

#include "platform/Status.h"

namespace platform {

// A folder a walk could not list, and the system's reason (an errno).
struct ListingSkip {
  std::string folder;
  int error = 0;
};

// One failure naming the folders of `skipped` (each with its reason) that
// are not told yet, saying they were passed over; `before` (what the walk's
// work came to) when none is left to tell. A failure `before` comes first,
// the folders passed over after it. Each is counted told while a
// ListingSkipsToldOnce lives.
Status ListingSkipsTell(const std::vector<ListingSkip>& skipped, const Status& before = {});

// While one lives, ListingSkipsTell tells each folder once; when the last
// goes, the folders told are forgotten.
class ListingSkipsToldOnce {
 public:
  ListingSkipsToldOnce();
  ~ListingSkipsToldOnce();
  ListingSkipsToldOnce(const ListingSkipsToldOnce&) = delete;
  ListingSkipsToldOnce& operator=(const ListingSkipsToldOnce&) = delete;
};

// Tests: every listing of `folder` fails with an I/O error ("" turns it off).
void FailListingsOf(const std::string& folder);
// Whether a listing of `dir` is to fail now.
bool ListingFailsFor(const std::string& dir);

}  // namespace platform
