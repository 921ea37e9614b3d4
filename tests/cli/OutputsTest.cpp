// kaldo-cli's outputs (resave's OUT, run's --trace, --series, --summary and --stat): a character device or standard
// output named there is written into, anything else that is not a regular file is refused and
// stays what it was, every failed write says what and why, and memory running out ends a run with
// its message instead of an abort.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "FileTargets.h"

namespace {

namespace fs = std::filesystem;

using kaldo::test::Describe;
using kaldo::test::OddTarget;
using kaldo::test::ReadBytes;

struct Result {
  int status;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

const std::string kGood = std::string(KALDO_TEST_DATA) + "/example_model.ALF";
const std::string kExamples = KALDO_EXAMPLES;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class Outputs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_outputs_XXXXXX").string();
    dir = mkdtemp(pattern.data());
    setenv("KALDO_HOME", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Standard output and error to files (so /dev/stdout is a regular file); `shellPrefix` runs
  // before the program in the same shell (ulimit).
  Result Cli(const std::string& arguments, const std::string& shellPrefix = "") const {
    const std::string command = shellPrefix + "exec '" KALDO_CLI "' " + arguments + " >'" + (dir / "out").string() +
                                "' 2>'" + (dir / "err").string() + "'";
    const int raw = std::system(("/bin/sh -c \"" + command + "\"").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "out"), ReadBytes(dir / "err")};
  }
  // Standard output into a pipe read here.
  Result CliPiped(const std::string& arguments) const {
    const std::string command = "'" KALDO_CLI "' " + arguments + " 2>'" + (dir / "err").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    Result result{-1, "", ""};
    if (pipe == nullptr) return result;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.err = ReadBytes(dir / "err");
    return result;
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
  kaldo::test::OddTargetFolder targets;
};

TEST_F(Outputs, ResaveNeverReplacesWhatIsNotARegularFile) {
  for (const OddTarget& target : targets.Targets()) {
    SCOPED_TRACE(target.name);
    const std::string path = targets.Path(target.name);
    const std::string before = Describe(path);
    const Result r = Cli("resave '" + kGood + "' '" + path + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("«" + path + "»: " + target.reason), std::string::npos) << r.err;
    EXPECT_EQ(Describe(path), before);
  }
}

// The device node made here stands for /dev/null (which a root run of the old resave replaced
// with a regular file): it is written into and stays a device. Where no node can be made, a
// named pipe takes its place, and that is refused.
TEST_F(Outputs, ResaveWritesIntoADeviceAndStandardOutput) {
  const std::string target = targets.Path(targets.NullMade() ? "null" : "pipe");
  const Result r = Cli("resave '" + kGood + "' '" + target + "'");
  if (targets.NullMade()) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Describe(target), "character device");
  } else {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Describe(target), "pipe");
  }
  for (const bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "standard output is a pipe" : "standard output is a file");
    const std::string arguments = "resave '" + kGood + "' /dev/stdout";
    const Result out = piped ? CliPiped(arguments) : Cli(arguments);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, ReadBytes(kGood));
  }
}

TEST_F(Outputs, RunOutputsFollowTheTargetRuleWithTheirOwnStatuses) {
  const std::string run = "run '" + kExamples + "/attributes.ALF' --takts 3 --settings '" + kExamples + "/attributes.ini'";
  for (const OddTarget& target : targets.Targets()) {
    SCOPED_TRACE(target.name);
    const std::string path = targets.Path(target.name);
    const std::string before = Describe(path);
    // A trace or a series that cannot be created is a bad argument, found before the run.
    for (const auto& [option, what] : {std::pair{"--trace", "трассы"}, std::pair{"--series", "ряда"}}) {
      const Result r = Cli(run + " " + option + " '" + path + "'");
      EXPECT_EQ(r.status, 2) << option << r.err;
      EXPECT_NE(r.err.find(std::string("Не удалось создать файл ") + what + " «" + path + "»: " + target.reason),
                std::string::npos)
          << r.err;
    }
    // The statistics file is written when the run ends: the run could not do all its work.
    const Result stat = Cli(run + " --stat '" + path + "'");
    EXPECT_EQ(stat.status, 1) << stat.err;
    EXPECT_NE(stat.err.find("Не удалось записать файл статистики «" + path + "»: " + target.reason), std::string::npos)
        << stat.err;
    EXPECT_EQ(Describe(path), before);
  }
  if (targets.NullMade()) {
    const std::string null = targets.Path("null");
    EXPECT_EQ(Cli(run + " --trace '" + null + "' --stat '" + null + "'").status, 0);
    EXPECT_EQ(Describe(null), "character device");
  }
  const Result toStdout = Cli(run + " --trace /dev/stdout --stat /dev/null");
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_NE(toStdout.out.find("{\"type\":\"end\",\"end\":\"completed\",\"takt\":3}\n"), std::string::npos)
      << toStdout.out;
  const Result series = Cli(run + " --series /dev/stdout");
  EXPECT_EQ(series.status, 0) << series.err;
  EXPECT_EQ(series.out.rfind("takt,in_net,", 0), 0u) << series.out;
}

// The summary is written when the run ends, whole or not at all: a target it may not replace
// is a failure of the run's work; its format is asked of the name first.
TEST_F(Outputs, SummaryFollowsTheTargetRule) {
  const std::string run = "run '" + kExamples + "/bank.ALF' --takts 3";
  fs::create_directory(dir / "folder.json");
  const std::string pipe = Path("pipe.csv");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string target;
    int status;
    std::string message;
  } cases[] = {
      {Path("folder.json"), 1, "Не удалось записать файл сводки «" + Path("folder.json") + "»: это папка, а не файл"},
      {pipe, 1, "Не удалось записать файл сводки «" + pipe + "»: это именованный канал, а не файл"},
      {Path("summary.txt"), 2, "По имени файла сводки «" + Path("summary.txt") + "» не понять формат: нужно .json или .csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const Result r = Cli(run + " --summary '" + c.target + "'");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder.json"));
  EXPECT_EQ(Describe(pipe), "pipe");
  EXPECT_FALSE(fs::exists(dir / "summary.txt"));
}

// A full disk (/dev/full, or a file size limit as on a full disk) fails the write with a reason;
// the old file stays whole.
TEST_F(Outputs, AFailedWriteSaysWhatAndWhy) {
  const std::string run = "run '" + kExamples + "/attributes.ALF' --takts 20 --settings '" + kExamples + "/attributes.ini'";
  const struct {
    const char* what;
    std::string arguments;
    std::string shellPrefix;
    std::string message;
  } cases[] = {
      {"trace on a full device", run + " --trace /dev/full", "",
       "Не удалось записать файл трассы «/dev/full»: нет места на диске"},
      {"statistics on a full device", run + " --stat /dev/full", "",
       "Не удалось записать файл статистики «/dev/full»: нет места на диске"},
      {"series on a full device", run + " --series /dev/full", "",
       "Не удалось записать файл ряда «/dev/full»: нет места на диске"},
      {"trace beyond the file size limit", run + " --trace '" + Path("old.jsonl") + "'", "ulimit -f 4; ",
       "Не удалось записать файл трассы «" + Path("old.jsonl") + "»: файл слишком велик"},
      {"statistics beyond the file size limit", run + " --stat '" + Path("old.jsonl") + "'", "ulimit -f 4; ",
       "Не удалось записать файл статистики «" + Path("old.jsonl") + "»: файл слишком велик"},
      {"resave on a full device", "resave '" + kGood + "' /dev/full", "",
       "Не удалось записать файл «/dev/full»: нет места на диске"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "old.jsonl") << "the old file\n";
    const Result r = Cli(c.arguments, c.shellPrefix);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(dir / "old.jsonl"), "the old file\n");
  }
}

TEST_F(Outputs, ResavePrintsWhatTheReadingSkippedAndWritesItOnlyWithForce) {
  std::string damaged = ReadBytes(kGood);
  damaged += "\r\n[CIRCLE1]\r\nPosX=99\r\n";                                  // a repeated key
  damaged.replace(damaged.find("Posicii2=PEREXOD1"), 17, "Posicii2=PEREXOD9");  // an end naming nothing
  std::ofstream(dir / "damaged.ALF", std::ios::binary) << damaged;
  std::ofstream(dir / "out.ALF") << "old";
  const std::string arguments = "resave '" + Path("damaged.ALF") + "' '" + Path("out.ALF") + "'";
  const Result refused = Cli(arguments);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "kaldo-cli resave: пропущено: [CIRCLE1]: ключ PosX повторяется (строка 46): значение «99» не прочитано\n"
            "kaldo-cli resave: пропущено: ARROW1: у дуги нет конца: Posicii2=«PEREXOD9» не называет ни одного элемента\n"
            "kaldo-cli resave: модель не записана: в ней не было бы пропущенного выше; --force записывает её без него\n");
  EXPECT_EQ(ReadBytes(dir / "out.ALF"), "old");
  const Result forced = Cli(arguments + " --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.err.find("пропущено: ARROW1"), std::string::npos);
  EXPECT_NE(ReadBytes(dir / "out.ALF"), "old");
  EXPECT_NE(Cli("resave --help").out.find("--force"), std::string::npos);
}

// The statistics log no longer grows in memory; what does grow (every token of a run stays until
// its view closes) ends the run with a message when memory runs out, and the statistics file
// holds whole records. Under a limit on the address space (ulimit -v), which sanitizers cannot
// run under; one malloc arena keeps glibc from falling back to a page per allocation when a
// second arena does not fit under the limit. The limit leaves room for the program's own
// libraries: the Qt and ICU libraries of the picture formats take about 40 MB of address space.
TEST_F(Outputs, MemoryRunningOutEndsTheRunWithItsMessage) {
  if (kSanitized) GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
  std::string settings = ReadBytes(kExamples + "/attributes.ini");
  settings.replace(settings.find("KolAtribFishki=2"), 16, "KolAtribFishki=100");
  std::ofstream(dir / "big.ini", std::ios::binary) << settings;
  const Result r = Cli("run '" + kExamples + "/attributes.ALF' --takts 2000000000 --settings '" + Path("big.ini") +
                           "' --stat '" + Path("stat.txt") + "'",
                       "ulimit -v 100000; MALLOC_ARENA_MAX=1; export MALLOC_ARENA_MAX; ");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Недостаточно памяти: прогон остановлен на такте "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
  const std::string stat = ReadBytes(dir / "stat.txt");
  EXPECT_TRUE(stat.empty() || stat.ends_with(std::string(38, '-') + "\r\n")) << stat.size();
}

}  // namespace
