// Lines of the old daily results files: the first byte picks the DAT or the
// CSV layout, the rest is the line (Shift-JIS). A line of the one listed
// stock is stored through the scratch data folder; a field that is no
// number ends the line with a message.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "results/ResultsImports.h"
#include "store/ListIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ScratchFolder();
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  MeigaraList[1].Slot = 1;
  MeigaraList[1].RecNo = 1;
  MeigaraCount = 1;
  RunFlag = 1;
  const std::string line = platform::SjisToUtf8(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  (void)GyosekiOldLineRead(line, (data[0] & 1) != 0, "G990104.DAT", nullptr);
  return 0;
}
