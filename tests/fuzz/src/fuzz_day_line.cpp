// Day-file lines: every line of the input, as the import reads a day file
// (Shift-JIS lines to UTF-8), through the line parser. The first byte picks
// the trading day being read: odd bytes a day before the volume rule's end.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "prices/KabukaDayFile.h"
#include "store/KabukaIO.h"
#include "util/DateCalc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int runs = 0;
  fuzz::ScratchFolder();
  if (++runs % 1000 == 0) fuzz::ClearScratch();  // the split log grows with every split line
  if (size == 0) return 0;
  const int32_t readDate = (data[0] & 1) ? EncodeDay(2004, 9, 24) : EncodeDay(2023, 12, 15);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const std::string& raw : platform::SplitLines(bytes)) {
    std::string line = platform::SjisToUtf8(raw);
    std::string name, dateText, market, reason, prices;
    int32_t code = 0, status = 0;
    BarArrayClear(0, 0);
    (void)KabukaDayLineParse(readDate, line, name, code, status, dateText, market, &reason, &prices);
    if (!line.empty()) __builtin_trap();  // the parse consumes the line
  }
  return 0;
}
