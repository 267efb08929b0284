#pragma once
// Checks on pair-list files before they are used: whether a file is a pair
// list at all, and whether two paths name the same list file.
#include <string>

// True when `path` holds a pair list the loader reads as it is: whole
// records, a header marked 128 whose count fits the file and pair codes in
// range; or a list of the old layout (whole old records, a count that fits,
// codes in range) that the loader converts. Any other file is no pair list,
// nor is one that cannot be looked at or read.
bool SayaListFileIsList(const std::string& path);
// True when both paths name the same list file: separators alike and each
// resolved as the file layer opens it (names match whatever their case).
bool SayaListPathSame(const std::string& a, const std::string& b);
