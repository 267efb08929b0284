// A condition preset file: the input as the file, called into the pair
// settings; a line that reads is written back and must read the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "app/AppState.h"
#include "pairs/SayaJoken.h"
#include "platform/Asker.h"
#include "store/Saya_IO.h"

namespace {
// Answers nothing, tells nobody.
struct QuietAsker : platform::Asker {
  bool YesNo(const std::string&, const std::string&) override { return false; }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string&, const std::string&) override {}
  void Warn(const std::string&, const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  SayaTeisu = SayaTeisuRecordType{};
  fuzz::PutFile(SayaPresetPath(1), data, size);
  QuietAsker ask;
  std::string caption;
  (void)SayaPresetCall(ask, 1, caption);  // a refused line is a reported failure, not a finding

  // the raw input as one line: what reads must be written back the same
  const std::string line(reinterpret_cast<const char*>(data), size);
  SayaTeisuRecordType t{}, again{};
  std::string name, name2, why;
  if (SayaPresetParse(line, t, name, why)) {
    const std::string out = SayaPresetLine(name, t);
    if (!SayaPresetParse(out, again, name2, why)) std::abort();
    if (name2 != name || std::memcmp(&t, &again, sizeof t) != 0) std::abort();
  }
  return 0;
}
