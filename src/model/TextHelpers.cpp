/*
 * Implements the declared text helpers as plain byte loops; TrimBlanks alone returns a view into
 * its argument, so that text must outlive the result.
 */
#include "model/TextHelpers.h"

namespace kaldo {

std::string LowerLatin(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = FoldLatin(c);
  return result;
}

std::string RemoveEvery(std::string_view text, std::string_view what) {
  // An empty `what` would be found at `from` without moving it on, and the loop would never end.
  if (what.empty()) return std::string(text);
  std::string result;
  std::size_t from = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    result.append(text.substr(from, at - from));
    // Removing "ab" from "aabb" therefore gives "ab".
    from = at + what.size();
  }
  result.append(text.substr(from));
  return result;
}

std::string WithoutBlanks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (c != ' ') result += c;
  return result;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

}  // namespace kaldo
