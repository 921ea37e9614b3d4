#pragma once
// The work of a run on its thread: set-up, the token turns of a takt, the token rules and the
// built-in routines of element procedures. One engine per run; TRunHeard drives it.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Net.h"
#include "model/Settings.h"
#include "script/ScannedLines.h"
#include "script/UnitIndex.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"
#include "simulation/BuiltinTable.h"
#include "simulation/NetCache.h"
#include "simulation/RunLengthRules.h"
#include "simulation/RunMeasures.h"
#include "simulation/RunView.h"
#include "simulation/StatisticsLog.h"
#include "simulation/TokenLayer.h"

namespace kaldo {

class TRunHeard;

// Ends a run at once: an expression that cannot be evaluated, or a built-in value that must be
// an integer and is not. The text (Windows-1251) names the procedure and the value.
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ends a run at once because it reached one of its limits (tokens per run, attributes per
// token). The text (Windows-1251) names the limit.
class RunLimitReached : public RunFailure {
 public:
  using RunFailure::RunFailure;
};

// The most tokens one run may create. Removed tokens stay (hidden) until the run's view
// closes, some 250 bytes each, so a run that keeps creating tokens ends with a message here
// instead of exhausting memory.
inline constexpr int kMaxTokensPerRun = 4'000'000;

class RunEngine {
 public:
  // `control` answers ContinuousRun and takes Stop_ped / Run_ned.
  RunEngine(Net& net, const UnitSource& unit, RunView& view, TRunHeard& control,
            const TSettings& settings);
  ~RunEngine();

  // Set-up steps 1 to 6 (unit copy, StatLog, MarkCounters, procedure table, element reset,
  // starting tokens). Throws RunFailure.
  void SetUp();
  // What a procedure becomes for a new token at the element: the unit copy and procedure table
  // are taken as set-up takes them, a token is created there (attributes "0"), and the
  // element's procedure is prepared for it. Throws RunFailure.
  UnitText PrepareForNewTokenAt(TimageS& element);

  // One takt's token turns and the marking elements. Throws RunFailure.
  void Takt(int takt);

  // PrepareProcedure: the statement list of the procedure with that header for the token
  // standing at the element. Throws RunFailure.
  UnitText PrepareProcedure(const std::string& header, int tokenNumber, const TimageS& element);

  // The most tokens this run may create (kMaxTokensPerRun unless a test asks for fewer).
  void SetLargestTokenCount(int count) { largestTokenCount_ = count; }

  // What the run measures; the events of a takt count once the takt is complete.
  RunMeasures& Measures() { return measures_; }
  const RunMeasures& Measures() const { return measures_; }

  TokenLayer& tokens() { return tokens_; }
  const TokenLayer& tokens() const { return tokens_; }
  const std::string& RunMessage() const { return runMessage_; }
  bool StatLogOn() const { return statLog_.has_value(); }
  // Moves the statistics file into place (when the log is on): "" or the message.
  std::string FinishStatLog();
  // EndRunView's data steps apart from the file: tokens released, procedure table released.
  void ReleaseRun();

  // Token movement, exposed for the tests of single rules.
  void VisitToken(int tokenNumber, TimageS& x, int takt);
  void RemoveToken(int tokenNumber);
  void ProcessMarks(int takt);
  // ApplyBuiltins: nothing to do for an element that takes no procedures or has an empty one.
  void ApplyBuiltins(int tokenNumber, TimageS& element) {
    if (!kApplyBuiltinsActsOnKind[static_cast<unsigned char>(KindOf(element))]) return;
    if (BaseOf(element).lines.empty()) return;  // no statement names a built-in
    ApplyBuiltinsOf(tokenNumber, element);
  }
  void CreateOneToken(const std::string& value);

 private:
  // KindLetter of the element's name (read from the element, whose fields the callers read
  // anyway: the run's cache of answers may lie far from them in a large net).
  static char KindOf(const TimageS& element) { return KindLetter(element.Name); }
  struct Visit;  // per-visit working values
  // Steps 1 to 3 of PrepareProcedure for one header, done once per run, with the value names
  // of Table 1 each line holds (bit k: the k-th name; the bit after them: Return_ZnazhFishka[).
  struct ProcedureBase {
    ScannedLines lines;
    std::vector<std::uint16_t> valueNames;
    bool anyValueName = false;
  };
  // A statement list of the engine's own: a visit prepares a second procedure (the
  // destination's) while it still reads the first, so lists are lent out and given back in the
  // reverse order.
  class PreparedList {
   public:
    // An empty list to fill.
    explicit PreparedList(RunEngine& engine) : engine_(engine) { Lend(); }
    // The element's own procedure prepared for the token (PrepareProcedure); an empty procedure
    // lends no list, since every step keeps it empty. Throws RunFailure.
    PreparedList(RunEngine& engine, int tokenNumber, const TimageS& element) : engine_(engine) {
      const ProcedureBase& base = engine.BaseOf(element);
      if (base.lines.empty()) {
        lines_ = &engine.emptyList_;
        return;
      }
      Prepare(base, tokenNumber, element);
    }
    ~PreparedList() {
      if (lent_) --engine_.listsInUse_;
    }
    PreparedList(const PreparedList&) = delete;
    PreparedList& operator=(const PreparedList&) = delete;
    ScannedLines& operator*() const { return *lines_; }
    ScannedLines* operator->() const { return lines_; }

   private:
    void Prepare(const ProcedureBase& base, int tokenNumber, const TimageS& element);
    void Lend() {
      if (engine_.listsInUse_ == engine_.listPool_.size()) engine_.listPool_.push_back(std::make_unique<ScannedLines>());
      lines_ = engine_.listPool_[engine_.listsInUse_++].get();
      lent_ = true;
    }

    RunEngine& engine_;
    ScannedLines* lines_ = nullptr;
    bool lent_ = false;
  };
  const ProcedureBase& BaseOf(const std::string& header);
  // The base of the element's own procedure, kept by its index.
  const ProcedureBase& BaseOf(const TimageS& element) { return BaseOf(element.ElementIndex); }
  const ProcedureBase& BaseOf(std::size_t index) {
    if (index < baseOfElement_.size() && baseOfElement_[index] != nullptr) return *baseOfElement_[index];
    return LearnBaseOf(net_.ElementByIndex(index));
  }
  const ProcedureBase& LearnBaseOf(const TimageS& element);
  void PrepareInto(ScannedLines& list, const ProcedureBase& base, const std::string& header, int tokenNumber,
                   const TimageS& element);
  void PutValueNames(ScannedLines& list, const ProcedureBase& base, int tokenNumber, const TimageS& element);
  // VisitToken of a token standing on the element of that index.
  void VisitTokenAt(int tokenNumber, std::size_t x, int takt);
  void TransitionVisit(int tokenNumber, TimageS& t, const NetCache::Element& answers, int takt);
  void ApplyBuiltinsOf(int tokenNumber, TimageS& element);
  TimageS* ChooseOutput(const NetCache::Links& t, int g, int tokenNumber);
  void Move(Visit& visit);
  void JoinInputs(Visit& visit);
  bool OtherOutputsFree(const NetCache::Links& t, const TimageS& chosen, int takt);
  bool InputsHoldTokens(const NetCache::Links& t);
  int MainInputToken(const NetCache::Links& t);
  void PlaceWithCounters(int tokenNumber, TimageS& destination, const TimageS& through);
  void ChangeQueueCount(TimageS& element, int delta);
  // ReadGeneratorProcedure: nothing to read from an empty procedure.
  void ReadGeneratorProcedure(TimageS& element) {
    const ScannedLines* base = element.ElementIndex < generatorOfElement_.size()
                                   ? generatorOfElement_[element.ElementIndex] : nullptr;
    if (base != nullptr && base->empty()) return;
    ReadGeneratorProcedureOf(element);
  }
  void ReadGeneratorProcedureOf(TimageS& element);
  void ShowRunMessage(const std::string& value);
  // A new token on the element: KolAtribFishki + 1 attributes "0", that AdressExit.
  int CreateTokenOn(TimageS& element, std::string_view adressExit = {});
  // Throws RunLimitReached when KolAtribFishki lies outside 0 .. kMaxKolAtribFishki.
  void RequireAttributeCount() const;
  // Throws RunLimitReached when the run has created kMaxTokensPerRun tokens.
  void RequireTokenRoom() const;
  void SetAttributes(int tokenNumber, const std::string& value);
  void TakeUnitText();
  void ResetElementsForRun();
  // A marking element that feeds something: the element its arc points at, and what it feeds
  // (the element after a generator transition, the head itself otherwise; null: nothing).
  struct MarkFeed {
    int number;
    TimageS* head;
    TimageS* fed;
    bool generator;
  };
  const std::vector<MarkFeed>& Marks();
  void CreateStartingTokens();
  // Only tell the view when something is waiting to be drawn: a view's call may be a blocking
  // cross-thread call, too dear to make for every turn that moved nothing.
  void TokensChanged() {
    if (pendingChange_ == tokens_.ChangeSerial()) return;
    pendingChange_ = tokens_.ChangeSerial();
    view_.TokensChanged();
  }

  Net& net_;
  const UnitSource& unit_;
  RunView& view_;
  TRunHeard& control_;
  TSettings settings_;
  NetCache cache_;
  TokenLayer tokens_;
  RunMeasures measures_;
  int largestTokenCount_ = kMaxTokensPerRun;
  UnitText editorLines_;  // the editor's lines, fixed for the run
  UnitText unitCopy_;     // after NormaliseLines
  TArrayProcedur procedureTable_;
  // The unit text and the procedure table indexed, once per run (they are fixed while it lasts).
  std::optional<Inliner> inliner_;
  std::vector<int> markCounters_;
  // The numbers i of 1 .. KolMark for which a visible element "MARK" + i exists and points at
  // an element, ascending: the only ones ProcessMarks can act on. KolMark may be far above the
  // marks a net holds.
  std::optional<std::vector<MarkFeed>> marks_;
  std::optional<StatisticsFile> statLog_;
  std::string runMessage_;
  int takt_ = 0;
  std::uint64_t pendingChange_ = 0;  // the token layer's change serial last told to the view
  // Steps 1 to 3 of PrepareProcedure (extract, normalise, inline) per header: they depend only
  // on the unit text and the procedure table, fixed while the run lasts.
  std::unordered_map<std::string, std::unique_ptr<ProcedureBase>> preparedBase_;
  std::vector<const ProcedureBase*> baseOfElement_;  // by TimageS::ElementIndex
  std::unordered_map<std::string, ScannedLines> generatorBase_;
  std::vector<const ScannedLines*> generatorOfElement_;  // by TimageS::ElementIndex
  // The statement lists lent to the visits (see PreparedList).
  std::vector<std::unique_ptr<ScannedLines>> listPool_;
  std::size_t listsInUse_ = 0;
  ScannedLines emptyList_;  // what an empty procedure becomes
  // "Return_ZnazhFishka[j]" and "Install__Atrib[j]" for j = 0 .. KolAtribFishki.
  std::vector<std::string> attributeValueNames_;
  std::vector<std::string> installAtribNames_;
  // The attribute values of a new token (KolAtribFishki + 1 values "0"), shared by every new
  // token until it writes one.
  TokenAttributes zeros_;
};

}  // namespace kaldo
