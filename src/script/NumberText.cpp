#include "script/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/TextHelpers.h"

namespace kaldo {

namespace {

constexpr int kDecimals = 10;

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDecimalDigit(text[at])) ++at;
  return at;
}

// Roughly the power of ten of an unsigned decimal text: positive for values of 1 or more. Only
// used to tell an overflow from an underflow, both of which lie far from 0.
long long DecimalOrder(std::string_view text) {
  long long order = 0;
  std::size_t at = 0;
  while (at < text.size() && text[at] == '0') ++at;
  const std::size_t integerStart = at;
  at = SkipDigits(text, at);
  order = static_cast<long long>(at - integerStart);
  if (order == 0 && at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] == '0') {
      --order;
      ++at;
    }
  }
  const auto exponentAt = text.find_first_of("eE");
  if (exponentAt != std::string_view::npos) {
    std::size_t e = exponentAt + 1;
    const bool negativeExponent = e < text.size() && text[e] == '-';
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    long long exponent = 0;
    for (; e < text.size() && IsDecimalDigit(text[e]); ++e)
      exponent = std::min<long long>(exponent * 10 + (text[e] - '0'), 1LL << 40);
    order += negativeExponent ? -exponent : exponent;
  }
  return order;
}

// from_chars reads "-" but not "+"; a leading "+" is dropped first.
long double ParseDecimal(std::string_view text, std::chars_format format) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  long double value = 0;
  const auto outcome = std::from_chars(text.data(), text.data() + text.size(), value, format);
  if (outcome.ec == std::errc::result_out_of_range)
    value = DecimalOrder(text) > 0 ? std::numeric_limits<long double>::infinity() : 0.0L;
  return negative ? -value : value;
}

// Up to 19 significant digits and 27 decimals: the digits as one integer D, exact in a long
// double as is 10^k, so D / 10^k is one correctly rounded division, the value from_chars gives
// too. Nothing for longer texts. The text is [sign]digits[.digits].
std::optional<long double> ReadShortDecimal(std::string_view text) {
  constexpr std::size_t kLongestInteger = 19;  // below 2^64
  constexpr std::size_t kMostDecimals = 27;    // 5^27 < 2^64, so 10^27 is exact
  static constexpr auto kPowers = [] {
    std::array<long double, kMostDecimals + 1> powers{};
    long double power = 1;
    for (auto& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  std::uint64_t digits = 0;
  std::size_t significant = 0;
  std::size_t decimals = 0;
  bool inFraction = false;
  for (char c : text) {
    if (c == '.') {
      inFraction = true;
      continue;
    }
    if (inFraction) ++decimals;
    if (significant == 0 && c == '0') continue;
    if (++significant > kLongestInteger) return std::nullopt;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (decimals > kMostDecimals) return std::nullopt;
  const long double value = static_cast<long double>(digits) / kPowers[decimals];
  return negative ? -value : value;
}

// |value| below 2^64 is m / 2^shift for its 64-bit mantissa m: the whole part and the ten
// decimals rounded (ties to even) come from integer arithmetic, exactly the digits of the C
// library's conversion. Nothing for larger values (and for infinities and NaN).
std::optional<std::string> FormatBelowTwoToThe64(long double value) {
  constexpr long double kTwoToThe64 = 18446744073709551616.0L;
  constexpr std::uint64_t kScale = 10'000'000'000ULL;  // 10^kDecimals
  using Wide = unsigned __int128;
  const long double magnitude = std::fabs(value);
  if (!(magnitude < kTwoToThe64)) return std::nullopt;
  int exponent = 0;
  const long double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const int shift = 64 - exponent;  // magnitude = mantissa / 2^shift, shift >= 0
  std::uint64_t whole = 0;
  std::uint64_t decimals = 0;
  if (shift == 0) {
    whole = mantissa;
  } else if (mantissa != 0 && shift < 128) {
    // The part below the point, times 10^10, stays below 2^98.
    const std::uint64_t below = shift >= 64 ? mantissa : mantissa & ((std::uint64_t{1} << shift) - 1);
    whole = shift >= 64 ? 0 : mantissa >> shift;
    const Wide scaled = Wide{below} * kScale;
    Wide rounded = scaled >> shift;
    const Wide dropped = scaled & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (dropped > half || (dropped == half && (rounded & 1) != 0)) ++rounded;
    decimals = static_cast<std::uint64_t>(rounded);
    if (decimals == kScale) {
      decimals = 0;
      ++whole;
    }
  }
  // (Below 2^-64 times 10^-10 the value rounds to zero: mantissa * 10^10 / 2^128 < 1/2.)
  char buffer[48];
  char* end = buffer;
  if (std::signbit(value) && (whole != 0 || decimals != 0)) *end++ = '-';
  end = std::to_chars(end, buffer + sizeof buffer, whole).ptr;
  *end++ = '.';
  for (int i = kDecimals - 1; i >= 0; --i) {
    end[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  end += kDecimals;
  return std::string(buffer, end);
}

}  // namespace

long double ReadNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t start = at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const std::size_t digitsStart = at;
  at = SkipDigits(text, at);
  bool anyDigit = at > digitsStart;
  if (at + 1 < text.size() && text[at] == '.' && IsDecimalDigit(text[at + 1])) {
    at = SkipDigits(text, at + 1);
    anyDigit = true;
  }
  if (!anyDigit) return 0.0L;
  const std::string_view number = text.substr(start, at - start);
  if (const std::optional<long double> value = ReadShortDecimal(number)) return *value;
  return ParseDecimal(number, std::chars_format::fixed);
}

std::string FormatNumber(long double value) {
  if (std::optional<std::string> text = FormatBelowTwoToThe64(value)) return std::move(*text);
  char buffer[std::numeric_limits<long double>::max_exponent10 + kDecimals + 16];
  const auto outcome = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                     kDecimals);
  std::string text(buffer, outcome.ptr);
  // A value that rounds to zero is written without its sign.
  if (!text.empty() && text.front() == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos)
    text.erase(0, 1);
  return text;
}

bool IsPlainDecimal(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const std::size_t integerEnd = SkipDigits(text, at);
  std::size_t end = integerEnd;
  bool anyDigit = integerEnd > at;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = SkipDigits(text, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  return anyDigit && end == text.size();
}

bool IsCompleteNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  std::size_t next = SkipDigits(text, at);
  if (next == at) return false;
  at = next;
  if (at < text.size() && text[at] == '.') {
    next = SkipDigits(text, at + 1);
    if (next == at + 1) return false;
    at = next;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    next = SkipDigits(text, at);
    if (next == at) return false;
    at = next;
  }
  return at == text.size();
}

std::optional<long double> ReadCompleteNumber(std::string_view text) {
  if (!IsCompleteNumber(text)) return std::nullopt;
  return ParseDecimal(text, std::chars_format::general);
}

}  // namespace kaldo
