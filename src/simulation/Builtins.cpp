// The built-in routines: preparing an element's procedure for a token, the assignments that
// ApplyBuiltins carries out in their fixed order, the starting tokens of "main".
#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <memory>

#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "script/BuiltinLookup.h"
#include "script/Expressions.h"
#include "script/LanguageWords.h"
#include "script/ScannedLines.h"
#include "script/Statements.h"
#include "script/TextRules.h"
#include "simulation/BuiltinTable.h"
#include "simulation/RunEngine.h"
#include "simulation/RunHeard.h"
#include "simulation/StatisticsLog.h"

namespace kaldo {

namespace {

bool Present(const std::string& value) { return value != kNoStringArgument; }

// The items of a comma list: the value followed by a comma, split at every comma, blanks
// dropped; at most `limit` items.
std::vector<std::string> CommaItems(const std::string& value, std::size_t limit) {
  const std::string text = WithoutBlanks(value) + ",";
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string::npos && items.size() < limit;
       comma = text.find(',', start)) {
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// One integer: blanks around it, an optional single sign, digits; within 32 bits.
std::optional<int> ReadWholeInteger(std::string_view text) {
  text = TrimBlanks(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // from_chars would take a second "-" as the sign: only digits may follow the sign.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  value = negative ? -value : value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

[[noreturn]] void FailNotInteger(std::string_view builtin, const std::string& value,
                                 const std::string& header) {
  throw RunFailure(Cp("Значение не является целым числом: \"") + std::string(TrimBlanks(value)) +
                   Cp("\" (") + std::string(builtin) + Cp(", процедура ") + header + ")");
}

constexpr std::string_view kCreateOnePrefix = "Create_One|";

std::string Indexed(std::string_view name, int j) {
  return std::string(name) + "[" + std::to_string(j) + "]";
}

// Table 1 in its order; the names Return_ZnazhFishka[j] follow as one group, held by a line only
// when it holds their common beginning.
// (kValueNames ends with that group's name.)
constexpr std::size_t kValueNameCount = std::size(kValueNames) - 1;
static_assert(kValueNames[kValueNameCount] == kReturnZnazhFishka);
constexpr std::string_view kAttributeNameStart = "Return_ZnazhFishka[";
constexpr std::uint16_t kAttributeGroup = 1u << kValueNameCount;

// The value names (and the group) a text may hold, by its characters: a superset of those it
// holds, for the names from `from` on.
std::uint16_t ValueNamesItMayHold(std::string_view text, std::size_t from = 0) {
  static const auto kChars = [] {
    std::array<CharSet, kValueNameCount + 1> chars{};
    for (std::size_t k = 0; k < kValueNameCount; ++k) chars[k] = CharsOf(kValueNames[k]);
    chars[kValueNameCount] = CharsOf(kAttributeNameStart);
    return chars;
  }();
  const CharSet held = CharsOf(text);
  std::uint16_t names = 0;
  for (std::size_t k = from; k <= kValueNameCount; ++k)
    if (MayHold(held, kChars[k])) names |= static_cast<std::uint16_t>(1u << k);
  return names;
}

// The value names (and the group) the line holds anywhere: nothing replaces a name the line does
// not hold, so the others cannot change it until one of these does.
std::uint16_t ValueNamesItHolds(std::string_view line) {
  std::uint16_t names = 0;
  for (std::size_t k = 0; k < kValueNameCount; ++k)
    if (ContainsNoCase(line, kValueNames[k])) names |= static_cast<std::uint16_t>(1u << k);
  if (ContainsNoCase(line, kAttributeNameStart)) names |= kAttributeGroup;
  return names;
}

// A number written for a value name, kept where a string_view can point at it.
struct NumberText {
  char digits[16];
  std::size_t size;
  explicit NumberText(int value) : size(static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)) {}
  std::string_view View() const { return {digits, size}; }
};

}  // namespace

const RunEngine::ProcedureBase& RunEngine::BaseOf(const std::string& header) {
  auto it = preparedBase_.find(header);
  if (it != preparedBase_.end()) return *it->second;
  UnitText list = NormaliseLines(inliner_->Unit().ExtractProcedure(header));
  auto base = std::make_unique<ProcedureBase>();
  base->lines = ScannedLines(inliner_->Inline(list));
  for (std::size_t i = 0; i < base->lines.size(); ++i) {
    base->valueNames.push_back(ValueNamesItHolds(base->lines[i]));
    base->anyValueName = base->anyValueName || base->valueNames.back() != 0;
  }
  return *preparedBase_.emplace(header, std::move(base)).first->second;
}

void RunEngine::PreparedList::Prepare(const ProcedureBase& base, int tokenNumber, const TimageS& element) {
  Lend();
  try {
    engine_.PrepareInto(*lines_, base, element.ProcNameOnChange, tokenNumber, element);
  } catch (...) {
    --engine_.listsInUse_;  // no destructor runs for a constructor that throws
    lent_ = false;
    throw;
  }
}

const RunEngine::ProcedureBase& RunEngine::LearnBaseOf(const TimageS& element) {
  if (baseOfElement_.size() <= element.ElementIndex) baseOfElement_.resize(element.ElementIndex + 1, nullptr);
  const ProcedureBase*& base = baseOfElement_[element.ElementIndex];
  if (base == nullptr) base = &BaseOf(element.ProcNameOnChange);
  return *base;
}

// PrepareProcedure: extract, normalise, inline, the value names (kValueNames), expressions, ifs.
UnitText RunEngine::PrepareProcedure(const std::string& header, int tokenNumber,
                                     const TimageS& element) {
  PreparedList list(*this);
  PrepareInto(*list, BaseOf(header), header, tokenNumber, element);
  return list->Lines();
}

// Steps 1 to 3 come from the run's base; an empty list stays empty through every later step
// (no function is called, so the clock is not read).
void RunEngine::PrepareInto(ScannedLines& list, const ProcedureBase& base, const std::string& header,
                            int tokenNumber, const TimageS& element) {
  list.Assign(base.lines);
  if (list.empty()) return;
  if (base.anyValueName) PutValueNames(list, base, tokenNumber, element);
  try {
    EvaluateFunctions(list, control_.Random());
  } catch (const ExpressionError& error) {
    throw RunFailure(Cp("Ошибка выражения в процедуре ") + header + ": " + error.Message());
  }
  EvaluateIfs(list);
}

// The value names of Table 1 replaced one after another with ReplaceWord. Each replacement works
// line by line, so a line goes through the whole order on its own: through the names it holds,
// and, once a value has changed it, through every later name its characters allow.
void RunEngine::PutValueNames(ScannedLines& list, const ProcedureBase& base, int tokenNumber,
                              const TimageS& element) {
  const TFishkaImage& token = *tokens_.Token(tokenNumber);
  const int tokenCount = tokens_.TokenCount();
  const NumberText znak(token.Znashenie), count(tokenCount), kolFishek(element.KolFishek),
      sumZader(token.SumZader), nomer(token.NomerCompon), indexMain(element.IndexMain);
  const std::string_view values[kValueNameCount] = {
      znak.View(), count.View(), kolFishek.View(), sumZader.View(), nomer.View(), indexMain.View(),
      token.Name, element.Name, element.Name,
      token.SizeFishka.empty() ? std::string_view("0") : std::string_view(token.SizeFishka), token.AdressExit};
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::uint16_t names = base.valueNames[i];
    if (names == 0) continue;
    std::string& line = list.Edit(i);
    bool changed = false;
    for (std::size_t k = 0; k < kValueNameCount; ++k) {
      if ((names & (1u << k)) == 0 || !ReplaceWordInLine(line, kValueNames[k], values[k])) continue;
      changed = true;
      names = ValueNamesItMayHold(line, k + 1);
    }
    for (int j = 0; j <= settings_.KolAtribFishki && (names & kAttributeGroup) != 0; ++j) {
      const std::string_view value =
          j < static_cast<int>(token.Atrib.size()) ? std::string_view(token.Atrib[static_cast<std::size_t>(j)]) : "";
      // TokenCount + 1 replacements in a row; once one changes nothing, neither do the rest.
      for (int pass = 0; pass <= tokenCount; ++pass) {
        if (!ReplaceWordInLine(line, attributeValueNames_[static_cast<std::size_t>(j)], value)) break;
        changed = true;
        names = ValueNamesItMayHold(line, kValueNameCount);
      }
    }
    if (changed) list.Rescan(i);
  }
}

// ApplyBuiltins(token, E): E's procedure prepared for the token, then the assignments in the order
// of the ApplyBuiltins rows of kBuiltinReads.
void RunEngine::ApplyBuiltinsOf(int tokenNumber, TimageS& element) {
  const PreparedList prepared(*this, tokenNumber, element);
  const ScannedLines& list = *prepared;
  if (list.empty()) return;  // no statement names a built-in
  const int lastAtrib = settings_.KolAtribFishki;
  const std::string tokenName = tokens_.Token(tokenNumber)->Name;

  for (int j = 0; j <= lastAtrib; ++j) {
    const std::string value = StringArgumentOf(Indexed(tokenName, j), list);
    if (Present(value))
      tokens_.Edit(tokenNumber)->Atrib.Set(static_cast<std::size_t>(j), TrimBlanks(value));
  }
  if (const std::string value = StringArgumentOf(kInNamePosPar, list); Present(value)) {
    const std::size_t comma = value.find(',');
    TimageS* named = cache_.FindElement(WithoutBlanks(value.substr(0, comma)));
    if (named != nullptr) {
      const std::string number = comma == std::string::npos ? "" : value.substr(comma + 1);
      const std::optional<int> index = ReadWholeInteger(number);
      if (!index) FailNotInteger(kInNamePosPar, number, element.ProcNameOnChange);
      named->IndexMain = *index;
    }
  }
  if (Present(StringArgumentOf(kStopPed, list))) control_.SetContinuousRun(false);
  if (Present(StringArgumentOf(kRunNed, list))) {
    control_.SetContinuousRun(true);
    control_.Resume();
  }
  if (const std::string value = StringArgumentOf(kInstallAtrib, list); Present(value))
    SetAttributes(tokenNumber, value);
  for (int j = 0; j <= lastAtrib; ++j) {
    const std::string value = StringArgumentOf(installAtribNames_[static_cast<std::size_t>(j)], list);
    if (Present(value))
      tokens_.Edit(tokenNumber)->Atrib.Set(static_cast<std::size_t>(j), TrimBlanks(value));
  }
  if (const int wish = IntArgumentOf(kInstallZnak, list); wish >= 0)
    tokens_.EditCounts(tokenNumber)->Znashenie = wish;
  if (const std::string value = StringArgumentOf(kInstallSize, list); Present(value))
    tokens_.Edit(tokenNumber)->SizeFishka = value;
  if (const std::string value = StringArgumentOf(kShowMessage, list); Present(value))
    ShowRunMessage(value);
  if (Present(StringArgumentOf(kNullAtrib, list))) {
    tokens_.Edit(tokenNumber)->Atrib.Fill("0");
  }
  if (Present(StringArgumentOf(kDeleteFishka, list))) RemoveToken(tokenNumber);
  if (const std::string value = StringArgumentOf(kInstallPriorPos, list); Present(value)) {
    const std::optional<int> index = ReadWholeInteger(value);
    if (!index) FailNotInteger(kInstallPriorPos, value, element.ProcNameOnChange);
    element.IndexMain = *index;
  }
  if (statLog_ && Present(StringArgumentOf(kFileWrite, list))) {
    statLog_->Append(StatRecord(settings_, *tokens_.Token(tokenNumber), element, takt_));
  }
}

void RunEngine::ShowRunMessage(const std::string& value) {
  runMessage_ = ArgumentText(value);
  // The view's box waits for the user, and the view may read the tokens meanwhile.
  const TokenLayer::Unheld unheld(tokens_);
  view_.ShowMessage(runMessage_);
}

// SetAttributes: Install_Atrib's comma list; an empty or missing item gives "0".
void RunEngine::SetAttributes(int tokenNumber, const std::string& value) {
  const std::size_t count = static_cast<std::size_t>(settings_.KolAtribFishki) + 1;
  const std::vector<std::string> items = CommaItems(value, count + 1);
  auto token = tokens_.Edit(tokenNumber);
  for (std::size_t j = 0; j < count; ++j)
    token->Atrib.Set(j, j < items.size() && !items[j].empty() ? items[j] : "0");
}

// CreateOneToken: "element, attribute 0, attribute 1, ..." of a CreateFishka_One statement.
void RunEngine::CreateOneToken(const std::string& value) {
  const std::size_t count = static_cast<std::size_t>(settings_.KolAtribFishki) + 1;
  const std::vector<std::string> items = CommaItems(value, count + 1);
  TimageS* element = cache_.FindElement(items.empty() ? std::string() : items[0]);
  if (element == nullptr) return;
  const int token = CreateTokenOn(*element, std::string(kCreateOnePrefix) + items[0]);
  if (KindLetter(element->Name) == kKindOval) ChangeQueueCount(*element, +1);
  {
    auto writer = tokens_.Edit(token);
    for (std::size_t j = 0; j < count; ++j)
      writer->Atrib.Set(j, j + 1 < items.size() && !items[j + 1].empty() ? items[j + 1] : "0");
  }
  ApplyBuiltins(token, *element);
}

// ReadGeneratorProcedure: a generator transition's procedure without token values, inlining or
// if statements; it may set the transition's delay and show a message.
void RunEngine::ReadGeneratorProcedureOf(TimageS& element) {
  if (generatorOfElement_.size() <= element.ElementIndex) generatorOfElement_.resize(element.ElementIndex + 1, nullptr);
  const ScannedLines*& base = generatorOfElement_[element.ElementIndex];
  if (base == nullptr) {
    auto it = generatorBase_.find(element.ProcNameOnChange);
    if (it == generatorBase_.end()) {
      UnitText lines = NormaliseLines(inliner_->Unit().ExtractProcedure(element.ProcNameOnChange));
      it = generatorBase_.emplace(element.ProcNameOnChange, ScannedLines(std::move(lines))).first;
    }
    base = &it->second;
  }
  if (base->empty()) return;  // no statement names a built-in
  PreparedList prepared(*this);
  ScannedLines& list = *prepared;
  list.Assign(*base);
  try {
    EvaluateFunctions(list, control_.Random());
  } catch (const ExpressionError& error) {
    throw RunFailure(Cp("Ошибка выражения в процедуре ") + element.ProcNameOnChange + ": " +
                     error.Message());
  }
  if (const int delay = IntArgumentOf(kInstallParametr, list); delay >= 0) cache_.SetDelay(element, delay);
  if (const std::string value = StringArgumentOf(kShowMessage, list); Present(value))
    ShowRunMessage(value);
}

}  // namespace kaldo
