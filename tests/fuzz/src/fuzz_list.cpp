// The master stock list and a named list file: the input as each, loaded,
// then looked up and sorted as the windows do.
#include <cstdint>

#include "FuzzSupport.h"
#include "store/ListIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::ScratchFolder();
  fuzz::PutFile(MeigaraListPath(), data, size);
  (void)MeigaraListLoad();
  MeigaraIndexFind(1301);
  MeigaraNameFind("極洋");
  MeigaraSortByName(1, MeigaraCount);
  MeigaraSortByCode(1, MeigaraCount);
  fuzz::PutFile(folder + "list.dat", data, size);
  (void)MeigaraListFileLoad(folder + "list.dat");
  MeigaraIndexSearch(9997);
  return 0;
}
