/*
 * Walks UTF-8 text one sequence at a time, taking each step's length from the lead byte.
 * ForMessage is lenient, replacing what it cannot convert and going on; IsXmlText is strict and
 * stops at the first sequence that breaks a rule.
 */
#include "exchange/ForeignText.h"

#include <algorithm>
#include <optional>

#include "model/TextEncoding.h"

namespace kaldo {

namespace {

// Length of the UTF-8 sequence that starts with this byte; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 1.
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::string ForMessage(std::string_view utf8, std::size_t longest) {
  std::string text;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++characters) {
    // Tested only while input remains, so a text of exactly `longest` characters gets no "…".
    if (characters == longest) return text + Utf8ToCp1251("…");
    // A sequence cut off by the end of the text must not run past it.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    const std::optional<std::string> converted = TryUtf8ToCp1251(utf8.substr(at, length));
    // A control character would break the message's line: it shows as a blank.
    const bool control = converted && converted->size() == 1 && static_cast<unsigned char>((*converted)[0]) < 0x20;
    text += control ? " " : converted ? *converted : "?";
    at += length;
  }
  return text;
}

bool IsXmlText(std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return false;
      ++at;
      continue;
    }
    const std::size_t length = SequenceLength(lead);
    if (length == 1 || at + length > utf8.size()) return false;
    // Keeps the lead byte's payload bits: for length 3 the mask is 0x0F, so E2 80 A6 becomes
    // 0x2026.
    char32_t code = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length. The lead byte alone lets E0 80 80 through, but its code 0 is below 0x800;
    // F4 90 80 80 gives 0x110000, above the upper limit.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        code == 0xFFFE || code == 0xFFFF) {
      return false;
    }
    at += length;
  }
  return true;
}

}  // namespace kaldo
