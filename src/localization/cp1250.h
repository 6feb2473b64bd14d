// Conversions between Windows-1250 bytes (the runtime's texts) and UTF-8 (everything outside it).
#pragma once

#include <string>
#include <string_view>

namespace loc {

// UTF-8 to Windows-1250. Characters that the code page lacks become '?'.
std::string toCp1250(std::string_view utf8);

// Windows-1250 to UTF-8. The five bytes that the code page leaves undefined (0x81, 0x83, 0x88, 0x90,
// 0x98) map to the C1 control characters of the same number, so that key codes survive a round trip.
std::string fromCp1250(std::string_view cp1250);

// The Unicode code point of one Windows-1250 byte.
char32_t cp1250ToUnicode(unsigned char c);

// Code points to UTF-8.
std::string toUtf8(std::u32string_view text);

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF. A
// program file that is not is read as Windows-1250.
bool isUtf8(std::string_view bytes);

} // namespace loc
