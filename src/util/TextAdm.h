#pragma once
// Shared text routines: number columns, comma and blank removal, numeric
// tests and conversions, file-name pieces, tokens, half-width conversion and
// the cleaner for text cut out of web pages.
//
// Texts are UTF-8. Widths, positions and lengths count Shift-JIS bytes
// (1-based positions; a full-width character counts 2), as in the fixed-width
// columns and record fields the program writes. PadLeft and the token routines
// take a text that is not valid UTF-8 as Shift-JIS bytes (a converted page):
// there every byte is one position. TrimHtmlHead knows both forms.
#include <cstdint>
#include <string>

#include "platform/Status.h"

// --- number to text -------------------------------------------------------
std::string FormatNum2(double x, int n);   // "#,##0.##" in a field of n + 1
std::string FormatNum2R(double x, int n);  // x rounded to 0.01 (ties to even) first
std::string FormatNum1R(double x, int n);  // x rounded to 0.1 (ties to even), "#,##0.#"
std::string FormatNum0(double x, int n);   // "#,##0"
// x with `decimals` decimals (rounded half away from zero), thousands
// separators when asked, blanks in front up to `width` characters: the
// "%w.df" and "%w.dn" forms of the formatting routine.
std::string FormatFixed(double x, int width, int decimals, bool thousands = false);
// Blanks in front while the width is below n + 1; a longer text is unchanged.
std::string PadLeft(const std::string& s, int n);
// Decimal text of i with blanks in front up to exactly n characters.
std::string IntToStrRight(int64_t i, int n);
std::string ZeroPad2(int64_t i);  // "05"; "-5" stays
std::string ZeroPad3(int64_t i);  // "007", "042"
std::string Spaces(int n);
// x as single precision in the long scientific form: " 1.00000000000000E+0003".
std::string FloatToStrE(float x);
// Thousands separators: "1234567.891" -> "1,234,567.891"; a text that is not
// numeric comes back unchanged.
std::string AddComma(const std::string& s);
// Formats x with a "#,##0.##"-style pattern of up to `decimals` optional decimals
// (half away from zero on the decimal value).
std::string FormatCommaFloat(double x, int decimals);

// --- text to number -------------------------------------------------------
// True when s, without ",", "." and "/" and trimmed, is a 32-bit integer
// (optional sign, optional "$" hexadecimal prefix).
bool IsNumeric(const std::string& s);
// Price text to yen x 100, half away from zero on the single-precision value.
// Fails for a text that is not a number (or out of range).
platform::Result<int32_t> PriceTextToInt100(const std::string& s);
// "" -> 0; with "." Trunc(value + 0.5); else an integer. Fails for a text that
// is not a number.
platform::Result<int32_t> TextToIntRound(const std::string& s);
// Lenient: the value read up to the first invalid character; never throws.
int32_t CommaTextToInt(const std::string& s);
double CommaTextToFloat(const std::string& s);
// |base| ^ exponent (0 for base 0) at 48-bit real precision (about 11 digits).
double Power(double base, double exponent);
// Strict conversions of the run-time library (leading blanks allowed).
platform::Result<int32_t> StrToIntStrict(const std::string& s);  // fails for a text that is no integer
bool TryStrToInt(const std::string& s, int32_t& v);
bool TryStrToFloat(const std::string& s, double& v);
// A number typed at a prompt: full-width digits, signs, points and commas
// (what an input method types, "９７０") made half-width, blanks removed.
// Commas stay; callers that take thousands separators remove them.
std::string NumberInputText(const std::string& s);
// A number typed into a box or at a prompt: the one reader of typed numbers.
// Read as NumberInputText reads it (full-width digits, signs, points and
// commas made half-width, blanks removed); thousands separators allowed in
// groups of three. The value must lie within [lo, hi]. With places > 0 a
// fraction of up to that many places is taken (further places must be 0) and
// the value comes back scaled by 10^places (price 2,500.5 with 2 places:
// 250050); with places 0 no fraction is taken ("1.5" shares are refused).
// Anything else (letters, "1,1OO", an empty text, a number out of range) is
// refused with a text that names the box and what was typed, nothing read.
platform::Result<int64_t> ReadNumber(const std::string& typed, const std::string& field, int64_t lo, int64_t hi,
                                     int places = 0);
// The same reader for a decimal figure (a ratio, a per-share figure): any
// number of places, within [lo, hi].
platform::Result<double> ReadDecimal(const std::string& typed, const std::string& field, int64_t lo, int64_t hi);
// "株価は 1～99,999,999 の範囲の数字で入力して下さい。"
std::string NumberRangeText(const std::string& field, int64_t lo, int64_t hi);
// Blanks and control characters (<= ' ') removed at both ends.
std::string Trim(const std::string& s);

// --- characters -------------------------------------------------------------
// Characters (code points) of a UTF-8 text, and its first n characters.
size_t CharCount(const std::string& utf8);
std::string FirstChars(const std::string& utf8, size_t n);
// --- text editing ---------------------------------------------------------
std::string DelComma(const std::string& s);
// A CSV field: quoted, with its quotes doubled, when it holds a comma or a quote.
std::string CsvField(const std::string& s);
// The first n characters of a text (all of it when shorter).
std::string CutChars(const std::string& s, size_t n);
std::string DelSubStr(const std::string& s, const std::string& sub);
std::string DelBlank(const std::string& s);  // " " and "　"
std::string DelQuote(const std::string& s);
// Full-width to half-width when the text starts with a double-byte character;
// otherwise the text unchanged.
std::string ToHankaku(const std::string& s);
// Strips tabs, blanks, tags, "&nbsp;", line ends and "】" from the head of a
// cut-out page text; the marks "<外国>", "<浮動株>", "<投信>", "<特定株>" stay.
// A head "<" without a closing ">" is left as it is.
std::string TrimHtmlHead(std::string& s);
// A typed answer as the program reads it: without blanks, made half-width
// when not numeric (the window asks; this reads the answer).
std::string InputNormalized(const std::string& answer);

// --- file names ("/" separates folders) -----------------------------------
// (a path's leaf and folder: platform::PathLeaf, FolderOfPath, FolderPrefixOf)
std::string BareFileName(const std::string& path);  // "a/b/c.txt" -> "c"; "a/b/" (a folder) -> ""
std::string DelExt(const std::string& path);        // "a/b/c.txt" -> "a/b/c"

// --- tokens ---------------------------------------------------------------
// pos is the Shift-JIS position of the first delim. A cut that would fall
// inside a double-byte character takes the whole character.
// token := s[1 .. pos + keepAdj]; s loses s[1 .. pos + delAdj]. No delim:
// token := s, s := "".
void CutToken(std::string& s, const std::string& delim, int keepAdj, std::string& token, int delAdj);
