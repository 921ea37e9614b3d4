// The built-in routines: preparing an element's procedure for a token, the assignments that
// ApplyBuiltins carries out in their fixed order, the starting tokens of "main".
#include <charconv>
#include <limits>

#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "script/BuiltinLookup.h"
#include "script/Expressions.h"
#include "script/LanguageWords.h"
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

}  // namespace

const UnitText& RunEngine::ProcedureBase(const std::string& header) {
  auto it = preparedBase_.find(header);
  if (it != preparedBase_.end()) return it->second;
  UnitText list = NormaliseLines(ExtractProcedure(header, editorLines_));
  list = InlineProcedures(list, procedureTable_, editorLines_);
  return preparedBase_.emplace(header, std::move(list)).first->second;
}

// PrepareProcedure: extract, normalise, inline, the value names (kValueNames), expressions, ifs.
UnitText RunEngine::PrepareProcedure(const std::string& header, int tokenNumber,
                                     const TimageS& element) {
  UnitText list = ProcedureBase(header);
  const TFishkaImage& token = *tokens_.Token(tokenNumber);
  list = ReplaceWord(list, kReturnZnak, std::to_string(token.Znashenie));
  list = ReplaceWord(list, kReturnKolFishek, std::to_string(tokens_.TokenCount()));
  list = ReplaceWord(list, kKolFishekPos, std::to_string(element.KolFishek));
  list = ReplaceWord(list, kSummZaderFishek, std::to_string(token.SumZader));
  list = ReplaceWord(list, kNomerFishki, std::to_string(token.NomerCompon));
  list = ReplaceWord(list, kIndexMain, std::to_string(element.IndexMain));
  list = ReplaceWord(list, kReturnNameFishka, token.Name);
  list = ReplaceWord(list, kReturnNameCompon, element.Name);
  list = ReplaceWord(list, kNameComponent, element.Name);
  list = ReplaceWord(list, kReturnSize, token.SizeFishka.empty() ? "0" : token.SizeFishka);
  list = ReplaceWord(list, kReturnAdress, token.AdressExit);
  for (int j = 0; j <= settings_.KolAtribFishki; ++j) {
    const std::string name = Indexed(kReturnZnazhFishka, j);
    const std::string& value =
        j < static_cast<int>(token.Atrib.size()) ? token.Atrib[static_cast<std::size_t>(j)] : "";
    // TokenCount + 1 replacements in a row; once one changes nothing, neither do the rest.
    for (int pass = 0; pass <= tokens_.TokenCount(); ++pass) {
      UnitText next = ReplaceWord(list, name, value);
      if (next == list) break;
      list = std::move(next);
    }
  }
  try {
    list = EvaluateFunctions(list, control_.Random());
  } catch (const ExpressionError& error) {
    throw RunFailure(Cp("Ошибка выражения в процедуре ") + header + ": " + error.Message());
  }
  return EvaluateIfs(list);
}

// ApplyBuiltins(token, E): E's procedure prepared for the token, then the assignments in the order
// of the ApplyBuiltins rows of kBuiltinReads.
void RunEngine::ApplyBuiltins(int tokenNumber, TimageS& element) {
  if (!ApplyBuiltinsActsOn(KindLetter(element.Name))) return;
  const UnitText list = PrepareProcedure(element.ProcNameOnChange, tokenNumber, element);
  const int lastAtrib = settings_.KolAtribFishki;
  const std::string tokenName = tokens_.Token(tokenNumber)->Name;

  for (int j = 0; j <= lastAtrib; ++j) {
    const std::string value = StringArgumentOf(Indexed(tokenName, j), list);
    if (Present(value))
      tokens_.Edit(tokenNumber)->Atrib[static_cast<std::size_t>(j)] = TrimBlanks(value);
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
    const std::string value = StringArgumentOf(Indexed(kInstallAtribAt, j), list);
    if (Present(value))
      tokens_.Edit(tokenNumber)->Atrib[static_cast<std::size_t>(j)] = TrimBlanks(value);
  }
  if (const int wish = IntArgumentOf(kInstallZnak, list); wish >= 0)
    tokens_.Edit(tokenNumber)->Znashenie = wish;
  if (const std::string value = StringArgumentOf(kInstallSize, list); Present(value))
    tokens_.Edit(tokenNumber)->SizeFishka = value;
  if (const std::string value = StringArgumentOf(kShowMessage, list); Present(value))
    ShowRunMessage(value);
  if (Present(StringArgumentOf(kNullAtrib, list))) {
    auto token = tokens_.Edit(tokenNumber);
    for (std::string& value : token->Atrib) value = "0";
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
  view_.ShowMessage(runMessage_);
}

// SetAttributes: Install_Atrib's comma list; an empty or missing item gives "0".
void RunEngine::SetAttributes(int tokenNumber, const std::string& value) {
  const std::size_t count = static_cast<std::size_t>(settings_.KolAtribFishki) + 1;
  const std::vector<std::string> items = CommaItems(value, count + 1);
  auto token = tokens_.Edit(tokenNumber);
  for (std::size_t j = 0; j < count; ++j)
    token->Atrib[j] = j < items.size() && !items[j].empty() ? items[j] : "0";
}

// CreateOneToken: "element, attribute 0, attribute 1, ..." of a CreateFishka_One statement.
void RunEngine::CreateOneToken(const std::string& value) {
  const std::size_t count = static_cast<std::size_t>(settings_.KolAtribFishki) + 1;
  const std::vector<std::string> items = CommaItems(value, count + 1);
  TimageS* element = cache_.FindElement(items.empty() ? std::string() : items[0]);
  if (element == nullptr) return;
  const int token = CreateTokenOn(*element);
  tokens_.Edit(token)->AdressExit = std::string(kCreateOnePrefix) + items[0];
  if (KindLetter(element->Name) == kKindOval) ChangeQueueCount(*element, +1);
  {
    auto writer = tokens_.Edit(token);
    for (std::size_t j = 0; j < count; ++j)
      writer->Atrib[j] = j + 1 < items.size() && !items[j + 1].empty() ? items[j + 1] : "0";
  }
  ApplyBuiltins(token, *element);
}

// ReadGeneratorProcedure: a generator transition's procedure without token values, inlining or
// if statements; it may set the transition's delay and show a message.
void RunEngine::ReadGeneratorProcedure(TimageS& element) {
  auto it = generatorBase_.find(element.ProcNameOnChange);
  if (it == generatorBase_.end())
    it = generatorBase_
             .emplace(element.ProcNameOnChange,
                      NormaliseLines(ExtractProcedure(element.ProcNameOnChange, editorLines_)))
             .first;
  UnitText list;
  try {
    list = EvaluateFunctions(it->second, control_.Random());
  } catch (const ExpressionError& error) {
    throw RunFailure(Cp("Ошибка выражения в процедуре ") + element.ProcNameOnChange + ": " +
                     error.Message());
  }
  if (const int delay = IntArgumentOf(kInstallParametr, list); delay >= 0) element.Parametr = delay;
  if (const std::string value = StringArgumentOf(kShowMessage, list); Present(value))
    ShowRunMessage(value);
}

}  // namespace kaldo
