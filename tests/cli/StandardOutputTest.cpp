// kaldo-cli with a standard output that cannot be written: a full disk and a pipe whose reader
// has gone. Every subcommand says so on standard error and ends with status 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  bool exited = false;  // false: ended by a signal
  int status = -1;
  std::string err;
};

enum class Sink { FullDisk, ClosedPipe };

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
  std::vector<std::string> argv = {KALDO_CLI};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> pointers;
  for (std::string& word : argv) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, KALDO_CLI, &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out);
  if (spawned != 0) return {};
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

}  // namespace
