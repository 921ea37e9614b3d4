#pragma once
// The sections and keys of the model file, shared by its reader, its writer and the check of
// what a reading kept.
#include <string>
#include <string_view>

#include "model/Net.h"

namespace kaldo {

// Keys of "SYSTEM".
inline constexpr const char* kKeyKolArrow = "KolArrow";
inline constexpr const char* kKeyArrowCount = "KOL_ARROW";
inline constexpr const char* kKeyScrollVertical = "PosScrolVer";
inline constexpr const char* kKeyScrollHorizontal = "PosScrolHorz";
inline constexpr const char* kKeyElementCount = "KOL_COMPON";

// Keys of an element section.
inline constexpr const char* kKeyName = "Name";
inline constexpr const char* kKeyPosX = "PosX";
inline constexpr const char* kKeyPosY = "PosY";
inline constexpr const char* kKeyParametr = "Parametr";
inline constexpr const char* kKeyProcName = "ProcNameOnChange";
inline constexpr const char* kKeyIndexMain = "IndexMain";
inline constexpr const char* kKeyVisible = "Visible";
inline constexpr const char* kKeyMarkerOne = "Marker_One";

// Keys of an arc section.
inline constexpr const char* kKeyTail = "Posicii1";
inline constexpr const char* kKeyHead = "Posicii2";
inline constexpr const char* kKeyTailX = "Pos1x";
inline constexpr const char* kKeyTailY = "Pos1y";
inline constexpr const char* kKeyHeadX = "Pos2x";
inline constexpr const char* kKeyHeadY = "Pos2y";
inline constexpr const char* kKeySize = "Size";
inline constexpr const char* kKeyColor = "Color";
inline constexpr const char* kKeySelectColor = "SellectColor";

inline constexpr const char* kArcColourIdent = "clBlack";
inline constexpr const char* kArcSelectColourIdent = "clRed";
inline constexpr int kDefaultArcSize = 2;

struct ElementKind {
  std::string_view word;
  const char* counterKey;
  int Net::*counter;
};

// The reading order of the kinds, which is also the NetList order after reading.
inline constexpr ElementKind kElementKinds[] = {
    {kKvad, "KolKvad", &Net::KolKvad},       {kCircle, "KolCircle", &Net::KolCircle},
    {kOval, "KolOval", &Net::KolOval},       {kMark, "KolMark", &Net::KolMark},
    {kPerexod, "KolPerexod", &Net::KolPerexod},
};

inline std::string SectionName(std::string_view word, int number) {
  return std::string(word) + std::to_string(number);
}

// The number of an element named by its kind word (any letter case) and a number without
// leading zeros; 0 for any other name.
inline int NumberInKind(std::string_view name, std::string_view word) {
  if (name.size() <= word.size() || FoldCase(name.substr(0, word.size())) != FoldCase(word)) return 0;
  const std::string_view digits = name.substr(word.size());
  if (digits.front() == '0' || digits.size() > 7) return 0;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace kaldo
