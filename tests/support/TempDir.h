#pragma once
// A temporary folder per test, removed afterwards (kept when VELMORA_KEEP_TMP is set).
#include <string>

namespace velmora_test {

struct OnDiskTag {};  // a TempDir on a disk: see DiskTempDir
inline constexpr OnDiskTag kOnDisk{};

class TempDir {
 public:
  TempDir();
  explicit TempDir(OnDiskTag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }   // ends without "/"
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  void Make(const std::string& base);
  std::string path_;
};

// A temporary folder on a disk, for the tests whose subject is the disk (the
// journal, the files a save made, the data folder's hold, kills): a memory
// file system never gives a removed file's number to a new one, so a test of
// them there cannot fail. TMPDIR when it is on a disk, else test-tmp/ in the
// build folder (DiskTempBase); a test fails when neither is on a disk.
class DiskTempDir : public TempDir {
 public:
  DiskTempDir() : TempDir(kOnDisk) {}
};
std::string DiskTempBase();

// Path of a file in tests/fixtures.
std::string FixturePath(const std::string& rel);
// A folder under the build tree for images and other output a person may look at.
std::string OutputDir();

}  // namespace velmora_test
