// The trade-record file: byte 0 picks the code (1001..1002); the rest is the
// file, read as a stock's block of buys, sells and order targets.
#include <cstdint>

#include "FuzzSupport.h"
#include "app/AppState.h"
#include "store/BaibaiIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  fuzz::Bytes in{data, size};
  const int32_t code = 1001 + static_cast<int32_t>(in.Take(1) % 2);
  fuzz::PutFile(BaibaiPath(), in.p, in.n);
  (void)BaibaiRead(code);
  BaibaiDupClear();
  return 0;
}
