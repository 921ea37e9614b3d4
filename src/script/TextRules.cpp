#include "script/TextRules.h"

namespace kaldo {

std::string LowerLatin(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = FoldLatin(c);
  return result;
}

std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
  if (what.empty() || what.size() > text.size()) return kNotFound;
  const char first = FoldLatin(what.front());
  for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
    if (FoldLatin(text[i]) != first) continue;
    std::size_t k = 1;
    while (k < what.size() && FoldLatin(text[i + k]) == FoldLatin(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return kNotFound;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

}  // namespace kaldo
