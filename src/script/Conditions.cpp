// EvaluateIfs, BlankBranch and EvaluateCondition: if statements resolved by blanking the lines of
// the branch that is not taken.
#include <algorithm>

#include "script/NumberText.h"
#include "script/Statements.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

constexpr std::string_view kIfWord = "if";
constexpr std::string_view kThenWord = "then";
constexpr std::string_view kElseWord = "else";
constexpr std::string_view kEndOfIf = "};";
constexpr std::string_view kBlankLine = " ";
constexpr char kHolds = '0';
constexpr char kFails = '1';

char Digit(bool holds) { return holds ? kHolds : kFails; }

// Texts compared by code after folding Latin letters to upper case; a prefix is the smaller.
int CompareUpper(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperLatin(a[i]));
    const auto y = static_cast<unsigned char>(UpperLatin(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareCodes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The one-comparison rule.
std::string EvaluateComparison(std::string_view text) {
  std::string left;
  std::string right;
  bool seenComparison = false;
  bool equal = false, less = false, greater = false, atMost = false, atLeast = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '(' || c == ')' || c == ';') continue;
    const bool followedByEqual = i + 1 < text.size() && text[i + 1] == '=';
    if (c == '<' || c == '=' || c == '>') {
      seenComparison = true;
      if (c == '<' && followedByEqual) {
        atMost = true;
        ++i;
      } else if (c == '>' && followedByEqual) {
        atLeast = true;
        ++i;
      } else if (c == '<') {
        less = true;
      } else if (c == '>') {
        greater = true;
      } else {
        equal = true;
      }
      continue;
    }
    (seenComparison ? right : left) += c;
  }
  if (!seenComparison) return {};

  int upper = 0;  // left against right, Latin letters as upper case
  int codes = 0;  // left against right, codes as they stand
  if (const auto number = ReadCompleteNumber(right)) {
    const long double a = ReadNumber(left);
    upper = codes = a < *number ? -1 : (a > *number ? 1 : 0);
  } else {
    upper = CompareUpper(left, right);
    codes = CompareCodes(left, right);
  }
  std::string truth;
  if (equal) truth += Digit(upper == 0);
  if (less) truth += Digit(upper < 0);
  if (greater) truth += Digit(codes > 0);
  if (atMost) truth += Digit(upper <= 0);
  if (atLeast) truth += Digit(upper >= 0);
  return truth;
}

// "and" / "or" standing as whole words split a condition into comparisons.
struct Connective {
  std::size_t at;
  std::size_t length;
  bool isAnd;
};

std::vector<Connective> FindConnectives(std::string_view text) {
  std::vector<Connective> found;
  auto standsAlone = [&](std::size_t at, std::size_t length) {
    const bool before = at == 0 || !IsIdentifierChar(text[at - 1]);
    const bool after = at + length >= text.size() || !IsIdentifierChar(text[at + length]);
    return before && after;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 3) == "and" && standsAlone(i, 3)) {
      found.push_back({i, 3, true});
      i += 2;
    } else if (text.substr(i, 2) == "or" && standsAlone(i, 2)) {
      found.push_back({i, 2, false});
      i += 1;
    }
  }
  return found;
}

// Marks the lines from the then-line to the end of its if statement. Lines before the then-line
// are left alone and do not touch the state: an "else" surviving from an earlier if must not
// start blanking there.
void BlankBranchInPlace(UnitText& list, std::size_t thenLine, TakenBranch taken) {
  const bool thenTaken = taken == TakenBranch::Then;
  bool blanking = false;
  for (std::size_t j = thenLine; j < list.size(); ++j) {
    if (j == thenLine) blanking = true;
    const std::string original = list[j];
    if (blanking) list[j] = std::string(kBlankLine);
    if (ContainsNoCase(original, kThenWord) && thenTaken) blanking = false;
    if (original.find(kEndOfIf) != std::string::npos) {
      blanking = false;
      if (j > thenLine) return;  // stopped: nothing after this line changes
    }
    if (ContainsNoCase(original, kElseWord)) blanking = thenTaken;
  }
}

}  // namespace

UnitText BlankBranch(const UnitText& list, std::size_t thenLine, TakenBranch taken) {
  UnitText result = list;
  BlankBranchInPlace(result, thenLine, taken);
  return result;
}

// EvaluateIfs: the condition is collected from after "if" to before "then", over several lines
// if need be; each then-line resolves the condition collected so far.
UnitText EvaluateIfs(const UnitText& list) {
  UnitText result = list;
  std::string condition;
  bool inIf = false;
  bool done = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& line = list[i];
    const auto ifAt = FindNoCase(line, kIfWord);
    const auto thenAt = FindNoCase(line, kThenWord);
    if (ifAt != kNotFound) {
      condition.clear();
      inIf = true;
      done = false;
    }
    if (inIf && !done) {
      const std::size_t from = ifAt == kNotFound ? 0 : ifAt + kIfWord.size();
      const std::size_t to = thenAt == kNotFound ? line.size() : thenAt;
      if (to > from) condition.append(line, from, to - from);
    }
    if (thenAt != kNotFound) {
      const std::string truth = EvaluateCondition(LowerLatin(condition));
      BlankBranchInPlace(result, i, ConditionHolds(truth) ? TakenBranch::Then : TakenBranch::Else);
      done = true;
      inIf = false;
    }
  }
  return result;
}

// EvaluateCondition: one comparison gives its truth digits; with "and"/"or" each piece is
// reduced to one digit and the digits are combined from the left.
std::string EvaluateCondition(std::string_view condition) {
  const auto connectives = FindConnectives(condition);
  if (connectives.empty()) return EvaluateComparison(condition);
  auto pieceDigit = [](std::string_view piece) {
    const std::string truth = EvaluateComparison(piece);
    return truth.empty() ? kFails : Digit(ConditionHolds(truth));
  };
  char digit = pieceDigit(condition.substr(0, connectives.front().at));
  for (std::size_t k = 0; k < connectives.size(); ++k) {
    const std::size_t from = connectives[k].at + connectives[k].length;
    const std::size_t to = k + 1 < connectives.size() ? connectives[k + 1].at : condition.size();
    const char next = pieceDigit(condition.substr(from, to - from));
    const bool holds = connectives[k].isAnd ? (digit == kHolds && next == kHolds)
                                            : (digit == kHolds || next == kHolds);
    digit = Digit(holds);
  }
  return std::string(1, digit);
}

}  // namespace kaldo
