#pragma once
// Downloaded pages to Shift-JIS for the page parsers.
//
// Every text here is a byte string: the inputs are the page bytes as they
// arrived (EUC-JP or UTF-8) and the results are Shift-JIS (code page 932)
// bytes, not UTF-8. Use platform::SjisToUtf8 to bring a result inside.
#include <string>

// EUC-JP to Shift-JIS. Single bytes are copied; 0x8E c gives the half-width
// katakana byte c; a double-byte character is mapped by the JIS arithmetic.
// A lead byte without a valid second byte gives "?" and the scan goes on.
std::string EucToSjis(const std::string& euc);
// Shift-JIS to EUC-JP by the same arithmetic; half-width katakana become
// 0x8E c. A lead byte without a second byte gives "?".
std::string SjisToEuc(const std::string& sjis);
// UTF-8 to Shift-JIS (Utf8Decode). Not platform::Utf8ToSjis: this one stops at
// a zero byte and takes a std::string.
std::string Utf8ToSjis(const std::string& utf8);
// UTF-8 to Shift-JIS. A byte that starts no valid UTF-8 sequence (a stray
// continuation byte, a lead byte above 0xF7, a lead byte without its
// continuation bytes), an over-long or surrogate form, and a character
// Shift-JIS lacks become "?"; decoding goes on. A zero byte ends the text.
std::string Utf8Decode(const std::string& utf8);

// The charset a downloaded page declares, lower case: the Content-Type
// header's charset when there is one, else the first <meta charset=...> or
// <meta http-equiv="Content-Type" content="...; charset=..."> of the page;
// "" when it declares none.
std::string PageCharset(const std::string& bytes, const std::string& contentType = "");
// A downloaded page as Shift-JIS, decoded by the charset it declares
// (a UTF-8 byte-order mark counts as a declaration of UTF-8): UTF-8 and
// EUC-JP are converted, Shift-JIS and anything else are taken as they are
// (a page that declares nothing is Shift-JIS).
std::string PageToSjis(const std::string& bytes, const std::string& contentType = "");
