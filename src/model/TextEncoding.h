#pragma once
// Conversion between the Windows-1251 bytes that every model, unit text and settings file holds
// and the UTF-8 used by the source code, the terminal and the GUI boundary.
#include <optional>
#include <string>
#include <string_view>

namespace kaldo {

// Every Windows-1251 byte has a Unicode character except 0x98; that byte becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Empty optional when the text holds a character that Windows-1251 cannot hold, or is not
// valid UTF-8.
std::optional<std::string> TryUtf8ToCp1251(std::string_view utf8);

// For literals of our own source code, which are always representable.
std::string Utf8ToCp1251(std::string_view utf8);

// Opens the calling thread's converters now. A thread that must still be able to word its
// messages once memory has run out calls this while memory is there. False when they could not
// be opened (conversions then keep only the ASCII characters).
bool OpenTextConverters();

}  // namespace kaldo
