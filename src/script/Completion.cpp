/*
 * Builds the completion list and narrows it to a typed prefix. Latin case is folded for comparing
 * alone, so each word keeps the spelling in which it was first offered.
 */
#include "script/Completion.h"

#include <algorithm>
#include <set>

#include "model/TextHelpers.h"
#include "script/LanguageWords.h"

namespace kaldo {

std::vector<std::string> CompletionWords(const std::vector<std::string>& elementNames,
                                         const std::vector<std::string>& procedureNames) {
  std::vector<std::string> words;
  std::set<std::string> folded;
  auto offer = [&](std::string_view word) {
    if (!word.empty() && folded.insert(LowerLatin(word)).second) words.emplace_back(word);
  };
  // The order of these three loops decides which spelling survives: an element or procedure whose
  // folded name matches an earlier word is dropped.
  for (const LanguageWord& word : kLanguageWords)
    if (word.kind != WordKind::Operator) offer(word.name);
  for (const std::string& name : elementNames) offer(name);
  for (const std::string& name : procedureNames) offer(name);
  // Folded keys are unique here, so the sort meets no ties.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return LowerLatin(a) < LowerLatin(b); });
  return words;
}

std::vector<std::string> CompletionsFor(std::string_view prefix, const std::vector<std::string>& words) {
  std::vector<std::string> matching;
  for (const std::string& word : words)
    if (word.size() >= prefix.size() && SameNameAnyCase(std::string_view(word).substr(0, prefix.size()), prefix))
      matching.push_back(word);
  return matching;
}

}  // namespace kaldo
