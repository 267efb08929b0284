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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  SayaTeisu = SayaTeisuRecordType{};
  fuzz::PutFile(SayaPresetPath(1), data, size);
  platform::DecliningAsker ask;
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
