#include "platform/CodePage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// Set by the tests: the converters count as not opened.
std::atomic<bool> FailConverters{false};
// A conversion this thread could not make since its last write check. Kept
// per thread, as the converters are: the text passed through is in the hands
// of the thread that asked for it, and a converter that cannot be opened
// fails every thread's conversions anyway.
thread_local bool Unconverted = false;

// A converter opened once per thread and direction: opening one costs far
// more than converting a name. Its shift state is reset before each use. One
// that could not be opened (no memory, no descriptor left) is tried again at
// the next use.
class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from), cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Opened()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() {
    if (!Opened()) cd_ = iconv_open(to_, from_);
    return Opened() && !FailConverters.load(std::memory_order_relaxed);
  }
  iconv_t Fresh() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  bool Opened() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  const char* to_;
  const char* from_;
  iconv_t cd_;
};

// Converts with iconv, replacing what cannot be converted by '?' and going on.
std::string Convert(Converter& conv, std::string_view in, size_t badStep) {
  iconv_t cd = conv.Fresh();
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
    // EILSEQ or EINVAL: skip one unit of input and put '?'. A unit is a lead
    // byte with the bytes that can belong to it: an ASCII byte after a broken
    // lead byte (a comma, a line end) is kept.
    size_t step = badStep;
    const auto* u = reinterpret_cast<const unsigned char*>(src);
    if (badStep == 0) {  // UTF-8 input: the lead byte and its continuation bytes
      const size_t want = u[0] >= 0xF0 ? 4 : u[0] >= 0xE0 ? 3 : u[0] >= 0xC0 ? 2 : 1;
      step = 1;
      while (step < want && step < srcLeft && (u[step] & 0xC0) == 0x80) ++step;
    } else if (IsSjisLead(u[0]) && srcLeft >= 2 && IsSjisTrail(u[1])) {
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
  return out;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

Converter& ToUtf8() {
  thread_local Converter conv("UTF-8", "CP932");
  return conv;
}

Converter& ToSjis() {
  thread_local Converter conv("CP932", "UTF-8");
  return conv;
}

Status NoConverter() {
  return Status::Error("文字コード（Shift-JIS）の変換機能を開けないため、書き込みませんでした。",
                       "システムの文字コード変換（iconv の CP932）を使えるようにしてから、もう一度実行してください。");
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  if (!ToUtf8().Ok()) {
    Unconverted = true;
    return std::string(sjis);
  }
  return Convert(ToUtf8(), sjis, 1);
}

std::string Utf8ToSjis(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (!ToSjis().Ok()) {
    Unconverted = true;
    return std::string(utf8);
  }
  return Convert(ToSjis(), utf8, 0);
}

Result<std::string> SjisToUtf8Strict(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  if (!ToUtf8().Ok()) return Status::Error("文字コード（Shift-JIS）の変換機能を開けないため、読み込めません。", NoConverter().Detail());
  return Convert(ToUtf8(), sjis, 1);
}

Result<std::string> Utf8ToSjisStrict(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (!ToSjis().Ok()) return NoConverter();
  return Convert(ToSjis(), utf8, 0);
}

Status CodePageWriteCheck() {
  if (std::exchange(Unconverted, false)) return NoConverter();
  return {};
}

void FailCodePageConverters(bool fail) {
  FailConverters = fail;
  Unconverted = false;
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

namespace platform {
namespace {

// Decodes one UTF-8 character at pos; returns its code point (U+FFFD for a bad
// byte) and its length in n.
char32_t DecodeAt(std::string_view s, size_t pos, size_t* n) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || pos + len > s.size()) {
    *n = 1;
    return c < 0x80 ? c : 0xFFFD;
  }
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < len; ++i) {
    unsigned char t = static_cast<unsigned char>(s[pos + i]);
    if ((t & 0xC0) != 0x80) {
      *n = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  *n = len;
  return cp;
}

// Half-width katakana U+FF61..U+FF9F in order, with their full-width forms.
constexpr char32_t kKanaFull[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2,                          // 。「」、・ヲ
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3,  // ァィゥェォャュョッ
    0x30FC,                                                                  // ー
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA,                                  // アイウエオ
    0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,                                  // カキクケコ
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD,                                  // サシスセソ
    0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,                                  // タチツテト
    0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE,                                  // ナニヌネノ
    0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB,                                  // ハヒフヘホ
    0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2,                                  // マミムメモ
    0x30E4, 0x30E6, 0x30E8,                                                  // ヤユヨ
    0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED,                                  // ラリルレロ
    0x30EF, 0x30F3, 0x309B, 0x309C};                                         // ワン゛゜

struct HalfKanaTable {
  // For U+3000..U+30FF: half-width code point, and a voiced mark to follow (0, ﾞ or ﾟ).
  char32_t half[256] = {};
  char32_t mark[256] = {};
  HalfKanaTable() {
    for (int i = 0; i < 63; ++i) half[kKanaFull[i] - 0x3000] = 0xFF61 + i;
    half[0] = 0x20;  // ideographic blank
    // Voiced forms follow their plain form in the code chart: カ+1 = ガ, ハ+2 = パ.
    for (char32_t base : {0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9,
                          0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8}) {
      char32_t h = half[base - 0x3000];
      half[base + 1 - 0x3000] = h;
      mark[base + 1 - 0x3000] = 0xFF9E;
    }
    for (char32_t base : {0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB}) {
      char32_t h = half[base - 0x3000];
      half[base + 1 - 0x3000] = h;
      mark[base + 1 - 0x3000] = 0xFF9E;
      half[base + 2 - 0x3000] = h;
      mark[base + 2 - 0x3000] = 0xFF9F;
    }
    half[0x30F4 - 0x3000] = 0xFF73;  // ヴ
    mark[0x30F4 - 0x3000] = 0xFF9E;
  }
};

const HalfKanaTable& HalfKana() {
  static const HalfKanaTable table;
  return table;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string ToHalfWidth(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const HalfKanaTable& kana = HalfKana();
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t n = 1;
    char32_t cp = DecodeAt(utf8, i, &n);
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
      out += static_cast<char>(cp - 0xFF01 + 0x21);
    } else if (cp >= 0x3000 && cp <= 0x30FF && kana.half[cp - 0x3000] != 0) {
      AppendUtf8(out, kana.half[cp - 0x3000]);
      if (kana.mark[cp - 0x3000]) AppendUtf8(out, kana.mark[cp - 0x3000]);
    } else {
      out.append(utf8.substr(i, n));
    }
    i += n;
  }
  return out;
}

int SjisCharWidth(std::string_view utf8, size_t pos, size_t* len) {
  size_t n = 1;
  char32_t cp = DecodeAt(utf8, pos, &n);
  if (len) *len = n;
  if (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F)) return 1;
  return 2;
}

bool StartsWithDoubleByte(std::string_view utf8) {
  if (utf8.empty()) return false;
  return SjisCharWidth(utf8, 0, nullptr) == 2;
}

}  // namespace platform
