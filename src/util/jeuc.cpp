/*
 * Turns downloaded page bytes into Shift-JIS and maps Shift-JIS back to EUC-JP. A page enters at
 * PageToSjis, which asks PageCharset for the declared name, lets CodeOf reduce it to one of three
 * encodings, and then runs the matching decoder or hands the bytes back untouched. EUC-JP is
 * converted by arithmetic on the byte pairs, while UTF-8 is first cleaned and then mapped by the
 * platform layer. Malformed input is not reported as an error: the decoders write "?" and carry
 * on.
 */
#include "util/jeuc.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/CodePage.h"

namespace {

bool IsEucLead(unsigned char b) {
  return b > 0x8D && (b == 0x8E || (b >= 0x90 && b <= 0x9F) || (b >= 0xA1 && b <= 0xFE));
}

}  // namespace

std::string SjisToEuc(const std::string& sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (size_t i = 0; i < sjis.size(); ++i) {
    unsigned c1 = static_cast<unsigned char>(sjis[i]);
    if (c1 < 0x80) {
      out += static_cast<char>(c1);
      continue;
    }
    if (c1 >= 0xA1 && c1 <= 0xDF) {
      out += static_cast<char>(0x8E);
      out += static_cast<char>(c1);
      continue;
    }
    if (i + 1 >= sjis.size()) {
      out += '?';
      continue;
    }
    unsigned c2 = static_cast<unsigned char>(sjis[++i]);
    // Leads from 0xE0 close the gap left by the half-width katakana. Each lead covers two JIS
    // rows, and a second byte from 0x9F means the later one: 0x88 0x9F gives row 0x2F + 1 = 0x30,
    // cell 0x21, written as 0xB0 0xA1.
    if (c1 >= 0xE0) c1 -= 0x40;
    c1 = (c1 - 0x81) * 2 + 0x21;
    if (c2 >= 0x9F) {
      ++c1;
      c2 = c2 - 0x9F + 0x21;
    } else {
      // Shift-JIS never uses 0x7F as a second byte, so the cells above it move down by one.
      if (c2 >= 0x80) --c2;
      c2 = c2 - 0x40 + 0x21;
    }
    out += static_cast<char>(c1 | 0x80);
    out += static_cast<char>(c2 | 0x80);
  }
  return out;
}

std::string EucToSjis(const std::string& euc) {
  std::string out;
  out.reserve(euc.size());
  size_t i = 0;
  const size_t n = euc.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(euc[i]);
    if (!IsEucLead(b)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 >= n) {  // lead byte at the end
      out += '?';
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(euc[i + 1]);
    if (b == 0x8E) {
      out += static_cast<char>(c);
      i += 2;
      continue;
    }
    // Only the lead is dropped; the next byte is read again on its own, so 0xB0 0x41 gives "?A".
    if (c < 0xA1 || c > 0xFE) {
      out += '?';
      ++i;
      continue;
    }
    unsigned j1 = b & 0x7F, j2 = c & 0x7F;
    // Two JIS rows share one lead: 0xB0 0xA1 is row 0x30, cell 0x21, so s1 = 0x18 + 0x70 = 0x88
    // and, the row being even, s2 = 0x9F.
    unsigned s1 = (j1 + 1) / 2 + 0x70;
    if (s1 >= 0xA0) s1 += 0x40;
    unsigned s2;
    if (j1 & 1) {
      s2 = j2 + 0x1F;
      if (s2 >= 0x7F) ++s2;
    } else {
      s2 = j2 + 0x7E;
    }
    out += static_cast<char>(s1);
    out += static_cast<char>(s2);
    i += 2;
  }
  return out;
}

std::string Utf8Decode(const std::string& in) {
  // Decode to well-formed UTF-8 with "?" for every bad byte, then map to CP932.
  std::string clean;
  clean.reserve(in.size());
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b0 = static_cast<unsigned char>(in[i]);
    if (b0 == 0) break;
    if (b0 < 0x80) {
      clean += static_cast<char>(b0);
      ++i;
      continue;
    }
    size_t len = (b0 >= 0xC0 && b0 <= 0xDF) ? 2 : (b0 >= 0xE0 && b0 <= 0xEF) ? 3 : (b0 >= 0xF0 && b0 <= 0xF7) ? 4 : 0;
    char32_t cp = 0;
    // The length test comes first so that the loop below cannot read past the end of the text.
    bool ok = len != 0 && i + len <= n;
    if (ok) {
      cp = len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
      for (size_t k = 1; k < len; ++k) {
        unsigned char t = static_cast<unsigned char>(in[i + k]);
        if ((t & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (t & 0x3F);
      }
    }
    // Over-long forms, surrogates and code points beyond U+10FFFF name no character.
    const char32_t shortest = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    // The sequence is complete here, so it is skipped whole and gives a single "?": 0xC0 0x80
    // becomes one mark, not two.
    if (ok && (cp < shortest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) {
      clean += '?';
      i += len;
      continue;
    }
    // Only one byte is skipped, so valid text after a broken lead survives: 0xE3 0x41 gives "?A".
    if (!ok) {
      clean += '?';
      ++i;
      continue;
    }
    platform::AppendUtf8(clean, cp);
    i += len;
  }
  return platform::Utf8ToSjis(clean);
}

std::string Utf8ToSjis(const std::string& utf8) { return Utf8Decode(utf8); }

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value after "charset" in `text` (lower case), "" when none.
std::string CharsetIn(std::string_view text) {
  const std::string low = Lower(text);
  size_t p = 0;
  while ((p = low.find("charset", p)) != std::string::npos) {
    size_t i = p + 7;
    while (i < low.size() && (low[i] == ' ' || low[i] == '\t')) ++i;
    // The word without "=" is no declaration; the search resumes behind it.
    if (i >= low.size() || low[i] != '=') {
      p = i;
      continue;
    }
    ++i;
    while (i < low.size() && (low[i] == ' ' || low[i] == '\t' || low[i] == '"' || low[i] == '\'')) ++i;
    size_t e = i;
    while (e < low.size() && (std::isalnum(static_cast<unsigned char>(low[e])) || low[e] == '-' || low[e] == '_' ||
                              low[e] == '.' || low[e] == ':'))
      ++e;
    if (e > i) return low.substr(i, e - i);
    p = e;
  }
  return {};
}

enum class PageCode { Sjis, Utf8, Euc };

PageCode CodeOf(const std::string& charset) {
  if (charset == "utf-8" || charset == "utf8") return PageCode::Utf8;
  if (charset == "euc-jp" || charset == "x-euc-jp" || charset == "eucjp" || charset == "euc_jp" ||
      charset == "cseucpkdfmtjapanese")
    return PageCode::Euc;
  // Unknown names and the empty one land here, so PageToSjis leaves such pages unconverted.
  return PageCode::Sjis;
}

}  // namespace

std::string PageCharset(const std::string& bytes, const std::string& contentType) {
  if (std::string c = CharsetIn(contentType); !c.empty()) return c;
  // The declaration stands in the head; a page's body is not searched.
  const std::string_view page(bytes);
  // Lowering keeps every byte's position, so headEnd and the tag offsets refer to the same text.
  const std::string low = Lower(page.substr(0, std::min<size_t>(page.size(), 16384)));
  const size_t headEnd = low.find("</head");
  size_t p = 0;
  while ((p = low.find("<meta", p)) != std::string::npos && (headEnd == std::string::npos || p < headEnd)) {
    const size_t e = low.find('>', p);
    const std::string_view tag = std::string_view(low).substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (std::string c = CharsetIn(tag); !c.empty()) return c;
    if (e == std::string::npos) break;
    p = e;
  }
  return {};
}

std::string PageToSjis(const std::string& bytes, const std::string& contentType) {
  std::string charset = PageCharset(bytes, contentType);
  // The mark outranks any declared charset, the header's included, and is cut off so that it is
  // not decoded as a character.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return Utf8Decode(bytes.substr(3));
  switch (CodeOf(charset)) {
    case PageCode::Utf8: return Utf8Decode(bytes);
    case PageCode::Euc: return EucToSjis(bytes);
    case PageCode::Sjis: break;
  }
  return bytes;
}
