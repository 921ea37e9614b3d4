/*
 * Appends JSON strings, integers and CSV fields to a text the caller owns, never clearing what it
 * already holds. AppendJsonString does the main work: it walks the bytes once, copies unchanged
 * stretches in one piece and breaks them only for an escape or a stray byte. Windows-1251 text
 * goes through it too, after conversion where needed.
 */
#include "model/JsonText.h"

#include <charconv>

#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence starting at `i`, 0 when the byte there starts none.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned lowest = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, so leaving them out here means two-byte
  // sequences need no `lowest`.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  // The mask keeps the lead byte's payload bits. For E2 82 AC it is 0x0F, and the code grows from
  // 0x2 to 0x82 to 0x20AC.
  unsigned code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (length > 2 && code < lowest) return 0;            // overlong
  if (code >= 0xD800 && code <= 0xDFFF) return 0;        // surrogate
  if (code > 0x10FFFF) return 0;
  return length;
}

void AppendEscaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

bool NeedsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  // Everything before plainFrom is already in `out`, so each replaced byte must flush first and
  // then move it past itself.
  std::size_t plainFrom = 0;
  auto flushPlain = [&](std::size_t to) {
    out.append(utf8.data() + plainFrom, to - plainFrom);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (NeedsEscape(c)) {
        flushPlain(i);
        AppendEscaped(out, c);
        plainFrom = i + 1;
      }
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(utf8, i);
    // Only one byte is skipped, and the next is tried afresh: E2 82 before "A" gives two
    // replacements, and the "A" survives.
    if (length == 0) {
      flushPlain(i);
      out += kReplacement;
      plainFrom = i + 1;
      ++i;
      continue;
    }
    i += length;
  }
  flushPlain(utf8.size());
  out += '"';
}

void AppendJsonCp1251String(std::string& out, std::string_view cp1251) {
  // Names and numbers are mostly ASCII, the same bytes in both encodings: no conversion needed.
  for (const char c : cp1251) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      AppendJsonString(out, Cp1251ToUtf8(cp1251));
      return;
    }
  }
  AppendJsonString(out, cp1251);
}

void AppendJsonInteger(std::string& out, long long value) {
  // The longest value, the lowest 64-bit one, takes 20 characters, so to_chars has room enough.
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

void AppendCsvField(std::string& out, std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    // Doubles an inner quote: a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace kaldo
