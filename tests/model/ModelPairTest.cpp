// Saving the two files of a model: both old or both new whatever fails or kills the save, the
// newer complete pair found after a kill between the renames, stale temporaries of that model
// (and of no other file) removed by the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "model/FileErrors.h"
#include "model/FileNames.h"
#include "model/ModelFile.h"
#include "model/ModelPair.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;

// The bytes of a regular file; what stands there when it is none.
std::string ReadBytes(const fs::path& path) {
  std::error_code ignored;
  if (!fs::is_regular_file(fs::symlink_status(path, ignored))) return "not a file";
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A net and a unit text that both carry a generation number, so that a pair on disk tells
// whether its two files come from one save.
class Generation {
 public:
  explicit Generation(int elements) {
    for (int i = 0; i < elements; ++i) {
      const std::string name = net_.NextName(kCircle);
      net_.CreateElement(name, 10 + i, 20, true, false);
      net_.LoadPicture(kCircle, name);
    }
  }
  void Set(int generation) {
    first().Parametr = generation;
    unit_ = "// generation " + std::to_string(generation) + "\r\n";
    for (int i = 0; i < 500; ++i) unit_ += "Install_Znak := " + std::to_string(i) + ";\r\n";
  }
  std::string Save(const std::string& modelPath, const std::string& unitPath) const {
    NoProgress progress;
    return SaveModelPair(net_, {}, unit_, modelPath, unitPath, progress);
  }
  std::string ModelBytes() const {
    NoProgress progress;
    return ModelFileBytes(net_, {}, progress);
  }
  const std::string& UnitBytes() const { return unit_; }

  // The generation a model file holds (-1 when it does not read).
  static int OfModel(const std::string& path) {
    Net net;
    NoProgress progress;
    if (!LoadModelFile(path, net, progress).Ok() || net.NetList().empty()) return -1;
    return std::get<TimageS*>(net.NetList().front())->Parametr;
  }
  // The generation a unit text holds (-1 when it has none).
  static int OfUnit(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    if (!bytes.starts_with("// generation ")) return -1;
    return std::atoi(bytes.c_str() + 14);
  }

 private:
  TimageS& first() { return *std::get<TimageS*>(net_.NetList().front()); }
  Net net_;
  std::string unit_;
};

class ModelPair : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_pair_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }
  std::string ModelPath() const { return (folder_ / "m.ALF").string(); }
  std::string UnitPath() const { return (folder_ / "m.ald").string(); }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename().string().starts_with(".kaldo-")) names.push_back(entry.path().filename());
    return names;
  }
  // A process id that no longer runs.
  static pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
  }
  // A temporary named as a save of process `pid` names it.
  std::string TemporaryOf(std::string_view fileName, long pid, std::string_view rest) const {
    return (folder_ / (TemporaryPrefix(fileName) + std::to_string(pid) + std::string(rest))).string();
  }

  fs::path folder_;
};

TEST_F(ModelPair, SavesBothFilesAndLeavesNothingBehind) {
  Generation g(3);
  g.Set(1);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  g.Set(2);
  fs::permissions(ModelPath(), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  EXPECT_EQ(ReadBytes(ModelPath()), g.ModelBytes());
  EXPECT_EQ(ReadBytes(UnitPath()), g.UnitBytes());
  EXPECT_EQ(fs::status(ModelPath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_FALSE(FindNewerPair(ModelPath()).has_value());
}

// Every failure comes before either file is replaced: both stay as they were.
TEST_F(ModelPair, AFailureLeavesBothOldFiles) {
  Generation g(3);
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::string failedFile;
    const char* reason;
  } cases[] = {
      {"a folder where the unit text goes", [&] { fs::remove(UnitPath()); fs::create_directory(UnitPath()); },
       UnitPath(), "это папка, а не файл"},
      {"a write-protected unit text", [&] { fs::permissions(UnitPath(), fs::perms::owner_read); }, UnitPath(),
       "файл защищён от записи"},
      {"a pipe where the model goes", [&] { fs::remove(ModelPath()); ::mkfifo(ModelPath().c_str(), 0600); },
       ModelPath(), "это именованный канал, а не файл"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(ModelPath());
    fs::remove_all(UnitPath());
    g.Set(1);
    ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
    c.prepare();
    const std::string model = ReadBytes(ModelPath());
    const std::string unit = ReadBytes(UnitPath());
    g.Set(2);
    const std::string error = Cp1251ToUtf8(g.Save(ModelPath(), UnitPath()));
    EXPECT_NE(error.find("«" + c.failedFile + "»: " + c.reason), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(ModelPath()), model);
    EXPECT_EQ(ReadBytes(UnitPath()), unit);
    EXPECT_TRUE(Temporaries().empty());
    std::error_code ignored;
    fs::permissions(UnitPath(), fs::perms::owner_all, ignored);
  }
}

// A disk that fills while the second file is written (a file size limit stands in for it).
TEST_F(ModelPair, ADiskFullWhileWritingTheUnitTextLeavesBothOldFiles) {
  Generation g(3);
  g.Set(1);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  g.Set(2);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  limit.rlim_cur = g.ModelBytes().size() + 100;  // room for the model file, not for the unit text
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::string error = Cp1251ToUtf8(g.Save(ModelPath(), UnitPath()));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_NE(error.find("«" + UnitPath() + "»: файл слишком велик"), std::string::npos) << error;
  EXPECT_EQ(Generation::OfModel(ModelPath()), 1);
  EXPECT_EQ(Generation::OfUnit(UnitPath()), 1);
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(ModelPair, NewerCompletePairLeftByAKillIsFound) {
  Generation g(3);
  g.Set(1);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  g.Set(2);
  const std::string hash = TextHash(g.ModelBytes());
  const pid_t dead = DeadPid();
  const std::string part = TemporaryOf("m.ALF", dead, "-0.ALF.part");
  const std::string ready = TemporaryOf("m.ALF", dead, "-0-" + hash + ".ald.ready");

  // Killed before its first rename: both old files stand, the new pair is complete beside them.
  WriteBytes(part, g.ModelBytes());
  WriteBytes(ready, g.UnitBytes());
  std::optional<NewerPair> pair = FindNewerPair(ModelPath());
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->modelSource, part);
  EXPECT_EQ(pair->unitTextSource, ready);

  // Killed between the renames: the new model file with the old unit text.
  fs::rename(part, ModelPath());
  pair = FindNewerPair(ModelPath());
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->modelSource, ModelPath());
  ASSERT_EQ(InstallNewerPair(*pair, ModelPath()), "");
  EXPECT_EQ(Generation::OfModel(ModelPath()), 2);
  EXPECT_EQ(Generation::OfUnit(UnitPath()), 2);
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_FALSE(FindNewerPair(ModelPath()).has_value());

  // Not offered: a ready unit text whose model file was replaced since (its hash matches no
  // model file), and one whose save is still going on (its process runs).
  g.Set(3);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  WriteBytes(TemporaryOf("m.ALF", dead, "-1-" + hash + ".ald.ready"), "// generation 2\r\n");
  WriteBytes(TemporaryOf("m.ALF", getppid(), "-2-" + TextHash(g.ModelBytes()) + ".ald.ready"), "// generation 3\r\n");
  EXPECT_FALSE(FindNewerPair(ModelPath()).has_value());
  // The next save removes the stale one and keeps the running one's.
  g.Set(4);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  EXPECT_EQ(Temporaries().size(), 1u);
}

TEST_F(ModelPair, NextSaveRemovesStaleTemporariesOfThatModelOnly) {
  Generation g(3);
  g.Set(1);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  const pid_t dead = DeadPid();
  const std::vector<std::string> stale = {
      TemporaryOf("m.ALF", dead, "-4.ALF.part"), TemporaryOf("m.ALF", dead, "-4.ald.part"),
      TemporaryOf("m.ALF", dead, "-5-0123456789abcdef.ald.ready"),
      TemporaryOf("m.ALF", dead, "-6"),  // a single-file write of m.ALF (kaldo-cli resave)
      TemporaryOf("m.ald", dead, "-7"),
  };
  const std::vector<std::string> kept = {
      TemporaryOf("other.ALF", dead, "-4.ALF.part"),  // another model's
      TemporaryOf("m.ALF", getppid(), "-4.ALF.part"),  // a process that still runs
      (folder_ / ".kaldo-notes").string(), (folder_ / "notes.txt").string(),
  };
  for (const std::string& path : stale) WriteBytes(path, "stale");
  for (const std::string& path : kept) WriteBytes(path, "kept");
  fs::create_directory(TemporaryOf("m.ALF", dead, "-8.ALF.part"));  // not a file: left alone
  g.Set(2);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  for (const std::string& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_EQ(ReadBytes(path), "kept") << path;
  EXPECT_TRUE(fs::is_directory(TemporaryOf("m.ALF", dead, "-8.ALF.part")));
}

// Kill -9 at random moments of saves that follow each other: after every kill the pair on disk is
// both old or both new, or the next open is offered the complete newer pair. Rounds:
// KALDO_KILL_ROUNDS (200 by hand; ctest sets fewer).
TEST_F(ModelPair, KillAtAnyMomentLeavesACompletePair) {
  const char* rounds = std::getenv("KALDO_KILL_ROUNDS");
  const int kills = rounds != nullptr ? std::max(1, std::atoi(rounds)) : 200;
  Generation g(400);
  g.Set(0);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  // How long one save takes here, so that the kills fall anywhere within a few of them.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= 5; ++i) {
    g.Set(i);
    ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  }
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay(0, std::max<long>(3 * perSave.count(), 100));
  int consistent = 0;
  int offered = 0;
  for (int round = 1; round <= kills; ++round) {
    const int firstGeneration = round * 100000;
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      for (int generation = firstGeneration;; ++generation) {
        g.Set(generation);
        if (!g.Save(ModelPath(), UnitPath()).empty()) _exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "a save failed in round " << round;

    const int model = Generation::OfModel(ModelPath());
    const int unit = Generation::OfUnit(UnitPath());
    ASSERT_GE(model, 0) << "round " << round;
    ASSERT_GE(unit, 0) << "round " << round;
    const std::optional<NewerPair> pair = FindNewerPair(ModelPath());
    if (model != unit) {
      ASSERT_TRUE(pair.has_value()) << "round " << round << ": model " << model << ", unit " << unit;
    }
    if (pair) {
      const int newModel = Generation::OfModel(pair->modelSource);
      EXPECT_EQ(newModel, Generation::OfUnit(pair->unitTextSource)) << "round " << round;
      EXPECT_GE(newModel, std::max(model, unit)) << "round " << round;
      ASSERT_EQ(InstallNewerPair(*pair, ModelPath()), "");
      EXPECT_EQ(Generation::OfModel(ModelPath()), Generation::OfUnit(UnitPath()));
      ++offered;
    } else {
      ++consistent;
    }
  }
  g.Set(1);
  ASSERT_EQ(g.Save(ModelPath(), UnitPath()), "");
  EXPECT_TRUE(Temporaries().empty()) << "stale temporaries removed by the last save";
  std::printf("%d kills: %d left both files of one save, %d left a newer pair that was offered\n", kills,
              consistent, offered);
}

}  // namespace
}  // namespace kaldo
