// The LZH reader: the input as an archive, read whole (structure, lengths,
// CRCs) and extracted into a folder under a byte limit. Whatever the input,
// extraction writes only plain files directly in its folder, within the limit.
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  constexpr uint64_t kLimit = 1 << 20;
  const std::string& scratch = fuzz::ScratchFolder();
  const std::string archive = scratch + "in.lzh";
  const std::string out = scratch + "out";
  fuzz::PutFile(archive, data, size);
  platform::LzhTest(archive, nullptr, kLimit);
  const platform::LzhExtractResult r = platform::LzhExtract(archive, out, kLimit);
  uint64_t total = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    if (!e.is_regular_file() || fs::is_symlink(e.symlink_status())) __builtin_trap();
    total += e.file_size();
  }
  if (total > kLimit || (r.ok && !r.error.empty())) __builtin_trap();
  for (const auto& e : fs::directory_iterator(scratch))  // nothing beside the folder
    if (e.path().filename() != "in.lzh" && e.path().filename() != "out") __builtin_trap();
  fuzz::ClearScratch();
  return 0;
}
