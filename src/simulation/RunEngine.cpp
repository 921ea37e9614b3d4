#include "simulation/RunEngine.h"

#include <algorithm>
#include <charconv>

#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "script/BuiltinLookup.h"
#include "script/TextRules.h"
#include "simulation/RunHeard.h"

namespace kaldo {

namespace {

constexpr std::string_view kMainKey = "main";
constexpr std::string_view kCreateFishkaOne = "CreateFishka_One";

TokenStyle StyleFrom(const TSettings& settings) {
  TokenStyle style;
  style.size = settings.SizeFishka_Default;
  style.brush = settings.ColorRun_FishkaBrus;
  style.linia = settings.ColorRun_FishkaLinia;
  style.showNumber = settings.Start_TextFishki;
  return style;
}

}  // namespace

RunEngine::RunEngine(Net& net, const UnitSource& unit, RunView& view, TRunHeard& control,
                     const TSettings& settings)
    : net_(net),
      unit_(unit),
      view_(view),
      control_(control),
      settings_(settings),
      cache_(net),
      tokens_(StyleFrom(settings)) {}

RunEngine::~RunEngine() = default;

std::string RunEngine::FinishStatLog() {
  if (!statLog_) return "";
  std::string error = statLog_->Finish();
  statLog_.reset();
  return error;
}

void RunEngine::RequireAttributeCount() const {
  if (settings_.KolAtribFishki >= 0 && settings_.KolAtribFishki <= kMaxKolAtribFishki) return;
  throw RunLimitReached(Utf8ToCp1251("Прогон не начат: количество атрибутов у фишки (KolAtribFishki = ") +
                   std::to_string(settings_.KolAtribFishki) +
                   Utf8ToCp1251(") должно быть от 0 до ") + std::to_string(kMaxKolAtribFishki));
}

void RunEngine::SetUp() {
  RequireAttributeCount();
  TakeUnitText();
  if (settings_.Start_Stat) statLog_.emplace(control_.StatisticsPath());
  markCounters_.assign(static_cast<std::size_t>(std::max(net_.KolMark, 0)) + 1, 0);
  ResetElementsForRun();
  CreateStartingTokens();
  TokensChanged();
}

UnitText RunEngine::PrepareForNewTokenAt(TimageS& element) {
  // Every token holds KolAtribFishki + 1 attributes: a count outside its range is refused here
  // as at a run's start.
  RequireAttributeCount();
  TakeUnitText();
  const int token = CreateTokenOn(element);
  return PrepareProcedure(element.ProcNameOnChange, token, element);
}

// The unit copy and the procedure table of the run, and their indexes.
void RunEngine::TakeUnitText() {
  inliner_.reset();
  preparedBase_.clear();
  generatorBase_.clear();
  editorLines_ = unit_.CurrentLines();
  unitCopy_ = NormaliseLines(editorLines_);
  procedureTable_ = BuildProcedureTable(unitCopy_);
  inliner_.emplace(editorLines_, procedureTable_);
  attributeValueNames_.clear();
  installAtribNames_.clear();
  for (int j = 0; j <= settings_.KolAtribFishki; ++j) {
    attributeValueNames_.push_back("Return_ZnazhFishka[" + std::to_string(j) + "]");
    installAtribNames_.push_back("Install__Atrib[" + std::to_string(j) + "]");
  }
}

void RunEngine::ResetElementsForRun() {
  const auto& list = net_.NetList();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TimageS* const* element = std::get_if<TimageS*>(&*it);
    if (element == nullptr || !(*element)->Visible) continue;
    TimageS& e = **element;
    e.Tag = 0;
    e.KolFishek = 0;
    if (KindLetter(e.Name) == kKindOval)
      view_.CreateQueueCounter(e.Name, QueueCounterPlace(e, tokens_.Style().size), 0);
  }
}

void RunEngine::CreateStartingTokens() {
  UnitText statements = SplitStatements(NormaliseLines(inliner_->Unit().ExtractProcedure(kMainKey)));
  for (std::size_t i = 0; i < statements.size(); ++i) {
    std::string value(kNoStringArgument);
    if (ContainsWord(kCreateFishkaOne, statements[i])) {
      const std::size_t column = FindNoCase(statements[i], kCreateFishkaOne) + 1;
      value = ArgumentAt(statements, i, static_cast<std::ptrdiff_t>(column));
    }
    if (value == kNoStringArgument) continue;
    CreateOneToken(value);
    statements[i] = " ";
  }
}

void RunEngine::Takt(int takt) {
  takt_ = takt;
  const int n = tokens_.TokenCount();
  // Numbers 1 .. n in order, skipping removed tokens (a turn may remove a later token).
  for (int k = tokens_.NextVisibleToken(0); k != 0 && k <= n; k = tokens_.NextVisibleToken(k)) {
    const TFishkaImage* token = tokens_.Token(k);
    if (token == nullptr || !token->Visible) continue;
    TimageS* x = cache_.FindElement(token->NamePosicii);
    if (x == nullptr) continue;
    VisitToken(k, *x, takt);
    TokensChanged();
  }
  ProcessMarks(takt);
  TokensChanged();
}

void RunEngine::TokensChanged() {
  // Only tell the view when something is waiting to be drawn: a view's call may be a blocking
  // cross-thread call, too dear to make for every turn that moved nothing.
  if (pendingChange_ == tokens_.ChangeSerial()) return;
  pendingChange_ = tokens_.ChangeSerial();
  view_.TokensChanged();
}

void RunEngine::ReleaseRun() {
  tokens_.ReleaseAll();
  inliner_.reset();
  procedureTable_.clear();
  preparedBase_.clear();
  generatorBase_.clear();
}

void RunEngine::RequireTokenRoom() const {
  if (tokens_.TokenCount() < largestTokenCount_) return;
  throw RunLimitReached(Utf8ToCp1251("Прогон остановлен на такте ") + std::to_string(takt_) +
                   Utf8ToCp1251(": создано наибольшее допустимое число фишек (") +
                   std::to_string(largestTokenCount_) + ")");
}

int RunEngine::CreateTokenOn(TimageS& element) {
  RequireTokenRoom();
  const int number = tokens_.CreateToken(element.Left + element.Width / 2,
                                         element.Top + element.Height / 2, element.Name);
  tokens_.Edit(number)->Atrib.assign(static_cast<std::size_t>(settings_.KolAtribFishki) + 1, "0");
  return number;
}

void RunEngine::ChangeQueueCount(TimageS& element, int delta) {
  element.Tag += delta;
  view_.ShowQueueCount(element.Name, element.Tag);
}

// ProcessMarks(t): every marking element, in number order, feeds the element it points at;
// a mark pointing at a transition is a generator that waits the transition's Parametr.
const std::vector<int>& RunEngine::MarkNumbers() {
  if (markNumbers_) return *markNumbers_;
  markNumbers_.emplace();
  for (const NetObject& object : net_.NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element == nullptr || !(*element)->Visible) continue;
    const std::string& name = (*element)->Name;
    if (name.size() <= kMark.size() || name.compare(0, kMark.size(), kMark) != 0) continue;
    const std::string_view digits = std::string_view(name).substr(kMark.size());
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size()) continue;
    // Only the exact text "MARK" + i names mark i ("MARK01" does not).
    if (number < 1 || number > net_.KolMark || std::to_string(number) != digits) continue;
    markNumbers_->push_back(number);
  }
  std::sort(markNumbers_->begin(), markNumbers_->end());
  return *markNumbers_;
}

void RunEngine::ProcessMarks(int takt) {
  for (const int i : MarkNumbers()) {
    const std::string h = cache_.NextElement(std::string(kMark) + std::to_string(i));
    if (h == kNoElement) continue;
    TimageS* e = cache_.FindElement(h);
    TimageS* head = e;
    int& counter = markCounters_[static_cast<std::size_t>(i)];
    if (e != nullptr && e->Name.front() == 'P') {
      if (e->Parametr == 0) ReadGeneratorProcedure(*e);
      if (e->Parametr > counter) {
        ++counter;
        continue;
      }
      ReadGeneratorProcedure(*e);
      e = cache_.FindElement(cache_.NextElement(h));
      counter = 0;
    }
    if (e == nullptr || tokens_.IsOccupied(*e, takt)) continue;
    const int token = CreateTokenOn(*e);
    tokens_.Edit(token)->AdressExit = h;
    e->KolFishek += 1;
    if (KindLetter(e->Name) == kKindOval) ChangeQueueCount(*e, +1);
    ApplyBuiltins(token, *head);
    ApplyBuiltins(token, *e);
  }
}

}  // namespace kaldo
