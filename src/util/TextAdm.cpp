/*
 * Turns numbers into padded, comma-grouped text, reads numbers back from text, and edits text
 * taken from input and pages. Formatting goes through DecimalDigits, which does the rounding, then
 * InsertThousands, the sign and PadLeft. Reading has two manners: the strict readers refuse a text
 * unless all of it is a number, while CommaTextToInt and CommaTextToFloat take the number at the
 * front and give 0 when there is none. Typed input runs through NumberInputText and SplitTyped
 * before ReadNumber or ReadDecimal checks the range. CutToken and PadLeft count in Shift-JIS bytes
 * even when the string is UTF-8. No function keeps state between calls.
 */
#include "util/TextAdm.h"

#include <cstdint>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/CodePage.h"
#include "platform/FileLook.h"

namespace {

const char kWideBlank[] = "\xE3\x80\x80";  // "　"

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Goes from lead byte to lead byte. A lead byte of 80..C1 or F5..FF gets length 0 and fails, and
// so does a last character whose bytes are cut off. An empty text passes.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// Texts whose positions are plain bytes: ASCII, and byte strings that are not
// UTF-8 (Shift-JIS bytes of a page).
bool BytePositions(const std::string& s) { return IsAscii(s) || !IsValidUtf8(s); }

// UTF-8 offset where the first p Shift-JIS bytes of s end. A count that ends
// inside a double-byte character takes the whole character.
size_t SjisPrefixEnd(const std::string& s, long p) {
  if (p <= 0) return 0;
  // Here one byte is one position, so the count is only held to the end of the text.
  if (BytePositions(s)) return std::min(static_cast<size_t>(p), s.size());
  size_t i = 0;
  long w = 0;
  // Adds whole characters until the width reaches p. With "あい" and p = 3 the widths run 2, 4, so
  // both characters are taken and the result is offset 6. A p beyond the text gives its full size.
  while (i < s.size() && w < p) {
    size_t n = 1;
    w += platform::SjisCharWidth(s, i, &n);
    i += n;
  }
  return i;
}

// 1-based Shift-JIS position of the byte at UTF-8 offset off.
long SjisPosAt(const std::string& s, size_t off) {
  // Without double-byte UTF-8 characters the offset is already the position, less the 1 it starts
  // from. In "あ," the comma is at offset 3, but the loop below counts a width of 2 and gives
  // position 3.
  if (BytePositions(s)) return static_cast<long>(off) + 1;
  size_t i = 0;
  long w = 0;
  while (i < off && i < s.size()) {
    size_t n = 1;
    w += platform::SjisCharWidth(s, i, &n);
    i += n;
  }
  return w + 1;
}

platform::Status ConvertError(const std::string& s, const char* what) {
  return platform::Status::Error("「" + s + "」は" + what + "として正しい値ではありません。");
}

// Decimal digits of |x| rounded half away from zero to `decimals` places,
// taken from its 15 significant digits. Returns integer and fraction digits.
void DecimalDigits(double x, int decimals, std::string& intPart, std::string& frac) {
  // Works on the absolute value, so the callers put the minus sign. 1234.5 becomes
  // "1.23450000000000e+03": the digits are 12345 followed by zeros, exp10 is 3 and the point
  // stands after four digits.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
  std::string t(buf, r.ptr);
  size_t e = t.find('e');
  int exp10 = std::atoi(t.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (t[i] != '.') digits += t[i];
  // value = 0.digits x 10^(exp10 + 1)
  int point = exp10 + 1;  // digits before the decimal point
  // Number of leading digits that survive: those before the point plus the wanted places. It can
  // be zero for small values, where only the rounding digit counts.
  int keep = point + decimals;
  if (keep < 0) {
    intPart = "0";
    frac.clear();
    return;
  }
  if (keep < static_cast<int>(digits.size())) {
    // Looks at one decimal digit instead of the binary value. 2.675 is stored slightly below that,
    // but its 15 digits read 2.67500000000000, so two places give 2.68.
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        // The carry ran through all kept digits, so the number gains a digit and the point moves
        // right. 9.996 with two places keeps 999, turns to 000, then 1000 with the point after two
        // digits: 10.00. With 0.006 nothing is kept, the new 1 is the only digit and the result is
        // 0.01.
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  while (static_cast<int>(digits.size()) < point + decimals) digits += '0';
  if (point <= 0) {
    intPart = "0";
    frac = std::string(-point, '0') + digits;
  } else {
    intPart = digits.substr(0, point);
    frac = digits.substr(point);
  }
  frac.resize(decimals, '0');
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
}

std::string InsertThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes in where the count of digits still to come is a multiple of three; i > 0 keeps
    // it from the front. Expects bare digits, since a sign or point would be counted as one.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no hexadecimal digit, which ReadInt takes as the end of the
// number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads an integer the way the run-time library does: leading blanks, sign,
// optional "$" hexadecimal prefix, digits. Returns the position where reading
// stopped and whether any digit was read; the value is clamped to 32 bits.
size_t ReadInt(const std::string& s, int64_t& value, bool& anyDigit, bool& overflow) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  }
  int64_t v = 0;
  anyDigit = false;
  overflow = false;
  // The limit depends on the sign, so -2147483648 is read while 2147483648 overflows. A "$" number
  // may use all 32 bits.
  const int64_t limit = hex ? 0xFFFFFFFFLL : (neg ? 2147483648LL : 2147483647LL);
  for (; i < s.size(); ++i) {
    int dv = hex ? HexValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
    if (dv < 0) break;
    int64_t nv = v * (hex ? 16 : 10) + dv;
    // Tested before v is replaced, so v holds the digits read so far and never leaves the limit:
    // 9999999999 stops with 999999999 and overflow set. Callers that need the true value must look
    // at the flag.
    if (nv > limit) {
      overflow = true;
      break;
    }
    v = nv;
    anyDigit = true;
  }
  // The 32 bits are taken as a signed number: "$FFFFFFFF" gives -1.
  if (hex) v = static_cast<int32_t>(static_cast<uint32_t>(v));
  value = neg ? -v : v;
  return i;
}

// Longest prefix of s (after leading blanks) that reads as a decimal number.
size_t FloatPrefix(const std::string& s, size_t start, bool& anyDigit) {
  // The caller has already skipped the blanks, and start is that position. The result is an index
  // into s, not a length.
  size_t i = start;
  anyDigit = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && IsDigit(s[i])) {
    ++i;
    anyDigit = true;
  }
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    bool fracDigit = false;
    while (j < s.size() && IsDigit(s[j])) {
      ++j;
      fracDigit = true;
    }
    // A point belongs to the number when there is a digit on at least one side: "5." and ".5" are
    // read whole, while a lone "." is left unread.
    if (anyDigit || fracDigit) {
      i = j;
      anyDigit = true;
    }
  }
  if (anyDigit && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // The exponent counts only when a digit follows. In "12e" or "1e+" reading stops before the
    // "e", so a strict caller refuses the text and a loose one gets 12 or 1.
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Expects a range that FloatPrefix has measured. The sign is taken off here because from_chars
// does not accept a leading plus. The result does not depend on the locale.
double ParseFloat(const std::string& s, size_t from, size_t to) {
  std::string t = s.substr(from, to - from);
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.erase(0, 1);
  }
  if (!t.empty() && t[0] == '.') t.insert(t.begin(), '0');
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return neg ? -v : v;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// --- number to text -------------------------------------------------------

std::string FormatCommaFloat(double x, int decimals) {
  // The number of places is an upper bound, because trailing zeros are dropped: 1234.5 with two
  // places gives "1,234.5", and 1234 gives "1,234".
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  std::string intPart, frac;
  DecimalDigits(x, decimals, intPart, frac);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = InsertThousands(intPart);
  if (!frac.empty()) out += "." + frac;
  // A negative value that rounds to nothing gets no sign: -0.004 with two places is "0", not "-0".
  if (x < 0 && out != "0") out.insert(out.begin(), '-');
  return out;
}

// Counts the bytes that begin a character, that is, those that are not UTF-8 continuation bytes.
size_t CharCount(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Stops at the first byte of character n + 1, so no character is split. A text of n characters or
// fewer comes back whole.
std::string FirstChars(const std::string& utf8, size_t n) {
  size_t chars = 0, i = 0;
  for (; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (chars == n) break;
      ++chars;
    }
  }
  return utf8.substr(0, i);
}

// Unlike FormatCommaFloat this keeps trailing zeros, so columns of figures line up at the point.
// The width is a minimum: longer results are not cut.
std::string FormatFixed(double x, int width, int decimals, bool thousands) {
  std::string out;
  if (std::isnan(x)) {
    out = "NAN";
  } else if (std::isinf(x)) {
    out = x > 0 ? "INF" : "-INF";
  } else {
    std::string intPart, frac;
    DecimalDigits(x, decimals, intPart, frac);
    out = thousands ? InsertThousands(intPart) : intPart;
    if (decimals > 0) out += "." + frac;
    // The minus is left out when every shown digit is zero, so -0.004 with two places reads
    // "0.00".
    if (x < 0 && (intPart != "0" || frac.find_first_not_of('0') != std::string::npos)) out.insert(out.begin(), '-');
  }
  if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

// Fills up to n + 1 columns, not n: "12" with n = 5 gets four blanks. A double-byte character
// counts as two columns, so Japanese text lines up with digits. A text that is already wide enough
// is unchanged.
std::string PadLeft(const std::string& s, int n) {
  std::string r = s;
  size_t len = BytePositions(r) ? r.size() : platform::SjisLength(r);
  if (static_cast<long>(len) < n + 1) r.insert(0, static_cast<size_t>(n + 1 - static_cast<long>(len)), ' ');
  return r;
}

std::string FormatNum2(double x, int n) { return PadLeft(FormatCommaFloat(x, 2), n); }

// Rounds with nearbyint first, which in the default rounding mode takes a half to the even
// neighbour. 0.125 becomes 12.5, then 12, and shows as 0.12, while FormatNum2 rounds half away
// from zero and shows 0.13. The two are not interchangeable.
std::string FormatNum2R(double x, int n) {
  double r = std::nearbyint(x * 100.0);
  return PadLeft(FormatCommaFloat(r * 0.01, 2), n);
}

// The one-place counterpart of FormatNum2R, with the same half-to-even step: 0.25 shows as 0.2.
std::string FormatNum1R(double x, int n) {
  double r = std::nearbyint(x * 10.0);
  return PadLeft(FormatCommaFloat(r * 0.1, 1), n);
}

std::string FormatNum0(double x, int n) { return PadLeft(FormatCommaFloat(x, 0), n); }

// Fills to exactly n characters, one fewer than PadLeft does for the same n.
std::string IntToStrRight(int64_t i, int n) {
  std::string t = std::to_string(i);
  if (static_cast<int>(t.size()) < n) t.insert(0, n - t.size(), ' ');
  return t;
}

std::string ZeroPad2(int64_t i) {
  std::string t = std::to_string(i);
  return t.size() == 1 ? "0" + t : t;
}

std::string ZeroPad3(int64_t i) {
  std::string t = std::to_string(i);
  if (t.size() == 1) return "00" + t;
  if (t.size() == 2) return "0" + t;
  return t;
}

// The test keeps a negative n from becoming a huge unsigned length.
std::string Spaces(int n) { return n > 0 ? std::string(n, ' ') : std::string(); }

// The float is widened exactly, so its own rounding shows in the 15 digits: 0.1f gives "
// 1.00000001490116E-0001". The first column is a blank or a minus, and the exponent has at least
// four digits.
std::string FloatToStrE(float x) {
  double v = x;
  if (std::isnan(v)) return " Nan";
  if (std::isinf(v)) return v > 0 ? " +Inf" : " -Inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  std::string t(buf, r.ptr);  // d.ddddddddddddddde+XX
  size_t e = t.find('e');
  int exp10 = std::atoi(t.c_str() + e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", exp10 < 0 ? '-' : '+', std::abs(exp10));
  std::string mant = t.substr(0, e);
  for (char& c : mant)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return std::string(std::signbit(v) ? "-" : " ") + mant + tail;
}

std::string AddComma(const std::string& src) {
  // Text that is no number, such as "---", passes through unchanged, so callers need not test
  // first.
  if (!IsNumeric(src)) return src;
  std::string s = Trim(src);
  std::string intPart;
  if (s.find('.') != std::string::npos) {
    // Both adjustments are -1, so the cut falls just before the point: "1234.5" leaves "1234" in
    // intPart and ".5" in s, which is put back at the end.
    CutToken(s, ".", -1, intPart, -1);
  } else {
    intPart = s;
    s.clear();
  }
  bool neg = false;
  // The minus is taken out while grouping; counted as a digit it would turn "-123" into "-,123".
  if (intPart.find('-') != std::string::npos) {
    neg = true;
    intPart = DelSubStr(intPart, "-");
  }
  intPart = Trim(intPart);
  long len = static_cast<long>(intPart.size());
  while (len > 3) {
    intPart.insert(static_cast<size_t>(len - 3), ",");
    len -= 3;
  }
  if (neg) intPart.insert(intPart.begin(), '-');
  return intPart + s;
}

// --- text to number -------------------------------------------------------

std::string Trim(const std::string& s) {
  // Cuts control characters as well as blanks, but not the full-width blank. The comparison is
  // unsigned because bytes of 0x80 and up could otherwise be negative and be cut as blanks.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The whole text must be used up: leading blanks pass, a trailing blank or letter does not. On
// false v is untouched.
bool TryStrToInt(const std::string& s, int32_t& v) {
  int64_t value = 0;
  bool any = false, overflow = false;
  size_t end = ReadInt(s, value, any, overflow);
  if (!any || overflow || end != s.size()) return false;
  v = static_cast<int32_t>(value);
  return true;
}

std::string NumberRangeText(const std::string& field, int64_t lo, int64_t hi) {
  return field + "は " + AddComma(std::to_string(lo)) + "～" + AddComma(std::to_string(hi)) +
         " の範囲の数字で入力して下さい。";
}

namespace {
// A typed number taken apart: sign, whole digits and fraction digits. The
// text is read as NumberInputText reads it (full-width made half-width,
// blanks removed). Thousands separators are allowed in the whole part only,
// and then in groups of three ("1,100", never "1,1" or "11,00": a misplaced
// separator is more likely a mistyped point than a separator). False for
// anything else: letters, a second point, a sign inside, no digit at all.
struct TypedDigits {
  bool neg = false;
  std::string whole, frac;
};
bool SplitTyped(const std::string& typed, TypedDigits& out) {
  const std::string t = NumberInputText(typed);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) out.neg = t[i++] == '-';
  size_t group = 0;  // digits since the last separator
  bool separated = false;
  for (; i < t.size() && t[i] != '.'; ++i) {
    const char c = t[i];
    if (c == ',') {
      // The first group has one to three digits and each later one exactly three. A group of 0
      // means a comma at the front or two in a row. "1234,567" fails at its comma.
      if (group == 0 || (separated ? group != 3 : group > 3)) return false;
      separated = true;
      group = 0;
    } else if (IsDigit(c)) {
      out.whole += c;
      ++group;
    } else {
      return false;
    }
  }
  // The last group has no comma after it to trigger the test above, so "1,1" is refused here.
  if (separated && group != 3) return false;
  if (i < t.size()) {  // the point
    for (++i; i < t.size(); ++i) {
      if (!IsDigit(t[i])) return false;
      out.frac += t[i];
    }
  }
  // One side of the point may be empty: ".5" and "5." pass, "." and an empty text do not.
  if (out.whole.empty() && out.frac.empty()) return false;
  // leading zeros say nothing; more than 15 digits is beyond every field
  out.whole.erase(0, std::min(out.whole.find_first_not_of('0'), out.whole.size()));
  return out.whole.size() <= 15;
}

platform::Status TypedRefusal(const std::string& typed, const std::string& field, int64_t lo, int64_t hi) {
  return platform::Status::Error("「" + Trim(typed) + "」は受け付けられません。\n" + NumberRangeText(field, lo, hi));
}
}  // namespace

// The result is in units of the last place, while lo and hi are in whole units. "12.5" with two
// places: scale 100, whole 12, the 5 counts 10 each, so 1200 + 50 = 1250. With at most 15 whole
// digits, places up to 3 keep the product within 64 bits.
platform::Result<int64_t> ReadNumber(const std::string& typed, const std::string& field, int64_t lo, int64_t hi,
                                     int places) {
  TypedDigits d;
  if (!SplitTyped(typed, d)) return TypedRefusal(typed, field, lo, hi);
  int64_t scale = 1;
  for (int k = 0; k < places; ++k) scale *= 10;
  int64_t whole = 0, frac = 0;
  for (char c : d.whole) whole = whole * 10 + (c - '0');
  for (size_t k = 0; k < d.frac.size(); ++k) {
    const int digit = d.frac[k] - '0';
    if (static_cast<int>(k) >= places) {
      // Extra zeros are harmless, but a digit that would be lost refuses the input: with one place
      // "1.50" gives 15 and "1.55" is refused.
      if (digit != 0) return TypedRefusal(typed, field, lo, hi);  // finer than the field holds
      continue;
    }
    int64_t unit = scale;
    for (size_t j = 0; j <= k; ++j) unit /= 10;
    frac += digit * unit;
  }
  int64_t value = whole * scale + frac;
  if (d.neg) value = -value;
  if (value < lo * scale || value > hi * scale) return TypedRefusal(typed, field, lo, hi);
  return value;
}

platform::Result<double> ReadDecimal(const std::string& typed, const std::string& field, int64_t lo, int64_t hi) {
  TypedDigits d;
  if (!SplitTyped(typed, d)) return TypedRefusal(typed, field, lo, hi);
  // SplitTyped strips leading zeros, so "0" and "0.5" arrive with no whole digits and the zero is
  // put back.
  const std::string plain = (d.whole.empty() ? "0" : d.whole) + (d.frac.empty() ? "" : "." + d.frac);
  double value = ParseFloat(plain, 0, plain.size());
  if (d.neg) value = -value;
  if (!std::isfinite(value) || value < static_cast<double>(lo) || value > static_cast<double>(hi))
    return TypedRefusal(typed, field, lo, hi);
  return value;
}

platform::Result<int32_t> StrToIntStrict(const std::string& s) {
  int32_t v = 0;
  if (!TryStrToInt(s, v)) return ConvertError(s, "整数");
  return v;
}

bool TryStrToFloat(const std::string& s, double& v) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  bool any = false;
  size_t end = FloatPrefix(s, b, any);
  // Only blanks may surround the number. Commas are not accepted, so callers remove them first.
  if (!any || end != e) return false;
  v = ParseFloat(s, b, end);
  return std::isfinite(v);
}

// Tests whether the text is an int32 once commas, points and slashes are gone, so "25/02/01"
// counts as numeric. The digits on both sides of a point count together: "1234567.8901" becomes
// 12345678901, which is too large, and gives false.
bool IsNumeric(const std::string& s) {
  std::string t;
  t.reserve(s.size());
  for (char c : s)
    if (c != ',' && c != '.' && c != '/') t += c;
  int32_t v = 0;
  return TryStrToInt(Trim(t), v);
}

platform::Result<int32_t> PriceTextToInt100(const std::string& s) {
  // The result is the price times 100. An empty text is a price of 0, not an error.
  if (s.empty() || s == "0") return 0;
  std::string t = LowerAscii(DelComma(Trim(DelBlank(s))));
  if (!IsNumeric(t)) t = ToHankaku(t);
  if (t.find('.') != std::string::npos) {
    double d = 0;
    if (!TryStrToFloat(t, d)) return ConvertError(s, "価格");
    float v = static_cast<float>(d);
    double b = static_cast<double>(v) * 100.0;
    // The half is added before cutting because the float may lie just below the typed price:
    // 123.45 becomes about 12344.9997, which would cut to 12344 but gives 12345 this way.
    double r = std::trunc(v > 0 ? b + 0.5 : b - 0.5);
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
      return ConvertError(s, "価格");
    return static_cast<int32_t>(r);
  }
  int32_t whole = 0;
  if (!TryStrToInt(t, whole)) return ConvertError(s, "価格");
  // Multiplied in 64 bits so that the range can be tested afterwards: 21474836 still fits,
  // 21474837 is refused.
  int64_t r = static_cast<int64_t>(whole) * 100;
  if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
    return ConvertError(s, "価格");
  return static_cast<int32_t>(r);
}

platform::Result<int32_t> TextToIntRound(const std::string& s) {
  // An empty text counts as 0. With a point the number is rounded, so "2.5" gives 3; without one
  // it must be a strict integer, though blanks and commas inside it are removed.
  if (s.empty()) return 0;
  if (s.find('.') != std::string::npos) {
    double d = 0;
    if (!TryStrToFloat(DelComma(s), d)) return ConvertError(s, "整数");
    double r = std::trunc(d + 0.5);
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
      return ConvertError(s, "整数");
    return static_cast<int32_t>(r);
  }
  return StrToIntStrict(DelComma(DelBlank(s)));
}

// Ignores what follows the number and never reports an error: "1,200円" gives 1200, and a text that
// does not begin with a number gives 0.
int32_t CommaTextToInt(const std::string& s) {
  std::string t = DelComma(Trim(s));
  int64_t value = 0;
  bool any = false, overflow = false;
  ReadInt(t, value, any, overflow);
  return static_cast<int32_t>(value);
}

// The decimal counterpart of CommaTextToInt: "1,234.5%" gives 1234.5.
double CommaTextToFloat(const std::string& s) {
  std::string t = DelComma(s);
  size_t b = 0;
  while (b < t.size() && t[b] == ' ') ++b;
  bool any = false;
  size_t end = FloatPrefix(t, b, any);
  if (!any) return 0;
  return ParseFloat(t, b, end);
}

double Power(double base, double exponent) {
  // Returned early because the logarithm of zero is minus infinity.
  if (base == 0) return 0;
  long double r = expl(static_cast<long double>(exponent) * logl(fabsl(static_cast<long double>(base))));
  if (!std::isfinite(static_cast<double>(r)) || r == 0) return static_cast<double>(r);
  // 48-bit real: 40 significant bits.
  int e = 0;
  long double m = frexpl(r, &e);
  // m lies in 0.5..1, so scaling by 2^40 and rounding leaves 40 bits. This also absorbs the small
  // error of the logarithm and exponential: a result a hair below 100 becomes exactly 100.
  m = roundl(ldexpl(m, 40));
  return static_cast<double>(ldexpl(m, e - 40));
}

// --- text editing ---------------------------------------------------------

std::string DelSubStr(const std::string& s, const std::string& sub) {
  // An empty sub would be found at position 0 forever. The loop searches from the start after each
  // removal, so matches that form by joining go too: "ab" taken from "aabb" leaves "ab", then
  // nothing.
  if (sub.empty()) return s;
  std::string r = s;
  size_t p;
  while ((p = r.find(sub)) != std::string::npos) r.erase(p, sub.size());
  return r;
}

std::string DelComma(const std::string& s) { return DelSubStr(s, ","); }

// Quotes the field only when a comma or quote makes it necessary, and doubles the quotes inside:
// a"b becomes "a""b".
std::string CsvField(const std::string& s) {
  if (s.find(',') == std::string::npos && s.find('"') == std::string::npos) return s;
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"') q += '"';
    q += ch;
  }
  return q + "\"";
}

// Removes blanks inside the text as well as at its ends, both half- and full-width. Tabs stay.
std::string DelBlank(const std::string& s) { return DelSubStr(DelSubStr(s, " "), kWideBlank); }

std::string DelQuote(const std::string& s) { return DelSubStr(s, "\""); }

std::string ToHankaku(const std::string& s) {
  if (!platform::StartsWithDoubleByte(s)) return s;
  std::string r = platform::ToHalfWidth(s);
  size_t z = r.find('\0');  // the mapping stops at a zero
  if (z != std::string::npos) r.resize(z);
  return r;
}

std::string TrimHtmlHead(std::string& s) {
  // The marks, the full-width blank and "】" in UTF-8 and as Shift-JIS bytes.
  static const std::string kKeptMarks[] = {"<外国>", "<浮動株>", "<投信>", "<特定株>",
                                           platform::Utf8ToSjis("<外国>"), platform::Utf8ToSjis("<浮動株>"),
                                           platform::Utf8ToSjis("<投信>"), platform::Utf8ToSjis("<特定株>")};
  static const std::string kSjisBlank = "\x81\x40", kSjisBracket = "\x81\x7A";
  // Each pass removes something from the front or stops, since one removal can uncover the next
  // item: " <b>&nbsp;株" loses the blank, the tag and the entity and ends as "株". The caller's
  // string is changed too, not just the result.
  for (;;) {
    if (s.empty()) break;
    char c = s[0];
    if (c == '\t' || c == ' ' || c == '@' || c == '\n') {
      s.erase(0, 1);
    } else if (s.compare(0, 3, kWideBlank) == 0) {
      s.erase(0, 3);
    } else if (s.compare(0, 2, kSjisBlank) == 0) {
      s.erase(0, 2);
    } else if (s.compare(0, 4, "<!--") == 0 && s.find("-->") == std::string::npos) {
      s.clear();
    } else if (s.compare(0, 3, "-->") == 0 && s.find("<!--") == std::string::npos) {
      s.clear();
    } else if (c == '<') {
      bool kept = false;
      for (const std::string& mark : kKeptMarks)
        if (s.compare(0, mark.size(), mark) == 0) kept = true;
      // These marks look like tags but are content, so trimming ends in front of them.
      if (kept) break;
      size_t gt = s.find('>');
      if (gt == std::string::npos) break;  // an unclosed tag stays
      s.erase(0, gt + 1);
    } else if (c == '\r') {
      size_t lf = s.find('\n');
      s.erase(0, lf == std::string::npos ? 1 : lf + 1);
    } else if (s.compare(0, 6, "&nbsp;") == 0) {
      s.erase(0, 6);
    } else if (s.compare(0, 7, "-&nbsp;") == 0) {
      s.erase(0, 7);
    } else if (s.compare(0, 3, "】") == 0) {
      s.erase(0, 3);
    } else if (s.compare(0, 2, kSjisBracket) == 0) {
      s.erase(0, 2);
    } else {
      break;
    }
  }
  return s;
}

std::string NumberInputText(const std::string& s) {
  // Some input methods type the minus sign U+2212 rather than the full-width
  // hyphen-minus that the half-width mapping knows.
  static const std::string kMinus = "\xE2\x88\x92";
  std::string t;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, kMinus.size(), kMinus) == 0) {
      t += '-';
      i += kMinus.size();
    } else {
      t += s[i++];
    }
  }
  // Mapping comes before blank removal, and Trim then takes off control characters such as a
  // trailing line feed.
  return Trim(DelBlank(platform::ToHalfWidth(t)));
}

std::string InputNormalized(const std::string& answer) {
  std::string r = DelBlank(answer);
  if (!IsNumeric(r)) r = ToHankaku(r);
  return r;
}

// --- file names -----------------------------------------------------------

std::string DelExt(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A point before the last slash belongs to a folder name, so "a.b/c" stays whole. Only the last
  // extension goes: "x.tar.gz" gives "x.tar".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string BareFileName(const std::string& path) {
  // a path that ends in "/" names a folder: no file
  if (!path.empty() && path.back() == '/') return std::string();
  return DelExt(platform::PathLeaf(path));
}

// --- tokens ---------------------------------------------------------------

void CutToken(std::string& s, const std::string& delim, int keepAdj, std::string& token, int delAdj) {
  size_t at = delim.empty() ? std::string::npos : s.find(delim);
  // Without a delimiter the rest of the text is the last token and s ends empty, which lets a
  // caller loop until s is empty. An empty delimiter is treated the same way. s and token must be
  // different strings.
  if (at == std::string::npos) {
    token = s;
    s.clear();
    return;
  }
  // The adjustments count from the delimiter's 1-based position. For "ab,cd" that is 3: keepAdj -1
  // keeps "ab", and delAdj 0 deletes through the comma, leaving "cd". A longer delimiter needs a
  // larger delAdj to be removed whole.
  long pos = SjisPosAt(s, at);
  size_t keepEnd = SjisPrefixEnd(s, pos + keepAdj);
  size_t delEnd = SjisPrefixEnd(s, pos + delAdj);
  token = s.substr(0, keepEnd);
  s.erase(0, delEnd);
}

std::string CutChars(const std::string& s, size_t n) {
  size_t chars = 0, i = 0;
  while (i < s.size() && chars < n) {
    const unsigned char c = s[i];
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++chars;
  }
  // The step is taken from the lead byte alone, so a character cut off at the end of the text can
  // carry i past it; min brings it back.
  return s.substr(0, std::min(i, s.size()));
}
