// Saved pages of the second broker (EUC-JP markup, one line): converted and
// read into the results rows of a stock with an empty list entry. The read
// may stop on a cell that is no number; it never crashes, never loops and
// writes no row outside the stock's 200.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "results/ResultsImports.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/jeuc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t cr = bytes.find('\r');
  if (cr != std::string::npos) bytes.resize(cr);
  const std::string page = platform::SjisToUtf8(EucToSjis(bytes));
  GyosekiClear(0, 200);
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  MeigaraCount = 1;
  CurMeigaraIndex = 1;
  CurMeigaraCode = 1301;
  RunFlag = 1;
  Broker2Run run;
  run.IssueDate = 45383;
  (void)Broker2IssueOf(page);
  (void)Broker2PageRead(page, "page", 1301, 1, run, nullptr);
  return 0;
}
