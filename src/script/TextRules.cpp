/*
 * Searches text without regard to Latin case, comparing names of up to 32 characters directly and
 * handing longer ones to a search that never steps back in the text.
 */
#include "script/TextRules.h"

#include <vector>

namespace kaldo {

namespace {

constexpr std::size_t kShortName = 32;

std::size_t FindLong(std::string_view text, std::string_view what, std::size_t from) {
  const std::string name = LowerLatin(what);
  // border[n] is the length of the longest proper prefix of the first n characters that also ends
  // them: for "abab" the entries are 0, 0, 0, 1, 2. After a mismatch the search resumes from that
  // length.
  std::vector<std::size_t> border(name.size() + 1, 0);
  for (std::size_t i = 1, k = 0; i < name.size(); ++i) {
    while (k > 0 && name[i] != name[k]) k = border[k];
    if (name[i] == name[k]) ++k;
    border[i + 1] = k;
  }
  for (std::size_t i = from, k = 0; i < text.size(); ++i) {
    const char c = FoldLatin(text[i]);
    while (k > 0 && c != name[k]) k = border[k];
    if (c == name[k]) ++k;
    if (k == name.size()) return i + 1 - name.size();
  }
  return kNotFound;
}

}  // namespace

std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
  // The order matters: from is checked first, so the unsigned subtraction cannot wrap.
  if (what.empty() || from > text.size() || what.size() > text.size() - from) return kNotFound;
  // Long texts searched for long names (an expression replaced in a megabyte line) would make the
  // plain search quadratic; Knuth-Morris-Pratt stays linear.
  if (what.size() > kShortName) return FindLong(text, what, from);
  const char first = FoldLatin(what.front());
  for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
    if (FoldLatin(text[i]) != first) continue;
    std::size_t k = 1;
    while (k < what.size() && FoldLatin(text[i + k]) == FoldLatin(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return kNotFound;
}

}  // namespace kaldo
