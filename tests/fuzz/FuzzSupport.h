#pragma once
// Helpers shared by the libFuzzer targets: a fault the target itself detects (a broken
// invariant) must stop the fuzzer with a readable line, like a sanitizer report does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kaldo::fuzz {

[[noreturn]] inline void Broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

inline void Check(bool holds, const char* what, std::string_view detail = {}) {
  if (!holds) Broken(what, detail);
}

// Cuts the input at the first occurrence of `separator`: the part before and the part after.
// Without the separator everything is the first part.
inline std::pair<std::string_view, std::string_view> SplitAt(std::string_view bytes,
                                                             std::string_view separator) {
  const std::size_t at = bytes.find(separator);
  if (at == std::string_view::npos) return {bytes, {}};
  return {bytes.substr(0, at), bytes.substr(at + separator.size())};
}

}  // namespace kaldo::fuzz
