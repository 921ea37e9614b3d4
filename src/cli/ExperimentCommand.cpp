// kaldo-cli experiment: the runs of an experiment file (every sweep point × replication) J at a
// time, their table and its summary; --shard for one part of them on a cluster. kaldo-cli
// experiment-merge: the parts of a folder put together as one machine would have written them.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#include "model/FileErrors.h"
#include "model/FileNames.h"
#include "model/TextEncoding.h"
#include "simulation/ExperimentFile.h"
#include "simulation/ExperimentForm.h"
#include "simulation/ExperimentRunner.h"
#include "simulation/ExperimentShards.h"
#include "simulation/ExperimentTables.h"

namespace kaldo::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExitInterrupted = 130;  // 128 + SIGINT
constexpr int kExitTerminated = 143;   // 128 + SIGTERM
// Upper bound accepted by --jobs; ParseJobs rejects larger numbers instead of lowering them.
constexpr int kMaxJobs = 4096;
// The pause between two looks at the runner, and so roughly the longest time before a signal is
// passed on as a cancel.
constexpr auto kPoll = std::chrono::milliseconds(100);
// How often the progress line is written when standard error is no terminal (a batch log).
constexpr auto kLogProgressEvery = std::chrono::seconds(10);

// Number of the last signal caught, 0 for none. The type is one that a signal handler may write
// while the main thread reads it.
volatile std::sig_atomic_t gSignal = 0;

// Only records the signal: cancelling from here is ruled out, since a handler may interrupt the
// program at any point. Drive polls the value and cancels from ordinary code.
extern "C" void NoteSignal(int signal) { gSignal = signal; }

// Ctrl+C and a batch system's SIGTERM end the experiment cleanly; the old handlers come back.
class SignalScope {
 public:
  SignalScope() {
    // Reset here and not in the destructor, so RunExperiment can still read which signal came
    // after the scope has ended.
    gSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  ~SignalScope() {
    // From here on Ctrl+C and SIGTERM act as they did before the scope, also while the result
    // files are being written.
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

struct ExperimentOptions {
  std::string file;
  // Kept as text, so that ParseJobs can tell a missing option from a wrong one and the message can
  // quote what was typed.
  std::string jobs;
  std::string out;
  std::string shard;
};

// "Прогоны: 12 из 64, прошло 0:03, осталось около 0:13".
std::string ProgressLine(std::size_t done, std::size_t total, double elapsed) {
  return "Прогоны: " + std::to_string(done) + " из " + std::to_string(total) + ", " +
         ExperimentTimeText(done, total, elapsed);
}

// "прогон", "прогона" or "прогонов" after the number n.
std::string Runs(std::size_t n) {
  // Russian picks the form by the last digit, except for 11 to 14: 1 and 21 give "прогон", 3 and
  // 22 give "прогона", while 11, 12 and 112 give "прогонов".
  const std::size_t last = n % 10, lastTwo = n % 100;
  if (last == 1 && lastTwo != 11) return std::to_string(n) + " прогон";
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return std::to_string(n) + " прогона";
  return std::to_string(n) + " прогонов";
}

// The past tense of a verb after Runs(n): "закончился" or "закончились".
std::string Verb(std::size_t n, const char* one, const char* many) {
  // Singular for 1, 21 and 101 but not for 11 or 111, matching the noun form that Runs chooses.
  return n % 10 == 1 && n % 100 != 11 ? one : many;
}

// The default output folder: the experiment file's name without its extension.
std::string DefaultOutFolder(const std::string& file) {
  const std::string base = BaseName(file);
  const std::string folder = FolderPart(file) + base;
  // A file without an extension would give a folder of the same path, which cannot exist beside
  // it; "exp" therefore becomes "exp.out", while "exp.ini" gives "exp".
  return folder == file ? file + ".out" : folder;
}

std::optional<int> ParseJobs(const std::string& text) {
  if (text.empty()) return AvailableCores();
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number from 1 to 4096: "8x" stops before the end, "0" and "4097"
  // are out of range, and a value too large for int sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return std::nullopt;
  return value;
}

// Reads the settings file named by the experiment; "" without one. False with a message.
bool ReadSettingsBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return true;
  if (const int failure = ReadFileBytes(path, bytes); failure != 0) {
    std::cerr << Cp1251ToUtf8(FileFailure("прочитать", path, failure)) << "\n";
    return false;
  }
  // Parsed only to reject a malformed file early; the caller is given the bytes as read, not the
  // parsed form.
  IniFile check;
  if (std::string error = check.LoadBytes(bytes); !error.empty()) {
    std::cerr << "Файл настроек «" << path << "»: " << Cp1251ToUtf8(error) << "\n";
    return false;
  }
  return true;
}

// Runs the runner to its end, writing the progress line; Ctrl+C or SIGTERM cancel it.
void Drive(ExperimentRunner& runner) {
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const auto start = Clock::now();
  auto lastLog = start;
  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // Cancelling does not leave the loop; it goes on until the runner reports its end, so that
  // finished runs can be collected.
  while (!runner.Ended()) {
    std::this_thread::sleep_for(kPoll);
    // The check for Cancelled keeps Cancel to one call, since gSignal stays set on every later
    // pass.
    if (gSignal != 0 && !runner.Cancelled()) runner.Cancel();
    if (terminal) {
      // On a terminal the line is redrawn in place: the carriage return goes back to its start and
      // the escape sequence erases what a longer previous line left behind.
      std::cerr << "\r" << ProgressLine(runner.Done(), runner.Total(), seconds()) << "\x1b[K" << std::flush;
    } else if (Clock::now() - lastLog >= kLogProgressEvery) {
      lastLog = Clock::now();
      std::cerr << ProgressLine(runner.Done(), runner.Total(), seconds()) << "\n";
    }
  }
  runner.Join();
  // Written once more after the join, because the counts may have changed since the last pass and
  // a short experiment may not have logged anything yet.
  std::cerr << (terminal ? "\r" : "") << ProgressLine(runner.Done(), runner.Total(), seconds())
            << (terminal ? "\x1b[K\n" : "\n");
}

int RunExperiment(const ExperimentOptions& options, const CliContext& context) {
  // Refused rather than ignored, because each replication takes its clock from the experiment
  // file.
  if (context.clockMs) {
    std::cerr << "Параметр --clock не для эксперимента: часы повторений задают FirstClock и ClockStep в файле "
                 "эксперимента\n";
    return kExitBadArguments;
  }
  const std::optional<int> jobs = ParseJobs(options.jobs);
  if (!jobs) {
    std::cerr << "Число одновременных прогонов --jobs должно быть целым числом от 1 до " << kMaxJobs << ": "
              << options.jobs << "\n";
    return kExitBadArguments;
  }
  std::optional<ShardChoice> shard;
  // shard stays empty without the option; later that decides both the range of runs and which
  // files are written.
  if (!options.shard.empty()) {
    shard = ParseShard(options.shard);
    if (!shard) {
      std::cerr << "Часть --shard задаётся как I/N, 1 ≤ I ≤ N ≤ 1000000: " << options.shard << "\n";
      return kExitBadArguments;
    }
  }
  Experiment experiment;
  if (std::string error = ReadExperimentFile(options.file, experiment); !error.empty()) {
    std::cerr << error << "\n";
    return kExitBadArguments;
  }
  std::string settingsBytes;
  // An unreadable settings or model file ends with status 1, whereas a wrong option or experiment
  // file ends with 2, as the help text lists them.
  if (!ReadSettingsBytes(experiment.settings, settingsBytes)) return kExitFailure;
  Net net;
  const std::optional<UnitText> unit = LoadModelAndUnit(experiment.model, net);
  if (!unit) return kExitFailure;
  ExperimentSetup setup;
  // Ties the experiment to the loaded net and unit; problems found only by comparing them are
  // reported under the experiment file's name.
  if (std::string error = setup.Make(experiment, net, *unit, settingsBytes, ModelName(experiment.model)); !error.empty()) {
    std::cerr << "Файл эксперимента «" << options.file << "»: " << error << "\n";
    return kExitBadArguments;
  }
  const std::size_t runCount = setup.Plan().RunCount();
  // Runs are numbered from 1 and both ends are included, so 64 runs without a shard give the range
  // 1 to 64.
  const RunRange range = shard ? ShardRange(runCount, shard->index, shard->count) : RunRange{1, runCount};
  const std::string out = options.out.empty() ? DefaultOutFolder(options.file) : options.out;

  std::vector<RunRecord> records;
  bool allStarted = true;
  {
    // Declared before the runner and so destroyed after it: the handlers stay in place for the
    // runner's whole life.
    SignalScope signals;
    ExperimentRunner runner(setup, range, *jobs);
    if (std::string error = runner.Start(); !error.empty()) {
      // A failed Start does not return at once: Drive still joins the runner and the records made
      // so far are written, while allStarted forces the failure status.
      std::cerr << error << "\n";
      allStarted = false;
    }
    Drive(runner);
    // Copied out here because the runner is gone after this block.
    records = runner.Records();
    if (runner.Overlaps() > 0)
      std::cerr << "Предупреждение: " << Runs(runner.Overlaps()) << " "
                << Verb(runner.Overlaps(), "прочитал", "прочитали") << " часы больше раз, чем ClockStep ("
                << experiment.clockStep << "): " << Verb(runner.Overlaps(), "его", "их") << " случайные числа заходят на значения часов следующих повторений "
                << "(столбец clock_overlap в " << kRunsFileName << ")\n";
  }
  const int signal = gSignal;
  std::size_t early = 0;
  // Counts runs that were carried out but stopped before their last takt. They stay in the runs
  // table and do not make the exit status a failure.
  for (const RunRecord& record : records) early += record.completed ? 0 : 1;
  if (early > 0)
    std::cerr << "Предупреждение: " << Runs(early) << " " << Verb(early, "закончился", "закончились")
              << " раньше последнего такта (столбцы end и error в "
              << kRunsFileName << "); в сводке " << Verb(early, "его", "их") << " нет\n";

  const RunsTable table = MakeRunsTable(setup, records);
  std::string writeError;
  if (shard) {
    ShardManifest manifest;
    manifest.index = shard->index;
    manifest.count = shard->count;
    // The count of the whole experiment, not of this part; range and done describe the part
    // itself.
    manifest.runs = runCount;
    manifest.range = range;
    // Fewer records than the range holds show an unfinished part, as after an interruption.
    manifest.done = records.size();
    manifest.experiment = setup.Fingerprint();
    writeError = WriteShardFiles(out, manifest, table);
  } else {
    writeError = WriteExperimentFiles(out, table);
  }
  // A failed write outranks a signal, since statuses 130 and 143 promise that the finished runs
  // were written.
  if (!writeError.empty()) {
    std::cerr << writeError << "\n";
    return kExitFailure;
  }
  if (signal == SIGINT) return kExitInterrupted;
  if (signal == SIGTERM) return kExitTerminated;
  // Compares records with the runs asked for, not with those that completed: 60 records for the
  // range 1 to 64 give status 1, while 64 records give 0 even if some ended early.
  return allStarted && records.size() == range.Count() ? kExitOk : kExitFailure;
}

int MergeExperiment(const std::string& folder) {
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be examined is treated as
  // not being a folder.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::cerr << "Нет такой папки: " << folder << "\n";
    return kExitBadArguments;
  }
  RunsTable table;
  if (std::string error = MergeShards(folder, table); !error.empty()) {
    std::cerr << "Части эксперимента в «" << folder << "» не объединены: " << error << "\n";
    return kExitFailure;
  }
  // Reached only after every part was merged, so a failed merge writes no combined tables. They go
  // into the same folder as the parts.
  if (std::string error = WriteExperimentFiles(folder, table); !error.empty()) {
    std::cerr << error << "\n";
    return kExitFailure;
  }
  std::cerr << "Объединено прогонов: " << table.rows.size() << "; " << kRunsFileName << ", " << kSummaryCsvName
            << " и " << kSummaryJsonName << " в «" << folder << "»\n";
  return kExitOk;
}

}  // namespace

void AddExperimentCommands(CLI::App& app, CliContext& context) {
  // Parsing fills the options and runs the callback after this function has returned, so the
  // callback shares their ownership.
  auto options = std::make_shared<ExperimentOptions>();
  auto* command = app.add_subcommand(
      "experiment", "Эксперимент: повторения и перебор значений, прогоны на всех ядрах, средние с доверительными интервалами");
  command->add_option("FILE", options->file, "Файл эксперимента (INI: разделы [Experiment] и [Sweep])")->required();
  command->add_option("--jobs", options->jobs, "Сколько прогонов идёт одновременно (по умолчанию: число доступных ядер)")
      ->option_text("J");
  command->add_option("--out", options->out,
                      "Папка для runs.csv, summary.csv и summary.json (по умолчанию: имя файла эксперимента без "
                      "расширения)")
      ->option_text("DIR");
  command->add_option("--shard", options->shard,
                      "Только I-я из N равных частей списка прогонов: пишет runs.I.csv и shard.I.ini; части "
                      "объединяет experiment-merge")
      ->option_text("I/N");
  command->footer(
      "Прогон k-го повторения (k от 0) начинает часы датчика случайных чисел с FirstClock + k × ClockStep;\n"
      "точки перебора идут в порядке ключей [Sweep] (последний меняется быстрее всех), в каждой — все\n"
      "повторения. runs.csv: строка на прогон (значения перебора, повторение, часы, как закончился,\n"
      "все измерения); summary.csv и summary.json: по точке и измерению среднее, стандартное отклонение,\n"
      "95-процентный доверительный интервал по Стьюденту, минимум, максимум — по прогонам, прошедшим\n"
      "все такты. Ctrl+C (или SIGTERM) останавливает эксперимент: законченные прогоны записываются.\n\n" +
      ExitStatusFooter({{kExitOk, "все прогоны выполнены (как бы каждый ни закончился)"},
                        {kExitFailure, "не все прогоны выполнены: модель или файл настроек не прочитаны, "
                                       "результаты не записаны"},
                        {kExitBadArguments, "неверные аргументы или неверный файл эксперимента"},
                        {kExitInterrupted, "прервано Ctrl+C; законченные прогоны записаны"},
                        {kExitTerminated, "прервано сигналом SIGTERM; законченные прогоны записаны"}}));
  // context is captured by reference and has to outlive the parsing of the command line; the
  // status is handed back through it.
  command->callback([options, &context] { context.exitStatus = RunExperiment(*options, context); });

  auto folder = std::make_shared<std::string>();
  auto* merge = app.add_subcommand("experiment-merge",
                                   "Объединить части эксперимента (runs.I.csv и shard.I.ini) в runs.csv, summary.csv и summary.json");
  merge->add_option("DIR", *folder, "Папка с частями эксперимента")->required();
  merge->footer("Итог тот же, байт в байт, что у эксперимента без --shard на одной машине.\n\n" +
                ExitStatusFooter({{kExitOk, "части объединены"},
                                  {kExitFailure, "нет какой-то части, часть повторена, из другого эксперимента или не "
                                                 "завершена; файл не прочитан или не записан"},
                                  {kExitBadArguments, "неверные аргументы; DIR не папка"}}));
  // Stores its status like the callback above; folder is held by value so that the option's target
  // lives as long as the command.
  merge->callback([folder, &context] { context.exitStatus = MergeExperiment(*folder); });
}

}  // namespace kaldo::cli
