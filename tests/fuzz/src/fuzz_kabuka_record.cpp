// The price record codec: every 24 bytes of the input as a stored record,
// decoded, encoded again (through the logging form too) and decoded once more.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "store/KabukaIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int runs = 0;
  fuzz::ScratchFolder();
  if (++runs % 1000 == 0) fuzz::ClearScratch();  // the capped-price log grows
  for (size_t at = 0; at + sizeof(KabukaDiskRecordType) <= size; at += sizeof(KabukaDiskRecordType)) {
    std::memcpy(&KabukaDiskRec[0], data + at, sizeof(KabukaDiskRecordType));
    KabukaRecUnpack(0);
    (void)KabukaRecPack(0, 1301);
    KabukaBarRecordType again{};
    KabukaRecDecode(KabukaDiskRec[0], again);
  }
  return 0;
}
