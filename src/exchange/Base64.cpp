/*
 * Turns bytes into Base64 text and back, three bytes to four characters of six bits each. Both
 * directions share one alphabet: the encoder indexes it directly, the decoder goes through a
 * reverse table built from it at compile time. The decoder drops whitespace first, then works
 * group by group and gives up at the first bad character.
 */
#include "exchange/Base64.h"

#include <array>
#include <cstdint>

namespace kaldo {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr int kNotInAlphabet = -1;

// Slots start at -1 because 0 is the value of 'A'; '=' keeps -1 too.
constexpr std::array<int, 256> DecodingTable() {
  std::array<int, 256> table{};
  for (int& value : table) value = kNotInAlphabet;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return table;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the unsigned casts, a byte from 0x80 up would sign-extend where char is signed and
    // spoil the higher bits.
    const std::uint32_t group = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  // Missing bytes count as zero bits: a lone "M" (0x4D) gives the values 19 and 16, so "TQ==".
  if (rest > 0) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kAlphabet[(group >> 18) & 0x3F];
    text += kAlphabet[(group >> 12) & 0x3F];
    text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : kPad;
    text += kPad;
  }
  return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  static constexpr std::array<int, 256> kTable = DecodingTable();
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (!IsSpace(c)) compact += c;
  // Empty or all-blank text passes and decodes to an empty string.
  if (compact.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(compact.size() / 4 * 3);
  for (std::size_t at = 0; at < compact.size(); at += 4) {
    const bool last = at + 4 == compact.size();
    // Padding only closes the last group: "xx==" or "xxx=".
    int padding = 0;
    // A '=' anywhere else reaches the table lookup and is refused there, as in "x===".
    if (last && compact[at + 3] == kPad) padding = compact[at + 2] == kPad ? 2 : 1;
    std::uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      int value = 0;
      if (k < 4 - padding) {
        value = kTable[static_cast<unsigned char>(compact[at + k])];
        if (value == kNotInAlphabet) return std::nullopt;
      }
      // Padding adds zero bits, so the real bytes stay at the same shifts.
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    bytes += static_cast<char>((group >> 16) & 0xFF);
    if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1) bytes += static_cast<char>(group & 0xFF);
  }
  return bytes;
}

}  // namespace kaldo
