// The warnings the unit text alone gives: bodies that close too early (lines the run never
// reaches) or not at all, and names one letter away from those the run recognises.
#include <algorithm>
#include <set>

#include "script/TextRules.h"
#include "script/UnitLines.h"
#include "simulation/BuiltinTable.h"
#include "simulation/ProcedureLayout.h"

namespace kaldo::procedure_check {

namespace {

constexpr std::string_view kEndOfUnit = "end.";
constexpr std::string_view kThenWord = "then";
constexpr std::string_view kEndOfIf = "};";

bool IsEndOfUnit(std::string_view code) { return SameNameAnyCase(TrimBlanks(code), kEndOfUnit); }

bool IsHeader(const UnitLayout& layout, std::size_t line) {
  return std::binary_search(layout.headers.begin(), layout.headers.end(), line);
}

// Why the body that starts after `header` closes on line `closing`.
std::string ClosingCause(const UnitLayout& layout, std::size_t header, std::size_t closing) {
  const std::string& raw = layout.lines[closing];
  const std::string& code = layout.code[closing];
  if (code.find('}') == std::string::npos && raw.find('}') != std::string::npos)
    return Fill("тело процедуры закрывает «}» в комментарии строки %1: скобки считаются и в комментариях.",
                {Shown(closing)});
  std::size_t firstInBody = header + 1;
  while (firstInBody < closing && layout.lines[firstInBody].empty()) ++firstInBody;
  if (firstInBody == closing && raw.find('{') == std::string::npos)
    return Fill("в строке %1, первой после заголовка, нет «{», и тело процедуры на ней кончается.",
                {Shown(closing)});
  // An if statement still open (a then-line after the last "};") ends at the first "};".
  bool ifOpen = false;
  for (std::size_t i = header + 1; i < closing; ++i) {
    if (ContainsNoCase(layout.code[i], kThenWord)) ifOpen = true;
    if (layout.code[i].find(kEndOfIf) != std::string::npos) ifOpen = false;
  }
  if (ifOpen && code.find(kEndOfIf) != std::string::npos)
    return Fill("«};» в строке %1 закрывает не только условный оператор, но и всю процедуру. Чтобы "
                "процедура продолжалась после условного оператора, поставьте перед if отдельную "
                "строку «{».",
                {Shown(closing)});
  return Fill("тело процедуры закрывается раньше, в строке %1.", {Shown(closing)});
}

// One letter inserted, left out or changed turns one text into the other.
bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t same = 0;
  while (same < a.size() && a[same] == b[same]) ++same;
  if (a.size() == b.size()) return same < a.size() && a.substr(same + 1) == b.substr(same + 1);
  return a.substr(same) == b.substr(same + 1);
}

struct KnownName {
  std::string folded;
  std::string_view written;
};

// The value names and the built-in names, each once, compared with Latin case folding as the run
// compares them.
const std::vector<KnownName>& KnownNames() {
  static const std::vector<KnownName> names = [] {
    std::vector<KnownName> all;
    auto add = [&](std::string_view name) {
      std::string folded = LowerLatin(name);
      for (const KnownName& known : all)
        if (known.folded == folded) return;
      all.push_back({std::move(folded), name});
    };
    for (std::string_view name : kValueNames) add(name);
    for (const BuiltinRead& read : kBuiltinReads) add(read.name);
    return all;
  }();
  return names;
}

// A word holding a built-in that the run finds anywhere in a line is read as that built-in.
bool HoldsNameFoundAnywhere(std::string_view folded) {
  for (const BuiltinRead& read : kBuiltinReads)
    if (read.match == BuiltinMatch::Anywhere && folded.find(LowerLatin(read.name)) != std::string_view::npos)
      return true;
  return false;
}

bool HoldsCyrillicLetter(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) >= 224; });
}

// What a word says when it is one letter away from a recognised name, or Install_Atrib written
// with an index; "" when it says nothing.
std::string MisspeltText(const std::string& word, bool indexed) {
  const std::string folded = LowerLatin(word);
  if (indexed && folded == LowerLatin(kInstallAtrib))
    return Fill("«%1[…]» с одним подчёркиванием — это %2: всё значение станет списком атрибутов, "
                "атрибут 0 получит его, остальные — «0». Один атрибут задаёт %3[…] с двумя "
                "подчёркиваниями.",
                {word, std::string(kInstallAtrib), std::string(kInstallAtribAt)});
  const auto& known = KnownNames();
  if (std::any_of(known.begin(), known.end(), [&](const KnownName& name) { return name.folded == folded; }))
    return "";
  if (HoldsNameFoundAnywhere(folded)) return "";
  for (const KnownName& name : known) {
    if (!OneEditApart(folded, name.folded)) continue;
    return Fill("«%1» похоже на «%2» с опечаткой в одну букву: такого имени прогон не знает и проходит "
                "мимо него.%3",
                {word, std::string(name.written), HoldsCyrillicLetter(word) ? Fill(" В слове есть русская буква.", {}) : ""});
  }
  return "";
}

}  // namespace

void FindBodyEnds(const UnitLayout& layout, std::vector<ProcedureWarning>& warnings) {
  std::optional<std::size_t> lastClosing;  // a header inside a body that reaches past it is that body's
  for (std::size_t k = 0; k < layout.headers.size(); ++k) {
    const std::size_t header = layout.headers[k];
    if (lastClosing && header <= *lastClosing) continue;
    const std::optional<std::size_t> closing = ClosingLineOf(layout.lines, header);
    const std::string name = layout.NameAt(header);
    const std::optional<std::size_t> next =
        k + 1 < layout.headers.size() ? std::optional(layout.headers[k + 1]) : std::nullopt;
    if (!closing || (next && *closing > *next)) {
      warnings.push_back({ProcedureWarningKind::UnclosedBody, name, header, header,
                          next ? Fill("Тело процедуры не закрыто до заголовка в строке %1: прогон читает "
                                      "следующие за ним строки как часть этой процедуры.",
                                      {Shown(*next)})
                               : Fill("Тело процедуры не закрыто до конца текста: прогон читает все "
                                      "строки до конца как её тело.",
                                      {})});
    }
    if (!closing) return;  // the body runs to the last line: every later line belongs to it
    lastClosing = closing;
    if (HoldsStatement(layout.code[*closing]))
      warnings.push_back({ProcedureWarningKind::UnreachableLines, name, *closing, *closing,
                          Fill("Текст этой строки не выполняется: ею заканчивается тело процедуры, и "
                               "вместо неё прогон читает «};».",
                               {})});
    std::optional<std::size_t> first;
    std::size_t last = 0;
    for (std::size_t i = *closing + 1; i < layout.lines.size(); ++i) {
      if (IsHeader(layout, i) || IsEndOfUnit(layout.code[i])) break;
      if (!HoldsStatement(layout.code[i])) continue;
      if (!first) first = i;
      last = i;
    }
    if (!first) continue;
    const std::string cause = ClosingCause(layout, header, *closing);
    warnings.push_back({ProcedureWarningKind::UnreachableLines, name, *first, last,
                        *first == last ? Fill("Эта строка не выполняется: %1", {cause})
                                       : Fill("Строки %1–%2 не выполняются: %3", {Shown(*first), Shown(last), cause})});
  }
}

void FindMisspeltNames(const UnitLayout& layout, std::vector<ProcedureWarning>& warnings) {
  if (!layout.implementation) return;
  for (std::size_t i = *layout.implementation + 1; i < layout.lines.size(); ++i) {
    if (IsHeader(layout, i)) continue;
    const std::string& code = layout.code[i];
    std::set<std::string> told;  // each word once a line
    ForEachWord(code, [&](std::size_t begin, std::size_t end) {
      const std::string word = code.substr(begin, end - begin);
      if (!told.insert(LowerLatin(word)).second) return;
      std::string text = MisspeltText(word, end < code.size() && code[end] == '[');
      if (!text.empty())
        warnings.push_back({ProcedureWarningKind::MisspeltBuiltin, layout.NameAbove(i), i, i, std::move(text)});
    });
  }
}

}  // namespace kaldo::procedure_check
