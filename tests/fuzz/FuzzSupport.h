#pragma once
// Helpers shared by the libFuzzer targets: a fault the target itself detects (a broken
// invariant) must stop the fuzzer with a readable line, like a sanitizer report does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/IniFile.h"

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

// Every number up to KolArrow gets an arc whether its section exists or not, so a few bytes can
// ask for a million arcs; reading and writing that many takes seconds, beyond a fuzz input's
// time limit. Such inputs are skipped here (the largest counts are the limit tests' job).
inline constexpr int kLargestFuzzedArcCount = 10000;

inline bool AsksForFewArcs(std::string_view modelBytes) {
  IniFile file;
  if (!file.LoadBytes(modelBytes).empty()) return true;  // refused: the reader's failure is fuzzed
  return file.ReadInteger("SYSTEM", "KOL_ARROW", 0) <= 0 ||
         file.ReadInteger("SYSTEM", "KolArrow", 0) <= kLargestFuzzedArcCount;
}

}  // namespace kaldo::fuzz
