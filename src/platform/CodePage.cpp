#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// Converts with iconv, replacing what cannot be converted by '?' and going on.
std::string Convert(const char* to, const char* from, std::string_view in, size_t badStep) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: skip one unit of input and put '?'.
    size_t step = badStep;
    if (badStep == 0) {  // UTF-8 input: skip the whole sequence
      unsigned char c = static_cast<unsigned char>(*src);
      step = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    } else if (IsSjisLead(static_cast<unsigned char>(*src)) && srcLeft >= 2) {
      step = 2;
    }
    if (step > srcLeft) step = srcLeft;
    src += step;
    srcLeft -= step;
    if (dstLeft < 1) {
      size_t used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    *dst++ = '?';
    --dstLeft;
  }
  out.resize(dst - out.data());
  iconv_close(cd);
  return out;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  return Convert("UTF-8", "CP932", sjis, 1);
}

std::string Utf8ToSjis(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Convert("CP932", "UTF-8", utf8, 0);
}

size_t SjisLength(std::string_view utf8) {
  if (IsAscii(utf8)) return utf8.size();
  return Utf8ToSjis(utf8).size();
}

std::string CutSjisBytes(std::string_view sjis, size_t maxBytes) {
  size_t i = 0;
  while (i < sjis.size()) {
    size_t step = IsSjisLead(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
    if (i + step > maxBytes || i + step > sjis.size()) break;
    i += step;
  }
  return std::string(sjis.substr(0, i));
}

std::string CutToSjisBytes(std::string_view utf8, size_t maxBytes) {
  if (IsAscii(utf8)) return std::string(utf8.substr(0, std::min(maxBytes, utf8.size())));
  return SjisToUtf8(CutSjisBytes(Utf8ToSjis(utf8), maxBytes));
}

}  // namespace platform
