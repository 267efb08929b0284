// The market page of the average PBR: the bytes split into lines and read for
// the first-section average. The parse either finds a value, finds none, or
// stops on a line that is not UTF-8; it never crashes.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "lists/PbrScreen.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto got = MarketPagePbrParse(platform::SplitLines(bytes));
  if (got) (void)PbrFloorText(got.Value());
  return 0;
}
