// kaldo-cli with a standard output that cannot be written: a full disk and a pipe whose reader
// has gone. Every subcommand says so on standard error and ends with status 1. And a terminal
// that shows both outputs shows them in the order they were written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/UnitText.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  bool exited = false;  // false: ended by a signal
  int status = -1;
  std::string err;
};

enum class Sink { FullDisk, ClosedPipe };

// Starts kaldo-cli with these words and the standard streams `actions` gives it.
pid_t Spawn(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions,
            const posix_spawnattr_t* attributes) {
  std::vector<std::string> argv = {KALDO_CLI};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> pointers;
  for (std::string& word : argv) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  return posix_spawn(&child, KALDO_CLI, &actions, attributes, pointers.data(), environ) == 0 ? child : -1;
}

// Runs kaldo-cli with `input` on standard input and standard output going to `sink`.
Outcome RunInto(Sink sink, const std::vector<std::string>& words, const fs::path& folder,
                const std::string& input = "") {
  const fs::path in = folder / "stdin.txt", err = folder / "stderr.txt";
  std::ofstream(in, std::ios::binary) << input;
  int out = -1;
  if (sink == Sink::FullDisk) {
    out = ::open("/dev/full", O_WRONLY);
  } else {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    ::close(ends[0]);  // nobody will ever read
    out = ends[1];
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child starts with SIGPIPE at its default, as from a shell: ending by it is the fault.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const pid_t child = Spawn(words, actions, &attributes);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out);
  if (child < 0) return {};
  int raw = 0;
  ::waitpid(child, &raw, 0);
  std::ifstream errors(err, std::ios::binary);
  return {WIFEXITED(raw), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
          {std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()}};
}

class StandardOutputFailure : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kaldo-stdout-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    ::setenv("KALDO_HOME", folder_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(StandardOutputFailure, EverySubcommandReportsItAndEndsWithStatusOne) {
  const std::string examples = KALDO_EXAMPLES;
  struct Case {
    std::vector<std::string> words;
    std::string input;
  };
  const std::vector<Case> cases = {
      {{"pass", "normalise"}, "a;\nb;\n"},
      {{"pass", "--utf8", "functions"}, "x := 2*3;\n"},
      {{"prepare", examples + "/router.ALF", "PEREXOD1"}, ""},
      {{"--clock", "1", "run", examples + "/generator.ALF", "--takts", "3"}, ""},  // its messages
      {{"--help"}, ""},
      {{"resave", "--help"}, ""},
      {{"pass", "--help"}, ""},
      {{"pass", "functions", "--help"}, ""},
  };
  for (const Sink sink : {Sink::FullDisk, Sink::ClosedPipe}) {
    const std::string reason =
        sink == Sink::FullDisk ? "нет места на диске" : "читающая сторона канала закрыта";
    for (const Case& c : cases) {
      const Outcome outcome = RunInto(sink, c.words, folder_, c.input);
      const std::string what = c.words.front() + " " + c.words.back() + " / " + reason;
      EXPECT_TRUE(outcome.exited) << what;
      EXPECT_EQ(outcome.status, 1) << what << "\n" << outcome.err;
      EXPECT_NE(outcome.err.find("kaldo-cli: не удалось записать стандартный вывод: " + reason),
                std::string::npos)
          << what << "\n" << outcome.err;
    }
  }
}

TEST_F(StandardOutputFailure, AStatusThatSaysWhatFailedIsKept) {
  // An expression error writes nothing; a bad argument is said before anything is written.
  EXPECT_EQ(RunInto(Sink::FullDisk, {"pass", "functions"}, folder_, "x := 5/0;\n").status, 3);
  const Outcome bad = RunInto(Sink::ClosedPipe, {"--clock", "x", "pass", "normalise"}, folder_);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.find("стандартный вывод"), std::string::npos) << bad.err;
}

// Runs kaldo-cli with standard output and standard error on one terminal; what it showed.
std::string RunOnATerminal(const std::vector<std::string>& words) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no terminal";
  const std::string slave = ::ptsname(master);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, slave.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const pid_t child = Spawn(words, actions, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  std::string shown;
  if (child >= 0) {
    // Read until the program's side of the terminal is closed: then the read fails with EIO.
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        shown.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
  }
  ::close(master);
  return shown;
}

TEST_F(StandardOutputFailure, OnATerminalAMessageComesBeforeTheErrorThatFollowsIt) {
  // CIRCLE2 shows a message in takt 1; CIRCLE3 ends the run with an expression error in takt 2,
  // said on standard error when the run is over. Standard output's own buffer must not hold the
  // message back behind the error.
  kaldo::Settings = kaldo::DefaultSettings();
  kaldo::Net net;
  std::vector<std::string> names;
  for (std::string_view kind : {kaldo::kCircle, kaldo::kPerexod, kaldo::kCircle, kaldo::kPerexod,
                                kaldo::kCircle, kaldo::kMark}) {
    const std::string name = net.NextName(kind);
    kaldo::TimageS* e = net.CreateElement(name, 10 + 60 * static_cast<int>(names.size()), 50, true, false);
    net.LoadPicture(kind, name);
    e->ProcNameOnChange = "Procedure " + name + "(NameComponent:TComponent);";
    names.push_back(name);
  }
  for (std::size_t i = 0; i + 2 < names.size(); ++i)
    net.CreateArc(net.NextName(kaldo::kArrow), {names[i], names[i + 1]}, 0, 0, true, 2);
  kaldo::NoProgress progress;
  const std::string model = (folder_ / "terminal.ALF").string();
  ASSERT_EQ(kaldo::SaveModelFile(net, model, {}, progress), "");
  ASSERT_TRUE(kaldo::WriteUnitText(folder_ / "terminal.ald",
                                   {"Unit terminal;", "interface", "implementation",
                                    "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{",
                                    "CreateFishka_One := CIRCLE1;", "};",
                                    "Procedure CIRCLE2(NameComponent:TComponent);", "{",
                                    "ShowMessage := Hello;", "};",
                                    "Procedure CIRCLE3(NameComponent:TComponent);", "{",
                                    "Install_Znak := 1/0;", "};"}));
  const std::string shown = RunOnATerminal({"run", model, "--takts", "3"});
  const auto message = shown.find("hello");
  const auto error = shown.find("1/0");
  ASSERT_NE(message, std::string::npos) << shown;
  ASSERT_NE(error, std::string::npos) << shown;
  EXPECT_LT(message, error) << shown;
}

}  // namespace
