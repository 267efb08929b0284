// The settings record file and the pair settings file: the input as each;
// the account book paths of a settings record that loads.
#include <cstdint>

#include "FuzzSupport.h"
#include "app/AppState.h"
#include "store/DataPath.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  TeisuSaveBlockedPath.clear();
  fuzz::PutFile(TeisuFilePath, data, size);
  if (TeisuLoad(TeisuFilePath)) {  // a refused file is a reported failure, not a finding
    // the account book fields as the start takes them in
    bool changed = false;
    (void)KouzaFilesAdopt(changed);
  }
  fuzz::PutFile(SayaTeisuPath, data, size);
  (void)SayaTeisuLoad();
  return 0;
}
