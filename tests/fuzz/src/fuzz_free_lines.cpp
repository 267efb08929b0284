// The free-line file: byte 0 picks the code (1001..1002); the rest is the file.
#include <cstdint>

#include "FuzzSupport.h"
#include "store/FreeLineIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  fuzz::Bytes in{data, size};
  const int32_t code = 1001 + static_cast<int32_t>(in.Take(1) % 2);
  fuzz::PutFile(FreeLinePath(), in.p, in.n);
  (void)FreeLineLoad(code);
  FreeLineSort(1, FreeLineMax);
  return 0;
}
