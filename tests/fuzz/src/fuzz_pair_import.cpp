// The pair import: the input as a delimited text file of pairs, read into an
// open pair list over a small stock list (one stock suspended, one excluded).
#include <cstdint>

#include "FuzzSupport.h"
#include "lists/MeigaraSayaCmd.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::ScratchFolder();
  static const bool ready = [] {
    const uint16_t codes[] = {1301, 2001, 3001, 4001, 5001};
    MeigaraCount = 5;
    for (int i = 0; i < 5; ++i) {
      MeigaraList[i + 1] = MeigaraRecordType{};
      MeigaraList[i + 1].Code = codes[i];
      MeigaraList[i + 1].Name.Set("銘柄");
    }
    MeigaraList[3].Jyotai = 8;
    MeigaraList[4].Jyotai = 16;
    MeigaraList[6] = MeigaraRecordType{};
    MeigaraList[6].Code = 9999;
    return true;
  }();
  (void)ready;
  const std::string file = folder + "pairs.txt";
  fuzz::PutFile(file, data, size);
  SayaListPath = folder + "open.TRY";
  SayaListCount = 0;
  ListAsk ask;
  ask.Tell = [](const std::string&) {};
  ask.Caption = [](const std::string&) {};
  (void)SayaPairImport(file, "", ask);
  return 0;
}
