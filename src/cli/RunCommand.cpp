// kaldo-cli run: a model run headless, ContinuousRun on from the start, with a JSON Lines trace.
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "simulation/RunHeard.h"
#include "simulation/StatisticsLog.h"

namespace kaldo::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

const char* EndWord(RunEnd end, RunFailureKind failure) {
  switch (end) {
    case RunEnd::Completed: return "completed";
    case RunEnd::Stopped: return "stopped";
    case RunEnd::NoMarks: return "no-marks";
    case RunEnd::ExpressionError: break;
  }
  switch (failure) {
    case RunFailureKind::Limit: return "limit";
    case RunFailureKind::Memory: return "out-of-memory";
    case RunFailureKind::Other: return "error";
    case RunFailureKind::None:
    case RunFailureKind::Expression: break;
  }
  return "expression-error";
}

// "Не удалось <action> файл трассы «path»: reason" (UTF-8).
std::string TraceFailure(const char* action, const std::string& path, int error) {
  return std::string("Не удалось ") + action + " файл трассы «" + path + "»: " + Utf8(FileErrorText(error));
}

// The view of a headless run: writes the trace, prints messages, resumes every pause at once.
class HeadlessRunView final : public RunView {
 public:
  HeadlessRunView(const Net& net, OutputFile* trace) : net_(net), trace_(trace) {}
  void Attach(TRunHeard& run) { run_ = &run; }

  void ShowWarning(const std::string& text) override { std::cerr << Utf8(text) << "\n"; }
  void ShowMessage(const std::string& text) override {
    std::cout << Utf8(text) << "\n";
    Write(Json{{"message", Utf8(text)}, {"takt", run_->CurrentTakt()}});
  }
  void CreateQueueCounter(const std::string&, TPoint, int) override {}
  void ShowQueueCount(const std::string&, int) override {}
  void ShowProgress(const std::string&, const std::string&) override {}
  bool ShowsProgress() const override { return false; }
  void TokensChanged() override {}
  bool ReadsTokensFromItsThread() const override { return false; }
  void Paused(int takt) override {
    Write(Json{{"paused", takt}});
    run_->Resume();
  }
  void TaktDone(int takt) override {
    if (trace_ == nullptr) return;
    Json tokens = Json::array();
    const TokenLayer& layer = run_->Tokens();
    for (int k = 1; k <= layer.TokenCount(); ++k) {
      const TFishkaImage& t = *layer.Token(k);
      Json atrib = Json::array();
      for (const std::string& value : t.Atrib) atrib.push_back(Utf8(value));
      tokens.push_back(Json{{"NomerCompon", t.NomerCompon},
                            {"NamePosicii", Utf8(t.NamePosicii)},
                            {"Visible", t.Visible},
                            {"Zadergka", t.Zadergka},
                            {"SumZader", t.SumZader},
                            {"Znashenie", t.Znashenie},
                            {"TaktProc", t.TaktProc},
                            {"SizeFishka", Utf8(t.SizeFishka)},
                            {"AdressExit", Utf8(t.AdressExit)},
                            {"Atrib", atrib}});
    }
    Json elements = Json::array();
    for (const NetObject& object : net_.NetList()) {
      TimageS* const* element = std::get_if<TimageS*>(&object);
      if (element == nullptr || !(*element)->Visible) continue;
      const TimageS& e = **element;
      elements.push_back(Json{{"Name", Utf8(e.Name)},
                              {"KolFishek", e.KolFishek},
                              {"Tag", e.Tag},
                              {"TaktProc", e.TaktProc},
                              {"Parametr", e.Parametr},
                              {"IndexMain", e.IndexMain}});
    }
    Write(Json{{"takt", takt}, {"tokens", tokens}, {"elements", elements}});
  }
  void RunFinished(RunEnd end, int takt, const std::string& errorText) override {
    if (!errorText.empty()) std::cerr << Utf8(errorText) << "\n";
    Write(Json{{"end", EndWord(end, run_->Failure())}, {"takt", takt}});
  }

 private:
  void Write(const Json& line) {
    if (trace_ != nullptr) trace_->Write(line.dump() + "\n");
  }

  const Net& net_;
  OutputFile* trace_;
  TRunHeard* run_ = nullptr;
};

struct RunOptions {
  std::string model;
  std::string takts;
  std::string settings;
  std::string trace;
  std::string stat;
};

int RunModel(const RunOptions& options, const CliContext& context) {
  const std::optional<int> takts = ParseTaktCount(options.takts);
  if (!takts) {
    std::cerr << "Число тактов должно быть целым числом больше 0: " << options.takts << "\n";
    return kExitBadArguments;
  }
  if (!LoadSettingsFile(options.settings)) return kExitBadArguments;
  if (!options.stat.empty() && !Settings.Start_Stat)
    std::cerr << "Предупреждение: статистика выключена в настройках (Start_Stat в разделе [Statistika]"
              << (options.settings.empty() ? ", значения по умолчанию" : "")
              << "), файл статистики не будет записан: " << options.stat << "\n";
  Net net;
  std::optional<UnitText> unit = LoadModelAndUnit(options.model, net);
  if (!unit) return kExitBadArguments;

  // Written beside its target and moved into place at the end, so an old trace stays whole until
  // the new one is; /dev/stdout and devices are written into.
  OutputFile traceFile;
  if (!options.trace.empty()) {
    if (const int failure = traceFile.Open(options.trace, Devices::WrittenInto); failure != 0) {
      std::cerr << TraceFailure("создать", options.trace, failure) << "\n";
      return kExitBadArguments;
    }
  }
  if (context.clockMs) SetClock(std::make_shared<FixedClock>(*context.clockMs));

  FixedUnitSource source(*unit);
  HeadlessRunView view(net, options.trace.empty() ? nullptr : &traceFile);
  RunRequest request;
  request.RunLength = *takts;
  // The file name's own bytes (UTF-8) name the statistics file; the model name is only the
  // caption's text, which may not hold every character of a file name.
  const std::string modelName = ModelName(options.model);
  request.modelName = TryUtf8ToCp1251(modelName).value_or(modelName);
  request.statisticsPath = options.stat.empty()
                               ? std::filesystem::path(DataFilePath(modelName + std::string(kStatFileSuffix)))
                               : std::filesystem::path(options.stat);
  request.continuousAtStart = true;
  TRunHeard run(net, source, view, request);
  view.Attach(run);
  run.Start();
  run.Join();
  const std::optional<std::string> statError = run.EndRunView();
  if (statError) std::cerr << Utf8(*statError) << "\n";
  int traceFailure = 0;
  if (!options.trace.empty()) {
    traceFailure = traceFile.Commit();
    if (traceFailure != 0) std::cerr << TraceFailure("записать", options.trace, traceFailure) << "\n";
  }
  if (run.Outcome() == RunEnd::ExpressionError) {
    switch (run.Failure()) {
      case RunFailureKind::Limit: return kExitLimit;
      case RunFailureKind::Memory:
      case RunFailureKind::Other: return kExitFailure;
      case RunFailureKind::None:
      case RunFailureKind::Expression: return kExitExpressionError;
    }
  }
  if (statError || traceFailure != 0) return kExitFailure;
  return run.Outcome() == RunEnd::NoMarks ? kExitFailure : kExitOk;
}

}  // namespace

void AddRunCommand(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<RunOptions>();
  auto* command = app.add_subcommand("run", "Прогнать модель без окон и записать трассу в формате JSON Lines");
  command->add_option("MODEL", options->model, "Файл модели (.ALF)")->required();
  command->add_option("--takts", options->takts, "Число тактов (больше 0)")->required()->option_text("N");
  command->add_option("--settings", options->settings,
                      "Файл настроек (в формате tevan.ini); без него — значения по умолчанию")
      ->option_text("FILE");
  command->add_option("--trace", options->trace, "Файл трассы (JSON Lines, UTF-8)")->option_text("FILE");
  command->add_option("--stat", options->stat,
                      "Файл статистики (по умолчанию: папка данных + имя модели + stat.txt); "
                      "пишется, только если статистика включена в настройках")
      ->option_text("FILE");
  command->footer(
      "Без --settings прогон идёт со значениями настроек по умолчанию, а не с tevan.ini из папки\n"
      "данных, поэтому одна и та же модель с одним --clock даёт одну и ту же трассу на любой машине.\n"
      "Трасса: строка {\"takt\": N, \"tokens\": …, \"elements\": …} после каждого такта, последняя\n"
      "строка {\"end\": …}: completed, stopped, no-marks, expression-error, limit, out-of-memory.\n\n" +
      ExitStatusFooter({{kExitOk, "прогон выполнен (все такты или остановлен процедурой)"},
                        {kExitFailure, "прогон не сделал своей работы: в модели нет маркировок, "
                                       "файл статистики или трассы не записан, недостаточно памяти"},
                        {kExitBadArguments, "неверные аргументы; модель или файл настроек не прочитаны; "
                                            "файл трассы не создан"},
                        {kExitExpressionError, "ошибка в выражении процедуры"},
                        {kExitLimit, "достигнут предел прогона: число фишек или число атрибутов фишки"}}));
  command->callback([options, &context] { context.exitStatus = RunModel(*options, context); });
}

}  // namespace kaldo::cli
