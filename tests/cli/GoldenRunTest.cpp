// Golden runs: every model of the examples and of tests/data, and generated models that use every
// built-in, run by kaldo-cli with a fixed clock; the whole trace, the statistics file (every
// statistics line on where the settings say so), standard output and the exit status must stay
// byte for byte what was recorded. A change that makes a run faster must not change what it
// computes.
//
// Record again (after a change that is meant to change results, saying so in the commit):
//   KALDO_RECORD_GOLDEN=1 build/test_cli --gtest_filter='*GoldenRun*'
// The generated models come from tests/data/golden/make_models.py and
// bench/generate_queue_chains.py.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(KALDO_TEST_DATA) / "golden";
const fs::path kExamples = KALDO_EXAMPLES;
const fs::path kEveryStatistic = kGolden / "every_statistic.ini";

struct GoldenRun {
  const char* name;  // names the expected files
  fs::path model;
  fs::path settings;  // empty: the built-in defaults
  int takts;
  long long clock;
};

std::vector<GoldenRun> Runs() {
  const fs::path models = kGolden / "models";
  return {
      {"bank", kExamples / "bank.ALF", "", 25, 1000},
      {"bank_statistics", kExamples / "bank.ALF", kEveryStatistic, 25, 86399990},
      {"router", kExamples / "router.ALF", "", 25, 0},
      {"router_statistics", kExamples / "router.ALF", kEveryStatistic, 25, 4321},
      {"assembly", kExamples / "assembly.ALF", "", 20, 777},
      {"assembly_statistics", kExamples / "assembly.ALF", kEveryStatistic, 20, 12},
      {"generator", kExamples / "generator.ALF", "", 25, 5},
      {"generator_statistics", kExamples / "generator.ALF", kEveryStatistic, 25, 6},
      {"attributes", kExamples / "attributes.ALF", kExamples / "attributes.ini", 30, 99},
      {"attributes_defaults", kExamples / "attributes.ALF", "", 30, 98},
      {"example_model", fs::path(KALDO_TEST_DATA) / "example_model.ALF", kEveryStatistic, 5, 1},
      {"example_model_hand_edited", fs::path(KALDO_TEST_DATA) / "example_model_hand_edited.ALF",
       kEveryStatistic, 5, 2},
      {"golden_tokens", models / "golden_tokens.ALF", kEveryStatistic, 30, 1000},
      {"golden_tokens_defaults", models / "golden_tokens.ALF", "", 30, 31},
      {"golden_routing", models / "golden_routing.ALF", kEveryStatistic, 30, 1000},
      {"golden_routing_other_clock", models / "golden_routing.ALF", kEveryStatistic, 30, 123456},
      {"golden_functions", models / "golden_functions.ALF", kEveryStatistic, 30, 1000},
      {"golden_chains", models / "chains.ALF", kEveryStatistic, 15, 3},
  };
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Where two texts part: the first differing line of each, numbered from 1; "" when equal.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::istringstream a(expected), b(actual);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, x));
    const bool moreB = static_cast<bool>(std::getline(b, y));
    if (!moreA && !moreB) return "the texts differ only in their line ends";
    if (x != y || moreA != moreB) {
      auto shown = [](bool more, const std::string& text) {
        return more ? (text.size() > 400 ? text.substr(0, 400) + "..." : text) : "(end)";
      };
      return "line " + std::to_string(line) + "\n expected: " + shown(moreA, x) +
             "\n actual:   " + shown(moreB, y);
    }
  }
}

class GoldenRunTest : public ::testing::TestWithParam<GoldenRun> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kaldo_golden_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("KALDO_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_P(GoldenRunTest, TraceStatisticsAndOutputStayAsRecorded) {
  const GoldenRun& run = GetParam();
  const fs::path trace = dir_ / "trace.jsonl", stat = dir_ / "stat.txt", out = dir_ / "out.txt";
  std::string command = std::string(KALDO_CLI) + " --clock " + std::to_string(run.clock) + " run '" +
                        run.model.string() + "' --takts " + std::to_string(run.takts) + " --trace-format full --trace '" +
                        trace.string() + "' --stat '" + stat.string() + "'";
  if (!run.settings.empty()) command += " --settings '" + run.settings.string() + "'";
  command += " >'" + out.string() + "' 2>/dev/null";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << command;
  const std::string status = std::to_string(WEXITSTATUS(raw)) + "\n";
  const std::string statistics = fs::exists(stat) ? Read(stat) : std::string("(no file)\n");

  const fs::path expected = kGolden / "expected";
  const std::string base = run.name;
  const std::pair<std::string, std::string> files[] = {
      {base + ".trace.jsonl", Read(trace)},
      {base + ".stat.txt", statistics},
      {base + ".out", Read(out)},
      {base + ".status", status},
  };
  if (std::getenv("KALDO_RECORD_GOLDEN") != nullptr) {
    fs::create_directories(expected);
    for (const auto& [file, bytes] : files) Write(expected / file, bytes);
    GTEST_SKIP() << "recorded " << base;
  }
  for (const auto& [file, bytes] : files) {
    ASSERT_TRUE(fs::exists(expected / file)) << "no golden file " << file;
    EXPECT_EQ(FirstDifference(Read(expected / file), bytes), "") << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, GoldenRunTest, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<GoldenRun>& info) { return std::string(info.param.name); });

}  // namespace
