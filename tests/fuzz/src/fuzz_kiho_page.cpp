// Handbook pages of the broker: the first byte picks page 1 or 2, the rest is
// the page (UTF-8). The page is filtered into text lines and the lines read
// into the results rows of a stock with an empty list entry. The parse may
// stop on a cell that is no number; it never crashes and writes no row
// outside the stock's 200.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "results/KihoImport.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ScratchFolder();
  KihoPageState st;
  st.Page = 1 + (data[0] & 1);
  std::vector<std::string> lines;
  KihoPageConv(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), st, lines);
  // The raw page as text lines too: the parser meets lines the filter never writes.
  for (const std::string& l : platform::SplitLines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)))
    lines.push_back(l);
  GyosekiClear(0, 200);
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  MeigaraCount = 1;
  CurMeigaraIndex = 1;
  CurMeigaraCode = 1301;
  RunFlag = 1;
  (void)BrokerKihoParse(lines, 1, nullptr);
  return 0;
}
