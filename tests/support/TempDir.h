#pragma once
// A temporary folder per test, removed afterwards (kept when VELMORA_KEEP_TMP is set).
#include <string>

namespace velmora_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }   // ends without "/"
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Path of a file in tests/fixtures.
std::string FixturePath(const std::string& rel);
// A folder under the build tree for images and other output a person may look at.
std::string OutputDir();

}  // namespace velmora_test
