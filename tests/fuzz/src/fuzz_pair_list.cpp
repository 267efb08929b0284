// A pair-list file: the input as the file, loaded (old layouts converted) and
// sorted as the pair views do.
#include <cstdint>

#include "FuzzSupport.h"
#include "store/Saya_IO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::ScratchFolder();
  SayaListPath = folder + "pairs.TRY";
  fuzz::PutFile(SayaListPath, data, size);
  SayaListCount = 0;
  CurSayaIndex = 0;
  (void)SayaListLoad();
  SayaListCodeSort();
  SayaListDateSort(1, SayaListCount);
  SayaListSoukanSort(0);
  return 0;
}
