#pragma once
// JSON text written piece by piece, for outputs that write many lines (a run's trace, its
// measures): strings are escaped exactly as nlohmann::json's compact dump escapes them ('"', '\',
// \b \f \n \r \t, other control characters as \u00xx, everything else as it is), so that a line
// written here has the bytes that library would give. Strings that are not valid UTF-8 have each
// stray byte replaced by U+FFFD, so every line stays valid JSON.
#include <string>
#include <string_view>

namespace kaldo {

// `text` as a quoted JSON string; UTF-8.
void AppendJsonString(std::string& out, std::string_view utf8);
// The same for a Windows-1251 text (the core's own texts), converted to UTF-8.
void AppendJsonCp1251String(std::string& out, std::string_view cp1251);
void AppendJsonInteger(std::string& out, long long value);
inline void AppendJsonBool(std::string& out, bool value) { out += value ? "true" : "false"; }

// "key": as an object member's start; the key is plain ASCII.
inline void AppendJsonKey(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

// A CSV field (RFC 4180): quoted when it holds a comma, a quote, CR or LF, inner quotes doubled.
void AppendCsvField(std::string& out, std::string_view utf8);

}  // namespace kaldo
