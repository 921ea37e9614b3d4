// The token rules: a token's turn, the transition visit, moves, copies, joins, removal, the
// random choice among outputs.
#include "model/ModelQueries.h"
#include "script/BuiltinLookup.h"
#include "script/LanguageWords.h"
#include "script/RandomGenerator.h"
#include "simulation/BuiltinTable.h"
#include "simulation/RunEngine.h"
#include "simulation/RunHeard.h"

namespace kaldo {

namespace {

bool IsPositionTakingProcedures(char kind) { return kind == kKindCircle || kind == kKindOval; }

// A draw of the run's generator for the range n + 1: 0 to n.
int DrawOutput(RandomGenerator& random, int n) {
  return static_cast<int>(random.Draw(static_cast<std::uint32_t>(n) + 1));
}

}  // namespace

struct RunEngine::Visit {
  int token = 0;
  TimageS* transition = nullptr;
  TimageS* d = nullptr;  // the destination
  const NetCache::Links* t = nullptr;  // the transition's outputs and inputs
  const TArrayStr* outputs = nullptr;
  const TArrayStr* inputs = nullptr;
  bool copyRequest = false;
  bool sumSizeRequested = false;
  int takt = 0;
};

// VisitToken(token, X, t).
void RunEngine::VisitToken(int tokenNumber, TimageS& x, int takt) { VisitTokenAt(tokenNumber, x.ElementIndex, takt); }

void RunEngine::VisitTokenAt(int tokenNumber, std::size_t x, int takt) {
  const NetCache::Element& here = cache_.Of(x);
  TimageS* t = here.next;
  if (t == nullptr) return;
  // Positions are joined only through transitions; a token whose next element is not one
  // (two positions joined directly, a token standing on a transition) stays where it is,
  // whether or not that element leads on.
  const NetCache::Element& answers = cache_.Of(here.nextIndex);
  if (answers.kind != kKindPerexod) return;
  if (answers.leadsNowhere) {
    // End of the path: a transition without outputs is a sink after its delay.
    if (tokens_.Token(tokenNumber)->Zadergka < answers.delay) {
      auto token = tokens_.EditCounts(tokenNumber);
      token->SumZader += 1;
      token->Zadergka += 1;
      return;
    }
    tokens_.EditCounts(tokenNumber)->Zadergka = 0;
    RemoveToken(tokenNumber);
    measures_.Passed(*t);  // out of the net through the sink
    return;
  }
  // A token waiting at a transition without procedure: the visit only reseeds and counts.
  if (BaseOf(here.nextIndex).lines.empty() && tokens_.Token(tokenNumber)->Zadergka < answers.delay) {
    control_.Random().Reseed();
    auto token = tokens_.EditCounts(tokenNumber);
    token->Zadergka += 1;
    token->SumZader += 1;
    return;
  }
  TransitionVisit(tokenNumber, *t, answers, takt);
}

void RunEngine::TransitionVisit(int tokenNumber, TimageS& t, const NetCache::Element& answers, int takt) {
  const PreparedList prepared(*this, tokenNumber, t);
  const ScannedLines& list = *prepared;
  Visit visit;
  visit.token = tokenNumber;
  visit.transition = &t;
  visit.takt = takt;
  const int n = answers.outputCount;
  const bool resolution = answers.resolution;
  int g = -1;

  if (tokens_.Token(tokenNumber)->Zadergka >= t.Parametr) {
    t.KolFishek += 1;
    if (resolution) {
      ApplyBuiltins(tokenNumber, t);
      visit.copyRequest = StringArgumentOf(kCreateFishka, list).empty();
      const int wish = tokens_.Token(tokenNumber)->Znashenie;
      g = wish > 0 ? wish : IntArgumentOf(kInstallPosition, list);
      if (const int delay = IntArgumentOf(kInstallParametr, list); delay >= 0) cache_.SetDelay(t, delay);
      if (g > n) g = n;
    } else {
      visit.sumSizeRequested = !list.empty() && StringArgumentOf(kSumSize, list) != kNoStringArgument;
    }
  }

  control_.Random().Reseed();
  if (tokens_.Token(tokenNumber)->Zadergka < t.Parametr) {
    auto token = tokens_.EditCounts(tokenNumber);
    token->Zadergka += 1;
    token->SumZader += 1;
    return;
  }
  visit.t = answers.links;
  visit.outputs = &visit.t->outputs;
  visit.inputs = &visit.t->inputs;
  // The destination is chosen with the token's wish as it stands; the choice reads nothing
  // else of the token, so the delay is set back to 0 together with the spent wish.
  visit.d = n < 2 ? answers.next : ChooseOutput(*visit.t, g, tokenNumber);
  {
    auto token = tokens_.EditCounts(tokenNumber);
    token->Zadergka = 0;
    if (visit.d != nullptr) token->Znashenie = -1;
  }
  if (visit.d == nullptr) {
    RemoveToken(tokenNumber);
    return;
  }
  if (tokens_.IsOccupied(*visit.d, takt)) return;  // waits T's full delay again
  if (answers.inputCount <= 1 || resolution)
    Move(visit);
  else
    JoinInputs(visit);
}

// ChooseOutput: the token's wish, else the preferred output, else random outputs, at most
// 2n + 1 tries; a wish is final even when its output is occupied.
TimageS* RunEngine::ChooseOutput(const NetCache::Links& t, int g, int tokenNumber) {
  const int n = t.outputs.Count();
  const int z = tokens_.Token(tokenNumber)->Znashenie;
  for (int attempt = 1;; ++attempt) {
    if (g <= 0) g = z;
    if (g <= 0) {
      g = DrawOutput(control_.Random(), n);
      if (g == 0) g = 1;
    }
    TimageS* d = NetCache::ElementAt(t.outputElements, g);
    if (g == z && g > 0) return d;
    g = DrawOutput(control_.Random(), n);
    if (attempt > 2 * n) return d;
    // An output with no element counts as free: the token is then removed by the visit.
    if (d == nullptr || !tokens_.IsOccupiedByTokens(*d)) return d;
  }
}

void RunEngine::Move(Visit& visit) {
  const int token = visit.token;
  TimageS& d = *visit.d;
  const int takt = visit.takt;
  if (tokens_.Token(token)->TaktProc == takt) return;  // it already moved in this takt
  if (IsPositionTakingProcedures(KindOf(d))) {
    d.KolFishek += 1;
    ApplyBuiltins(token, d);
  }
  if (!visit.copyRequest || OtherOutputsFree(*visit.t, d, takt)) {
    PlaceWithCounters(token, d, *visit.transition);
    d.TaktProc = takt;
    tokens_.EditCounts(token)->TaktProc = takt;
  }
  const int n = visit.outputs->Count();
  if (!visit.copyRequest || n < 2) return;
  for (int i = 1; i <= n; ++i) {
    TimageS* e = NetCache::ElementAt(visit.t->outputElements, i);
    if (e == nullptr || (*visit.outputs)[i] == d.Name || tokens_.IsOccupied(*e, takt)) continue;
    RequireTokenRoom();
    const int copy = tokens_.CreateToken(e->Left + e->Width / 2, e->Top + e->Height / 2, *e);
    {
      const TFishkaImage original = *tokens_.Token(token);
      auto writer = tokens_.Edit(copy);
      writer->Znashenie = original.Znashenie;
      writer->Atrib = original.Atrib;
      writer->SizeFishka = original.SizeFishka;
    }
    measures_.Created(copy, *e);
    measures_.Passed(*visit.transition);  // a copy leaves the transition as well
    e->KolFishek += 1;
    if (KindOf(*e) == kKindOval) ChangeQueueCount(*e, +1);
    ApplyBuiltins(copy, *e);
  }
}

void RunEngine::JoinInputs(Visit& visit) {
  const NetCache::Links& t = *visit.t;
  TimageS& d = *visit.d;
  const int takt = visit.takt;
  if (!InputsHoldTokens(t)) return;
  const int main = MainInputToken(t);
  if (main == 0) return;
  for (int i = 1; i <= t.inputs.High(); ++i) {
    const int other = tokens_.ReadyTokenNumberAt(NetCache::ElementAt(t.inputElements, i));
    if (other == 0 || other == main) continue;
    if (visit.sumSizeRequested) {
      const std::string size = tokens_.Token(other)->SizeFishka;
      tokens_.Edit(main)->SizeFishka += size;
    }
    if (tokens_.Token(main)->TaktProc != takt) RemoveToken(other);
  }
  if (tokens_.Token(main)->TaktProc == takt) return;
  if (IsPositionTakingProcedures(KindOf(d))) {
    d.KolFishek += 1;
    ApplyBuiltins(main, d);
  }
  PlaceWithCounters(main, d, *visit.transition);
  tokens_.EditCounts(main)->TaktProc = takt;
  d.TaktProc = takt;
}

bool RunEngine::OtherOutputsFree(const NetCache::Links& t, const TimageS& chosen, int takt) {
  bool anyOther = false;
  for (int i = 1; i <= t.outputs.High(); ++i) {
    if (t.outputs[i] == chosen.Name) continue;
    TimageS* e = NetCache::ElementAt(t.outputElements, i);
    if (e == nullptr) continue;
    if (tokens_.IsOccupied(*e, takt)) return false;
    anyOther = true;
  }
  return anyOther;
}

bool RunEngine::InputsHoldTokens(const NetCache::Links& t) {
  bool anyPosition = false;
  for (int i = 1; i <= t.inputs.High(); ++i) {
    const char kind = KindLetter(t.inputs[i]);
    if (kind != kKindCircle && kind != kKindOval) continue;
    if (tokens_.LastTokenAt(NetCache::ElementAt(t.inputElements, i)) == 0) return false;
    anyPosition = true;
  }
  return anyPosition;
}

int RunEngine::MainInputToken(const NetCache::Links& t) {
  for (int i = 1; i <= t.inputs.High(); ++i) {
    TimageS* e = NetCache::ElementAt(t.inputElements, i);
    if (e != nullptr && e->IndexMain > 0) return tokens_.ReadyTokenNumberAt(e);
  }
  return 0;
}

// PlaceToken with the queue counters of the element left and the element entered; nothing
// changes when nothing is placed (a removed token, a hidden element).
void RunEngine::PlaceWithCounters(int tokenNumber, TimageS& destination, const TimageS& through) {
  const TFishkaImage* token = tokens_.Token(tokenNumber);
  if (!token->Visible || !destination.Visible) return;
  TimageS* left = &cache_.ElementByIndex(token->ElementIndex);
  tokens_.PlaceToken(&destination, tokenNumber);
  measures_.Moved(tokenNumber, destination, through);
  if (KindOf(*left) == kKindOval) ChangeQueueCount(*left, -1);
  if (KindOf(destination) == kKindOval) ChangeQueueCount(destination, +1);
}

// RemoveToken: hidden for good; a queue it stood on counts one token less. A token already
// hidden changes nothing, so no queue counts one removal twice.
void RunEngine::RemoveToken(int tokenNumber) {
  const TFishkaImage* token = tokens_.Token(tokenNumber);
  if (token == nullptr || !token->Visible) return;
  TimageS* standing = &cache_.ElementByIndex(token->ElementIndex);
  tokens_.HideToken(tokenNumber);
  measures_.Removed(tokenNumber);
  if (KindOf(*standing) == kKindOval) ChangeQueueCount(*standing, -1);
}

}  // namespace kaldo
