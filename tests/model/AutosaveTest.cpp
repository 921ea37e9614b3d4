// The autosave folder: where it lies, its index, the last complete generation found after
// writes, failures and kills at any moment, and its removal, which touches nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "FileTargets.h"
#include "model/Autosave.h"
#include "model/FileWrite.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The bytes of each generation's two files: different lengths, each telling its generation on
// every line, so that a file on disk can only be one generation's whole content.
std::string ModelBytesOf(long long generation) {
  std::string bytes = "[SYSTEM]\r\nKOL_COMPON=" + std::to_string(generation) + "\r\n";
  for (long long i = 0; i < 2000 + generation % 17; ++i) bytes += "; generation " + std::to_string(generation) + "\r\n";
  return bytes;
}
std::string UnitBytesOf(long long generation) {
  std::string bytes = "Unit g" + std::to_string(generation) + ";\r\n";
  for (long long i = 0; i < 500 + generation % 13; ++i) bytes += "// " + std::to_string(generation) + "\r\n";
  return bytes;
}

class AutosaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_autosave_XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    folder_ = (root_ / "autosave").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string Write(long long generation, const std::string& modelPath = "/home/u/m.ALF") const {
    const std::string modelBytes = ModelBytesOf(generation);
    const std::string unitBytes = UnitBytesOf(generation);
    return WriteAutosave(folder_, generation, {modelBytes, unitBytes, modelPath, 1700000000 + generation});
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }
  static pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
  }

  fs::path root_;
  std::string folder_;
};

TEST(AutosaveFolderRule, DataFolderOfItsOwnFirstThenTheStateFolder) {
  struct Case {
    const char* kaldoHome;
    const char* stateHome;
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/data/k", "/state", "/home/u", "/data/k/autosave"},
      {"/data/k/", nullptr, "/home/u", "/data/k/autosave"},
      {nullptr, "/state", "/home/u", "/state/kaldo/autosave"},
      {"", "/state", "/home/u", "/state/kaldo/autosave"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/state/kaldo/autosave"},
      {nullptr, "relative/state", "/home/u", "/home/u/.local/state/kaldo/autosave"},
  };
  for (const Case& c : cases) {
    ScopedEnv kaldoHome("KALDO_HOME", c.kaldoHome);
    ScopedEnv stateHome("XDG_STATE_HOME", c.stateHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(AutosaveFolder(), c.folder) << (c.kaldoHome ? c.kaldoHome : "-") << " " << (c.stateHome ? c.stateHome : "-");
  }
}

TEST(AutosaveIndexText, ReadsBackWhatIsWrittenAndNothingElse) {
  const AutosaveIndex cases[] = {
      {7, "/home/u/m.ALF", 1700000000, "0123456789abcdef", "fedcba9876543210"},
      {1, "", 0, "0000000000000000", "ffffffffffffffff"},  // a model never saved
      // Any bytes of a path fit its one line: a line break, a "%", bytes that are no UTF-8.
      {123456789012, "/d/a\nb%0A\rc\xEC\xEE\xE4.ALF", -5, "0123456789ABCDEF", "0123456789abcdef"},
  };
  for (const AutosaveIndex& index : cases) {
    const std::string text = AutosaveIndexText(index);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    EXPECT_EQ(ReadAutosaveIndex(text), index) << text;
  }
  const std::string good = AutosaveIndexText(cases[0]);
  const std::string bad[] = {
      "",
      "KALDO autosave 2\ngeneration=1\n",
      good.substr(0, good.find("modelHash")),                           // cut short
      std::string(good).replace(good.find("=7"), 2, "=0"),              // no generation 0
      std::string(good).replace(good.find("=7"), 2, "=x"),              // no number
      std::string(good).replace(good.find("0123456789abcdef"), 16, "0123"),  // no hash
      good + "other=1\n",
      std::string(good).replace(good.find("m.ALF"), 5, "m%4"),          // a broken escape
  };
  for (const std::string& text : bad) EXPECT_FALSE(ReadAutosaveIndex(text).has_value()) << text;
}

TEST_F(AutosaveFolderTest, TheLastWrittenGenerationIsFoundAndOlderOnesGo) {
  EXPECT_FALSE(FindAutosave(folder_).has_value());
  EXPECT_EQ(NextAutosaveGeneration(folder_), 1);
  ASSERT_EQ(Write(1), "");
  ASSERT_EQ(Write(2, "/d/\xEC\xEE\xE4.ALF"), "");
  const std::optional<Autosave> found = FindAutosave(folder_);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->generation, 2);
  EXPECT_EQ(found->modelPath, "/d/\xEC\xEE\xE4.ALF");
  EXPECT_EQ(found->savedAt, 1700000002);
  EXPECT_EQ(ReadBytes(found->modelFile), ModelBytesOf(2));
  EXPECT_EQ(ReadBytes(found->unitTextFile), UnitBytesOf(2));
  EXPECT_EQ(NextAutosaveGeneration(folder_), 3);
  EXPECT_EQ(Names(), (std::set<std::string>{"autosave.index", "autosave-2.ALF", "autosave-2.ald"}));
  // The folder is this user's only: it holds a model.
  struct stat info {};
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(AutosaveFolderTest, AnIndexWhoseFilesAreNotWholeOffersNothing) {
  struct Damage {
    const char* what;
    std::function<void(const Autosave&)> make;
  };
  const Damage damages[] = {
      {"net missing", [](const Autosave& a) { fs::remove(a.modelFile); }},
      {"unit text missing", [](const Autosave& a) { fs::remove(a.unitTextFile); }},
      {"net of another generation", [](const Autosave& a) { WriteBytes(a.modelFile, ModelBytesOf(9)); }},
      {"unit text cut short", [](const Autosave& a) { fs::resize_file(a.unitTextFile, 10); }},
      {"index damaged", [this](const Autosave&) { WriteBytes(folder_ + "/autosave.index", "KALDO autosave 1\ngen"); }},
      {"index a folder", [this](const Autosave&) {
         fs::remove(folder_ + "/autosave.index");
         fs::create_directory(folder_ + "/autosave.index");
       }},
  };
  for (const Damage& damage : damages) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    ASSERT_EQ(Write(4), "");
    const std::optional<Autosave> found = FindAutosave(folder_);
    ASSERT_TRUE(found.has_value());
    damage.make(*found);
    EXPECT_FALSE(FindAutosave(folder_).has_value()) << damage.what;
  }
}

TEST_F(AutosaveFolderTest, AFailedWriteKeepsTheLastCompleteOne) {
  ASSERT_EQ(Write(1), "");
  // A folder where generation 2's unit text would go: the write fails before its index.
  fs::create_directory(folder_ + "/autosave-2.ald");
  const std::string error = Write(2);
  EXPECT_NE(error, "");
  const std::optional<Autosave> found = FindAutosave(folder_);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->generation, 1);
  EXPECT_EQ(ReadBytes(found->modelFile), ModelBytesOf(1));
  // A folder that cannot be made.
  const std::string blocked = (root_ / "file").string();
  WriteBytes(blocked, "a file");
  EXPECT_NE(WriteAutosave(blocked + "/autosave", 1, {"m", "u", "", 0}), "");
}

TEST_F(AutosaveFolderTest, RemovalTakesOurFilesOnlyAndStaleTemporaries) {
  ASSERT_EQ(Write(3), "");
  const pid_t dead = DeadPid();
  const std::string stale = TemporaryPrefix("autosave-4.ALF") + std::to_string(dead) + "-0";
  const std::string live = TemporaryPrefix("autosave-4.ald") + std::to_string(getppid()) + "-0";
  WriteBytes(folder_ + "/" + stale, "half");
  WriteBytes(folder_ + "/" + live, "being written");
  WriteBytes(folder_ + "/autosave-1.ALF", "left by an older write");
  WriteBytes(folder_ + "/notes.txt", "the user's");
  WriteBytes(folder_ + "/autosave-x.ALF", "not a generation");
  fs::create_directory(folder_ + "/autosave-5.ald");  // not a file: left alone

  // The next write removes the older generation and the stale temporary.
  ASSERT_EQ(Write(4), "");
  EXPECT_EQ(Names(), (std::set<std::string>{"autosave.index", "autosave-4.ALF", "autosave-4.ald", live, "notes.txt",
                                            "autosave-x.ALF", "autosave-5.ald"}));
  RemoveAutosave(folder_);
  EXPECT_FALSE(FindAutosave(folder_).has_value());
  EXPECT_EQ(Names(), (std::set<std::string>{live, "notes.txt", "autosave-x.ALF", "autosave-5.ald"}));
  RemoveAutosave(root_ / "never made");  // nothing there: nothing happens
}

TEST_F(AutosaveFolderTest, OneSessionAtATimeHoldsTheFolderUntilItEnds) {
  AutosaveLock first;
  EXPECT_EQ(first.Acquire(folder_), AutosaveLock::State::Held);
  EXPECT_TRUE(fs::is_directory(folder_));
  AutosaveLock second;
  EXPECT_EQ(second.Acquire(folder_), AutosaveLock::State::Taken);
  first.Release();
  EXPECT_EQ(second.Acquire(folder_), AutosaveLock::State::Held);
  second.Release();
  // A session killed while it holds the folder lets go of it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t session = fork();
  ASSERT_GE(session, 0);
  if (session == 0) {
    AutosaveLock held;
    const char state = held.Acquire(folder_) == AutosaveLock::State::Held ? 'h' : 'x';
    if (::write(ready[1], &state, 1) != 1) _exit(1);
    ::pause();
    _exit(0);
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'h');
  EXPECT_EQ(second.Acquire(folder_), AutosaveLock::State::Taken);
  ::kill(session, SIGKILL);
  ::waitpid(session, nullptr, 0);
  EXPECT_EQ(second.Acquire(folder_), AutosaveLock::State::Held);
  ::close(ready[0]);
  ::close(ready[1]);
  // A folder that cannot be made.
  const std::string blocked = (root_ / "file").string();
  WriteBytes(blocked, "a file");
  EXPECT_EQ(AutosaveLock().Acquire(blocked + "/autosave"), AutosaveLock::State::Failed);
  EXPECT_EQ(Names(), std::set<std::string>{});  // the lock leaves no file of its own
}

// A child writes autosaves one after another and is killed at random moments. After every kill
// each file in the folder is some generation's whole file (or a temporary of the killed write,
// which the next write removes), and the autosave offered is the last one whose index was
// written: the last the child reported done, or the one it was finishing. Rounds:
// KALDO_KILL_ROUNDS (200 by hand; ctest sets fewer).
TEST_F(AutosaveFolderTest, KillAtAnyMomentLeavesWholeFilesAndOffersTheLastComplete) {
  const char* rounds = std::getenv("KALDO_KILL_ROUNDS");
  const int kills = rounds != nullptr ? std::max(1, std::atoi(rounds)) : 200;
  ASSERT_EQ(Write(1), "");
  const auto start = std::chrono::steady_clock::now();
  for (long long g = 2; g <= 6; ++g) ASSERT_EQ(Write(g), "");
  const auto perWrite =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;
  std::mt19937 random(2024);
  std::uniform_int_distribution<long> delay(0, std::max<long>(3 * perWrite.count(), 100));
  long long lastDone = 6;
  int finishing = 0;
  for (int round = 1; round <= kills; ++round) {
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(reports[0]);
      for (long long g = NextAutosaveGeneration(folder_);; ++g) {
        if (!Write(g).empty()) _exit(1);
        if (::write(reports[1], &g, sizeof g) != sizeof g) _exit(1);
      }
    }
    ::close(reports[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "a write failed in round " << round;
    for (long long done = 0; ::read(reports[0], &done, sizeof done) == sizeof done;) lastDone = done;
    ::close(reports[0]);

    for (const std::string& name : Names()) {
      const std::string path = folder_ + "/" + name;
      if (name.starts_with(".kaldo-")) continue;  // the killed write's temporary
      if (name == "autosave.index") {
        EXPECT_TRUE(ReadAutosaveIndex(ReadBytes(path)).has_value()) << "round " << round;
        continue;
      }
      const bool model = name.ends_with(".ALF");
      ASSERT_TRUE(name.starts_with("autosave-") && (model || name.ends_with(".ald"))) << name;
      const long long g = std::atoll(name.c_str() + 9);
      EXPECT_EQ(ReadBytes(path), model ? ModelBytesOf(g) : UnitBytesOf(g)) << "round " << round << ": " << name;
    }
    const std::optional<Autosave> found = FindAutosave(folder_);
    ASSERT_TRUE(found.has_value()) << "round " << round;
    ASSERT_TRUE(found->generation == lastDone || found->generation == lastDone + 1)
        << "round " << round << ": offered " << found->generation << ", last done " << lastDone;
    if (found->generation == lastDone + 1) {
      ++finishing;
      lastDone = found->generation;
    }
    EXPECT_EQ(ReadBytes(found->modelFile), ModelBytesOf(found->generation)) << "round " << round;
    EXPECT_EQ(ReadBytes(found->unitTextFile), UnitBytesOf(found->generation)) << "round " << round;
  }
  ASSERT_EQ(Write(NextAutosaveGeneration(folder_)), "");
  EXPECT_EQ(Names().size(), 3u) << "the next write leaves the index and its two files only";
  std::printf("%d kills: the autosave offered was the last reported %d times, the one being finished %d times\n",
              kills, kills - finishing, finishing);
}

}  // namespace
}  // namespace kaldo
