/*
 * Tests text helpers for columns, typed input, page lines and file names, mostly through tables of
 * input and wanted output. Plain string results go through ExpectAll, and conversions that can
 * fail go through Ok or Refused, which look at the status before the value. The later tests cover
 * strict readers of numbers and dates, whose refusals must quote the typed text and name the input
 * box. Widths and cut positions count Shift-JIS bytes even where the text is UTF-8, so a kanji
 * counts as two.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using velmora_test::ScriptedDialogs;

namespace {

// One finished result beside the text it must equal; the helper under test has already run when
// the table is built.
struct TextCase {
  std::string got, want;
};

// Reports the zero-based index of a failing row and goes on, so one run shows each mismatch in the
// table.
void ExpectAll(const std::vector<TextCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

}  // namespace

TEST(TextAdm, NumberColumns) {
  ExpectAll({
      {PadLeft("12", 5), "    12"},
      {PadLeft("1234567", 5), "1234567"},
      {PadLeft("", 2), "   "},
      {PadLeft("株価", 5), "  株価"},  // width in Shift-JIS bytes: 4
      {IntToStrRight(7, 3), "  7"},
      {IntToStrRight(-12345, 3), "-12345"},
      {ZeroPad2(5), "05"},
      {ZeroPad2(-5), "-5"},
      {ZeroPad2(123), "123"},
      {ZeroPad3(7), "007"},
      {ZeroPad3(42), "042"},
      {ZeroPad3(1234), "1234"},
      {Spaces(3), "   "},
      {Spaces(0), ""},
      {FormatNum1R(2.25, 5), "   2.2"},   // 22.5 rounds to 22 (ties to even)
      {FormatNum1R(2.35, 5), "   2.4"},
      {FormatNum2R(0.125, 5), "  0.12"},  // 12.5 -> 12
      {FormatNum2(1234567.891, 12), " 1,234,567.89"},
      {FormatNum2(2.675, 5), "  2.68"},   // decimal half away from zero
      {FormatNum2(1.5, 4), "  1.5"},      // optional decimals dropped
      {FormatNum2(-0.001, 3), "   0"},
      {FormatNum0(-1234.5, 5), "-1,235"},
      {FormatNum0(999.5, 3), "1,000"},
      {FormatNum0(0, 3), "   0"},
      {FloatToStrE(1000.0f), " 1.00000000000000E+0003"},
      {FloatToStrE(-0.5f), "-5.00000000000000E-0001"},
      {FloatToStrE(0.1f), " 1.00000001490116E-0001"},
  });
}

// Only the integer part is grouped, surrounding blanks go, and text that is no number comes back
// unchanged.
TEST(TextAdm, AddCommaInsertsSeparatorsOnlyIntoNumbers) {
  ExpectAll({
      {AddComma("1234567.891"), "1,234,567.891"},
      {AddComma("-1234"), "-1,234"},
      {AddComma("abc"), "abc"},
      {AddComma("123"), "123"},
      {AddComma(" 1000 "), "1,000"},
      {AddComma("100000"), "100,000"},
      {AddComma(""), ""},
  });
}

// Commas, slashes and a "$" hexadecimal prefix pass, but full-width digits do not. Whole numbers
// must fit 32 signed bits: -2147483648 passes, while 2147483648 is one too many.
TEST(TextAdm, NumericTest) {
  EXPECT_TRUE(IsNumeric("1,234.5"));
  EXPECT_TRUE(IsNumeric("23/4/1"));
  EXPECT_TRUE(IsNumeric(" -12 "));
  EXPECT_TRUE(IsNumeric("$1F"));
  EXPECT_FALSE(IsNumeric("12a"));
  EXPECT_FALSE(IsNumeric(""));
  EXPECT_FALSE(IsNumeric("-"));
  EXPECT_FALSE(IsNumeric("2147483648"));
  EXPECT_TRUE(IsNumeric("-2147483648"));
  EXPECT_FALSE(IsNumeric("１２３"));
}

namespace {
// The value of a conversion that must succeed; INT32_MIN (and a failure) when it fails.
int32_t Ok(const platform::Result<int32_t>& r) {
  // EXPECT_TRUE does not leave the function, so the return below has to test the result again
  // before it reads the value.
  EXPECT_TRUE(r) << r.status().Text();
  return r ? r.Value() : INT32_MIN;
}
// A conversion that must fail, with the text named in its message.
::testing::AssertionResult Refused(const platform::Result<int32_t>& r, const std::string& text) {
  if (r) return ::testing::AssertionFailure() << "gave " << r.Value();
  // The corner brackets are part of the search, so a message quoting only a piece of the text does
  // not count.
  if (r.status().Message().find("「" + text + "」") == std::string::npos)
    return ::testing::AssertionFailure() << r.status().Message();
  return ::testing::AssertionSuccess();
}
}  // namespace

// Prices become hundredths, so "12.5" gives 1250, and an empty text counts as zero.
TEST(TextAdm, PriceTextToInt100) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"", 0},        {"0", 0},           {"１２３", 12300},  {"12.5", 1250},   {"12.345", 1235},
      {"-1.255", -125}, {"1,234", 123400}, {" 5 ", 500},      {"１２．５", 1250}, {"0.005", 0},  // 0.005f lies below 0.005
  };
  for (const auto& c : cases) EXPECT_EQ(Ok(PriceTextToInt100(c.text)), c.want) << c.text;
  // "99999999" is a proper number, but a hundred times it is 9999999900, which does not fit the
  // int32_t result.
  for (const char* bad : {"abc", "1.2.3x", "99999999"}) EXPECT_TRUE(Refused(PriceTextToInt100(bad), bad));
}

TEST(TextAdm, TextToIntRoundAndLenientConversions) {
  EXPECT_EQ(Ok(TextToIntRound("")), 0);
  EXPECT_EQ(Ok(TextToIntRound("2.5")), 3);
  // The wanted values match adding a half and cutting towards zero: 2.5 becomes 3.0 and gives 3,
  // while -1.7 becomes -1.2 and gives -1, where rounding to nearest would give -2.
  EXPECT_EQ(Ok(TextToIntRound("-1.7")), -1);
  EXPECT_EQ(Ok(TextToIntRound("1,234.4")), 1234);
  EXPECT_EQ(Ok(TextToIntRound("1 234")), 1234);
  for (const char* bad : {"x1", "1.x"}) EXPECT_TRUE(Refused(TextToIntRound(bad), bad));

  // The lenient readers take the number at the front and ignore what follows. Text without one
  // gives 0, which a caller cannot tell from a typed zero.
  EXPECT_EQ(CommaTextToInt(" 1,234円 "), 1234);
  EXPECT_EQ(CommaTextToInt("-56abc"), -56);
  EXPECT_EQ(CommaTextToInt("abc"), 0);
  EXPECT_DOUBLE_EQ(CommaTextToFloat("1,234.5円"), 1234.5);
  EXPECT_DOUBLE_EQ(CommaTextToFloat("-.5"), -0.5);
  EXPECT_DOUBLE_EQ(CommaTextToFloat("x"), 0.0);
}

TEST(TextAdm, PowerDropsSignAndKeepsElevenDigits) {
  // A zero base gives 0 for the exponent 0 too, unlike std::pow, which gives 1.
  EXPECT_EQ(Power(0, 0), 0);
  EXPECT_EQ(Power(0, 5), 0);
  EXPECT_NEAR(Power(-2, 2), 4, 1e-10);
  EXPECT_NEAR(Power(2, 0.5), 1.4142135624, 1e-10);
  EXPECT_NEAR(Power(-2, 3), 8, 1e-10);  // the sign of the base is dropped
  // 48-bit real: the result carries 40 significant bits.
  double p = Power(3, 0.5);
  int e = 0;
  double m = std::frexp(p, &e);
  // The fraction m lies in [0.5, 1), so scaling it by 2 to the 40th leaves a whole number only if
  // no bit beyond the 40th is set.
  EXPECT_EQ(std::ldexp(m, 40), std::round(std::ldexp(m, 40)));
}

// In DelSubStr, cutting "ab" out of "aabb" joins a new "ab", which goes as well. ToHankaku leaves
// a text alone when it starts with a half-width character, and splits a voiced kana in two: ガ
// becomes ｶ and ﾞ.
TEST(TextAdm, Editing) {
  ExpectAll({
      {DelBlank("1 000　株"), "1000株"},
      {DelComma("1,234,567"), "1234567"},
      {DelSubStr("aXXbXc", "X"), "abc"},
      {DelSubStr("aabb", "ab"), ""},  // searched again from the start
      {DelQuote("\"a\",\"b\""), "a,b"},
      {ToHankaku("ＡＢＣ１２３"), "ABC123"},
      {ToHankaku("ガパヴ　ーッ"), "ｶﾞﾊﾟｳﾞ ｰｯ"},
      {ToHankaku("株ＡＢ－～"), "株AB-~"},
      {ToHankaku("Aａ"), "Aａ"},  // starts half-width: not converted
      {ToHankaku("ｱア"), "ｱア"},
      {ToHankaku(""), ""},
  });
}

// Tags and filler at the front are removed, but the markers <外国> and <浮動株> stay and end the
// trimming. An unclosed comment empties the text, while an unclosed tag is left as it is.
TEST(TextAdm, TrimHtmlHead) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"&nbsp; <b>【1234】", "【1234】"},
      {"<外国> 1234", "<外国> 1234"},
      {"<br><浮動株>x", "<浮動株>x"},
      {"<!-- x", ""},
      {"<!-- x -->123", "123"},
      {"--> rest", ""},
      {"\t　 @-&nbsp;】12", "12"},
      {"\r\n\n<td>5", "5"},
      {"\r5", "5"},
      {"<b unclosed", "<b unclosed"},
      {"", ""},
  };
  for (auto& c : cases) {
    // TrimHtmlHead edits its argument and also returns the text, so it gets a copy and both
    // results are checked.
    std::string s = c.in;
    EXPECT_EQ(TrimHtmlHead(s), c.want) << c.in;
    EXPECT_EQ(s, c.want) << c.in;
  }
}

TEST(TextAdm, PageTextAsShiftJisBytes) {
  using platform::Utf8ToSjis;

  // A page line converted to Shift-JIS: the same cleaning and byte positions.
  std::string s = Utf8ToSjis("\t　&nbsp;<b>】【1234】");
  EXPECT_EQ(TrimHtmlHead(s), Utf8ToSjis("【1234】"));
  s = Utf8ToSjis("<外国>1234");
  EXPECT_EQ(TrimHtmlHead(s), Utf8ToSjis("<外国>1234"));

  s = Utf8ToSjis("株価：123円");  // "：" at byte 5
  std::string tok;
  CutToken(s, Utf8ToSjis("："), -1, tok, 1);
  EXPECT_EQ(tok, Utf8ToSjis("株価"));
  EXPECT_EQ(s, Utf8ToSjis("123円"));
  EXPECT_EQ(PadLeft(Utf8ToSjis("株価"), 5), "  " + Utf8ToSjis("株価"));
}

// A dot in a folder name does not start an extension: "data.d/file" has none.
TEST(TextAdm, FileNames) {
  ExpectAll({
      {BareFileName("data/株価/1301.txt"), "1301"},
      {BareFileName("data.d/file"), "file"},
      {BareFileName("a.txt"), "a"},
      {BareFileName("data/株価/"), ""},  // a folder: no file
      {DelExt("data/株価/1301.txt"), "data/株価/1301"},
      {DelExt("data.d/file"), "data.d/file"},
  });
}

TEST(TextAdm, TokensCountShiftJisBytes) {
  std::string s = "abc,def", tok;
  // The two numbers are offsets from the mark's 1-based position: the token ends at the first, and
  // the rest starts just after the second. The comma is at 4, so -1 ends the token at 3 and leaves
  // the comma in the rest. Without a mark, the whole text becomes the token and the rest is empty.
  CutToken(s, ",", -1, tok, -1);
  EXPECT_EQ(tok, "abc");
  EXPECT_EQ(s, ",def");
  s = "abc,def";
  CutToken(s, ",", 0, tok, 0);
  EXPECT_EQ(tok, "abc,");
  EXPECT_EQ(s, "def");
  s = "abc";
  CutToken(s, ",", -1, tok, -1);
  EXPECT_EQ(tok, "abc");
  EXPECT_EQ(s, "");

  // "株価" is 4 Shift-JIS bytes, "：" sits at position 5 and takes 2.
  s = "株価：123円";
  // In UTF-8 the mark would start at byte 7 and take three bytes. Counted in Shift-JIS, the token
  // ends at 4 and the cut at 6, just past the two-byte mark.
  CutToken(s, "：", -1, tok, 1);
  EXPECT_EQ(tok, "株価");
  EXPECT_EQ(s, "123円");
  s = "株価：123";
  CutToken(s, "1", 0, tok, 0);
  EXPECT_EQ(tok, "株価：1");
  EXPECT_EQ(s, "23");
}

// Blanks inside the text go too, full-width ones included, and full-width letters and digits
// become half-width.
TEST(TextAdm, InputNormalized) {
  EXPECT_EQ(InputNormalized(" 1 234 "), "1234");
  EXPECT_EQ(InputNormalized("ＡＢ　Ｃ"), "ABC");
  EXPECT_EQ(InputNormalized("１２３"), "123");
}

// The one reader of typed numbers: what an input method types (full-width
// digits, separators, signs) is taken; a text that would have become another
// number by a lenient reading ("1,1OO" as 11, "1.5" shares as 1, "1,5" as 15)
// is refused, naming the box and the text.
TEST(TextAdm, TypedNumbersAreReadStrictly) {
  struct Case {
    const char* typed;
    int64_t lo, hi;
    // The value is scaled by ten to this power: with 2, "2,500.5" reads as 250050. A further zero
    // is harmless, so "100.550" passes, but "100.555" is refused.
    int places;
    bool taken;
    int64_t value;
  };
  const Case cases[] = {
      {"1100", 0, 99999999, 0, true, 1100},
      {"１１００", 0, 99999999, 0, true, 1100},
      {"1,100", 0, 99999999, 0, true, 1100},
      {"１，１００", 0, 99999999, 0, true, 1100},
      {" 1,234,567 ", 0, 99999999, 0, true, 1234567},
      {"0", 0, 99999999, 0, true, 0},
      {"007", 0, 99999999, 0, true, 7},
      {"+5", 0, 99999999, 0, true, 5},
      {"-500", -1000, 1000, 0, true, -500},
      {"－５００", -1000, 1000, 0, true, -500},
      {"\xE2\x88\x92" "500", -1000, 1000, 0, true, -500},
      {"1,1OO", 0, 99999999, 0, false, 0},
      {"１，１ＯＯ", 0, 99999999, 0, false, 0},
      {"1.5", 0, 99999999, 0, false, 0},
      {"1,5", 0, 99999999, 0, false, 0},
      {"11,00", 0, 99999999, 0, false, 0},
      {"1,0000", 0, 99999999, 0, false, 0},
      {"1234,567", 0, 99999999, 0, false, 0},
      {",100", 0, 99999999, 0, false, 0},
      {"1,100,", 0, 99999999, 0, false, 0},
      {"1,,100", 0, 99999999, 0, false, 0},
      {"", 0, 99999999, 0, false, 0},
      {"-", -1000, 1000, 0, false, 0},
      {"abc", 0, 99999999, 0, false, 0},
      {"12a", 0, 99999999, 0, false, 0},
      {"1-2", 0, 99999999, 0, false, 0},
      {"100", 0, 99, 0, false, 0},
      {"-1", 0, 99, 0, false, 0},
      {"12345678901234567890", 0, 99999999, 0, false, 0},
      // a price box with two places
      {"2,500.5", 0, 9999999, 2, true, 250050},
      {"100.55", 0, 9999999, 2, true, 10055},
      {"100.550", 0, 9999999, 2, true, 10055},
      {"１２．５", 0, 9999999, 2, true, 1250},
      {".5", 0, 9999999, 2, true, 50},
      {"100.555", 0, 9999999, 2, false, 0},
      {"1.2.3", 0, 9999999, 2, false, 0},
      {"1.2,5", 0, 9999999, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const platform::Result<int64_t> r = ReadNumber(c.typed, "手数料", c.lo, c.hi, c.places);
    // A mismatch must end the test here, because the branches below read either the value or the
    // refusal text.
    ASSERT_EQ(bool(r), c.taken);
    if (c.taken) {
      EXPECT_EQ(r.Value(), c.value);
    } else {
      // the refusal names the box and what was typed
      EXPECT_NE(r.status().Text().find(std::string("「") + Trim(c.typed) + "」"), std::string::npos) << r.status().Text();
      EXPECT_NE(r.status().Text().find("手数料は"), std::string::npos) << r.status().Text();
    }
  }

  // decimal figures take any number of places, in the same grammar
  const struct {
    const char* typed;
    bool taken;
    double value;
  } decimals[] = {{"12.345", true, 12.345}, {"1,234.5", true, 1234.5}, {"１２．３", true, 12.3},
                  {"-0.5", true, -0.5},     {"12,34", false, 0},       {"1.5x", false, 0},
                  {"", false, 0},           {"1e3", false, 0},         {"100000", false, 0}};
  // Grouping stays strict here, so "12,34" is refused, as is the exponent form "1e3"; "100000"
  // fails only because it exceeds the upper limit of 99999.
  for (const auto& c : decimals) {
    SCOPED_TRACE(c.typed);
    const platform::Result<double> r = ReadDecimal(c.typed, "一株益", -99999, 99999);
    ASSERT_EQ(bool(r), c.taken);
    if (c.taken) { EXPECT_DOUBLE_EQ(r.Value(), c.value); }
  }
}

// Typed dates: the forms a date prompt names, a day of the calendar, nothing
// else. A bare "1" or "01" must not become day 1 (1899-12-31).
TEST(TextAdm, ReadDateTakesOnlyRealDaysInTheNamedForms) {
  // Two-digit years from 46 belong to the 1900s and those up to 45 to the 2000s. Without slashes,
  // six or eight digits are needed; with them, month and day may have one digit, but the year may
  // not.
  const struct {
    const char* typed;
    int y, m, d;  // 0: refused
  } cases[] = {
      {"261202", 2026, 12, 2},     {"26/12/02", 2026, 12, 2},  {"26/3/31", 2026, 3, 31},
      {" 26/3/1 ", 2026, 3, 1},    {"２６／１２／０２", 2026, 12, 2}, {"２６１２０２", 2026, 12, 2},
      {"990105", 1999, 1, 5},      {"46/1/1", 1946, 1, 1},     {"45/12/31", 2045, 12, 31},
      {"20261202", 2026, 12, 2},   {"2026/12/2", 2026, 12, 2}, {"24/2/29", 2024, 2, 29},
      {"1", 0, 0, 0},              {"01", 0, 0, 0},            {"0001", 0, 0, 0},
      {"0", 0, 0, 0},              {"", 0, 0, 0},              {"   ", 0, 0, 0},
      {"abc", 0, 0, 0},            {"26/2/30", 0, 0, 0},       {"260230", 0, 0, 0},
      {"25/2/29", 0, 0, 0},        {"26/13/1", 0, 0, 0},       {"26/0/1", 0, 0, 0},
      {"26/1/0", 0, 0, 0},         {"26/1", 0, 0, 0},          {"26/1/1/1", 0, 0, 0},
      {"261", 0, 0, 0},            {"2612021", 0, 0, 0},       {"6/1/1", 0, 0, 0},
      {"26/001/01", 0, 0, 0},      {"26-12-02", 0, 0, 0},      {"-261202", 0, 0, 0},
      {"1899/12/31", 0, 0, 0},     {"2079/1/1", 0, 0, 0},      {"26/12/2x", 0, 0, 0},
      {"99999999999999999999", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const platform::Result<int32_t> r = ReadDate(c.typed, "仕掛日");
    ASSERT_EQ(bool(r), c.y != 0);
    if (c.y) {
      int y = 0, m = 0, d = 0;
      DecodeDay(r.Value(), y, m, d);
      // Packing the date as YYYYMMDD compares three parts at once and prints a readable number
      // such as 20261202 on failure.
      EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    } else {
      EXPECT_NE(r.status().Text().find(std::string("「") + Trim(c.typed) + "」"), std::string::npos) << r.status().Text();
      EXPECT_NE(r.status().Text().find("仕掛日は"), std::string::npos) << r.status().Text();
    }
  }
}

// A prompt that says a date without a year is this year's takes MMDD and M/D.
TEST(TextAdm, ReadDateWithoutAYearWhereThePromptAllowsIt) {
  EXPECT_EQ(ReadDate("1202", "期日", 2026).Value(), EncodeDay(2026, 12, 2));
  EXPECT_EQ(ReadDate("12/2", "期日", 2026).Value(), EncodeDay(2026, 12, 2));
  // A typed year wins over the default one: 25 gives 2025, not 2026.
  EXPECT_EQ(ReadDate("25/12/2", "期日", 2026).Value(), EncodeDay(2025, 12, 2));
  // "0001" has the length of MMDD but names month 0, and "202" is refused because the bare form
  // needs four digits.
  for (const char* typed : {"1", "01", "0001", "202", "13/1", "2/30", "1/"}) {
    SCOPED_TRACE(typed);
    EXPECT_FALSE(ReadDate(typed, "期日", 2026));
  }
  EXPECT_FALSE(ReadDate("1202", "期日"));  // elsewhere a year is asked for
  EXPECT_FALSE(ReadDate("12/2", "期日"));
}
