#pragma once
// A scriptable view for run tests: records every call as a line of text, answers pauses as the
// script says (resume by default), and builds small nets and unit texts in code.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ModelQueries.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/RunEngine.h"
#include "simulation/RunHeard.h"
#include "simulation/RunView.h"

namespace kaldo::test {

class TestRunView : public RunView {
 public:
  void ShowWarning(const std::string& text) override { calls.push_back("warning " + text); }
  void ShowMessage(const std::string& text) override {
    calls.push_back("message " + text);
    if (onMessage) onMessage(text);
  }
  void CreateQueueCounter(const std::string& name, TPoint, int value) override {
    calls.push_back("counter " + name + "=" + std::to_string(value));
  }
  void ShowQueueCount(const std::string& name, int value) override {
    calls.push_back("count " + name + "=" + std::to_string(value));
  }
  void ShowProgress(const std::string& first, const std::string& second) override {
    calls.push_back("progress " + first + " | " + second);
    if (onProgress) onProgress();
  }
  void TokensChanged() override {}
  bool ReadsTokensFromItsThread() const override { return watching; }
  bool WatchesTokenChanges() const override { return watching; }
  void Paused(int takt) override {
    calls.push_back("paused " + std::to_string(takt));
    if (onPaused) onPaused(takt);
    else if (run) run->Resume();
  }
  void TaktDone(int takt) override {
    calls.push_back("takt " + std::to_string(takt));
    if (onTakt) onTakt(takt);
  }
  void RunFinished(RunEnd end, int takt, const std::string& text) override {
    finished = true;
    this->end = end;
    endTakt = takt;
    errorText = text;
  }

  // Calls whose text starts with `prefix`.
  std::vector<std::string> CallsStarting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  TRunHeard* run = nullptr;
  bool watching = true;  // false: a view that neither reads the tokens itself nor asks what changed
  std::function<void(int)> onPaused;
  std::function<void(int)> onTakt;
  std::function<void()> onProgress;
  std::function<void(const std::string&)> onMessage;
  std::vector<std::string> calls;
  bool finished = false;
  RunEnd end = RunEnd::Completed;
  int endTakt = -1;
  std::string errorText;
};

// A net built in code: elements 40 x 30 at increasing places, arcs by element names.
class NetBuilder {
 public:
  explicit NetBuilder(Net& net) : net_(net) {}
  TimageS& Add(std::string_view kindWord, int parametr = 0, std::string procedure = "") {
    const std::string name = net_.NextName(kindWord);
    TimageS* e = net_.CreateElement(name, 100 + 60 * count_, 200, true, false);
    ++count_;
    net_.LoadPicture(kindWord, name);
    e->Width = 40;
    e->Height = 30;
    e->Parametr = parametr;
    e->ProcNameOnChange = std::move(procedure);
    return *e;
  }
  void Arc(const TimageS& tail, const TimageS& head) {
    net_.CreateArc(net_.NextName(kArrow), {tail.Name, head.Name}, 0, 0, true, 2);
  }
  void Chain(std::initializer_list<const TimageS*> elements) {
    const TimageS* previous = nullptr;
    for (const TimageS* e : elements) {
      if (previous) Arc(*previous, *e);
      previous = e;
    }
  }

 private:
  Net& net_;
  int count_ = 0;
};

// The header of an element's procedure as the editor writes it.
inline std::string Header(const std::string& name) {
  return "Procedure " + name + "(NameComponent:TComponent);";
}

struct Procedure {
  std::string header;
  std::vector<std::string> body;
};

// A unit text: "main" with the given lines, then the procedures.
inline UnitText MakeUnit(const std::vector<std::string>& mainLines,
                         const std::vector<Procedure>& procedures = {}) {
  UnitText unit = {"Unit Test;", "interface",
                   "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);"};
  for (const auto& p : procedures) unit.push_back(p.header);
  unit.push_back("implementation");
  unit.push_back("Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);");
  unit.push_back("{");
  for (const auto& line : mainLines) unit.push_back(line);
  unit.push_back("};");
  for (const auto& p : procedures) {
    unit.push_back(p.header);
    unit.push_back("{");
    for (const auto& line : p.body) unit.push_back(line);
    unit.push_back("};");
  }
  unit.push_back("end.");
  return unit;
}

// A run of a net and unit with a fixed clock, executed on the calling thread.
struct RunFixture {
  explicit RunFixture(int clockStart = 1000) {
    Settings = DefaultSettings();
    clock = std::make_shared<FixedClock>(clockStart);
    SetClock(clock);
  }
  ~RunFixture() { SetClock(nullptr); }

  // Runs to the end; `continuous` starts with ContinuousRun on.
  void Run(const UnitText& unit, int takts, bool continuous = true) {
    source = std::make_unique<FixedUnitSource>(unit);
    RunRequest request;
    request.RunLength = takts;
    request.modelName = "test";
    request.continuousAtStart = continuous;
    request.statisticsPath = statisticsPath;
    request.taktsPerSecond = taktsPerSecond;
    request.paceClock = paceClock;
    request.history = history;
    run = std::make_unique<TRunHeard>(net, *source, view, request);
    view.run = run.get();
    if (largestTokenCount) run->Engine().SetLargestTokenCount(*largestTokenCount);
    run->Execute();
  }
  const TFishkaImage& Token(int k) const { return *run->Tokens().Token(k); }
  TimageS& El(const std::string& name) { return *FindElement(net, name); }

  Net net;
  NetBuilder build{net};
  TestRunView view;
  std::shared_ptr<FixedClock> clock;
  std::unique_ptr<FixedUnitSource> source;
  std::unique_ptr<TRunHeard> run;
  std::filesystem::path statisticsPath;
  std::optional<int> largestTokenCount;  // a token limit below the real one
  int taktsPerSecond = 0;
  std::shared_ptr<PaceClock> paceClock;
  std::optional<HistoryLimits> history;
};

}  // namespace kaldo::test
