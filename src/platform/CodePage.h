#pragma once
// Shift-JIS (code page 932) at the edges; UTF-8 inside.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// CP932 bytes to UTF-8. Bytes that do not decode become "?".
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to CP932 bytes. Characters CP932 lacks become '?'.
std::string Utf8ToSjis(std::string_view utf8);
// Length in Shift-JIS bytes of a UTF-8 text.
size_t SjisLength(std::string_view utf8);
// Cuts a UTF-8 text so that its Shift-JIS form holds at most maxBytes bytes,
// never splitting a character.
std::string CutToSjisBytes(std::string_view utf8, size_t maxBytes);
// Cuts raw Shift-JIS bytes to at most maxBytes on a character boundary.
std::string CutSjisBytes(std::string_view sjis, size_t maxBytes);
// True for a Shift-JIS lead byte.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace platform
