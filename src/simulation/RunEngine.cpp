#include "simulation/RunEngine.h"

#include <algorithm>
#include <charconv>

#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "script/BuiltinLookup.h"
#include "script/LanguageWords.h"
#include "script/TextRules.h"
#include "simulation/BuiltinTable.h"
#include "simulation/RunHeard.h"

namespace kaldo {

namespace {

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
      tokens_(StyleFrom(settings)),
      measures_(net) {
  tokens_.SetReadFromOtherThreads(view.ReadsTokensFromItsThread());
  tokens_.SetChangesWatched(view.ReadsTokensFromItsThread() || view.WatchesTokenChanges());
}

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
  measures_.EndTakt(0);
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
  baseOfElement_.clear();
  generatorOfElement_.clear();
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
  for (const std::string& value : StartingTokenValues(editorLines_)) CreateOneToken(value);
}

void RunEngine::Takt(int takt) {
  takt_ = takt;
  const int n = tokens_.TokenCount();
  // Numbers 1 .. n in order, skipping removed tokens (a turn may remove a later token). Tokens
  // made during the takt come after n, at the end of the list.
  tokens_.ForgetRemoved();
  for (std::size_t at = 0; at < tokens_.VisibleNumbers().size(); ++at) {
    const int k = tokens_.VisibleNumbers()[at];
    if (k > n) break;
    const TFishkaImage* token = tokens_.Token(k);
    if (!token->Visible) continue;
    // Tokens stand only on visible elements, which a run never hides.
    VisitTokenAt(k, token->ElementIndex, takt);
    TokensChanged();
  }
  ProcessMarks(takt);
  TokensChanged();
  measures_.EndTakt(takt);
}


void RunEngine::ReleaseRun() {
  tokens_.ReleaseAll();
  inliner_.reset();
  procedureTable_.clear();
  baseOfElement_.clear();
  generatorOfElement_.clear();
  preparedBase_.clear();
  generatorBase_.clear();
}

void RunEngine::RequireTokenRoom() const {
  if (tokens_.TokenCount() < largestTokenCount_) return;
  throw RunLimitReached(Utf8ToCp1251("Прогон остановлен на такте ") + std::to_string(takt_) +
                   Utf8ToCp1251(": создано наибольшее допустимое число фишек (") +
                   std::to_string(largestTokenCount_) + ")");
}

int RunEngine::CreateTokenOn(TimageS& element, std::string_view adressExit) {
  RequireTokenRoom();
  const int number = tokens_.CreateToken(element.Left + element.Width / 2,
                                         element.Top + element.Height / 2, element);
  const std::size_t attributes = static_cast<std::size_t>(settings_.KolAtribFishki) + 1;
  if (zeros_.size() != attributes) zeros_ = TokenAttributes(attributes, "0");
  {
    auto token = tokens_.Edit(number);
    token->Atrib = zeros_;
    token->AdressExit = adressExit;
  }
  measures_.Created(number, element);
  return number;
}

void RunEngine::ChangeQueueCount(TimageS& element, int delta) {
  element.Tag += delta;
  measures_.QueueCounted(element, element.Tag);
  view_.ShowQueueCount(element.Name, element.Tag);
}

// ProcessMarks(t): every marking element, in number order, feeds the element it points at;
// a mark pointing at a transition is a generator that waits the transition's Parametr. What
// each mark points at is found once per run: the net does not change while it lasts.
const std::vector<RunEngine::MarkFeed>& RunEngine::Marks() {
  if (marks_) return *marks_;
  std::vector<std::pair<int, TimageS*>> marks;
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
    marks.emplace_back(number, *element);
  }
  std::sort(marks.begin(), marks.end());
  marks_.emplace();
  for (const auto& [number, mark] : marks) {
    const NetCache::Element& answers = cache_.Of(*mark);
    // A mark whose arc leads nowhere, or to no element, never feeds anything.
    if (answers.leadsNowhere || answers.next == nullptr) continue;
    TimageS* head = answers.next;  // the element named h, the head of the mark's arc
    const bool generator = IsGeneratorTransitionName(head->Name);
    marks_->push_back({number, head, generator ? cache_.Of(*head).next : head, generator});
  }
  return *marks_;
}

void RunEngine::ProcessMarks(int takt) {
  for (const MarkFeed& feed : Marks()) {
    TimageS* head = feed.head;
    if (feed.generator) {
      int& counter = markCounters_[static_cast<std::size_t>(feed.number)];
      if (head->Parametr == 0) ReadGeneratorProcedure(*head);
      if (head->Parametr > counter) {
        ++counter;
        continue;
      }
      ReadGeneratorProcedure(*head);
      counter = 0;
    }
    TimageS* e = feed.fed;
    if (e == nullptr || tokens_.IsOccupied(*e, takt)) continue;
    const int token = CreateTokenOn(*e, head->Name);
    if (head != e && KindOf(*head) == kKindPerexod) measures_.Passed(*head);  // a generator
    e->KolFishek += 1;
    if (KindOf(*e) == kKindOval) ChangeQueueCount(*e, +1);
    ApplyBuiltins(token, *head);
    ApplyBuiltins(token, *e);
  }
}

}  // namespace kaldo
