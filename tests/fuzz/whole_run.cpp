// Any bytes as a model file and its unit text (cut at the first line "%%unit"), checked for
// procedures that will not run as written, then run for a bounded number of takts with a view
// that resumes every pause at once. The run must end with one of its outcomes, its measures must
// add up (every token that arrived somewhere left, was removed or is there; every token made was
// removed or is in the net), and closing it must release every token.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/ProcedureCheck.h"
#include "simulation/RunHeard.h"
#include "simulation/RunView.h"

namespace {

using namespace kaldo;

constexpr std::string_view kUnitSeparator = "\n%%unit\n";
constexpr int kTakts = 12;
// Attributes per token; each costs a replacement per token and takt, so keep it small here
// (the limit itself is checked by the tests).
constexpr int kLargestAttributeCount = 3;

class ResumingView final : public RunView {
 public:
  void ShowWarning(const std::string&) override {}
  void ShowMessage(const std::string&) override { ++messages; }
  void CreateQueueCounter(const std::string&, TPoint, int) override {}
  void ShowQueueCount(const std::string&, int) override {}
  void ShowProgress(const std::string&, const std::string&) override {}
  void TokensChanged() override {}
  void Paused(int) override { run->Resume(); }
  void RunFinished(RunEnd, int takt, const std::string&) override {
    ++finished;
    endTakt = takt;
  }

  TRunHeard* run = nullptr;
  int messages = 0;
  int finished = 0;
  int endTakt = -1;
};

// The first byte of the model part picks a few settings the rules read.
void SettingsFrom(unsigned char flags) {
  Settings = DefaultSettings();
  Settings.KolAtribFishki = flags % (kLargestAttributeCount + 1);
  Settings.Start_Stat = (flags & 0x10) != 0;
  Settings.Stat_Takt = Settings.Stat_Atrib = Settings.Stat_KolFishekPos = (flags & 0x20) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  SettingsFrom(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto [modelBytes, unitBytes] = fuzz::SplitAt(bytes, kUnitSeparator);
  if (!fuzz::AsksForFewArcs(modelBytes)) return 0;

  Net net;
  NoProgress progress;
  if (!LoadModelBytes(modelBytes, "fuzz.ALF", net, progress).Ok()) return 0;
  SetClock(std::make_shared<FixedClock>(1000));

  FixedUnitSource unit(SplitUnitLines(unitBytes));
  // The procedure check reads the same net and text the run gets; what it says stays within the text.
  const UnitText lines = unit.CurrentLines();
  for (const ProcedureWarning& warning : CheckProcedures(net, lines)) {
    fuzz::Check(!warning.text.empty(), "every warning says something");
    fuzz::Check(!warning.line || (*warning.line <= warning.lastLine && warning.lastLine < lines.size()),
                "a warning's lines are lines of the text");
  }
  ResumingView view;
  RunRequest request;
  request.RunLength = kTakts;
  request.modelName = "fuzz";
  request.statisticsPath = "/dev/null";
  request.continuousAtStart = (data[0] & 0x40) != 0;
  TRunHeard run(net, unit, view, request);
  view.run = &run;
  run.Execute();
  fuzz::Check(view.finished == 1, "a run ends exactly once");
  fuzz::Check(view.endTakt >= 0 && view.endTakt <= kTakts, "a run ends within its takts");
  const RunResults results = run.Results();
  long long present = 0;
  for (const ElementMeasures& e : results.elements) {
    fuzz::Check(e.arrivals == e.departures + e.removals + e.presentAtEnd, "an element's tokens add up", e.name);
    fuzz::Check(e.maxPresent >= e.presentAtEnd && e.meanPresent <= e.maxPresent + 1e-9, "an element's maximum", e.name);
    present += e.presentAtEnd;
  }
  fuzz::Check(results.created == results.removed + results.alive, "the run's tokens add up");
  fuzz::Check(present == results.alive, "the tokens in the net stand on its elements");
  fuzz::Check(results.sojourn.count == results.removed, "every removed token has its sojourn");
  fuzz::Check(results.takts <= kTakts, "the measures cover the takts done");
  (void)run.EndRunView();
  fuzz::Check(run.Tokens().TokenCount() == 0, "closing the run releases every token");
  return 0;
}
