// kaldo-cli's command-line conventions: --version, the exit statuses every --help lists, the
// order of options, the warning for a statistics file that will not be written, and the manual
// page and package files keeping up with the program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace {

namespace fs = std::filesystem;
using kaldo::cli_test::ReadBytes;
using kaldo::cli_test::Result;

const fs::path kSourceRoot = fs::path(KALDO_TEST_DATA).parent_path().parent_path();

class Conventions : public kaldo::cli_test::CliTest {
 protected:
};

const std::string kBank = "'" + std::string(KALDO_EXAMPLES) + "/bank.ALF'";

TEST_F(Conventions, VersionIsTheProjectsVersion) {
  for (const char* arguments : {"--version", "--version run"}) {
    const Result r = Cli(arguments);
    EXPECT_EQ(r.status, 0) << arguments;
    EXPECT_EQ(r.out.rfind("kaldo-cli " KALDO_VERSION "\n", 0), 0u) << arguments << "\n" << r.out;
  }
}

// Each --help ends with the statuses that command can end with, each with its meaning there.
TEST_F(Conventions, EveryHelpListsItsExitStatuses) {
  const struct {
    const char* command;
    std::vector<int> statuses;
  } cases[] = {
      {"", {0, 1, 2, 3, 4}},
      {"run", {0, 1, 2, 3, 4}},
      {"prepare", {0, 1, 2, 3, 4}},
      {"pass", {0, 1, 2, 3}},
      {"resave", {0, 1, 2}},
      {"export", {0, 1, 2}},
      {"import", {0, 1, 2}},
      {"check", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    const Result r = Cli(std::string(c.command) + " --help");
    EXPECT_EQ(r.status, 0) << c.command;
    const std::size_t list = r.out.find("\nКоды завершения:\n");
    ASSERT_NE(list, std::string::npos) << c.command << "\n" << r.out;
    std::set<int> listed;
    const std::string tail = r.out.substr(list);
    const std::regex entry("\n  (\\d)  \\S");
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), entry); it != std::sregex_iterator(); ++it)
      listed.insert(std::stoi((*it)[1]));
    EXPECT_EQ(listed, std::set<int>(c.statuses.begin(), c.statuses.end())) << c.command << "\n" << tail;
  }
}

TEST_F(Conventions, RunHelpSaysItUsesTheDefaultsWithoutSettings) {
  const Result r = Cli("run --help");
  EXPECT_NE(r.out.find("Без --settings прогон идёт со значениями настроек по умолчанию"), std::string::npos)
      << r.out;
}

// A statistics file is written only when the settings turn statistics on; asking for one
// while they are off is said on standard error, and the run goes on.
TEST_F(Conventions, StatisticsFileAskedForWhileStatisticsAreOffIsWarnedAbout) {
  std::ofstream(dir / "on.ini", std::ios::binary) << "[Statistika]\r\nStart_Stat=1\r\n";
  std::ofstream(dir / "off.ini", std::ios::binary) << "[Statistika]\r\nStart_Stat=0\r\n";
  const std::string stat = " --stat " + InDir("bank.txt");
  const struct {
    const char* name;
    std::string arguments;
    bool warned;
    bool written;
  } cases[] = {
      {"defaults", stat, true, false},
      {"settings with statistics off", stat + " --settings " + InDir("off.ini"), true, false},
      {"settings with statistics on", stat + " --settings " + InDir("on.ini"), false, true},
      {"no --stat", "", false, false},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "bank.txt");
    const Result r = Cli("run " + kBank + " --takts 3" + c.arguments);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    const bool warned = r.err.find("статистика выключена в настройках") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.name << "\n" << r.err;
    if (warned) {
      EXPECT_NE(r.err.find("файл статистики не будет записан: " + (dir / "bank.txt").string()), std::string::npos)
          << r.err;
    }
    EXPECT_EQ(fs::exists(dir / "bank.txt"), c.written) << c.name;
  }
}

// Options of a subcommand go before or after its arguments; the same run gives the same trace.
TEST_F(Conventions, OptionsWorkInAnyOrderTheParserAllows) {
  const std::string trace = InDir("trace.jsonl");
  const std::vector<std::string> orders = {
      "--clock 7 run " + kBank + " --takts 5 --trace " + trace,
      "--clock 7 run --takts 5 " + kBank + " --trace " + trace,
      "--clock 7 run --trace " + trace + " --takts 5 " + kBank,
      "--clock=7 run --takts=5 --trace=" + trace + " " + kBank,
      "--clock 7 run --trace-format changes --takts 5 --trace " + trace + " " + kBank,
  };
  std::string first;
  for (const std::string& arguments : orders) {
    fs::remove(dir / "trace.jsonl");
    const Result r = Cli(arguments);
    ASSERT_EQ(r.status, 0) << arguments << "\n" << r.err;
    const std::string written = ReadBytes(dir / "trace.jsonl");
    EXPECT_NE(written.find("{\"type\":\"end\",\"end\":\"completed\",\"takt\":5}"), std::string::npos) << arguments;
    if (first.empty()) first = written;
    EXPECT_EQ(written, first) << arguments;
  }
}

// The manual page names every option and every pass the help names, so it cannot fall behind.
TEST_F(Conventions, ManualPageCoversEveryOptionAndPass) {
  std::string page = ReadBytes(kSourceRoot / "resources/man/kaldo-cli.1.in");
  ASSERT_FALSE(page.empty());
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  std::set<std::string> named;
  const std::regex option("--[a-z][a-z0-9-]*");
  for (const char* command : {"", "run", "prepare", "pass", "resave", "export", "import", "check", "experiment",
                              "experiment-merge"}) {
    const std::string help = Cli(std::string(command) + " --help").out;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
      named.insert(it->str());
    if (std::string(command).empty()) {
      for (const char* subcommand : {"run", "prepare", "pass", "resave", "export", "import", "check", "experiment",
                                     "experiment-merge"})
        named.insert(subcommand);
    }
  }
  const std::string passHelp = Cli("pass --help").out;
  const std::smatch passes = [&] {
    std::smatch m;
    std::regex_search(passHelp, m, std::regex("одно из: ([a-z, -]+)"));
    return m;
  }();
  ASSERT_FALSE(passes.empty()) << passHelp;
  const std::string list = passes[1];
  const std::regex word("[a-z-]+");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), word); it != std::sregex_iterator(); ++it)
    named.insert(it->str());
  // The helps were read at all: an option of run and a pass are among the names.
  EXPECT_TRUE(named.count("--takts") == 1 && named.count("replace-word") == 1);
  for (const std::string& name : named) EXPECT_NE(page.find(name), std::string::npos) << name;
}

// The Debian changelog and the AppStream release carry the version the programs print.
TEST_F(Conventions, PackageFilesCarryTheProjectsVersion) {
  const std::string changelog = ReadBytes(kSourceRoot / "resources/debian/changelog");
  EXPECT_EQ(changelog.rfind("kaldo (" KALDO_VERSION ") ", 0), 0u) << changelog.substr(0, 40);
  const std::string metainfo = ReadBytes(kSourceRoot / "resources/desktop/org.kaldo.kaldo.metainfo.xml");
  std::smatch release;
  ASSERT_TRUE(std::regex_search(metainfo, release, std::regex("<release version=\"([^\"]+)\"")));
  EXPECT_EQ(release[1], KALDO_VERSION);
}

}  // namespace
