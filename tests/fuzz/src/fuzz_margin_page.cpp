// Margin-history pages: the rows after the "信用倍率" head and the balances
// as their float fields take them. The parse may find nothing, never crash; a
// balance it takes is a finite count, and a heading has no control characters.
#include <cmath>
#include <cstdint>
#include <string>

#include "prices/KabukaJikeiretsu.h"
#include "store/QuotePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const MarginTable t = MarginPageRows(PageFirstLine(bytes));
  for (const MarginRow& r : t.rows) {
    for (const std::string* text : {&r.sell, &r.buy}) {
      float v = -1;
      if (MarginBalance(*text, v) && (!std::isfinite(v) || v < 0)) __builtin_trap();
    }
  }
  for (char ch : HeadingText(bytes.substr(0, 512)))
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) __builtin_trap();
  return 0;
}
