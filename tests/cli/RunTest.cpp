// kaldo-cli run and prepare on the example models and on small broken ones.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Result {
  int status;
  std::string out;
  std::string err;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RunCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kaldo_runtest_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("KALDO_HOME", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  Result Cli(const std::string& arguments) {
    const std::string command = std::string(KALDO_CLI) + " " + arguments + " >" +
                                (dir / "out").string() + " 2>" + (dir / "err").string();
    const int raw = std::system(command.c_str());
    return {WEXITSTATUS(raw), Read(dir / "out"), Read(dir / "err")};
  }
  std::string Example(const std::string& name) { return std::string(KALDO_EXAMPLES) + "/" + name; }
  // The state lines only (takt 0 first).
  std::vector<Json> States() {
    std::vector<Json> states;
    for (const Json& line : Trace())
      if (line.contains("tokens")) states.push_back(line);
    return states;
  }
  std::vector<Json> Trace() {
    std::vector<Json> lines;
    std::istringstream in(Read(dir / "trace.jsonl"));
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }
  // A small model written by the program's writer: CIRCLE1 -> PEREXOD1 -> CIRCLE2, and a mark
  // unless `withMark` is off. The unit text is written only when given.
  std::string SmallModel(bool withMark, const std::optional<kaldo::UnitText>& unit) {
    kaldo::Settings = kaldo::DefaultSettings();
    kaldo::Net net;
    auto add = [&](std::string_view kind, int x) {
      const std::string name = net.NextName(kind);
      kaldo::TimageS* e = net.CreateElement(name, x, 50, true, false);
      net.LoadPicture(kind, name);
      e->ProcNameOnChange = "Procedure " + name + "(NameComponent:TComponent);";
      return name;
    };
    const auto c1 = add(kaldo::kCircle, 10), p1 = add(kaldo::kPerexod, 100), c2 = add(kaldo::kCircle, 200);
    if (withMark) add(kaldo::kMark, 300);
    net.CreateArc(net.NextName(kaldo::kArrow), {c1, p1}, 0, 0, true, 2);
    net.CreateArc(net.NextName(kaldo::kArrow), {p1, c2}, 0, 0, true, 2);
    kaldo::NoProgress progress;
    const std::string path = (dir / "small.ALF").string();
    EXPECT_EQ(kaldo::SaveModelFile(net, path, {}, progress), "");
    if (unit) {
      EXPECT_TRUE(kaldo::WriteUnitText(dir / "small.ald", *unit));
    }
    return path;
  }
  static kaldo::UnitText SmallUnit(const std::vector<std::string>& c2Body) {
    kaldo::UnitText unit = {"Unit small;", "interface", "implementation",
                            "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{",
                            "CreateFishka_One := CIRCLE1;", "};",
                            "Procedure CIRCLE2(NameComponent:TComponent);", "{"};
    unit.insert(unit.end(), c2Body.begin(), c2Body.end());
    unit.push_back("};");
    return unit;
  }

  fs::path dir;
};

TEST_F(RunCli, SameModelClockAndTaktsGiveTheSameTraceByteForByte) {
  const std::string trace = (dir / "trace.jsonl").string();
  const struct {
    const char* format;  // the option's value, "" for the default
    const char* first;   // a member of the first line
    Json end;
  } forms[] = {
      {"full", "takt", Json::parse(R"({"end":"completed","takt":8})")},
      {"", "type", Json::parse(R"({"type":"end","end":"completed","takt":8})")},
  };
  for (const auto& form : forms) {
    const std::string format = *form.format ? std::string(" --trace-format ") + form.format : "";
    for (const char* model : {"bank", "router", "assembly", "generator"}) {
      SCOPED_TRACE(std::string(model) + format);
      const std::string args = "--clock 4321 run " + Example(std::string(model) + ".ALF") +
                               " --takts 8" + format + " --trace " + trace;
      ASSERT_EQ(Cli(args).status, 0);
      const std::string first = Read(trace);
      ASSERT_EQ(Cli(args).status, 0);
      EXPECT_EQ(Read(trace), first);
      // The clock given after the subcommand is the same clock.
      ASSERT_EQ(Cli("run " + Example(std::string(model) + ".ALF") + " --takts 8 --clock 4321" + format +
                    " --trace " + trace).status, 0);
      EXPECT_EQ(Read(trace), first);
      const auto lines = Trace();
      ASSERT_GE(lines.size(), 10u);
      EXPECT_TRUE(lines.front().contains(form.first)) << lines.front();
      EXPECT_EQ(lines.back(), form.end);
    }
  }
}

TEST_F(RunCli, StateLinesFollowTheContract) {
  ASSERT_EQ(Cli("--clock 1 run " + Example("bank.ALF") + " --takts 1 --trace-format full --trace " +
                (dir / "trace.jsonl").string()).status, 0);
  const std::string first = Read(dir / "trace.jsonl").substr(0, Read(dir / "trace.jsonl").find('\n'));
  EXPECT_EQ(first.rfind(R"({"takt":0,"tokens":[],"elements":[{"Name":)", 0), 0u) << first;
  ASSERT_EQ(Trace().size(), 3u);
  const std::string text = Read(dir / "trace.jsonl");
  EXPECT_NE(text.find(R"({"takt":1,"tokens":[{"NomerCompon":1,"NamePosicii":"OVAL1","Visible":true,"Zadergka":0,)"
                      R"("SumZader":0,"Znashenie":0,"TaktProc":0,"SizeFishka":"","AdressExit":"PEREXOD3","Atrib":["0"]}],)"),
            std::string::npos) << text;
  EXPECT_NE(text.find(R"({"Name":"OVAL1","KolFishek":1,"Tag":1,"TaktProc":0,"Parametr":0,"IndexMain":0})"),
            std::string::npos);
}

// One fact an example is meant to show: after takt `takt`, the trace field `field` of token
// number `who` (digits) or of the element named `who`; the field "TokenCount" (with `who` empty)
// is the number of tokens in the state line.
struct Fact {
  int takt;
  std::string who, field;
  Json value;
};

Json FieldOf(const Json& state, const Fact& fact) {
  const Json& tokens = state.at("tokens");
  if (fact.field == "TokenCount") return tokens.size();
  const auto field = [&](const Json& object) { return object.value(fact.field, Json()); };
  if (std::isdigit(static_cast<unsigned char>(fact.who[0]))) {
    const std::size_t k = std::stoul(fact.who);
    return k >= 1 && k <= tokens.size() ? field(tokens[k - 1]) : Json();
  }
  for (const Json& e : state.at("elements"))
    if (e.value("Name", "") == fact.who) return field(e);
  return Json();
}

struct ExampleCase {
  std::string model;  // base name in examples/
  int takts;
  std::vector<Fact> facts;
  std::vector<std::string> events;  // the message and pause lines of the trace, in order
  std::vector<std::string> log;     // texts the statistics file holds (Windows-1251 read back)
};

TEST_F(RunCli, ExamplesShowWhatTheyAreMeantTo) {
  const auto strings = [](std::initializer_list<const char*> items) {
    Json a = Json::array();
    for (const char* item : items) a.push_back(item);
    return a;
  };
  const auto request = [](int takt) {
    return R"({"message":"Заявка","takt":)" + std::to_string(takt) + "}";
  };
  const Json oneTwoZero = strings({"1", "2", "0"});
  const std::vector<ExampleCase> cases = {
      // Bank: one client a takt into the queue; each waits out the teller's delay of 2, so the
      // queue settles at three clients while one a takt is served; the desk CIRCLE1 takes one
      // client in each of takts 4 to 9.
      {"bank", 9, {{9, "OVAL1", "Tag", 3}, {9, "CIRCLE1", "KolFishek", 6}}, {}, {}},
      // Router: the mark's token reaches CIRCLE1 at the end of takt 1. In takt 2 PEREXOD1's
      // procedure installs the delay 1, which already holds the token back; in takt 3 it goes to
      // output 2 (Install_Position) and copies without address appear on outputs 1 and 3.
      {"router", 3,
       {{1, "PEREXOD1", "Parametr", 0}, {2, "PEREXOD1", "Parametr", 1},
        {2, "1", "NamePosicii", "CIRCLE1"}, {3, "1", "NamePosicii", "CIRCLE3"},
        {3, "2", "NamePosicii", "CIRCLE2"}, {3, "3", "NamePosicii", "CIRCLE4"},
        {3, "2", "AdressExit", ""}, {3, "3", "AdressExit", ""}, {3, "", "TokenCount", 4}},
       {}, {}},
      // Assembly: the main token collects the sizes.
      {"assembly", 2, {{2, "1", "NamePosicii", "CIRCLE3"}, {2, "1", "SizeFishka", "AB"}}, {}, {}},
      // Generator: a token at the end of takts 2, 4, 6, each with two readings of the message.
      // Stop_ped on CIRCLE2 (takts 3 and 5) pauses before the next takt; Run_ned on CIRCLE3
      // (takts 4 and 6) switches continuous running back on, so no other takt pauses.
      {"generator", 6,
       {{1, "", "TokenCount", 0}, {2, "", "TokenCount", 1}, {3, "", "TokenCount", 1},
        {4, "", "TokenCount", 2}, {5, "", "TokenCount", 2}, {6, "", "TokenCount", 3},
        {3, "1", "NamePosicii", "CIRCLE2"}, {4, "1", "NamePosicii", "CIRCLE3"},
        {5, "2", "NamePosicii", "CIRCLE2"}, {6, "2", "NamePosicii", "CIRCLE3"}},
       {request(2), request(2), R"({"paused":4})", request(4), request(4), R"({"paused":6})",
        request(6), request(6)},
       {}},
      // Attributes and statistics: token 1 starts with 5, 6, 7; on CIRCLE2 (takt 1) attribute 0
      // passes the condition, attribute 1 becomes 8 before FileWrite, and CIRCLE3's index
      // becomes 2; on CIRCLE3 (takt 2) Null_Atrib and the index 9. Every token MARK1 makes on
      // CIRCLE4 (through its generator PEREXOD3, the token's exit address) gets the attributes
      // 1, 2, 0 and is deleted.
      {"attributes", 3,
       {{0, "1", "Atrib", strings({"5", "6", "7"})}, {0, "CIRCLE3", "IndexMain", 0},
        {1, "1", "Atrib", strings({"5", "8", "7"})}, {1, "1", "SizeFishka", "big"},
        {1, "CIRCLE3", "IndexMain", 2}, {2, "1", "Atrib", strings({"0", "0", "0"})},
        {2, "1", "SizeFishka", "big"}, {2, "CIRCLE3", "IndexMain", 9},
        {3, "2", "Atrib", oneTwoZero}, {3, "3", "Atrib", oneTwoZero}, {3, "4", "Atrib", oneTwoZero},
        {3, "4", "NamePosicii", "CIRCLE4"}, {3, "2", "Visible", false}, {3, "4", "Visible", false}},
       {},
       {"Такт: 0; \r\nFishka1\r\nЗначения:  5 6 7\r\n", "Такт: 1; \r\nFishka1\r\nЗначения:  5 8 7\r\n",
        "Fishka2\r\nЗначения:  1 2 0\r\n", "Адресс выхода фишки: PEREXOD3;",
        "Компонент: Имя CIRCLE3\r\nКомпонент: Индекс 9\r\n"}},
  };
  const fs::path stat = dir / "example.stat";
  for (const ExampleCase& c : cases) {
    SCOPED_TRACE(c.model);
    fs::remove(stat);
    const std::string settings =
        c.model == "attributes" ? " --settings " + Example("attributes.ini") : std::string();
    const Result r = Cli("--clock 1 run " + Example(c.model + ".ALF") + " --takts " +
                         std::to_string(c.takts) + settings + " --stat " + stat.string() +
                         " --trace-format full --trace " + (dir / "trace.jsonl").string());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto states = States();
    ASSERT_EQ(states.size(), static_cast<std::size_t>(c.takts) + 1);
    for (const Fact& f : c.facts)
      EXPECT_EQ(FieldOf(states[f.takt], f), f.value)
          << f.who << "." << f.field << " after takt " << f.takt;
    std::vector<Json> events, expected;
    std::string printed;
    for (const Json& line : Trace())
      if (line.contains("message") || line.contains("paused")) events.push_back(line);
    for (const std::string& e : c.events) {
      expected.push_back(Json::parse(e));
      if (expected.back().contains("message"))
        printed += expected.back()["message"].get<std::string>() + "\n";
    }
    EXPECT_EQ(events, expected);
    EXPECT_EQ(r.out, printed);  // every message is printed as well
    EXPECT_EQ(Trace().back(), (Json{{"end", "completed"}, {"takt", c.takts}}));
    const std::string log = kaldo::Cp1251ToUtf8(Read(stat));
    for (const std::string& text : c.log)
      EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }
}

TEST_F(RunCli, BadInputGetsAClearErrorAndItsStatus) {
  const std::string trace = " --trace-format full --trace " + (dir / "trace.jsonl").string();
  // No marking element: only the end line; the warning on standard error; no statistics.
  const std::string noMarks = SmallModel(false, SmallUnit({}));
  Result r = Cli("run " + noMarks + " --takts 3" + trace);
  EXPECT_EQ(Read(dir / "trace.jsonl"), "{\"end\":\"no-marks\",\"takt\":0}\n");
  EXPECT_NE(r.err.find("Not aktual parametr"), std::string::npos);
  // An expression error: status 3, the message names the procedure and the expression.
  const std::string broken = SmallModel(true, SmallUnit({"Install_Znak := 7/0;"}));
  r = Cli("run " + broken + " --takts 3" + trace);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("7/0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("CIRCLE2"), std::string::npos) << r.err;
  EXPECT_EQ(Trace().back(), Json::parse(R"({"end":"expression-error","takt":1})"));
  // Takt counts.
  for (const char* takts : {"0", "x", "-1", "3.5"}) {
    r = Cli("run " + broken + " --takts " + takts);
    EXPECT_EQ(r.status, 2) << takts;
    EXPECT_NE(r.err.find("Число тактов"), std::string::npos);
  }
  // A model that cannot be read.
  EXPECT_EQ(Cli("run " + (dir / "none.ALF").string() + " --takts 1").status, 2);
  // No unit text: the template, with a warning; procedures missing leave the defaults.
  fs::remove(dir / "small.ald");
  r = Cli("run " + broken + " --takts 2" + trace);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Не найден файл"), std::string::npos);
}

TEST_F(RunCli, ArgumentMistakesAreExplainedInRussian) {
  const struct {
    const char* arguments;
    const char* reason;
  } cases[] = {
      {"", "не указана подкоманда (run, prepare, pass, resave, export, import, check)"},
      {"bogus", "неизвестная подкоманда «bogus»"},
      {"--bogus", "неизвестный параметр «--bogus»; не указана подкоманда"},
      {"run", "не задан обязательный аргумент MODEL"},
      {"run m.ALF", "не задан обязательный аргумент --takts"},
      {"run m.ALF --takts", "у параметра --takts не задано значение"},
      {"--clock abc run m.ALF --takts 1", "значение «abc» не подходит для --clock"},
      {"run m.ALF --takts 1 --clock ''", "значение «» не подходит для --clock"},
      {"prepare m.ALF CIRCLE1 --clock 18446744073709551616", "значение «18446744073709551616» не подходит для --clock"},
      {"--clock 1 resave a.ALF b.ALF --clock 1", "параметр --clock задан и до подкоманды, и после неё"},
      {"run m.ALF --takts 1 --zzz", "лишние аргументы: --zzz"},
      {"run m.ALF --takts 1 --takts 2", "параметр --takts задан 2 раз, допускается не больше 1"},
  };
  for (const auto& c : cases) {
    const Result r = Cli(c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(r.err.rfind("kaldo-cli: неверные аргументы: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.arguments << "\n" << r.err;
    EXPECT_NE(r.err.find("Справка: kaldo-cli --help"), std::string::npos) << r.err;
  }
}

TEST_F(RunCli, PrepareShowsWhatAProcedureBecomes) {
  const std::string model = SmallModel(true, SmallUnit({"if Return_Znak = 0 then", "Install_Znak := 2*3;", "};"}));
  const Result r = Cli("prepare " + model + " CIRCLE2");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Procedure CIRCLE2(CIRCLE2:TComponent);\n{\n \nInstall_Znak := 6;\n};\n");
  EXPECT_EQ(Cli("prepare " + model + " CIRCLE9").status, 2);
  // The unit's own procedures are called as in a run.
  kaldo::UnitText unit = SmallUnit({"Mark(7);"});
  unit.insert(unit.begin() + 2, "Procedure Mark(v:integer);");
  for (const char* line : {"Procedure Mark(v:integer);", "{", "Install_Znak := v;", "};"}) unit.push_back(line);
  const std::string calling = SmallModel(true, unit);
  const Result inlined = Cli("prepare " + calling + " CIRCLE2");
  EXPECT_EQ(inlined.status, 0) << inlined.err;
  EXPECT_EQ(inlined.out, "Procedure CIRCLE2(CIRCLE2:TComponent);\n{\n{\nInstall_Znak := 7;\n};\n};\n");
}

TEST_F(RunCli, UnitTextIsFoundByTheBaseNameBeforeTheLastDot) {
  const std::string model = SmallModel(true, SmallUnit({"Install_Znak := 4;"}));
  fs::create_directories(dir / "m");
  for (const std::string base : {"a.b", "", "c"}) {
    fs::copy_file(model, dir / "m" / (base + ".ALF"), fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "small.ald", dir / "m" / (base + ".ald"), fs::copy_options::overwrite_existing);
    const Result r = Cli("prepare " + (dir / "m" / (base + ".ALF")).string() + " CIRCLE2");
    EXPECT_EQ(r.status, 0) << base << r.err;
    EXPECT_EQ(r.err.find("Не найден файл"), std::string::npos) << base << r.err;
    EXPECT_NE(r.out.find("Install_Znak := 4;"), std::string::npos) << base << r.out;
    fs::remove(dir / "m" / (base + ".ald"));
  }
  // The statistics file is named by the same base name.
  std::ofstream(dir / "stat.ini", std::ios::binary) << "[Statistika]\r\nStart_Stat=1\r\n";
  fs::copy_file(dir / "small.ald", dir / "m" / "a.b.ald");
  EXPECT_EQ(Cli("run " + (dir / "m" / "a.b.ALF").string() + " --takts 1 --settings " +
                (dir / "stat.ini").string()).status, 0);
  EXPECT_TRUE(fs::exists(dir / "a.bstat.txt"));
}

TEST_F(RunCli, StatisticsFileTakesTheModelFileName) {
  const std::string model = SmallModel(true, SmallUnit({"FileWrite;"}));
  std::ofstream(dir / "stat.ini", std::ios::binary) << "[Statistika]\r\nStart_Stat=1\r\n";
  for (const std::string base : {"Склад", "模型"}) {
    fs::copy_file(model, dir / (base + ".ALF"), fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "small.ald", dir / (base + ".ald"), fs::copy_options::overwrite_existing);
    const Result r = Cli("run " + (dir / (base + ".ALF")).string() + " --takts 1 --settings " +
                         (dir / "stat.ini").string());
    EXPECT_EQ(r.status, 0) << base << r.err;
    EXPECT_TRUE(fs::exists(dir / (base + "stat.txt"))) << base;
  }
}

// A limit of a run is no expression error: its own exit status and its own end in the trace.
TEST_F(RunCli, AttributeCountOutsideItsRangeIsALimitOfRunAndPrepare) {
  const std::string model = SmallModel(true, SmallUnit({}));
  const std::string trace = (dir / "trace.jsonl").string();
  for (const char* count : {"-5", "101", "2000000000"}) {
    const fs::path ini = dir / "bad.ini";
    std::ofstream(ini, std::ios::binary) << "[FormParametr]\r\nKolAtribFishki=" << count << "\r\n";
    for (const std::string& command : {"run " + model + " --takts 2 --trace-format full --trace " + trace, "prepare " + model + " CIRCLE2"}) {
      const Result r = Cli(command + " --settings " + ini.string());
      EXPECT_EQ(r.status, 4) << command << " " << count << r.err;
      EXPECT_NE(r.err.find(std::string("KolAtribFishki = ") + count), std::string::npos)
          << command << " " << r.err;
    }
    ASSERT_FALSE(Trace().empty());
    EXPECT_EQ(Trace().back(), Json::parse(R"({"end": "limit", "takt": 0})")) << count;
  }
  for (const char* command : {"run --help", "prepare --help"}) {
    const Result help = Cli(command);
    EXPECT_NE(help.out.find("4  достигнут предел"), std::string::npos) << command << help.out;
  }
}

}  // namespace
