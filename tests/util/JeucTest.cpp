#include <gtest/gtest.h>
#include <iconv.h>

#include <map>

#include "platform/CodePage.h"
#include "util/jeuc.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

// Reference conversion through the C library.
bool IconvConvert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

bool ValidTrail(int t) { return t >= 0x40 && t <= 0xFC && t != 0x7F; }

}  // namespace

TEST(Jeuc, EucToSjisTable) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {Bytes({0xB3, 0xF4, 0xBC, 0xB0}), Bytes({0x8A, 0x94, 0x8E, 0xAE})},  // 株式
      {Bytes({0x8E, 0xB1}), Bytes({0xB1})},                                // ｱ
      {Bytes({0x8E, 0xA5}), Bytes({0xA5})},                                // ･
      {"Price 1,234 <td>", "Price 1,234 <td>"},
      {Bytes({0xA1, 0xA1}), Bytes({0x81, 0x40})},            // full-width blank
      {Bytes({0xA4, 0xA2}), Bytes({0x82, 0xA0})},            // あ
      {Bytes({0xA5, 0xA2}), Bytes({0x83, 0x41})},            // ア (second byte below 0x7F)
      {Bytes({0xF4, 0xA6}), Bytes({0xEA, 0xA4})},            // 熙, last JIS X 0208 row
      {Bytes({0x41, 0xB3}), Bytes({0x41, '?'})},             // lead byte at the end
      {Bytes({0xB3, 0x41, 0x42}), Bytes({'?', 0x41, 0x42})},  // lead byte before ASCII
      {Bytes({0x8E}), "?"},
      {Bytes({0x8D, 0xFF, 0xA0}), Bytes({0x8D, 0xFF, 0xA0})},  // not lead bytes: copied
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(EucToSjis(c.in)), Hex(c.want)) << Hex(c.in);
}

// Every JIS X 0208 character converted by the arithmetic reads as the same
// character as the C library's EUC-JP decoder gives.
TEST(Jeuc, EucToSjisAgreesWithReferenceOverAllRows) {
  int compared = 0;
  for (int j1 = 0x21; j1 <= 0x74; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      std::string euc = Bytes({j1 | 0x80, j2 | 0x80});
      std::string ref;
      if (!IconvConvert("UTF-8", "EUC-JP-MS", euc, ref)) continue;  // undefined code
      std::string sjis = EucToSjis(euc);
      ASSERT_EQ(sjis.size(), 2u);
      EXPECT_EQ(platform::SjisToUtf8(sjis), ref) << Hex(euc);
      ++compared;
    }
  }
  EXPECT_GT(compared, 6800);
}

TEST(Jeuc, Utf8DecodeTable) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {Bytes({0xE6, 0xA0, 0xAA}), Bytes({0x8A, 0x94})},  // 株
      {"abc <b>", "abc <b>"},
      {"ｱｲ", Bytes({0xB1, 0xB2})},
      {"～〜", Bytes({0x81, 0x60, 0x81, 0x60})},  // full-width tilde and wave dash
      {"－−", Bytes({0x81, 0x7C, 0x81, 0x7C})},   // full-width hyphen-minus and minus sign
      {"∥‖", Bytes({0x81, 0x61, 0x81, 0x61})},
      {"①髙", Bytes({0x87, 0x40, 0xFB, 0xFC})},
      // bad bytes become "?" and the rest is still converted
      {Bytes({0x80, 'a', 'b'}), "?ab"},
      {Bytes({'a', 0xBF, 0xE6, 0xA0, 0xAA}), Bytes({'a', '?', 0x8A, 0x94})},
      {Bytes({0xF8, 'x'}), "?x"},
      {Bytes({0xFF}), "?"},
      {Bytes({0xE6, 'A', 'B'}), "?AB"},     // lead byte without continuation bytes
      {Bytes({'a', 0xE6, 0xA0}), "a??"},     // truncated at the end
      {Bytes({0xF0, 0x9F, 0x98, 0x80}), "?"},  // no Shift-JIS form
      {Bytes({0xED, 0xA0, 0x80}), "?"},        // encoded surrogate
      {Bytes({0xC0, 0xBC, 'b'}), "?b"},        // over-long "<"
      {Bytes({0xE0, 0x80, 0xAF}), "?"},        // over-long "/"
      {Bytes({'a', 'b', 0x00, 'c'}), "ab"},    // a zero byte ends the text
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Utf8Decode(c.in)), Hex(c.want)) << Hex(c.in);
    EXPECT_EQ(Hex(Utf8ToSjis(c.in)), Hex(c.want)) << Hex(c.in);
  }
}

// CP932 at the edges: NEC special row, NEC-selected IBM and IBM extension rows.
// The charset a page declares: the header before the head, the first meta
// tag that names one, nothing from the body.
TEST(Jeuc, PageCharsetTable) {
  const struct {
    const char* page;
    const char* contentType;
    const char* charset;
  } cases[] = {
      {"<html>", "text/html; charset=UTF-8", "utf-8"},
      {"<html>", "text/html;charset=\"Shift_JIS\"", "shift_jis"},
      {"<head><meta charset=\"EUC-JP\"></head>", "text/html; charset=utf-8", "utf-8"},
      {"<head><META CHARSET=EUC-JP></head>", "text/html", "euc-jp"},
      {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\"></head>", "", "x-sjis"},
      {"<head><meta name=\"charset\"><meta charset='utf8'></head>", "", "utf8"},
      {"<head><title>t</title></head><body><meta charset=\"utf-8\"></body>", "", ""},
      {"<head><meta charset=></head>", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PageCharset(c.page, c.contentType), c.charset) << c.page;
}

TEST(Jeuc, PageToSjisDecodesByTheDeclaredCharset) {
  const std::string sjis = platform::Utf8ToSjis("<p>潮見　ｶﾅ</p>");
  const std::string utf8 = "<p>潮見　ｶﾅ</p>";
  EXPECT_EQ(PageToSjis(utf8, "text/html; charset=UTF-8"), sjis);
  EXPECT_EQ(PageToSjis("\xEF\xBB\xBF" + utf8), sjis);
  EXPECT_EQ(PageToSjis(SjisToEuc(sjis), "text/html; charset=EUC-JP"), sjis);
  EXPECT_EQ(PageToSjis(sjis), sjis);
  EXPECT_EQ(PageToSjis(sjis, "text/html; charset=windows-31j"), sjis);
  const std::string head = "<head><meta charset=\"utf-8\"></head>";
  EXPECT_EQ(PageToSjis(head + utf8), head + sjis);
}

TEST(CodePage, Cp932ExtensionRowsRoundTrip) {
  // Codes whose character has a preferred code elsewhere.
  const std::map<int, int> preferred = {
      {0x8790, 0x81E0}, {0x8791, 0x81DF}, {0x8792, 0x81E7}, {0x8795, 0x81E3}, {0x8796, 0x81DB},
      {0x8797, 0x81DA}, {0x879A, 0x81E6}, {0x879B, 0x81BF}, {0x879C, 0x81BE}, {0xFA4A, 0x8754},
      {0xFA4B, 0x8755}, {0xFA4C, 0x8756}, {0xFA4D, 0x8757}, {0xFA4E, 0x8758}, {0xFA4F, 0x8759},
      {0xFA50, 0x875A}, {0xFA51, 0x875B}, {0xFA52, 0x875C}, {0xFA53, 0x875D}, {0xFA54, 0x81CA},
      {0xFA58, 0x878A}, {0xFA59, 0x8782}, {0xFA5A, 0x8784}, {0xFA5B, 0x81E6}, {0xEEF9, 0x81CA},
      {0xEEEF, 0xFA40}, {0xEEFA, 0xFA55}, {0xEEFB, 0xFA56}, {0xEEFC, 0xFA57}, {0xED40, 0xFA5C},
  };
  auto inRange = [](int code) {
    int lead = code >> 8, trail = code & 0xFF;
    if (!ValidTrail(trail)) return false;
    if (lead == 0x87) return (trail <= 0x5D) || (trail >= 0x5F && trail <= 0x75) || trail == 0x7E || (trail >= 0x80 && trail <= 0x9C);
    if (lead == 0xED) return true;
    if (lead == 0xEE) return trail <= 0xEC || trail >= 0xEF;
    if (lead == 0xFA || lead == 0xFB) return true;
    if (lead == 0xFC) return trail <= 0x4B;
    return false;
  };
  int checked = 0;
  for (int lead : {0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC}) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      int code = lead << 8 | trail;
      if (!inRange(code)) continue;
      std::string sjis = Bytes({lead, trail});
      std::string utf8 = platform::SjisToUtf8(sjis);
      ASSERT_NE(utf8, "?") << Hex(sjis);
      std::string back = platform::Utf8ToSjis(utf8);
      ASSERT_EQ(back.size(), 2u) << Hex(sjis);
      // The character survives the trip through Shift-JIS.
      EXPECT_EQ(platform::SjisToUtf8(back), utf8) << Hex(sjis);
      int backCode = static_cast<unsigned char>(back[0]) << 8 | static_cast<unsigned char>(back[1]);
      auto p = preferred.find(code);
      if (p != preferred.end()) {
        EXPECT_EQ(backCode, p->second) << Hex(sjis);
      } else if (lead == 0xED || lead == 0xEE) {
        // NEC-selected IBM characters are written with their IBM codes.
        EXPECT_GE(backCode, 0xFA40) << Hex(sjis);
      } else {
        EXPECT_EQ(backCode, code) << Hex(sjis);
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 845);
}

TEST(CodePage, Cp932SymbolMappings) {
  struct Case {
    std::string utf8;
    std::string sjis;
  } cases[] = {
      {"～", Bytes({0x81, 0x60})}, {"－", Bytes({0x81, 0x7C})}, {"∥", Bytes({0x81, 0x61})},
      {"＼", Bytes({0x81, 0x5F})}, {"―", Bytes({0x81, 0x5C})}, {"￠", Bytes({0x81, 0x91})},
      {"￡", Bytes({0x81, 0x92})}, {"￢", Bytes({0x81, 0xCA})}, {"￥", Bytes({0x81, 0x8F})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(platform::Utf8ToSjis(c.utf8)), Hex(c.sjis)) << c.utf8;
    EXPECT_EQ(platform::SjisToUtf8(c.sjis), c.utf8) << Hex(c.sjis);
  }
  // JIS-style forms are written with the same codes.
  EXPECT_EQ(Hex(platform::Utf8ToSjis("〜−‖")), Hex(Bytes({0x81, 0x60, 0x81, 0x7C, 0x81, 0x61})));
}

TEST(CodePage, HalfWidthMapping) {
  EXPECT_EQ(platform::ToHalfWidth("ＡＺａｚ０９！～　"), "AZaz09!~ ");
  EXPECT_EQ(platform::ToHalfWidth("アイウエオカガキギパピプペポヴ"), "ｱｲｳｴｵｶｶﾞｷｷﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｳﾞ");
  EXPECT_EQ(platform::ToHalfWidth("ダヂヅデドバビブベボ"), "ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ");
  EXPECT_EQ(platform::ToHalfWidth("ァャッー。「」、・゛゜ヲン"), "ｧｬｯｰ｡｢｣､･ﾞﾟｦﾝ");
  EXPECT_EQ(platform::ToHalfWidth("株かなヵヶ"), "株かなヵヶ");  // no half-width form
  // Every half-width katakana of Shift-JIS (0xA1..0xDF) is reached from a full-width form.
  std::string all = "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
  std::string want;
  for (int b = 0xA1; b <= 0xDF; ++b) want += static_cast<char>(b);
  EXPECT_EQ(Hex(platform::Utf8ToSjis(platform::ToHalfWidth(all))), Hex(want));
  // The Shift-JIS length never grows.
  std::string wide = "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ";
  EXPECT_EQ(platform::SjisLength(platform::ToHalfWidth(wide)), platform::SjisLength(wide));
}
