// The lending lists and the equity-ratio files: the first byte picks the
// first list, the second list or an equity-ratio file, the rest is the
// text (Shift-JIS lines). Lines change the master list and the stock data
// in memory only.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "results/ResultsImports.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ScratchFolder();
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  MeigaraCount = 1;
  RunFlag = 1;
  std::vector<std::string> lines;
  for (const std::string& l : platform::SplitLines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)))
    lines.push_back(platform::SjisToUtf8(l));
  switch (data[0] % 3) {
    case 0:
      for (const std::string& l : lines) (void)Exchange1LendingLine(l, "list1.csv");
      break;
    case 1:
      for (const std::string& l : lines) (void)Exchange2LendingLine(l, "list2.csv");
      break;
    default:
      MeigaraDataClear();
      (void)EquityRatioApply(lines, "1301JikoHi.CSV", 1, nullptr);
  }
  return 0;
}
