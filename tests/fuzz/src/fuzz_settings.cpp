// The settings record file and the pair settings file: the input as each.
#include <cstdint>

#include "FuzzSupport.h"
#include "app/AppState.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  TeisuSaveBlockedPath.clear();
  fuzz::PutFile(TeisuFilePath, data, size);
  (void)TeisuLoad(TeisuFilePath);  // a refused file is a reported failure, not a finding
  fuzz::PutFile(SayaTeisuPath, data, size);
  (void)SayaTeisuLoad();
  return 0;
}
