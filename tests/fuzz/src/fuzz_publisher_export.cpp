// The publisher's tab-separated exports: one stock's text (Shift-JIS lines)
// read into the results rows and the stock data of a stock outside the
// master list. The read may stop on a text that is no number; it never
// crashes and writes no row outside the stock's 200.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "results/ResultsImports.h"
#include "store/GyosekIO.h"
#include "store/MeigaraDataIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  std::vector<std::string> lines;
  for (const std::string& l : platform::SplitLines(std::string(reinterpret_cast<const char*>(data), size)))
    lines.push_back(platform::SjisToUtf8(l));
  GyosekiClear(0, 200);
  MeigaraDataClear();
  RunFlag = 1;
  (void)PublisherStockRead(lines, "1301G.txt", 1301, 0, nullptr);
  return 0;
}
