#pragma once
// Shift-JIS (code page 932) at the edges; UTF-8 inside.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace platform {

// CP932 bytes to UTF-8. Bytes that do not decode become "?".
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to CP932 bytes. Characters CP932 lacks become '?'.
std::string Utf8ToSjis(std::string_view utf8);
// When the system's converter cannot be opened, text that is not plain ASCII
// cannot be converted: the two above give it back as it is, and the failure
// is kept (for the thread that asked) until its next write, which it refuses
// (CodePageWriteCheck), so that no file gets text in the wrong code page. The
// strict forms fail at once.
Result<std::string> SjisToUtf8Strict(std::string_view sjis);
Result<std::string> Utf8ToSjisStrict(std::string_view utf8);
// Fails, telling why, when a conversion could not be made since the last
// check (the check forgets it): every record commit and every text or
// whole-file write asks before it writes anything.
Status CodePageWriteCheck();
// Tests: while set, the converters count as not opened.
void FailCodePageConverters(bool fail);
// Appends the UTF-8 form of code point cp.
void AppendUtf8(std::string& out, char32_t cp);
// Length in Shift-JIS bytes of a UTF-8 text.
size_t SjisLength(std::string_view utf8);
// Cuts a UTF-8 text so that its Shift-JIS form holds at most maxBytes bytes,
// never splitting a character.
std::string CutToSjisBytes(std::string_view utf8, size_t maxBytes);
// Cuts raw Shift-JIS bytes to at most maxBytes on a character boundary.
std::string CutSjisBytes(std::string_view sjis, size_t maxBytes);
// True for a Shift-JIS lead byte.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// True for a byte that can follow a Shift-JIS lead byte.
inline bool IsSjisTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Full-width to half-width forms of a UTF-8 text, as the Japanese locale maps
// them: full-width ASCII (U+FF01..U+FF5E), the ideographic blank, katakana
// (voiced and semi-voiced ones become two half-width characters: "ガ" -> "ｶﾞ")
// and the kana punctuation 。「」、・ー゛゜. Everything else is kept.
// The Shift-JIS length never grows.
std::string ToHalfWidth(std::string_view utf8);
// True when the first character of a UTF-8 text is a double-byte character
// in Shift-JIS (not ASCII and not half-width katakana).
bool StartsWithDoubleByte(std::string_view utf8);
// Shift-JIS byte width (1 or 2) of the UTF-8 character that starts at pos,
// and its length in UTF-8 bytes in len.
int SjisCharWidth(std::string_view utf8, size_t pos, size_t* len);

}  // namespace platform
