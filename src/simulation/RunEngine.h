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
#include "simulation/NetCache.h"
#include "simulation/RunLengthRules.h"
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
  void ApplyBuiltins(int tokenNumber, TimageS& element);
  void CreateOneToken(const std::string& value);

 private:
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
    explicit PreparedList(RunEngine& engine) : engine_(engine) {
      if (engine.listsInUse_ == engine.listPool_.size()) engine.listPool_.push_back(std::make_unique<ScannedLines>());
      lines_ = engine.listPool_[engine.listsInUse_++].get();
    }
    ~PreparedList() { --engine_.listsInUse_; }
    PreparedList(const PreparedList&) = delete;
    PreparedList& operator=(const PreparedList&) = delete;
    ScannedLines& operator*() const { return *lines_; }
    ScannedLines* operator->() const { return lines_; }

   private:
    RunEngine& engine_;
    ScannedLines* lines_ = nullptr;
  };
  const ProcedureBase& BaseOf(const std::string& header);
  void PrepareInto(ScannedLines& list, const std::string& header, int tokenNumber, const TimageS& element);
  void PutValueNames(ScannedLines& list, const ProcedureBase& base, int tokenNumber, const TimageS& element);
  void TransitionVisit(int tokenNumber, TimageS& t, int takt);
  TimageS* ChooseOutput(const TArrayStr& outputs, int g, int tokenNumber);
  void Move(Visit& visit);
  void JoinInputs(Visit& visit);
  bool OtherOutputsFree(const TArrayStr& outputs, const TimageS& chosen, int takt);
  bool InputsHoldTokens(const TArrayStr& inputs);
  int MainInputToken(const TArrayStr& inputs);
  void PlaceWithCounters(int tokenNumber, TimageS& destination);
  void ChangeQueueCount(TimageS& element, int delta);
  void ReadGeneratorProcedure(TimageS& element);
  void ShowRunMessage(const std::string& value);
  int CreateTokenOn(TimageS& element);
  // Throws RunLimitReached when KolAtribFishki lies outside 0 .. kMaxKolAtribFishki.
  void RequireAttributeCount() const;
  // Throws RunLimitReached when the run has created kMaxTokensPerRun tokens.
  void RequireTokenRoom() const;
  void SetAttributes(int tokenNumber, const std::string& value);
  void TakeUnitText();
  void ResetElementsForRun();
  const std::vector<int>& MarkNumbers();
  void CreateStartingTokens();
  void TokensChanged();

  Net& net_;
  const UnitSource& unit_;
  RunView& view_;
  TRunHeard& control_;
  TSettings settings_;
  NetCache cache_;
  TokenLayer tokens_;
  int largestTokenCount_ = kMaxTokensPerRun;
  UnitText editorLines_;  // the editor's lines, fixed for the run
  UnitText unitCopy_;     // after NormaliseLines
  TArrayProcedur procedureTable_;
  // The unit text and the procedure table indexed, once per run (they are fixed while it lasts).
  std::optional<Inliner> inliner_;
  std::vector<int> markCounters_;
  // The numbers i of 1 .. KolMark for which a visible element "MARK" + i exists, ascending:
  // the only ones ProcessMarks can act on. KolMark may be far above the marks a net holds.
  std::optional<std::vector<int>> markNumbers_;
  std::optional<StatisticsFile> statLog_;
  std::string runMessage_;
  int takt_ = 0;
  std::uint64_t pendingChange_ = 0;  // the token layer's change serial last told to the view
  // Steps 1 to 3 of PrepareProcedure (extract, normalise, inline) per header: they depend only
  // on the unit text and the procedure table, fixed while the run lasts.
  std::unordered_map<std::string, std::unique_ptr<ProcedureBase>> preparedBase_;
  std::unordered_map<std::string, ScannedLines> generatorBase_;
  // The statement lists lent to the visits (see PreparedList).
  std::vector<std::unique_ptr<ScannedLines>> listPool_;
  std::size_t listsInUse_ = 0;
  // "Return_ZnazhFishka[j]" and "Install__Atrib[j]" for j = 0 .. KolAtribFishki.
  std::vector<std::string> attributeValueNames_;
  std::vector<std::string> installAtribNames_;
};

}  // namespace kaldo
