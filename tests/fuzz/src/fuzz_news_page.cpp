// Company pages of the market-news site, line by line: the first byte picks
// the code and whether the page's date is read, the rest is the page. The
// parse may find nothing, never crash; a day-file line it makes is one line
// of ten fields.
#include <cstdint>
#include <string>

#include "prices/NewsKabuka.h"
#include "store/QuotePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr int32_t kCodes[] = {1301, 1003, 1008, 7203};
  const int32_t code = kCodes[data[0] & 3];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  NewsPage p;
  if (NewsPageParse(code, PageLines(bytes), data[0] & 4, p) != NewsVerdict::Ok) return 0;
  std::string line;
  if (!NewsDayLine(45275, code, p, line)) return 0;
  size_t commas = 0;
  for (char ch : line) {
    if (ch == '\r' || ch == '\n' || ch == '\0') __builtin_trap();
    commas += ch == ',';
  }
  if (commas != 9) __builtin_trap();
  return 0;
}
