/*
 * Searches the word table from the start; the returned pointer refers to that static table.
 */
#include "script/LanguageWords.h"

#include "model/TextHelpers.h"

namespace kaldo {

const LanguageWord* FindLanguageWord(std::string_view text) {
  for (const LanguageWord& word : kLanguageWords)
    if (SameNameAnyCase(word.name, text)) return &word;
  return nullptr;
}

}  // namespace kaldo
