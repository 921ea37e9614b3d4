#include "script/NumberText.h"

#include <charconv>
#include <cmath>
#include <algorithm>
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
  return ParseDecimal(text.substr(start, at - start), std::chars_format::fixed);
}

std::string FormatNumber(long double value) {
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
