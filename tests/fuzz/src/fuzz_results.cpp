// The company results file: byte 0 picks the stock's slot (1..2); the rest is
// the group-1 results file, read and tidied as the results window reads it.
#include <cstdint>

#include "FuzzSupport.h"
#include "store/GyosekIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  fuzz::Bytes in{data, size};
  const int32_t slot = 1 + static_cast<int32_t>(in.Take(1) % 2);
  fuzz::PutFile(GyosekiFilePath(1), in.p, in.n);
  uint8_t flags = 0;
  (void)GyosekiRead(1301, slot, flags);
  return 0;
}
