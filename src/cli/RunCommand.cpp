// kaldo-cli run: a model run headless, ContinuousRun on from the start, with a JSON Lines trace,
// the summary of its measures and their series over takts.
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "simulation/MeasuresFiles.h"
#include "simulation/RunHeard.h"
#include "simulation/RunTrace.h"
#include "simulation/StatisticsLog.h"

namespace kaldo::cli {

namespace {

// `--trace -` writes the trace to standard output.
constexpr std::string_view kStandardOutputName = "-";

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// "Не удалось <action> файл <what> «path»: reason" (UTF-8).
std::string OutputFailure(const char* action, const char* what, const std::string& path, int error) {
  return std::string("Не удалось ") + action + " файл " + what + " «" + path + "»: " + Utf8(FileErrorText(error));
}

// Only `text` is lowered, so `suffix` must be given in lower case: "Result.CSV" ends with ".csv",
// but no name would match ".CSV". The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which the bytes of a UTF-8 name can be.
bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

// The view of a headless run: writes the trace and the series, prints messages, resumes every
// pause at once.
class HeadlessRunView final : public NullRunView {
 public:
  // `trace` and `series` may be null, meaning that output was not asked for. The view owns neither
  // of them nor the net, so all three must outlive it.
  HeadlessRunView(const Net& net, RunTrace* trace, OutputFile* series, bool printMessages)
      : net_(net), trace_(trace), series_(series), printMessages_(printMessages) {}
  // The run takes the view in its constructor, so the view can learn of the run only afterwards.
  // Call this before Start: the message, pause and takt handlers use `run_` without a null check.
  void Attach(TRunHeard& run) { run_ = &run; }
  // Token changes are wanted only for the trace; a run without one does not ask for them.
  bool WatchesTokenChanges() const override { return trace_ != nullptr; }

  void ShowWarning(const std::string& text) override { std::cerr << Utf8(text) << "\n"; }
  void ShowMessage(const std::string& text) override {
    // With the trace on standard output the message is only its line there.
    if (printMessages_) std::cout << Utf8(text) << "\n";
    if (trace_ != nullptr) trace_->Message(text, run_->CurrentTakt());
  }
  void Paused(int takt) override {
    if (trace_ != nullptr) trace_->Paused(takt);
    // Nobody is there to continue a headless run, so a pause is noted in the trace and ended here;
    // without this call the run would stay paused.
    run_->Resume();
  }
  void TaktDone(int takt) override {
    if (trace_ != nullptr) trace_->Takt(takt, run_->Tokens(), net_);
    if (series_ != nullptr) {
      // The row is a member so that its storage is reused from takt to takt; it is cleared first
      // because the row is appended to it.
      row_.clear();
      AppendSeriesCsvRow(row_, run_->Measures());
      series_->Write(row_);
    }
  }
  void RunFinished(RunEnd end, int takt, const std::string& errorText) override {
    if (!errorText.empty()) std::cerr << Utf8(errorText) << "\n";
    // The failure kind goes along with the end because RunEnd::ExpressionError also covers limits
    // and lack of memory, which the trace names by separate words.
    if (trace_ != nullptr) trace_->End(RunEndWord(end, run_->Failure()), takt);
  }

 private:
  const Net& net_;
  RunTrace* trace_;
  OutputFile* series_;
  bool printMessages_;
  std::string row_;
  TRunHeard* run_ = nullptr;
};

// An empty string means that the option was not given, and RunModel tests each output by that.
// `takts` is kept as text so that RunModel can check it and quote it in its own message.
struct RunOptions {
  std::string model;
  std::string takts;
  std::string settings;
  std::string trace;
  std::string traceFormat = "changes";
  std::string summary;
  std::string series;
  std::string stat;
};

// Opens a piece-by-piece output (trace, series); the message and false when it cannot be made.
bool OpenOutput(OutputFile& file, const std::string& path, const char* what) {
  // "-" becomes a device path, so standard output goes through the same OutputFile calls as a
  // named file.
  const std::string target = path == kStandardOutputName ? "/dev/stdout" : path;
  if (const int failure = file.Open(target, Devices::WrittenInto); failure != 0) {
    std::cerr << OutputFailure("создать", what, path, failure) << "\n";
    return false;
  }
  return true;
}

// Writes the summary: FILE.json, or FILE.csv with FILE.run.csv beside it. False on a failure
// (said on standard error).
bool WriteSummary(const std::string& path, const RunResults& results) {
  // Reports its own failure, so the callers below only have to combine the results.
  const auto write = [](const std::string& target, const std::string& bytes) {
    if (const int failure = WriteFileWhole(target, bytes, Devices::WrittenInto); failure != 0) {
      std::cerr << OutputFailure("записать", "сводки", target, failure) << "\n";
      return false;
    }
    return true;
  };
  if (EndsWithNoCase(path, ".json")) return write(path, MeasuresJson(results));
  const bool elements = write(path, ElementMeasuresCsv(results));
  // The second write stands to the left of && on purpose: the run's measures are written even when
  // the element file failed, and the result is still false.
  return write(RunCsvPathBeside(path), RunMeasuresCsv(results)) && elements;
}

// Arguments that can be judged without reading a file are checked first, then settings, model and
// outputs are opened, so a mistake is reported before a possibly long run. After the run every
// requested output is attempted, and only then is the exit status chosen.
int RunModel(const RunOptions& options, const CliContext& context) {
  const std::optional<int> takts = ParseTaktCount(options.takts);
  if (!takts) {
    std::cerr << "Число тактов должно быть целым числом больше 0: " << options.takts << "\n";
    return kExitBadArguments;
  }
  if (options.traceFormat != "changes" && options.traceFormat != "full") {
    std::cerr << "Формат трассы должен быть changes или full: " << options.traceFormat << "\n";
    return kExitBadArguments;
  }
  // WriteSummary treats every name that does not end in .json as CSV, so other extensions have to
  // be refused here.
  if (!options.summary.empty() && !EndsWithNoCase(options.summary, ".json") && !EndsWithNoCase(options.summary, ".csv")) {
    std::cerr << "По имени файла сводки «" << options.summary << "» не понять формат: нужно .json или .csv\n";
    return kExitBadArguments;
  }
  if (!LoadSettingsFile(options.settings)) return kExitBadArguments;
  // Only a warning: the run goes on and its exit status is not affected. The check has to follow
  // LoadSettingsFile, which supplies the value.
  if (!options.stat.empty() && !Settings.Start_Stat)
    std::cerr << "Предупреждение: статистика выключена в настройках (Start_Stat в разделе [Statistika]"
              << (options.settings.empty() ? ", значения по умолчанию" : "")
              << "), файл статистики не будет записан: " << options.stat << "\n";
  Net net;
  std::optional<UnitText> unit = LoadModelAndUnit(options.model, net);
  if (!unit) return kExitBadArguments;

  // Written beside their targets and moved into place at the end, so an old file stays whole
  // until the new one is; /dev/stdout and devices are written into.
  OutputFile traceFile;
  // Both files are declared before the trace, the view and the run that write to them, so they are
  // destroyed after them. A return before commit leaves them uncommitted.
  OutputFile seriesFile;
  if (!options.trace.empty() && !OpenOutput(traceFile, options.trace, "трассы")) return kExitBadArguments;
  if (!options.series.empty() && !OpenOutput(seriesFile, options.series, "ряда")) return kExitBadArguments;

  std::optional<RunTrace> trace;
  if (!options.trace.empty())
    trace.emplace(traceFile, options.traceFormat == "full" ? TraceFormat::Full : TraceFormat::Changes);
  FixedUnitSource source(*unit);
  // Messages are printed as plain text unless the trace is on standard output, where such lines
  // would break the JSON Lines.
  HeadlessRunView view(net, trace ? &*trace : nullptr, options.series.empty() ? nullptr : &seriesFile,
                       options.trace != kStandardOutputName);
  RunRequest request;
  request.RunLength = *takts;
  // The file name's own bytes (UTF-8) name the statistics file; the model name is only the
  // caption's text, which may not hold every character of a file name.
  const std::string modelName = ModelName(options.model);
  // If the name does not fit CP1251, its UTF-8 bytes serve as the caption.
  request.modelName = TryUtf8ToCp1251(modelName).value_or(modelName);
  // --stat replaces the whole path. Otherwise the path is the data folder plus the model name and
  // the suffix, with the name left in UTF-8.
  request.statisticsPath = options.stat.empty()
                               ? std::filesystem::path(DataFilePath(modelName + std::string(kStatFileSuffix)))
                               : std::filesystem::path(options.stat);
  request.continuousAtStart = true;
  // Nothing reads the measures unless a summary or a series is asked for.
  request.measures = !options.summary.empty() || !options.series.empty();
  // Without --clock the request keeps its default clock.
  if (context.clockMs) request.clock = std::make_shared<FixedClock>(*context.clockMs);
  TRunHeard run(net, source, view, request);
  // From here to Start the order matters: the view needs its run, and the trace header and the
  // series header must come before the first takt's lines.
  view.Attach(run);
  if (trace) trace->Header(options.model, *takts, Settings);
  if (!options.series.empty()) seriesFile.Write(SeriesCsvHeader(run.Measures()));
  run.Start();
  run.Join();
  // Taken after Join, when the run is over, and kept for the summary, which is written last.
  const RunResults results = run.Results();
  const std::optional<std::string> statError = run.EndRunView();
  if (statError) std::cerr << Utf8(*statError) << "\n";
  bool outputsWritten = true;
  // A failure is recorded rather than returned, so one output that cannot be written does not keep
  // the others from being committed. An empty path means the file was never opened.
  const auto commit = [&](OutputFile& file, const std::string& path, const char* what) {
    if (path.empty()) return;
    if (const int failure = file.Commit(); failure != 0) {
      std::cerr << OutputFailure("записать", what, path, failure) << "\n";
      outputsWritten = false;
    }
  };
  commit(traceFile, options.trace, "трассы");
  commit(seriesFile, options.series, "ряда");
  if (!options.summary.empty() && !WriteSummary(options.summary, results)) outputsWritten = false;
  // A failed run decides the status ahead of output failures: a limit together with an unwritten
  // trace gives kExitLimit, while the trace's failure is still said on standard error.
  if (run.Outcome() == RunEnd::ExpressionError) {
    switch (run.Failure()) {
      case RunFailureKind::Limit: return kExitLimit;
      case RunFailureKind::Memory:
      case RunFailureKind::Other: return kExitFailure;
      // An expression error with no kind recorded counts as an ordinary expression error.
      case RunFailureKind::None:
      case RunFailureKind::Expression: return kExitExpressionError;
    }
  }
  if (statError || !outputsWritten) return kExitFailure;
  // A net without marks leaves nothing to run and counts as a failure; a run stopped by a
  // procedure ends with kExitOk.
  return run.Outcome() == RunEnd::NoMarks ? kExitFailure : kExitOk;
}

}  // namespace

void AddRunCommand(CLI::App& app, CliContext& context) {
  // Shared with the callback for the same reason as in any subcommand here: parsing fills the
  // options after this function has returned.
  auto options = std::make_shared<RunOptions>();
  auto* command = app.add_subcommand("run", "Прогнать модель без окон; трасса в формате JSON Lines, сводка измерений, ряды по тактам");
  command->add_option("MODEL", options->model, "Файл модели (.ALF)")->required();
  command->add_option("--takts", options->takts, "Число тактов (больше 0)")->required()->option_text("N");
  command->add_option("--settings", options->settings,
                      "Файл настроек (в формате tevan.ini); без него — значения по умолчанию")
      ->option_text("FILE");
  command->add_option("--trace", options->trace, "Файл трассы (JSON Lines, UTF-8); «-» — стандартный вывод")
      ->option_text("FILE");
  command->add_option("--trace-format", options->traceFormat,
                      "Вид трассы: changes (по умолчанию: в каждом такте только изменившееся) или full "
                      "(в каждом такте все фишки и элементы)")
      ->option_text("changes|full");
  command->add_option("--summary", options->summary,
                      "Сводка измерений прогона: FILE.json (все измерения) или FILE.csv (по строке на элемент) "
                      "и рядом FILE.run.csv (измерения прогона)")
      ->option_text("FILE");
  command->add_option("--series", options->series,
                      "Ряды по тактам (CSV): такт, фишек в сети, длина каждой очереди, фишки на каждой позиции")
      ->option_text("FILE");
  command->add_option("--stat", options->stat,
                      "Файл статистики (по умолчанию: папка данных + имя модели + stat.txt); "
                      "пишется, только если статистика включена в настройках")
      ->option_text("FILE");
  command->footer(
      "Без --settings прогон идёт со значениями настроек по умолчанию, а не с tevan.ini из папки\n"
      "данных, поэтому одна и та же модель с одним --clock даёт одну и ту же трассу на любой машине.\n"
      "Трасса changes: строка {\"type\": \"header\", …}, после каждого такта {\"type\": \"takt\", …} только с\n"
      "изменившимися фишками и элементами, строки message, paused и последняя {\"type\": \"end\", …}.\n"
      "Трасса full: строка {\"takt\": N, \"tokens\": …, \"elements\": …} после каждого такта, последняя\n"
      "строка {\"end\": …}: completed, stopped, no-marks, expression-error, limit, out-of-memory.\n"
      "С --trace - трасса идёт в стандартный вывод, сообщения прогона только строками трассы, а всё\n"
      "прочее — в стандартный поток ошибок. Сводка и ряды пишутся и после остановки или ошибки:\n"
      "в них измерения до последнего завершённого такта.\n\n" +
      ExitStatusFooter({{kExitOk, "прогон выполнен (все такты или остановлен процедурой)"},
                        {kExitFailure, "прогон не сделал своей работы: в модели нет маркировок, "
                                       "файл статистики, трассы, сводки или рядов не записан, недостаточно памяти"},
                        {kExitBadArguments, "неверные аргументы; модель или файл настроек не прочитаны; "
                                            "файл трассы или рядов не создан"},
                        {kExitExpressionError, "ошибка в выражении процедуры"},
                        {kExitLimit, "достигнут предел прогона: число фишек или число атрибутов фишки"}}));
  command->callback([options, &context] { context.exitStatus = RunModel(*options, context); });
}

}  // namespace kaldo::cli
