#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmora_test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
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
