#pragma once
// Texts of other programs' files: checked before they go into XML, and shown in Windows-1251
// messages.
#include <cstddef>
#include <string>
#include <string_view>

namespace kaldo {

// Characters Windows-1251 cannot hold, and bytes that are no UTF-8, become "?", control
// characters blanks; a text longer than `longest` characters is cut there and ends with "…".
std::string ForMessage(std::string_view utf8, std::size_t longest = 80);

// Valid UTF-8 made only of characters XML 1.0 allows (no control characters but tab and line
// breaks, no U+FFFE or U+FFFF).
bool IsXmlText(std::string_view utf8);

}  // namespace kaldo
