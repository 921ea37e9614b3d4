// kaldo-cli experiment and experiment-merge: a replication gives the measures of the same single
// run, the number of jobs and the split into shards change no byte of the tables, the shell
// recipes for GNU Parallel work with local workers, and every refusal has its exit status.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FileTargets.h"
#include "cli/RunnableModels.h"
#include "simulation/ExperimentTables.h"

namespace {

namespace fs = std::filesystem;

using kaldo::RunsTable;
using kaldo::test::ReadBytes;

const std::string kExamples = KALDO_EXAMPLES;
const std::string kData = KALDO_TEST_DATA;

// Standard output has no field because Shell sends it to /dev/null; the tests judge a command by
// its status, its messages and the files it leaves.
struct Result {
  int status;  // -1 when killed by a signal
  std::string err;
};

// Gives each test a fresh folder and runs the program through a shell. The members are public
// because TellerExperiment, a free function, calls Write on the test handed to it.
class ExperimentCommand : public ::testing::Test {
 public:
  // mkdtemp writes the final name over the X's, so it needs the writable buffer of a std::string.
  // The environment variable is inherited by every command that Shell starts afterwards.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_experiment_XXXXXX").string();
    dir = mkdtemp(pattern.data());
    setenv("KALDO_HOME", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A shell command line, standard error kept.
  Result Shell(const std::string& command) const {
    // The braces make the redirections cover the whole command, also when it is a list such as "cd
    // / && ..." or a background job with its wait. The command must therefore not end in "&" and
    // must not contain a double quote, which would close the outer quoting below. The file err is
    // rewritten by each call.
    const std::string line = "{ " + command + "; } 2>'" + Path("err") + "' >/dev/null";
    // Two shells read the line: the one of std::system, then the /bin/sh it starts. The first
    // expands $ inside the double quotes, so callers write \$ for what the second has to expand;
    // single quotes reach the second shell untouched.
    const int raw = std::system(("/bin/sh -c \"" + line + "\"").c_str());
    // std::system returns a wait status, not an exit status: on Linux an exit with 2 comes back as
    // 512, and WEXITSTATUS turns it into 2 again. That is meaningful only when WIFEXITED holds.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "err")};
  }
  // The arguments go to the shell as they are, so that one string can hold several; a path among
  // them has to pass through Quote first.
  Result Cli(const std::string& arguments) const { return Shell("'" KALDO_CLI "' " + arguments); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // The temporary stream is closed at the end of its statement, so the bytes are in the file
  // before its path is returned. An existing file of that name is replaced, and a folder within
  // the name must already exist.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
    return Path(name);
  }
  // Nothing is escaped, so the text must not itself contain a single quote.
  static std::string Quote(const std::string& text) { return "'" + text + "'"; }

  fs::path dir;
};

// An empty error text means the table was read. The check is an EXPECT because the ASSERT macros
// return without a value and cannot be used in a function that returns one; after a failure the
// caller still gets the table as it was left.
RunsTable ReadTable(const fs::path& path) {
  RunsTable table;
  const std::string error = kaldo::ReadRunsCsv(ReadBytes(path), table);
  EXPECT_EQ(error, "") << path;
  return table;
}

// Finds the column by its header, so the tests do not depend on the order of columns. A row out of
// range throws from at(), which GoogleTest reports as a failure; an unknown column fails the test
// and gives "".
std::string Field(const RunsTable& table, std::size_t row, const std::string& column) {
  for (std::size_t c = 0; c < table.columns.size(); ++c)
    if (table.columns[c] == column) return table.rows.at(row).at(c);
  ADD_FAILURE() << "no column " << column;
  return "";
}

// The sweep comes last, so without one the text ends inside [Experiment] and a caller can append
// further keys of that section, such as "Seed=4\n". The sweep text has to bring its own line ends;
// empty settings or sweep leave their lines out.
std::string ExperimentText(const std::string& model, int takts, int replications, long long firstClock,
                           const std::string& settings = "", const std::string& sweep = "") {
  std::string text = "[Experiment]\nModel=" + model + "\nTakts=" + std::to_string(takts) +
                     "\nReplications=" + std::to_string(replications) + "\nFirstClock=" + std::to_string(firstClock) + "\n";
  if (!settings.empty()) text += "Settings=" + settings + "\n";
  if (!sweep.empty()) text += "[Sweep]\n" + sweep;
  return text;
}

// The bank with random arrivals, its teller's delay swept: 3 points × 8 replications.
std::string TellerExperiment(const ExperimentCommand& test, int replications = 8) {
  // The file name is fixed, so a second call in the same test would replace the first experiment.
  // With the default of 8 the table has 3 × 8 = 24 rows.
  return test.Write("teller.ini", ExperimentText(kExamples + "/experiments/bank_random.ALF", 300, replications, 1000,
                                                  "", "PEREXOD1.Parametr=0,2,4\n"));
}

// Empty settings leave out both the Settings key of the experiment and the --settings option of
// the single run, so the two sides stay alike.
struct ModelCase {
  std::string model;
  std::string settings;
};

// Each replication's row holds what `kaldo-cli --clock C run --summary` writes for the same
// clock: every run measure and every element measure, digit for digit.
TEST_F(ExperimentCommand, ReplicationGivesTheMeasuresOfTheSameSingleRun) {
  std::vector<ModelCase> models;
  for (const char* name : {"bank", "router", "assembly", "generator"}) models.push_back({kExamples + "/" + name + ".ALF", ""});
  models.push_back({kExamples + "/attributes.ALF", kExamples + "/attributes.ini"});
  models.push_back({kExamples + "/experiments/bank_random.ALF", ""});
  for (const char* name : {"golden_routing", "golden_functions", "golden_tokens"})
    models.push_back({kData + "/golden/models/" + name + ".ALF", ""});
  // The seed selects the generated model, and each seed gets a folder of its own so that the files
  // of one model cannot replace those of another.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const fs::path folder = dir / ("generated" + std::to_string(seed));
    fs::create_directories(folder);
    const kaldo::testing::WrittenModel written = kaldo::testing::WriteRunnableModel(seed, folder);
    models.push_back({written.model, written.settings});
  }
  constexpr int kTakts = 60;
  constexpr int kReplications = 3;
  constexpr long long kFirstClock = 86'000'000;  // near midnight: the clock runs past a day
  for (std::size_t m = 0; m < models.size(); ++m) {
    SCOPED_TRACE(models[m].model);
    // The experiment file can be rewritten for each model because the command has ended before the
    // next turn; the output folder is numbered, so no model meets the tables of the one before.
    const std::string file = Write("one.ini", ExperimentText(models[m].model, kTakts, kReplications, kFirstClock,
                                                            models[m].settings));
    const std::string out = Path("one" + std::to_string(m));
    ASSERT_EQ(Cli("experiment " + Quote(file) + " --jobs 3 --out " + Quote(out)).status, 0);
    const RunsTable runs = ReadTable(fs::path(out) / "runs.csv");
    ASSERT_EQ(runs.rows.size(), std::size_t{kReplications});
    for (int k = 0; k < kReplications; ++k) {
      // The default distance between replications is 4294967296 divided by their number, rounded
      // down before it is multiplied. For three it is 1431655765, so the clocks are 86000000,
      // 1517655765 and 2949311530; the last does not fit a 32-bit signed int, hence long long.
      const long long clock = kFirstClock + k * (4294967296LL / kReplications);
      EXPECT_EQ(Field(runs, k, "clock_start"), std::to_string(clock));
      const std::string summary = Path("single.csv");
      std::string arguments = "--clock " + std::to_string(clock) + " run " + Quote(models[m].model) + " --takts " +
                              std::to_string(kTakts) + " --summary " + Quote(summary) + " --stat " +
                              Quote(Path("stat.txt"));
      if (!models[m].settings.empty()) arguments += " --settings " + Quote(models[m].settings);
      Cli(arguments);  // its status follows the run's end, which the row says
      // One single run leaves two tables: the element measures under the name given to --summary,
      // and the measures of the whole run beside it, with ".run" before the extension.
      const RunsTable runMeasures = ReadTable(Path("single.run.csv"));
      ASSERT_EQ(runMeasures.rows.size(), 1u);
      for (std::size_t c = 0; c < runMeasures.columns.size(); ++c)
        EXPECT_EQ(Field(runs, k, runMeasures.columns[c]), runMeasures.rows[0][c]) << runMeasures.columns[c];
      // Here each element has a row, while the experiment puts all elements into the one row of
      // the replication. Column 0 holds the element's name, which joined by a dot to the measure's
      // header gives the experiment's column; comparison starts at column 2, the first measure.
      const RunsTable elements = ReadTable(summary);
      std::size_t compared = 0;
      for (std::size_t e = 0; e < elements.rows.size(); ++e)
        for (std::size_t c = 2; c < elements.columns.size(); ++c) {
          // An empty cell is a measure this element does not have. It is not counted, so that the
          // count can be held against the experiment's columns below.
          if (elements.rows[e][c].empty()) continue;
          const std::string column = elements.rows[e][0] + "." + elements.columns[c];
          EXPECT_EQ(Field(runs, k, column), elements.rows[e][c]) << column;
          ++compared;
        }
      // No element column of the row is missing from the single run's summary.
      std::size_t elementColumns = 0;
      // The loop above shows that every single-run measure is in the row; equal counts show that
      // the row has no others. A dot marks an element column only because this experiment has no
      // sweep: a swept column such as PEREXOD1.Parametr has a dot as well.
      for (const std::string& column : runs.columns)
        if (column.find('.') != std::string::npos) ++elementColumns;
      EXPECT_EQ(elementColumns, compared);
    }
  }
}

TEST_F(ExperimentCommand, JobsChangeNoByteOfTheTables) {
  const std::string file = TellerExperiment(*this);
  ASSERT_EQ(Cli("experiment " + Quote(file) + " --jobs 1 --out " + Quote(Path("j1"))).status, 0);
  ASSERT_EQ(Cli("experiment " + Quote(file) + " --jobs 8 --out " + Quote(Path("j8"))).status, 0);
  for (const char* name : {"runs.csv", "summary.csv", "summary.json"}) {
    SCOPED_TRACE(name);
    const std::string one = ReadBytes(dir / "j1" / name);
    // Two empty texts would be equal and prove nothing.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, ReadBytes(dir / "j8" / name));
  }
  const RunsTable runs = ReadTable(dir / "j1" / "runs.csv");
  ASSERT_EQ(runs.rows.size(), 24u);
  // Points in the order of the sweep's values, the replications within each.
  EXPECT_EQ(Field(runs, 0, "PEREXOD1.Parametr"), "0");
  // A row's index is point × 8 + replication: row 8 is the first replication of the second point,
  // row 23 the last of the third. Row 9 is replication 1 of the second point, and its clock is
  // 1000 + 536870912 = 536871912, without any share from the point, so all points run with the
  // same clocks.
  EXPECT_EQ(Field(runs, 8, "PEREXOD1.Parametr"), "2");
  EXPECT_EQ(Field(runs, 23, "replication"), "7");
  EXPECT_EQ(Field(runs, 9, "clock_start"), std::to_string(1000 + 4294967296LL / 8));
  // The random arrivals differ between replications.
  std::map<std::string, int> created;
  // Counts the rows of the first point by their value of "created"; more than one key means that
  // the clock really changed the arrivals.
  for (std::size_t r = 0; r < 8; ++r) ++created[Field(runs, r, "created")];
  EXPECT_GT(created.size(), 1u);
}

TEST_F(ExperimentCommand, FourShardsMergedEqualOneMachine) {
  const std::string file = TellerExperiment(*this, 7);  // 21 runs: the shards are not all alike
  ASSERT_EQ(Cli("experiment " + Quote(file) + " --jobs 2 --out " + Quote(Path("whole"))).status, 0);
  // All four shards write into one folder, where the number in their file names keeps them apart.
  // 21 runs over 4 shards leave one over, so an equal split is impossible.
  for (int i = 1; i <= 4; ++i)
    ASSERT_EQ(Cli("experiment " + Quote(file) + " --jobs 2 --shard " + std::to_string(i) + "/4 --out " +
                  Quote(Path("parts")))
                  .status,
              0);
  // Only the merge may make the joint table; were it there already, the comparison below would not
  // show that the merge wrote it.
  EXPECT_FALSE(fs::exists(dir / "parts" / "runs.csv"));
  const Result merged = Cli("experiment-merge " + Quote(Path("parts")));
  ASSERT_EQ(merged.status, 0) << merged.err;
  for (const char* name : {"runs.csv", "summary.csv", "summary.json"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadBytes(dir / "parts" / name), ReadBytes(dir / "whole" / name));
  }
}

TEST_F(ExperimentCommand, MergeNamesAMissingRepeatedForeignOrCutShort) {
  const std::string file = TellerExperiment(*this, 4);  // 12 runs
  for (int i = 1; i <= 3; ++i)
    ASSERT_EQ(Cli("experiment " + Quote(file) + " --shard " + std::to_string(i) + "/3 --out " + Quote(Path("parts")))
                  .status,
              0);
  const fs::path parts = dir / "parts";
  const auto mergeIn = [&](const fs::path& folder) { return Cli("experiment-merge " + Quote(folder.string())); };
  // Each case damages a copy of its own, so the faults do not add up and the original parts stay
  // whole for the last check of the test.
  const auto copyParts = [&](const std::string& name) {
    fs::copy(parts, dir / name, fs::copy_options::recursive);
    return dir / name;
  };

  const fs::path missing = copyParts("missing");
  fs::remove(missing / "runs.2.csv");
  fs::remove(missing / "shard.2.ini");
  Result result = mergeIn(missing);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("нет части 2 из 3"), std::string::npos) << result.err;

  // The rows of part 3 are still there without their description, so the message has to name the
  // absent file and not a missing part.
  const fs::path half = copyParts("half");
  fs::remove(half / "shard.3.ini");
  result = mergeIn(half);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("shard.3.ini"), std::string::npos) << result.err;

  // Part 1 is copied under the free number 4. The message must speak of part 1, so the number has
  // to come from the contents and not from the file name.
  const fs::path repeated = copyParts("repeated");
  fs::copy_file(repeated / "runs.1.csv", repeated / "runs.4.csv");
  fs::copy_file(repeated / "shard.1.ini", repeated / "shard.4.ini");
  result = mergeIn(repeated);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("часть 1 повторена"), std::string::npos) << result.err;

  // A shard of another split of the same experiment.
  const fs::path other = copyParts("other");
  ASSERT_EQ(Cli("experiment " + Quote(file) + " --shard 2/4 --out " + Quote(Path("four"))).status, 0);
  // Without overwrite_existing, copy_file throws when the target exists, and here it does: part 2
  // of 4 takes the place of part 2 of 3.
  fs::copy_file(dir / "four" / "runs.2.csv", other / "runs.2.csv", fs::copy_options::overwrite_existing);
  fs::copy_file(dir / "four" / "shard.2.ini", other / "shard.2.ini", fs::copy_options::overwrite_existing);
  result = mergeIn(other);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("часть 2 из разбиения на 4"), std::string::npos) << result.err;

  // A shard of another experiment (another model file).
  const fs::path foreign = copyParts("foreign");
  // Takts, replications, first clock and sweep are those of TellerExperiment, and the shard is
  // again 3 of 3, so the model is what tells the two experiments apart.
  const std::string bank = Write("bank.ini", ExperimentText(kExamples + "/bank.ALF", 300, 4, 1000, "",
                                                           "PEREXOD1.Parametr=0,2,4\n"));
  ASSERT_EQ(Cli("experiment " + Quote(bank) + " --shard 3/3 --out " + Quote(Path("bank"))).status, 0);
  fs::copy_file(dir / "bank" / "runs.3.csv", foreign / "runs.3.csv", fs::copy_options::overwrite_existing);
  fs::copy_file(dir / "bank" / "shard.3.ini", foreign / "shard.3.ini", fs::copy_options::overwrite_existing);
  result = mergeIn(foreign);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("из другого эксперимента"), std::string::npos) << result.err;

  // A shard whose runs file lost its last rows.
  const fs::path cut = copyParts("cut");
  std::string rows = ReadBytes(cut / "runs.2.csv");
  // The search starts before the final line end and finds the one that closes the row before the
  // last: "h\na\nb\n" becomes "h\na\n". The file still ends with a whole line, so the loss shows
  // only in the number of rows.
  rows.erase(rows.rfind('\n', rows.size() - 2) + 1);
  std::ofstream(cut / "runs.2.csv", std::ios::binary) << rows;
  result = mergeIn(cut);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("часть 2 не завершена"), std::string::npos) << result.err;

  // A folder that does not exist is a wrong argument, status 2; an existing one without parts is a
  // failed merge, status 1. The untouched parts merge at the end, which shows that the refusals
  // above came from the damage.
  EXPECT_EQ(mergeIn(dir / "nothing-here").status, 2);
  fs::create_directories(dir / "empty");
  EXPECT_EQ(mergeIn(dir / "empty").status, 1);
  EXPECT_EQ(mergeIn(parts).status, 0);
}

// The recipe of the README: GNU Parallel runs the shards (here on two local workers, ":"), then
// the merge; the tables equal those of one machine.
TEST_F(ExperimentCommand, GnuParallelRecipeWithLocalWorkers) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU Parallel is not installed";
  const std::string file = TellerExperiment(*this, 5);
  ASSERT_EQ(Cli("experiment " + Quote(file) + " --out " + Quote(Path("whole"))).status, 0);
  const std::string script = kExamples + "/experiments/parallel.sh";
  // The backslash keeps $PATH for the inner shell, which puts the program's folder in front of it.
  // Both assignments stand before the script and so hold for that one command only.
  const Result result = Shell("PATH='" + fs::path(KALDO_CLI).parent_path().string() + "':\\$PATH KALDO_SSHLOGIN=:,: '" +
                              script + "' " + Quote(file) + " 4 " + Quote(Path("cluster")));
  ASSERT_EQ(result.status, 0) << result.err;
  // The numbered files show that the work really went through four shards and was not done as a
  // single run.
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(fs::exists(dir / "cluster" / ("runs." + std::to_string(i) + ".csv")));
  for (const char* name : {"runs.csv", "summary.csv", "summary.json"})
    EXPECT_EQ(ReadBytes(dir / "cluster" / name), ReadBytes(dir / "whole" / name)) << name;
}

// A run that ends with an expression error keeps its row with the reason; the others go on and
// the summary is over the runs that ran every takt.
TEST_F(ExperimentCommand, ExpressionErrorIsRecordedAndTheOthersGoOn) {
  // Two points with two replications each give four rows: rows 0 and 1 belong to the value -1,
  // which makes the expression fail, rows 2 and 3 to the value 0.
  const std::string file = Write("errors.ini", ExperimentText(kData + "/experiment/errbank.ALF", 50, 2, 0, "",
                                                              "CIRCLE1.IndexMain=-1,0\n"));
  const Result result = Cli("experiment " + Quote(file) + " --out " + Quote(Path("errors")));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("2 прогона закончились раньше"), std::string::npos) << result.err;
  const RunsTable runs = ReadTable(dir / "errors" / "runs.csv");
  ASSERT_EQ(runs.rows.size(), 4u);
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(Field(runs, r, "end"), "expression-error");
    EXPECT_NE(Field(runs, r, "error").find("отрицательный аргумент rnd"), std::string::npos);
  }
  for (std::size_t r = 2; r < 4; ++r) {
    EXPECT_EQ(Field(runs, r, "end"), "completed");
    EXPECT_EQ(Field(runs, r, "error"), "");
  }
  const RunsTable summary = ReadTable(dir / "errors" / "summary.csv");
  ASSERT_FALSE(summary.rows.empty());
  // The first summary row belongs to the point whose runs both failed: they count in "runs" but
  // not in "n", and the mean stays blank, because a 0 would look like a result. The last row
  // belongs to the other point, with both runs counted.
  EXPECT_EQ(Field(summary, 0, "runs"), "2");
  EXPECT_EQ(Field(summary, 0, "n"), "0");
  EXPECT_EQ(Field(summary, 0, "mean"), "");
  EXPECT_EQ(Field(summary, summary.rows.size() - 1, "n"), "2");
}

// A replication that reads the clock more often than ClockStep is told on standard error and in
// its row.
TEST_F(ExperimentCommand, ClockOverlapIsReported) {
  std::string text = ExperimentText(kExamples + "/experiments/bank_random.ALF", 100, 3, 0);
  // The key has to land inside [Experiment]. This text has no sweep, so it goes to the end; with
  // one it would go just before the [Sweep] heading.
  text.insert(text.find("[Sweep]") == std::string::npos ? text.size() : text.find("[Sweep]"), "ClockStep=20\n");
  const Result result = Cli("experiment " + Quote(Write("overlap.ini", text)) + " --out " + Quote(Path("overlap")));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.err.find("ClockStep"), std::string::npos) << result.err;
  const RunsTable runs = ReadTable(dir / "overlap" / "runs.csv");
  ASSERT_EQ(runs.rows.size(), 3u);
  // The replications start at clocks 0, 20 and 40. The first takes more than 20 readings and so
  // reaches into the range of the second, which is what the flag records.
  EXPECT_EQ(Field(runs, 0, "clock_overlap"), "1");
  EXPECT_GT(std::stoll(Field(runs, 0, "clock_readings")), 20);
  EXPECT_EQ(Field(runs, 1, "clock_start"), "20");

  // The counterpart without ClockStep: two replications lie 4294967296 / 2 = 2147483648 apart, so
  // neither warning nor flag may appear.
  const Result quiet = Cli("experiment " + Quote(TellerExperiment(*this, 2)) + " --out " + Quote(Path("quiet")));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err.find("ClockStep"), std::string::npos) << quiet.err;
  EXPECT_EQ(Field(ReadTable(dir / "quiet" / "runs.csv"), 0, "clock_overlap"), "0");
}

TEST_F(ExperimentCommand, RefusalsAndTheirExitStatus) {
  const std::string bank = kExamples + "/bank.ALF";
  const std::string good = Write("good.ini", ExperimentText(bank, 10, 2, 0));
  // The last member is a piece of the message that must appear on standard error, so a refusal for
  // some other reason does not pass by its status alone.
  struct Case {
    std::string name;
    std::string arguments;  // after "experiment"
    int status;
    std::string says;
  };
  // The files are written while the list below is being built, before the first command runs. Each
  // case therefore needs a file name of its own, or a later text would replace an earlier one.
  const auto file = [&](const std::string& name, const std::string& text) { return Quote(Write(name, text)); };
  // Status 2 stands for a faulty experiment file or option, status 1 for a model, settings file or
  // output folder that cannot be used. Some numbers are chosen to pass a limit: three steps of
  // 2000000000 make 6000000000, more than 4294967296, and 11 values × 100000 replications make
  // 1100000 runs. The last case asks for a folder beneath good.ini, which is a regular file, so it
  // cannot be created.
  const std::vector<Case> cases = {
      {"no such file", Quote(Path("absent.ini")), 2, "absent.ini"},
      {"no [Experiment]", file("a.ini", "[Sweep]\nPEREXOD1.Parametr=1\n"), 2, "нет раздела [Experiment]"},
      {"no model", file("b.ini", "[Experiment]\nTakts=5\nReplications=1\n"), 2, "Model"},
      {"takts not a number", file("c.ini", "[Experiment]\nModel=" + bank + "\nTakts=ten\nReplications=1\n"), 2, "Takts"},
      {"no replications", file("d.ini", "[Experiment]\nModel=" + bank + "\nTakts=5\nReplications=0\n"), 2,
       "Replications"},
      {"unknown key", file("e.ini", ExperimentText(bank, 5, 1, 0) + "Seed=4\n"), 2, "неизвестный ключ Seed"},
      {"unknown section", file("f.ini", ExperimentText(bank, 5, 1, 0) + "[Other]\nA=1\n"), 2, "неизвестный раздел"},
      {"clock step too long", file("g.ini", ExperimentText(bank, 5, 3, 0) + "ClockStep=2000000000\n"), 2,
       "ClockStep"},
      {"sweep of an unknown element", file("h.ini", ExperimentText(bank, 5, 1, 0, "", "PEREXOD9.Parametr=1,2\n")), 2,
       "PEREXOD9"},
      {"sweep of an unknown field", file("i.ini", ExperimentText(bank, 5, 1, 0, "", "PEREXOD1.Colour=1\n")), 2,
       "Parametr"},
      {"sweep of an unknown setting", file("j.ini", ExperimentText(bank, 5, 1, 0, "", "FormParametr.Nope=1\n")), 2,
       "Nope"},
      {"sweep value not whole", file("k.ini", ExperimentText(bank, 5, 1, 0, "", "PEREXOD1.Parametr=1,2.5\n")), 2,
       "2.5"},
      {"sweep value missing", file("l.ini", ExperimentText(bank, 5, 1, 0, "", "PEREXOD1.Parametr=1,,2\n")), 2,
       "пустое значение"},
      {"too many runs", file("m.ini", ExperimentText(bank, 5, 100000, 0, "", "PEREXOD1.Parametr=1,2,3,4,5,6,7,8,9,10,11\n")),
       2, "слишком много прогонов"},
      {"jobs zero", Quote(good) + " --jobs 0", 2, "--jobs"},
      {"jobs not a number", Quote(good) + " --jobs many", 2, "--jobs"},
      {"shard beyond its count", Quote(good) + " --shard 5/4", 2, "--shard"},
      {"shard not I/N", Quote(good) + " --shard 2", 2, "--shard"},
      {"clock given", Quote(good) + " --clock 5", 2, "FirstClock"},
      {"model unreadable", file("n.ini", ExperimentText(Path("absent.ALF"), 5, 1, 0)), 1, "absent.ALF"},
      {"settings unreadable", file("o.ini", ExperimentText(bank, 5, 1, 0, Path("absent-settings.ini"))), 1,
       "absent-settings.ini"},
      {"output not writable", Quote(good) + " --out " + Quote(Path("good.ini") + "/out"), 1, "good.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Cli("experiment " + c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
  // The paths of the file are taken from its own folder; the output by default beside it.
  fs::create_directories(dir / "sub");
  fs::copy_file(bank, dir / "sub" / "bank.ALF");
  fs::copy_file(kExamples + "/bank.ald", dir / "sub" / "bank.ald");
  Write("sub/rel.ini", ExperimentText("bank.ALF", 10, 2, 0));
  // Starting from / makes sure that the relative name bank.ALF cannot be found through the working
  // directory. The default output folder is the experiment file's name without its extension, here
  // sub/rel.
  EXPECT_EQ(Shell("cd / && '" KALDO_CLI "' experiment " + Quote(Path("sub/rel.ini"))).status, 0);
  EXPECT_TRUE(fs::exists(dir / "sub" / "rel" / "summary.json"));
}

// Ctrl+C ends the experiment with status 130; the runs finished by then are written, none cut
// short.
TEST_F(ExperimentCommand, InterruptKeepsTheFinishedRuns) {
  // 4000 replications of 20000 takts are meant to last far longer than the second before the
  // signal.
  const std::string file = Write("long.ini", ExperimentText(kExamples + "/experiments/bank_random.ALF", 20000, 4000, 0));
  const std::string out = Path("long");
  // \$! and \$pid are left for the inner shell, which started the job; wait then makes the
  // program's status that of the whole command. A shell without job control starts background jobs
  // with SIGINT ignored, so the program has to install its own handler for the signal to have an
  // effect. 130 is 128 + 2, the number of SIGINT.
  const Result result = Shell("'" KALDO_CLI "' experiment " + Quote(file) + " --jobs 2 --out " + Quote(out) +
                              " & pid=\\$!; sleep 1; kill -INT \\$pid; wait \\$pid");
  EXPECT_EQ(result.status, 130) << result.err;
  const RunsTable runs = ReadTable(fs::path(out) / "runs.csv");
  // Fewer rows than replications show that the signal came before the end of the experiment; a run
  // stopped midway must not have left a row.
  EXPECT_LT(runs.rows.size(), 4000u);
  for (std::size_t r = 0; r < runs.rows.size(); ++r) EXPECT_EQ(Field(runs, r, "end"), "completed");
  EXPECT_TRUE(fs::exists(fs::path(out) / "summary.json"));
}

}  // namespace
