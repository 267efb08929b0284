#pragma once
// Checks on pair-list files before they are used: whether a file is a pair
// list at all, and whether two paths name the same list file.
#include <string>

#include "platform/Status.h"

// True when `path` holds a pair list the loader reads as it is: whole
// records, a header marked 128 whose count fits the file and pair codes in
// range; or a list of the old layout (whole old records, a count that fits,
// codes in range) that the loader converts. Any other file is no pair list,
// nor is one that cannot be looked at or read.
bool SayaListFileIsList(const std::string& path);
// True when both paths name the same list file: separators alike and each
// resolved as the file layer opens it (names match whatever their case).
bool SayaListPathSame(const std::string& a, const std::string& b);

// A pair-list file a save writes that does not exist yet is made empty before
// the save's transaction, so that its write is held with the rest, and goes
// again when the save fails. One that cannot be looked at is neither made nor
// read: `look_` is the failure, and Make returns it.
struct SayaNewListFile {
  explicit SayaNewListFile(const std::string& path);
  platform::Status Make() const;
  void Drop() const;

  std::string path_;
  platform::Status look_;
  bool made_ = false;
};
