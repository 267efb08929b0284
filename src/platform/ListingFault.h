#pragma once
// Tests: a folder whose listings fail, as an I/O error or a process out of
// descriptors would make them fail. Every listing of the platform (the files
// of a folder, the journals, the leftovers of atomic saves, the folders a
// sweep walks) asks here first, so a test can show what each does with a
// listing that fails.
#include <string>

namespace platform {

// Every listing of `folder` fails with an I/O error ("" turns it off).
void FailListingsOf(const std::string& folder);
// Whether a listing of `dir` is to fail now.
bool ListingFailsFor(const std::string& dir);

}  // namespace platform
