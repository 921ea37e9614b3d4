#pragma once
// What the script editor's completion offers: the language's words as they are written (the
// operators aside), the names of the open model's elements and the procedures of the unit, each
// once, and which of them a typed prefix matches.
#include <string>
#include <string_view>
#include <vector>

namespace kaldo {

// Sorted without regard to Latin case; a name already offered (in any case) is not offered again,
// the language's own spelling first.
std::vector<std::string> CompletionWords(const std::vector<std::string>& elementNames,
                                         const std::vector<std::string>& procedureNames);

// The words that begin with the prefix, Latin case folded, in the order of `words`. An empty
// prefix matches every word.
std::vector<std::string> CompletionsFor(std::string_view prefix, const std::vector<std::string>& words);

}  // namespace kaldo
