#pragma once
// Pieces the fuzz targets share: a scratch data folder for the loaders that
// read files, and a way to put an input there.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppState.h"

namespace fuzz {

// A data folder of this process under the system's temporary folder, made on
// first use and removed at exit; DataFolder points at it.
inline const std::string& ScratchFolder() {
  // Kept for the whole run: the exit handler still needs it after the
  // statics are gone.
  static const std::string* const folder = [] {
    const auto* f = new std::string((std::filesystem::temp_directory_path() /
                                     ("velmora-fuzz-" + std::to_string(::getpid()))).string() + "/");
    std::filesystem::create_directories(*f);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*folder, ec);
    });
    return f;
  }();
  if (DataFolder != *folder) SetDataFolder(*folder);
  return *folder;
}

// Empties the scratch folder (files that runs append to must not grow forever).
inline void ClearScratch() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ScratchFolder(), ec))
    std::filesystem::remove_all(e.path(), ec);
}

// Writes the bytes as the file `path` (its folder made when missing).
inline void PutFile(const std::string& path, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reads little-endian numbers from the front of an input, 0 past its end.
struct Bytes {
  const uint8_t* p;
  size_t n;
  uint32_t Take(int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
      const uint32_t b = n > 0 ? *p : 0;
      if (n > 0) ++p, --n;
      v |= b << (8 * i);
    }
    return v;
  }
};

}  // namespace fuzz
