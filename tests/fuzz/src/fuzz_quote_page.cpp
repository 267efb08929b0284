// Quote pages as the live quote of the chart reads them: the first byte picks
// the site and the code, the rest is the page. The parse may find nothing,
// never crash; a price it passes on is a positive yen figure; a name cut to
// its field stays within it and is whole characters.
#include <cstdint>
#include <string>

#include "chart/ChartQuote.h"
#include "platform/CodePage.h"
#include "store/QuotePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr int32_t kCodes[] = {7203, 1001, 1002, 1003, 1301, 9999, 0, 1007};
  const int32_t code = kCodes[(data[0] >> 1) & 7];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  QuotePage page;
  if (data[0] & 1) FallbackQuoteParse(code, PageLines(bytes), page);
  else PortalQuoteParse(code, PageFirstLine(bytes), page);
  for (const std::string* text : {&page.open, &page.high, &page.low, &page.close}) {
    int32_t yen = 0;
    if (QuotePriceRead(*text, yen) && yen <= 0) __builtin_trap();
  }
  const std::string name = platform::CutToSjisBytes(Utf8Clean(page.name), 46);
  if (platform::SjisLength(name) > 46) __builtin_trap();
  if (platform::SjisToUtf8(platform::Utf8ToSjis(name)) != name) __builtin_trap();
  return 0;
}
