// CheckProcedures: which procedures the run carries out for which elements, with which readings,
// and what in them no reading takes.
#include "simulation/ProcedureCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "model/ModelQueries.h"
#include "script/BuiltinLookup.h"
#include "script/Statements.h"
#include "script/TextRules.h"
#include "script/UnitLines.h"
#include "simulation/BuiltinTable.h"
#include "simulation/ProcedureLayout.h"

namespace kaldo {

namespace procedure_check {

namespace {

constexpr std::string_view kCallHeaderStart = "procedure ";
constexpr std::string_view kIndexShown = "[…]";
constexpr std::size_t kElementsNamed = 3;  // a longer list of elements ends with how many more

// ---- what the run makes of the net ----

// The roles of a visible element, as the run's readings see it.
std::vector<ElementRole> RolesOf(const TimageS& element, const std::set<std::string>& generators,
                                 const std::set<std::string>& starts) {
  switch (KindLetter(element.Name)) {
    case kKindCircle: return {ElementRole::Position};
    case kKindOval: return {ElementRole::Queue};
    case kKindKvad: return {ElementRole::ResolutionPosition};
    case kKindMark: return {ElementRole::MarkingElement};
    case kKindPerexod: break;
    default: return {};
  }
  std::vector<ElementRole> roles{KindLetter(element.Name2) == kKindKvad ? ElementRole::ResolutionTransition
                                                                         : ElementRole::PlainTransition};
  if (generators.count(element.Name)) roles.push_back(ElementRole::GeneratorTransition);
  if (starts.count(element.Name)) roles.push_back(ElementRole::StartTransition);
  return roles;
}

// The elements marking elements point at that ProcessMarks reads as generators.
std::set<std::string> GeneratorTransitions(const Net& net) {
  std::set<std::string> names;
  for (const NetObject& object : net.NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element == nullptr || !(*element)->Visible || KindLetter((*element)->Name) != kKindMark) continue;
    const std::string head = NextElement(net, (*element)->Name);
    if (FindElement(net, head) != nullptr && IsGeneratorTransitionName(head)) names.insert(head);
  }
  return names;
}

// The elements Main creates starting tokens on: the first item of each CreateFishka_One value.
std::set<std::string> StartingTokenElements(const UnitText& unit) {
  std::set<std::string> names;
  for (const std::string& value : StartingTokenValues(unit)) names.insert(WithoutBlanks(value.substr(0, value.find(','))));
  return names;
}

// ---- Russian words for roles and readings ----

std::string_view RoleText(ElementRole role) {
  switch (role) {
    case ElementRole::Position: return "простая позиция";
    case ElementRole::Queue: return "очередь";
    case ElementRole::ResolutionTransition: return "переход с разрешающей позицией";
    case ElementRole::PlainTransition: return "переход без разрешающей позиции";
    case ElementRole::GeneratorTransition: return "переход-генератор маркера";
    case ElementRole::StartTransition: return "переход, на котором Main создаёт фишку";
    case ElementRole::ResolutionPosition: return "разрешающая позиция";
    case ElementRole::MarkingElement: return "маркер";
  }
  return "";
}

// "у простых позиций": where a built-in is read, for each role that reads it.
std::string_view RolesText(ElementRole role) {
  switch (role) {
    case ElementRole::Position: return "простых позиций";
    case ElementRole::Queue: return "очередей";
    case ElementRole::ResolutionTransition: return "переходов с разрешающей позицией";
    case ElementRole::PlainTransition: return "переходов без разрешающей позиции";
    case ElementRole::GeneratorTransition: return "переходов-генераторов маркеров";
    case ElementRole::StartTransition: return "переходов, на которых Main создаёт фишку";
    default: return "";
  }
}

std::string JoinedWithAnd(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? Fill(" и ", {}) : ", ";
    text += parts[i];
  }
  return text;
}

// "A, B, C и ещё 2".
std::string ElementList(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kElementsNamed; ++i) text += (i > 0 ? ", " : "") + names[i];
  if (names.size() > kElementsNamed) text += Fill(" и ещё %1", {std::to_string(names.size() - kElementsNamed)});
  return text;
}

// ---- the procedures the run carries out ----

// An element the run carries a procedure out for, with what the element is to it.
struct Runner {
  std::string element;
  std::vector<ElementRole> roles;
  bool operator==(const Runner&) const = default;
};

// A procedure (by its header line) with every reading some run gives it and whom for.
struct Use {
  BuiltinReadings readings = 0;
  std::vector<Runner> runners;  // each element once, in the order they came
  std::unordered_set<std::string> elements;
  bool main = false;

  void Add(BuiltinReadings more, const Runner& runner) {
    readings |= more;
    if (elements.insert(runner.element).second) runners.push_back(runner);
  }
};

// The readings in which PrepareProcedure inlines calls; a generator's own reading does not.
constexpr BuiltinReadings kInliningReadings = Readings(BuiltinReading::ApplyBuiltins) |
                                             Readings(BuiltinReading::ResolutionTransition) |
                                             Readings(BuiltinReading::PlainTransition);

class Checker {
 public:
  Checker(const Net& net, const UnitText& unit)
      : net_(net), layout_(unit), finder_(layout_), table_(BuildProcedureTable(NormaliseLines(unit))) {
    // FindProcedure's answer for every call text at once: the last row of each name.
    for (const ProcedureRow& row : table_) callable_[LowerLatin(row.name + ";")] = &row;
  }

  std::vector<ProcedureWarning> Run() {
    FindBodyEnds(layout_, warnings_);
    FindMisspeltNames(layout_, warnings_);
    TakeMain();
    TakeBindings();
    TakeCalls();
    FindUnreadBuiltins();
    FindUnusedProcedures();
    return std::move(warnings_);
  }

 private:
  const std::optional<ProcedureSpan>& Locate(const std::string& key) {
    auto it = spans_.find(key);
    if (it == spans_.end()) {
      it = spans_.emplace(key, finder_.Locate(key)).first;
      if (it->second) closings_[it->second->header] = it->second->closing;
    }
    return it->second;
  }

  // The body lines the run reads after a located header: up to the closing line, or to the end.
  std::pair<std::size_t, std::size_t> BodyOf(std::size_t header) const {
    return {header + 1, closings_.at(header).value_or(layout_.lines.size())};
  }

  void Warn(ProcedureWarningKind kind, std::string procedure, std::optional<std::size_t> line, std::string text) {
    warnings_.push_back({kind, std::move(procedure), line, line.value_or(0), std::move(text)});
  }

  // The first line that holds the key as the run looks for it (a declaration left behind when
  // the body went); none when no line does.
  std::optional<std::size_t> LineMentioning(const std::string& key) {
    auto [it, fresh] = mentioned_.try_emplace(key);
    if (fresh) {
      for (std::size_t i = 0; i < layout_.lines.size() && !it->second; ++i)
        if (ContainsWord(key, layout_.lines[i])) it->second = i;
    }
    return it->second;
  }

  void TakeMain() {
    if (const auto& span = Locate(std::string(kMainProcedureKey))) {
      Use& use = uses_[span->header];
      use.readings |= Readings(BuiltinReading::Main);
      use.main = true;
      mainHeader_ = span->header;
    }
  }

  // Every visible element with a procedure: the readings its procedure gets, or why it gets none.
  void TakeBindings() {
    const std::set<std::string> generators = GeneratorTransitions(net_);
    const std::set<std::string> starts = StartingTokenElements(layout_.lines);
    std::map<std::string, std::vector<std::string>> missing;  // key -> elements, in net order
    std::vector<std::string> missingOrder;
    for (const NetObject& object : net_.NetList()) {
      TimageS* const* pointer = std::get_if<TimageS*>(&object);
      if (pointer == nullptr || !(*pointer)->Visible || (*pointer)->ProcNameOnChange.empty()) continue;
      const TimageS& element = **pointer;
      const std::string& key = element.ProcNameOnChange;
      const std::vector<ElementRole> roles = RolesOf(element, generators, starts);
      if (roles.empty()) continue;
      BuiltinReadings readings = 0;
      for (ElementRole role : roles) readings |= ReadingsOf(role);
      const std::optional<ProcedureSpan>& span = Locate(key);
      if (span) bound_.insert(span->header);
      if (readings == 0) {
        NeverCarriedOut(element, roles.front(), span ? std::optional(span->header) : LineMentioning(key));
      } else if (!span) {
        if (missing[key].empty()) missingOrder.push_back(key);
        missing[key].push_back(element.Name);
      } else {
        uses_[span->header].Add(readings, {element.Name, roles});
      }
    }
    for (const std::string& key : missingOrder) {
      const auto& elements = missing[key];
      Warn(ProcedureWarningKind::MissingProcedure, ProcedureNameOf(key), LineMentioning(key),
           Fill("Процедуры с заголовком «%1» нет в разделе реализации, и для %2 %3 прогон выполняет "
                "пустую процедуру.",
                {key, Fill(elements.size() == 1 ? "элемента" : "элементов", {}), ElementList(elements)}));
    }
  }

  void NeverCarriedOut(const TimageS& element, ElementRole role, std::optional<std::size_t> line) {
    const bool mark = role == ElementRole::MarkingElement;
    Warn(ProcedureWarningKind::NeverCarriedOut, ProcedureNameOf(element.ProcNameOnChange), line,
         mark ? Fill("Процедура назначена маркеру %1, а процедуры маркеров прогон не выполняет.", {element.Name})
              : Fill("Процедура назначена разрешающей позиции %1, а процедуры разрешающих позиций прогон не "
                     "выполняет.",
                     {element.Name}));
  }

  // A line of a body that is a call of a procedure of the table: the header the inliner looks for.
  std::optional<std::string> CalledHeader(std::size_t line) const {
    const std::string& code = layout_.code[line];
    if (code.empty()) return std::nullopt;
    const auto found = callable_.find(LowerLatin(StripCallArguments(code)));
    if (found == callable_.end()) return std::nullopt;
    const ProcedureRow* row = found->second;
    return std::string(kCallHeaderStart) + row->name + "(" + row->parameters + ");";
  }

  // The calls inlined into the procedures elements run, one level deep as the inliner goes: the
  // called procedure gets its callers' readings; a call whose header is not found vanishes.
  void TakeCalls() {
    std::map<std::size_t, Use> called;
    for (const auto& [header, use] : uses_) {
      const BuiltinReadings passed = use.readings & kInliningReadings;
      if (passed == 0) continue;
      const auto [from, to] = BodyOf(header);
      for (std::size_t line = from; line < to; ++line) {
        const std::optional<std::string> key = CalledHeader(line);
        if (!key) continue;
        const std::optional<ProcedureSpan>& span = Locate(*key);
        if (!span) {
          Warn(ProcedureWarningKind::MissingProcedure, layout_.NameAt(header), line,
               Fill("Вызов ничего не делает: в разделе реализации нет заголовка «%1». Вызываемую процедуру "
                    "ищут по заголовку с одним пробелом после Procedure и без пробелов в скобках.",
                    {*key}));
          continue;
        }
        inlined_.insert(span->header);
        for (const Runner& runner : use.runners) called[span->header].Add(passed, runner);
      }
    }
    for (auto& [header, use] : called)
      for (const Runner& runner : use.runners) uses_[header].Add(use.readings, runner);
  }

  void FindUnreadBuiltins() {
    std::set<std::pair<std::size_t, std::string_view>> told;
    for (const auto& [header, use] : uses_) {
      const auto [from, to] = BodyOf(header);
      for (std::size_t line = from; line < to; ++line) {
        const std::string& code = layout_.code[line];
        for (const BuiltinRead& read : kBuiltinReads) {
          if (!Mentions(read, code) || (ReadingsOfName(read.name) & use.readings) != 0) continue;
          if (!told.insert({line, read.name}).second) continue;
          Warn(ProcedureWarningKind::UnreadBuiltin, layout_.NameAt(header), line, UnreadText(read, use));
        }
      }
    }
  }

  static bool Mentions(const BuiltinRead& read, std::string_view code) {
    switch (read.match) {
      case BuiltinMatch::Word: return ContainsWord(read.name, code);
      case BuiltinMatch::Anywhere: return FindNoCase(code, read.name) != kNotFound;
      case BuiltinMatch::Indexed: {
        const std::size_t at = FindNoCase(code, std::string(read.name) + "[");
        return at != kNotFound && (at == 0 || !IsIdentifierChar(FoldLatin(code[at - 1])));
      }
    }
    return false;
  }

  static BuiltinReadings ReadingsOfName(std::string_view name) {
    BuiltinReadings readings = 0;
    for (const BuiltinRead& read : kBuiltinReads)
      if (read.name == name) readings |= Readings(read.reading);
    return readings;
  }

  // "«Install_Parametr» здесь не действует: процедура выполняется для PEREXOD1 (переход без
  // разрешающей позиции), а прогон читает Install_Parametr только у ..."
  static std::string UnreadText(const BuiltinRead& read, const Use& use) {
    const std::string name =
        std::string(read.name) + (read.match == BuiltinMatch::Indexed ? Fill(kIndexShown, {}) : "");
    const BuiltinReadings readers = ReadingsOfName(read.name);
    std::string where;
    if (readers == Readings(BuiltinReading::Main)) {
      where = Fill("только в процедуре Main", {});
    } else {
      std::vector<std::string> roles;
      for (const RoleReadings& row : kRoleReadings)
        if ((row.readings & readers) != 0) roles.emplace_back(Fill(RolesText(row.role), {}));
      where = Fill("только у %1", {JoinedWithAnd(roles)});
    }
    std::vector<std::string> runners;
    for (const Runner& runner : use.runners) {
      std::vector<std::string> roles;
      for (ElementRole role : runner.roles) roles.emplace_back(Fill(RoleText(role), {}));
      runners.push_back(runner.element + " (" + JoinedWithAnd(roles) + ")");
    }
    if (use.main) runners.emplace_back("Main");
    const std::string who = use.runners.empty() ? Fill("это процедура Main", {})
                                                : Fill("процедура выполняется для %1", {ElementList(runners)});
    return Fill("«%1» здесь не действует: %2, а прогон читает %3 %4.", {name, who, name, where});
  }

  void FindUnusedProcedures() {
    // Calls that the run never inlines: in Main, in procedures only called, in those never run.
    std::map<std::size_t, std::size_t> uninlinedCall;  // callee header -> first calling line
    for (const std::size_t header : layout_.headers) {
      const std::optional<std::size_t> closing = ClosingLineOf(layout_.lines, header);
      for (std::size_t line = header + 1; line < closing.value_or(layout_.lines.size()); ++line) {
        const std::optional<std::string> key = CalledHeader(line);
        if (!key) continue;
        if (const std::optional<ProcedureSpan>& span = Locate(*key)) uninlinedCall.emplace(span->header, line);
      }
    }
    for (const std::size_t header : layout_.headers) {
      if (header == mainHeader_ || bound_.count(header) || inlined_.count(header)) continue;
      const std::string key = layout_.HeaderText(header);
      const std::optional<ProcedureSpan>& same = Locate(key);
      std::string text;
      if (same && same->header != header) {
        text = Fill("Процедура не выполняется: такой же заголовок стоит выше, в строке %1, и прогон находит "
                    "процедуру там.",
                    {Shown(same->header)});
      } else if (const auto call = uninlinedCall.find(header); call != uninlinedCall.end()) {
        text = Fill("Процедура не выполняется: её вызов в строке %1 стоит в процедуре «%2», а прогон "
                    "раскрывает вызовы только в процедурах, назначенных элементам.",
                    {Shown(call->second), layout_.NameAbove(call->second)});
      } else {
        text = Fill("Процедура не выполняется: это не Main, она не назначена ни одному элементу и не "
                    "вызывается из процедур элементов.",
                    {});
      }
      Warn(ProcedureWarningKind::UnusedProcedure, layout_.NameAt(header), header, std::move(text));
    }
  }

  const Net& net_;
  UnitLayout layout_;
  ProcedureFinder finder_;
  TArrayProcedur table_;
  std::unordered_map<std::string, const ProcedureRow*> callable_;  // folded "name;" -> its row
  std::map<std::string, std::optional<ProcedureSpan>> spans_;  // by the key the run looks for
  std::map<std::size_t, std::optional<std::size_t>> closings_;  // closing line by located header
  std::map<std::string, std::optional<std::size_t>> mentioned_;  // LineMentioning by key
  std::map<std::size_t, Use> uses_;                            // by header line
  std::set<std::size_t> bound_;    // headers some visible element's procedure finds
  std::set<std::size_t> inlined_;  // headers an inlined call finds
  std::optional<std::size_t> mainHeader_;
  std::vector<ProcedureWarning> warnings_;
};

}  // namespace

}  // namespace procedure_check

std::vector<ProcedureWarning> CheckProcedures(const Net& net, const UnitText& unit) {
  std::vector<ProcedureWarning> warnings = procedure_check::Checker(net, unit).Run();
  std::stable_sort(warnings.begin(), warnings.end(), [](const ProcedureWarning& a, const ProcedureWarning& b) {
    if (a.line.has_value() != b.line.has_value()) return !a.line.has_value();
    return a.line.value_or(0) < b.line.value_or(0);
  });
  return warnings;
}

std::vector<std::vector<std::size_t>> WarningsByLine(const std::vector<ProcedureWarning>& warnings,
                                                     std::size_t lineCount) {
  std::vector<std::vector<std::size_t>> byLine(lineCount);
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    if (!warnings[k].line) continue;
    for (std::size_t line = *warnings[k].line; line <= warnings[k].lastLine && line < lineCount; ++line)
      byLine[line].push_back(k);
  }
  return byLine;
}

}  // namespace kaldo
