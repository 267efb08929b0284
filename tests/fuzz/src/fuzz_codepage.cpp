// The text converters: the input as Shift-JIS, UTF-8 and EUC-JP bytes through
// every conversion, with the cuts by Shift-JIS length. A cut never exceeds
// its byte limit.
#include <cstdint>
#include <string>

#include "platform/CodePage.h"
#include "util/jeuc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = platform::SjisToUtf8(in);
  platform::Utf8ToSjis(utf8);
  platform::Utf8ToSjis(in);
  platform::ToHalfWidth(utf8);
  platform::ToHalfWidth(in);
  platform::StartsWithDoubleByte(in);
  for (size_t pos = 0, len = 0; pos < in.size(); pos += len ? len : 1) platform::SjisCharWidth(in, pos, &len);
  const size_t limit = size % 17;
  if (platform::CutSjisBytes(in, limit).size() > limit) __builtin_trap();
  if (platform::SjisLength(platform::CutToSjisBytes(utf8, limit)) > limit) __builtin_trap();
  EucToSjis(in);
  Utf8ToSjis(in);
  Utf8Decode(in);
  return 0;
}
