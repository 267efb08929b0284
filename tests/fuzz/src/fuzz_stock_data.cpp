// The stock data file: the input as the file, the records of the first codes
// loaded (byte 0 picks the code; a record of another code must not stay).
#include <cstdint>

#include "FuzzSupport.h"
#include "store/MeigaraDataIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  fuzz::Bytes in{data, size};
  const int32_t code = 1000 + static_cast<int32_t>(in.Take(1) % 4);
  fuzz::PutFile(MeigaraDataPath(), in.p, in.n);
  (void)MeigaraDataLoad(code);
  if (MeigaraData.Code != code) __builtin_trap();
  MeigaraData.Name.Get();
  return 0;
}
