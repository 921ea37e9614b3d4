// EvaluateIfs, BlankBranch and EvaluateCondition: if statements resolved by blanking the lines of
// the branch that is not taken.
#include "script/Conditions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "script/LanguageWords.h"
#include "script/NumberText.h"
#include "script/ScannedLines.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

constexpr std::string_view kAndWord = NameOf(Word::And);
constexpr std::string_view kOrWord = NameOf(Word::Or);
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
    if (text.substr(i, kAndWord.size()) == kAndWord && standsAlone(i, kAndWord.size())) {
      found.push_back({i, kAndWord.size(), true});
      i += kAndWord.size() - 1;
    } else if (text.substr(i, kOrWord.size()) == kOrWord && standsAlone(i, kOrWord.size())) {
      found.push_back({i, kOrWord.size(), false});
      i += kOrWord.size() - 1;
    }
  }
  return found;
}

// The lines of an if pass, blanked in place, with, for each, which of the words that steer
// blanking it holds (from the list's glance). A blanked line holds none of them, so the lines
// worth visiting only ever become fewer: two skip lists jump over the others, and a pass over
// many if statements stays linear instead of walking every later line once per then-line. The
// pass reads every line as it was before any blanking: a blanked line keeps its text here.
class BranchLines {
 public:
  explicit BranchLines(ScannedLines& lines)
      : lines_(lines), words_(lines.size()), unblanked_(lines.size() + 1), steering_(lines.size() + 1) {
    for (std::size_t j = 0; j <= lines_.size(); ++j) {
      const bool last = j == lines_.size();
      if (!last) {
        const std::uint16_t glance = lines_.Glance(j).words;
        words_[j] = {(glance & kGlanceThen) != 0, (glance & kGlanceEndOfIf) != 0,
                     (glance & kGlanceElse) != 0, glance};
      }
      unblanked_[j] = (last || lines_[j] != kBlankLine) ? j : j + 1;
      steering_[j] = (last || words_[j].end || words_[j].otherwise) ? j : j + 1;
    }
  }

  // Line j as it was, and the words it held then.
  const std::string& Original(std::size_t j) const {
    return !saved_.empty() && saved_[j] ? originals_[j] : lines_[j];
  }
  std::uint16_t OriginalWords(std::size_t j) const { return words_[j].glance; }

  // BlankBranch from the then-line on. Lines before it are left alone and do not touch the
  // state: an "else" surviving from an earlier if must not start blanking there.
  void Blank(std::size_t thenLine, TakenBranch taken) {
    if (thenLine >= lines_.size()) return;
    const bool thenTaken = taken == TakenBranch::Then;
    bool blanking = true;
    for (std::size_t j = thenLine;;) {
      if (blanking) {
        // A line already blank holds no word: blanking it again changes nothing.
        j = Next(unblanked_, j);
        if (j == lines_.size()) return;
        const Words words = words_[j];
        BlankLine(j);
        if (words.then && thenTaken) blanking = false;
        if (words.end) {
          blanking = false;
          if (j > thenLine) return;  // stopped: nothing after this line changes
        }
        if (words.otherwise) blanking = thenTaken;
        ++j;
      } else {
        // Blanking off, only an "else" of a taken then-branch turns it on again, and the first
        // "};" stops everything; lines holding neither pass unchanged.
        if (!thenTaken) return;
        j = Next(steering_, j);
        if (j == lines_.size() || words_[j].end) return;
        blanking = true;
        ++j;
      }
    }
  }

 private:
  struct Words {
    bool then = false;
    bool end = false;
    bool otherwise = false;
    std::uint16_t glance = 0;  // as the line was first
  };

  // The first line from `from` on that the skip list still holds (the line count when none).
  static std::size_t Next(std::vector<std::size_t>& skip, std::size_t from) {
    std::size_t j = from;
    while (skip[j] != j) {
      skip[j] = skip[skip[j]];
      j = skip[j];
    }
    return j;
  }

  // A line is blanked once at most: a blank line is skipped from then on.
  void BlankLine(std::size_t j) {
    if (saved_.empty()) {
      saved_.assign(lines_.size(), false);
      originals_.resize(lines_.size());
    }
    originals_[j] = std::move(lines_.Edit(j));
    saved_[j] = true;
    lines_.Set(j, kBlankLine);
    const std::uint16_t glance = words_[j].glance;
    words_[j] = {};
    words_[j].glance = glance;
    unblanked_[j] = j + 1;
    steering_[j] = j + 1;
  }

  ScannedLines& lines_;
  std::vector<Words> words_;
  std::vector<std::size_t> unblanked_;
  std::vector<std::size_t> steering_;
  std::vector<std::string> originals_;  // of the lines blanked so far
  std::vector<bool> saved_;
};

}  // namespace

UnitText BlankBranch(const UnitText& list, std::size_t thenLine, TakenBranch taken) {
  ScannedLines lines(list);
  BranchLines(lines).Blank(thenLine, taken);
  return lines.TakeLines();
}

UnitText EvaluateIfs(const UnitText& list) {
  ScannedLines lines(list);
  EvaluateIfs(lines);
  return lines.TakeLines();
}

// EvaluateIfs: the condition is collected from after "if" to before "then", over several lines
// if need be; each then-line resolves the condition collected so far. Without a then-line
// nothing is blanked.
void EvaluateIfs(ScannedLines& list) {
  if (list.NextHolding(kGlanceThen) == list.size()) return;
  BranchLines result(list);
  std::string condition;
  bool inIf = false;
  bool done = false;
  // Then-lines without an if of their own reuse the condition collected last; it is evaluated
  // once, not once per then-line.
  bool evaluated = false;
  bool holds = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::uint16_t words = result.OriginalWords(i);
    if ((words & (kGlanceIf | kGlanceThen)) == 0 && !(inIf && !done)) continue;
    const std::string& line = result.Original(i);
    const auto ifAt = (words & kGlanceIf) != 0 ? FindNoCase(line, kIfWord) : kNotFound;
    const auto thenAt = (words & kGlanceThen) != 0 ? FindNoCase(line, kThenWord) : kNotFound;
    if (ifAt != kNotFound) {
      condition.clear();
      inIf = true;
      done = false;
      evaluated = false;
    }
    if (inIf && !done) {
      const std::size_t from = ifAt == kNotFound ? 0 : ifAt + kIfWord.size();
      const std::size_t to = thenAt == kNotFound ? line.size() : thenAt;
      if (to > from) condition.append(line, from, to - from);
      evaluated = false;
    }
    if (thenAt != kNotFound) {
      if (!evaluated) holds = ConditionHolds(EvaluateCondition(LowerLatin(condition)));
      evaluated = true;
      result.Blank(i, holds ? TakenBranch::Then : TakenBranch::Else);
      done = true;
      inIf = false;
    }
  }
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
