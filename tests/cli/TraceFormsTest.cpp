// kaldo-cli run's two trace forms, the trace on standard output, and the summary and series of
// a run's measures. A changes trace rebuilt by scripts/kaldo_trace.py gives the full trace byte
// for byte, on every example and on generated models (KALDO_TRACE_MODELS of them, 100 by hand).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RunnableModels.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kSourceRoot = fs::path(KALDO_TEST_DATA).parent_path().parent_path();
const std::string kExamples = KALDO_EXAMPLES;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

class TraceForms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_traceforms_XXXXXX").string();
    dir = mkdtemp(pattern.data());
    setenv("KALDO_HOME", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  Result Run(const std::string& program, const std::string& arguments) {
    const std::string command = program + " " + arguments + " >'" + Path("out") + "' 2>'" + Path("err") + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir / "out"), Read(dir / "err")};
  }
  Result Cli(const std::string& arguments) { return Run("'" KALDO_CLI "'", arguments); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // The full trace and the changes trace of one run, and the changes rebuilt into the full form.
  void ExpectRebuiltEqualsFull(const std::string& model, const std::string& options) {
    const std::string run = "--clock 11 run '" + model + "' " + options + " --stat /dev/null --trace ";
    const Result full = Cli(run + "'" + Path("full.jsonl") + "' --trace-format full");
    const Result changes = Cli(run + "'" + Path("changes.jsonl") + "'");
    ASSERT_EQ(full.status, changes.status) << full.err << changes.err;
    const Result rebuilt = Run("python3", "'" + (kSourceRoot / "scripts/kaldo_trace.py").string() + "' full '" +
                                              Path("changes.jsonl") + "'");
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    const std::string expected = Read(dir / "full.jsonl");
    ASSERT_FALSE(expected.empty());
    if (rebuilt.out == expected) return;
    // Name the first line that differs.
    const auto a = Lines(rebuilt.out), b = Lines(expected);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
      ASSERT_EQ(x, y) << "line " << i + 1;
    }
  }

  fs::path dir;
};

// The changes form: a header, then per takt only the tokens and element fields that changed; a
// removed token once more with "Visible": false, then never again.
TEST_F(TraceForms, ChangesTraceHoldsOnlyWhatChanged) {
  ASSERT_EQ(Cli("--clock 1 run '" + kExamples + "/bank.ALF' --takts 6 --trace '" + Path("t.jsonl") + "'").status, 0);
  const std::vector<std::string> lines = Lines(Read(dir / "t.jsonl"));
  ASSERT_EQ(lines.size(), 9u);
  const Json header = Json::parse(lines[0]);
  EXPECT_EQ(header["type"], "header");
  EXPECT_EQ(header["format"], 1);
  EXPECT_EQ(header["model"], kExamples + "/bank.ALF");
  EXPECT_EQ(header["takts"], 6);
  EXPECT_EQ(header["settings"]["FormParametr"]["KolAtribFishki"], "0");
  EXPECT_EQ(header["settings"]["Statistika"]["Start_Stat"], "0");
  EXPECT_FALSE(header["settings"]["FormParametr"].contains("SizeFontDefault_Redactor"));
  // Set-up: no token yet, every element with every field.
  EXPECT_EQ(lines[1].rfind(R"({"type":"takt","takt":0,"tokens":[],"elements":[{"Name":"CIRCLE1","KolFishek":0,)", 0), 0u)
      << lines[1];
  EXPECT_EQ(Json::parse(lines[1])["elements"].size(), 6u);
  // Takt 1: the first client whole; the queue's two changed fields.
  EXPECT_EQ(lines[2],
            R"({"type":"takt","takt":1,"tokens":[{"NomerCompon":1,"NamePosicii":"OVAL1","Visible":true,"Zadergka":0,)"
            R"("SumZader":0,"Znashenie":0,"TaktProc":0,"SizeFishka":"","AdressExit":"PEREXOD3","Atrib":["0"]}],)"
            R"("elements":[{"Name":"OVAL1","KolFishek":1,"Tag":1}]})");
  // Takt 2: the first client has waited a turn.
  EXPECT_NE(lines[3].find(R"({"NomerCompon":1,"Zadergka":1,"SumZader":1})"), std::string::npos) << lines[3];
  // Client 1 leaves through the sink in takt 5 and is not named after it.
  EXPECT_NE(lines[6].find(R"({"NomerCompon":1,"Visible":false})"), std::string::npos) << lines[6];
  EXPECT_EQ(lines[7].find(R"("NomerCompon":1,)"), std::string::npos) << lines[7];
  EXPECT_EQ(lines[8], R"({"type":"end","end":"completed","takt":6})");
  // Nothing ran: the header and the end.
  std::ofstream(dir / "nomarks.ALF", std::ios::binary) << "[SYSTEM]\r\nKolMark=0\r\n";
  Cli("run '" + Path("nomarks.ALF") + "' --takts 3 --trace '" + Path("t.jsonl") + "'");
  const std::vector<std::string> nothing = Lines(Read(dir / "t.jsonl"));
  ASSERT_EQ(nothing.size(), 2u);
  EXPECT_EQ(nothing[1], R"({"type":"end","end":"no-marks","takt":0})");
}

TEST_F(TraceForms, RebuiltChangesTraceIsTheFullTraceOnEveryExample) {
  for (const char* model : {"bank", "router", "assembly", "generator", "attributes"}) {
    SCOPED_TRACE(model);
    const std::string settings = std::string(model) == "attributes" ? " --settings '" + kExamples + "/attributes.ini'" : "";
    ExpectRebuiltEqualsFull(kExamples + "/" + model + ".ALF", "--takts 80" + settings);
  }
}

TEST_F(TraceForms, RebuiltChangesTraceIsTheFullTraceOnGeneratedModels) {
  const char* size = std::getenv("KALDO_TRACE_MODELS");
  const int count = size != nullptr ? std::atoi(size) : 100;
  for (int seed = 1; seed <= count; ++seed) {
    SCOPED_TRACE("model " + std::to_string(seed));
    const kaldo::testing::WrittenModel written = kaldo::testing::WriteRunnableModel(static_cast<unsigned>(seed), dir);
    ExpectRebuiltEqualsFull(written.model, "--takts 40 --settings '" + written.settings + "'");
    if (HasFatalFailure()) return;
  }
}

// With `--trace -` standard output holds the trace and nothing else; the messages are its
// message lines, and what is said to the user goes to standard error.
TEST_F(TraceForms, TraceOnStandardOutputIsPureJsonLines) {
  fs::copy_file(kExamples + "/generator.ALF", dir / "generator.ALF");  // without its unit text: a warning
  for (const std::string& model : {kExamples + "/generator.ALF", Path("generator.ALF")}) {
    SCOPED_TRACE(model);
    for (const char* format : {"changes", "full"}) {
      const Result r = Cli("--clock 1 run '" + model + "' --takts 6 --trace - --trace-format " + format);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<std::string> lines = Lines(r.out);
      ASSERT_GE(lines.size(), 7u);
      int messages = 0;
      for (const std::string& line : lines) {
        const Json object = Json::parse(line);  // throws (fails the test) on anything else
        messages += object.contains("message");
      }
      EXPECT_EQ(messages, model == Path("generator.ALF") ? 0 : 6) << format;
      EXPECT_EQ(r.out.find("\nЗаявка\n"), std::string::npos);
    }
  }
  const Result warned = Cli("run '" + Path("generator.ALF") + "' --takts 2 --trace -");
  EXPECT_NE(warned.err.find("Не найден файл"), std::string::npos) << warned.err;
  // Without --trace - the messages are printed as well.
  EXPECT_EQ(Cli("--clock 1 run '" + kExamples + "/generator.ALF' --takts 2").out, "Заявка\nЗаявка\n");
}

// The bank in 9 takts, worked by hand: client k arrives at the end of takt k, waits the teller's
// delay of 2 in the queue, is at the desk CIRCLE1 in takt k + 3 and gone in k + 4.
TEST_F(TraceForms, SummaryAndSeriesHoldTheBanksMeasures) {
  const std::string run = "run '" + kExamples + "/bank.ALF' --takts 9";
  ASSERT_EQ(Cli(run + " --summary '" + Path("bank.json") + "' --series '" + Path("series.csv") + "'").status, 0);
  ASSERT_EQ(Cli(run + " --summary '" + Path("bank.csv") + "'").status, 0);
  const Json summary = Json::parse(Read(dir / "bank.json"));
  EXPECT_EQ(summary["takts"], 9);
  EXPECT_EQ(summary["end"], "completed");
  const Json& r = summary["run"];
  EXPECT_EQ(r["created"], 9);
  EXPECT_EQ(r["removed"], 5);
  EXPECT_EQ(r["alive"], 4);
  EXPECT_EQ(r["in_net_mean"], 3.333333);  // (1 + 2 + 3 + 4 * 6) / 9
  EXPECT_EQ(r["sojourn_mean"], 4);
  EXPECT_EQ(r["sojourn_histogram"], Json::parse(R"([{"from":4,"to":4,"count":5}])"));
  const Json& queue = summary["elements"]["OVAL1"];
  EXPECT_EQ(queue["kind"], "OVAL");
  EXPECT_EQ(queue["arrivals"], 9);
  EXPECT_EQ(queue["departures"], 6);
  EXPECT_EQ(queue["present_mean"], 2.666667);  // (1 + 2 + 3 * 7) / 9
  EXPECT_EQ(queue["queue_mean"], 2.666667);
  EXPECT_EQ(queue["stay_mean"], 3);
  EXPECT_EQ(summary["elements"]["CIRCLE1"]["present_mean"], 0.666667);  // busy at the ends 4 .. 9
  EXPECT_EQ(summary["elements"]["PEREXOD1"], Json::parse(R"({"kind":"PEREXOD","passages":6,"throughput":0.666667})"));
  EXPECT_EQ(summary["elements"]["PEREXOD3"]["passages"], 9);  // the generator
  EXPECT_FALSE(summary["elements"]["MARK1"].contains("arrivals"));

  // The CSV pair holds the same numbers.
  const std::vector<std::string> table = Lines(Read(dir / "bank.csv"));
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[0],
            "element,kind,arrivals,departures,removals,present_end,present_mean,present_max,stay_mean,stay_max,"
            "queue_end,queue_mean,queue_max,passages,throughput\r");
  EXPECT_EQ(table[2], "OVAL1,OVAL,9,6,0,3,2.666667,3,3,3,3,2.666667,3,,\r");
  EXPECT_EQ(table[4], "PEREXOD1,PEREXOD,,,,,,,,,,,,6,0.666667\r");
  EXPECT_EQ(Read(dir / "bank.run.csv"),
            "takts,run_length,end,created,removed,alive,in_net_mean,in_net_max,sojourn_count,sojourn_mean,"
            "sojourn_stddev,sojourn_min,sojourn_max\r\n9,9,completed,9,5,4,3.333333,4,5,4,0,4,4\r\n");

  const std::vector<std::string> series = Lines(Read(dir / "series.csv"));
  ASSERT_EQ(series.size(), 11u);  // the header and the takt ends 0 .. 9
  EXPECT_EQ(series[0], "takt,in_net,queue:OVAL1,tokens:CIRCLE1,tokens:OVAL1\r");
  EXPECT_EQ(series[1], "0,0,0,0,0\r");
  EXPECT_EQ(series[4], "3,3,3,0,3\r");
  EXPECT_EQ(series[10], "9,4,3,1,3\r");
}

// A run that fails is measured up to its last completed takt, and its summary is still written.
TEST_F(TraceForms, SummaryOfAFailedRunStopsAtItsLastCompletedTakt) {
  fs::copy_file(kExamples + "/bank.ALF", dir / "bank.ALF");
  std::string unit = Read(kExamples + "/bank.ald");
  // The desk's procedure fails when the first client reaches it, in takt 4.
  std::string model = Read(dir / "bank.ALF");
  model.replace(model.find("ProcNameOnChange=", model.find("[CIRCLE1]")), 17,
                "ProcNameOnChange=Procedure CIRCLE1(NameComponent:TComponent);");
  std::ofstream(dir / "bank.ALF", std::ios::binary) << model;
  unit.replace(unit.find("end."), 4, "Procedure CIRCLE1(NameComponent:TComponent);\r\n{\r\nInstall_Znak := 1/0;\r\n};\r\nend.");
  std::ofstream(dir / "bank.ald", std::ios::binary) << unit;
  const Result r = Cli("run '" + Path("bank.ALF") + "' --takts 9 --summary '" + Path("s.json") + "'");
  EXPECT_EQ(r.status, 3) << r.err;
  const Json summary = Json::parse(Read(dir / "s.json"));
  EXPECT_EQ(summary["takts"], 3);
  EXPECT_EQ(summary["run_length"], 9);
  EXPECT_EQ(summary["end"], "expression-error");
  EXPECT_EQ(summary["run"]["created"], 3);
  EXPECT_EQ(summary["elements"]["PEREXOD1"]["passages"], 0);
}

}  // namespace
