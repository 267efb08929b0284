#include "TempDir.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmora_test {

namespace {

// Where test folders go: TMPDIR when it is set, else memory (/dev/shm) when
// it has room, else the system's temporary folder. The saves under test flush
// every file and folder to the disk; on a disk shared with other builds that
// costs whole seconds per test program and proves nothing a test can see.
std::filesystem::path TempBase() {
  static const std::filesystem::path base = [] {
    if (const char* t = std::getenv("TMPDIR"); t && *t) return std::filesystem::path(t);
    struct statvfs s {};
    if (::statvfs("/dev/shm", &s) == 0 && std::uint64_t(s.f_bavail) * s.f_frsize >= (std::uint64_t(2) << 30) &&
        ::access("/dev/shm", W_OK | X_OK) == 0)
      return std::filesystem::path("/dev/shm");
    return std::filesystem::temp_directory_path();
  }();
  return base;
}

bool OnMemory(const std::string& folder) {
  struct statfs s {};
  if (::statfs(folder.c_str(), &s) != 0) return false;
  return s.f_type == TMPFS_MAGIC || s.f_type == RAMFS_MAGIC;
}

}  // namespace

std::string DiskTempBase() {
  static const std::string base = [] {
    if (const char* t = std::getenv("TMPDIR"); t && *t && std::filesystem::is_directory(t) && !OnMemory(t))
      return std::string(t);
    const std::string inBuild = std::string(VELMORA_BUILD_DIR) + "/test-tmp";
    std::error_code ec;
    std::filesystem::create_directories(inBuild, ec);
    return inBuild;
  }();
  if (OnMemory(base))
    throw std::runtime_error(base + " is in memory, and this test's subject is the disk: set TMPDIR to a folder on a disk");
  return base;
}

TempDir::TempDir() { Make(TempBase().string()); }

TempDir::TempDir(OnDiskTag) { Make(DiskTempBase()); }

void TempDir::Make(const std::string& base) {
  std::string tmpl = base + "/velmora-test-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed in " + base);
  path_ = tmpl;
}

TempDir::~TempDir() {
  if (std::getenv("VELMORA_KEEP_TMP")) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FixturePath(const std::string& rel) { return std::string(VELMORA_FIXTURES_DIR) + "/" + rel; }

std::string OutputDir() {
  std::string dir = std::string(VELMORA_BUILD_DIR) + "/test-output";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace velmora_test
