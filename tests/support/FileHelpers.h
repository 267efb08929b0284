#pragma once
// Whole-file reads and writes and folder listings for tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace platform {

// What the tests ask of the disk, as it is (the injected look failures do not
// reach these): the program asks LookAt, which has a third answer. A stat
// that fails for another reason than "nothing there" fails the test.
namespace test_look {
inline bool At(const std::string& path, struct stat& st) {
  const std::string p = ResolvePath(path);
  if (::stat(p.c_str(), &st) == 0) return true;
  if (errno != ENOENT && errno != ENOTDIR) ADD_FAILURE() << "stat " << p << ": " << std::strerror(errno);
  return false;
}
}  // namespace test_look

inline bool FileExists(const std::string& path) {  // a regular file
  struct stat st;
  return test_look::At(path, st) && S_ISREG(st.st_mode);
}
inline bool DirectoryExists(const std::string& path) {
  struct stat st;
  return test_look::At(path, st) && S_ISDIR(st.st_mode);
}
inline int64_t FileSize(const std::string& path) {  // -1 when missing
  struct stat st;
  return test_look::At(path, st) ? int64_t(st.st_size) : -1;
}

}  // namespace platform

namespace velmora_test {

// The bytes of a file; a failed read fails the test and gives "".
inline std::string Slurp(const std::string& path) {
  std::string s;
  EXPECT_TRUE(platform::ReadWholeFile(path, s)) << path;
  return s;
}

// The bytes on disk, read past the program's journals (no recovery runs):
// "<missing>" when there is no such file.
inline std::string DiskBytes(const std::string& path) {
  std::string b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.append(buf, n);
  std::fclose(f);
  return b;
}

// A record read by a test: true read whole, false where the file ends before
// it; a read error fails the test (and reads as false).
inline bool ReadRecord(platform::RecordFile& f, int64_t n, void* buf) {
  const platform::Result<bool> read = f.ReadOrEnd(n, buf);
  EXPECT_TRUE(read) << read.status().Text();
  return read && read.Value();
}

// Writes a file, making its folder first.
inline void Spit(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes)) << path;
}

// Paths of the files below dir, relative to it, sorted.
inline std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// The mark a save under way sets on a file itself (in its attributes, beside
// the mark "<file>.jnlmark" beside its name): whether the file has one.
inline bool HasFileMark(const std::string& path) {
  return ::getxattr(path.c_str(), "user.velmora.jnlmark", nullptr, 0) >= 0;
}

// Both marks of a save under way gone from `file`, as a program that knows
// no marks leaves them.
inline void ForgetMarks(const std::string& file) {
  std::filesystem::remove(file + ".jnlmark");
  if (::removexattr(file.c_str(), "user.velmora.jnlmark") != 0 && errno != ENODATA && errno != ENOTSUP)
    ADD_FAILURE() << "removexattr " << file << ": " << std::strerror(errno);
}

// Whether a file in `dir` keeps the attributes a program sets (a file system
// that keeps none, or a preloaded stand-in that refuses them: no mark stands
// on a file, only beside its name).
inline bool KeepsAttributes(const std::string& dir) {
  const std::string probe = dir + "/.attribute-probe";
  Spit(probe, "");
  const bool kept = ::setxattr(probe.c_str(), "user.velmora.probe", "1", 1, 0) == 0;
  ::unlink(probe.c_str());
  return kept;
}

}  // namespace velmora_test
