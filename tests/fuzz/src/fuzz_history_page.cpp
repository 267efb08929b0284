// History pages of the portal as the daily-history download reads them: the
// first byte picks the code, the rest is the page (its first line is what the
// download reads). The parse may find nothing, never crash; the per-stock
// file it would write keeps one line per bar and a heading of one line.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "prices/KabukaJikeiretsu.h"
#include "store/QuotePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ScratchFolder();  // no web host is configured: the index volume is not fetched
  static constexpr int32_t kCodes[] = {1301, 1001, 1002, 1003, 1005, 1008, 7203, 9984};
  const int32_t code = kCodes[data[0] & 7];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string text = PageFirstLine(bytes);
  HistoryParser p;
  p.code = code;
  p.stopDateText = (data[0] & 8) ? "2024年5月1日" : "";
  p.folder = fuzz::ScratchFolder();
  if (!p.Header(text)) return 0;
  int32_t limit = 1000;
  for (int32_t page = 1; page <= 2; ++page)
    if (p.Table(text, page, limit) == HistoryParser::TableEnd::StockEnd) break;
  if (p.bars.size() > static_cast<size_t>(JikeiretuSeries::kMaxBars)) __builtin_trap();
  for (const std::string& line : p.FileLines())
    for (char ch : line)
      if (ch == '\r' || ch == '\n' || ch == '\0') __builtin_trap();
  return 0;
}
