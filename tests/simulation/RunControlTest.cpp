// Pause, resume, ContinuousRun, stop, the guard and the end of a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/TextEncoding.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

// Reads in binary mode so the bytes come back unchanged. A file that can't be opened also gives
// "", so a caller expecting an empty file has to check separately that it exists.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A chain CIRCLE1 -> PEREXOD1 -> CIRCLE2 -> PEREXOD2 -> CIRCLE3 with one starting token.
void Chain(RunFixture& f) {
  auto& c1 = f.build.Add(kCircle);
  auto& p1 = f.build.Add(kPerexod);
  auto& c2 = f.build.Add(kCircle, 0, Header("C2"));
  auto& p2 = f.build.Add(kPerexod);
  auto& c3 = f.build.Add(kCircle);
  // The mark is joined to no arc. It is there because a net without a marking element ends with
  // RunEnd::NoMarks before any takt; the token itself comes from CreateFishka_One.
  f.build.Add(kMark);
  f.build.Chain({&c1, &p1, &c2, &p2, &c3});
}

TEST(RunControl, PausedRunDoesOneTaktPerResumeAndShowsProgress) {
  RunFixture f;
  Chain(f);
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 1, /*continuous=*/false);
  EXPECT_EQ(f.view.calls.back(), "takt 1");
  const std::vector<std::string> expected = {
      "takt 0", "paused 1",
      "progress " + Utf8ToCp1251("Осталось тактов: 0 | Прошло: 1"), "takt 1"};
  // Only the last four calls are compared, which leaves out whatever set-up reported before "takt
  // 0". The number in "paused 1" is the takt about to run, while the progress line already counts
  // that takt as done: 0 left, 1 passed.
  EXPECT_EQ(std::vector<std::string>(f.view.calls.end() - 4, f.view.calls.end()), expected);
}

TEST(RunControl, ResumeWhileRunningIsDroppedAndTheRunPausesAgain) {
  RunFixture f;
  Chain(f);
  f.view.onProgress = [&] { f.run->Resume(); };  // arrives while the takt is in progress
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 3, false);
  EXPECT_EQ(f.view.CallsStarting("paused"),
            (std::vector<std::string>{"paused 1", "paused 2", "paused 3"}));
}

TEST(RunControl, ContinuousRunSwitchedOnWhilePausedNeedsAResumeThenNoMorePauses) {
  RunFixture f;
  Chain(f);
  // The toggle flips the mode from the false given to f.Run, so a second pause would switch it
  // back off and fail the first check. The current takt is still 0 because the pause comes before
  // takt 1 begins.
  f.view.onPaused = [&](int) {
    f.run->ToggleContinuousRun();
    EXPECT_TRUE(f.run->ContinuousRun());
    EXPECT_EQ(f.run->CurrentTakt(), 0);
    f.run->Resume();
  };
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 3, false);
  EXPECT_EQ(f.view.CallsStarting("paused"), (std::vector<std::string>{"paused 1"}));
  EXPECT_EQ(f.view.end, RunEnd::Completed);
  EXPECT_EQ(f.view.endTakt, 3);
}

TEST(RunControl, StopPedPausesBeforeEveryLaterTakt) {
  RunFixture f;
  Chain(f);
  // The token enters CIRCLE2 in takt 1 and runs Stop_ped there, so the first pause is the one
  // before takt 2. A single Stop_ped is enough for takt 3 to be preceded by a pause too.
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}, {{Header("C2"), {"Stop_ped;"}}}), 3);
  EXPECT_EQ(f.view.CallsStarting("paused"), (std::vector<std::string>{"paused 2", "paused 3"}));
}

TEST(RunControl, StopWhilePausedBeforeTaktOneRunsNoTaktAndStillWritesStatistics) {
  const auto folder = std::filesystem::temp_directory_path() / "kaldo_runcontrol";
  std::filesystem::create_directories(folder);
  // The statistics file is looked for in this folder below, so the variable has to be set before
  // the run. It stays set for the rest of the process.
  setenv("KALDO_HOME", folder.c_str(), 1);
  RunFixture f;
  Chain(f);
  Settings.Start_Stat = true;
  f.view.onPaused = [&](int) { f.run->Stop(); };
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 5, false);
  EXPECT_EQ(f.view.end, RunEnd::Stopped);
  EXPECT_EQ(f.view.endTakt, 0);
  EXPECT_TRUE(f.view.CallsStarting("progress").empty());
  // Clears a file left by an earlier run of the test, so that its existence after EndRunView shows
  // that this call wrote it. Removing a missing file is not an error.
  std::filesystem::remove(folder / "teststat.txt");
  EXPECT_EQ(f.run->EndRunView(), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(folder / "teststat.txt"));
  EXPECT_EQ(ReadFile(folder / "teststat.txt"), "");
  // Set-up had placed one token in CIRCLE1, and after EndRunView the layer counts none.
  EXPECT_EQ(f.run->Tokens().TokenCount(), 0);
}

TEST(RunControl, StopFromAnotherThreadEndsAPausedRunOnItsThread) {
  RunFixture f;
  Chain(f);
  std::mutex m;
  std::condition_variable cv;
  bool paused = false;
  // The handler only signals and never resumes, so Stop is what gets the run out of its pause. The
  // flag is set under the mutex that the waiting thread holds when it tests it.
  f.view.onPaused = [&](int) {
    std::lock_guard lock(m);
    paused = true;
    cv.notify_all();
  };
  FixedUnitSource source(MakeUnit({"CreateFishka_One := CIRCLE1;"}));
  RunRequest request;
  request.RunLength = 10;
  // Declared after the net, the view, the source and the condition variable, so it is destroyed
  // before the things that it and its callbacks use.
  TRunHeard run(f.net, source, f.view, request);
  f.view.run = &run;
  run.Start();
  {
    std::unique_lock lock(m);
    // The predicate covers a pause that happens before this thread starts waiting: the flag is
    // already true and no notification is needed. The enclosing block releases the mutex before
    // Stop is called.
    cv.wait(lock, [&] { return paused; });
  }
  run.Stop();
  // The outcome and the view's fields are read only after the join, when the run's thread can no
  // longer be writing them.
  run.Join();
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(run.Outcome(), RunEnd::Stopped);
  EXPECT_EQ(f.view.endTakt, 0);
}

TEST(RunControl, SetUpResetsTheCountersThenMakesTheStartingTokens) {
  RunFixture f;
  auto& q1 = f.build.Add(kOval, 0, Header("Q"));
  auto& c = f.build.Add(kCircle);
  auto& q2 = f.build.Add(kOval);
  auto& hidden = f.build.Add(kOval);
  f.build.Add(kMark);
  // Values other than 0 in each field, so that a field the set-up clears can be told from one it
  // leaves alone.
  for (TimageS* e : {&q1, &c, &q2, &hidden}) {
    e->KolFishek = 5;
    e->Tag = 7;
    e->Parametr = 3;
    e->IndexMain = 2;
    e->TaktProc = 9;
  }
  hidden.Visible = false;
  f.Run(MakeUnit({"CreateFishka_One := OVAL1;"}, {{Header("Q"), {"ShowMessage := KolFishekPos;"}}}), 1);
  // Queue counters from the end of the net, all at 0, before the starting token raises its
  // queue and meets the queue's procedure with the counter already reset.
  const std::vector<std::string> setUp(f.view.calls.begin(), f.view.calls.begin() + 5);
  EXPECT_EQ(setUp, (std::vector<std::string>{"counter OVAL2=0", "counter OVAL1=0", "count OVAL1=1",
                                             "message 0", "takt 0"}));
  // Set-up clears KolFishek and Tag, from 5 and 7, and leaves Parametr, IndexMain and TaktProc as
  // they were. OVAL1 alone ends with Tag 1, because the starting token was put into it after the
  // reset.
  for (TimageS* e : {&q1, &c, &q2}) {
    EXPECT_EQ(e->KolFishek, 0) << e->Name;
    EXPECT_EQ(e->Tag, e == &q1 ? 1 : 0) << e->Name;
    EXPECT_EQ(e->Parametr, 3) << e->Name;
    EXPECT_EQ(e->IndexMain, 2) << e->Name;
    EXPECT_EQ(e->TaktProc, 9) << e->Name;
  }
  // An invisible element is passed over by the reset: it keeps 5 and 7, and no counter call is
  // made for it above.
  EXPECT_EQ(hidden.KolFishek, 5);
  EXPECT_EQ(hidden.Tag, 7);
}

TEST(RunControl, NoMarkingElementShowsTheWarningAndRunsNothing) {
  RunFixture f;
  f.build.Add(kCircle);
  // Statistics are switched on so that the missing log at the end is due to the run not starting,
  // not to the setting.
  Settings.Start_Stat = true;
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 3);
  EXPECT_EQ(f.view.calls, (std::vector<std::string>{"warning Not aktual parametr"}));
  EXPECT_EQ(f.view.end, RunEnd::NoMarks);
  EXPECT_FALSE(f.run->StatLogOn());  // no log, so no file either
}

// One failing procedure for CIRCLE2. The main line decides when it fails: a token made in CIRCLE1
// reaches CIRCLE2 in takt 1, while one made in CIRCLE2 runs the procedure during set-up, giving
// endTakt 0.
struct FailureCase {
  std::string name;
  std::string mainLine;
  std::vector<std::string> body;  // CIRCLE2's procedure
  std::string named;              // a text the error must name
  int endTakt;
};

class RunFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, EndsTheRunAtOnceNamingTheProcedureAndValue) {
  RunFixture f;
  Chain(f);
  f.Run(MakeUnit({GetParam().mainLine}, {{Header("C2"), GetParam().body}}), 5);
  EXPECT_EQ(f.view.end, RunEnd::ExpressionError);
  EXPECT_EQ(f.run->Failure(), RunFailureKind::Expression);
  EXPECT_EQ(f.view.endTakt, GetParam().endTakt);
  EXPECT_NE(f.view.errorText.find(GetParam().named), std::string::npos) << f.view.errorText;
  EXPECT_NE(f.view.errorText.find(Header("C2")), std::string::npos) << f.view.errorText;
  // No state for the takt in which it happened.
  EXPECT_TRUE(f.view.CallsStarting("takt " + std::to_string(GetParam().endTakt)).empty());
}

// The In_NamePos_Par rows name CIRCLE3, which the chain has, because the integer is not read when
// the element is missing. 2147483648 is one more than a 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(
    Failures, RunFailureTest,
    ::testing::Values(
        FailureCase{"DivisionByZero", "CreateFishka_One := CIRCLE1;", {"Install_Znak := 5/0;"}, "5/0", 1},
        FailureCase{"DuringSetUp", "CreateFishka_One := CIRCLE2;", {"Install_Znak := 5/0;"}, "5/0", 0},
        FailureCase{"InNamePosParNotInteger", "CreateFishka_One := CIRCLE1;",
                    {"In_NamePos_Par := CIRCLE3, x7;"}, "x7", 1},
        FailureCase{"InstallPriorPosNotInteger", "CreateFishka_One := CIRCLE1;",
                    {"InstallPriorPos := 1 2;"}, "1 2", 1},
        // One sign at most. The expressions on the first two lines take the pass's turns of
        // "-" and "+", so that the values reach the built-ins as they are written.
        FailureCase{"InstallPriorPosTwoSigns", "CreateFishka_One := CIRCLE1;",
                    {"a := 2-1;", "b := 2+1;", "InstallPriorPos := +-5;"}, "\"+-5\"", 1},
        FailureCase{"InstallPriorPosSignAlone", "CreateFishka_One := CIRCLE1;",
                    {"a := 2-1;", "InstallPriorPos := -;"}, "\"-\"", 1},
        FailureCase{"InstallPriorPosBeyond32Bits", "CreateFishka_One := CIRCLE1;",
                    {"InstallPriorPos := 2147483648;"}, "2147483648", 1},
        FailureCase{"InNamePosParTwoSigns", "CreateFishka_One := CIRCLE1;",
                    {"a := 2-1;", "b := 2+1;", "In_NamePos_Par := CIRCLE3, +-5;"}, "\"+-5\"", 1}),
    [](const auto& info) { return info.param.name; });

TEST(RunControl, IndexBuiltinsTakeOneIntegerWithBlanksAndOneSign) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  for (const auto& [value, index] : std::vector<std::pair<std::string, int>>{
           {"+7", 7}, {" -3 ", -3}, {"0", 0}, {"-2147483648", -2147483647 - 1}, {"2147483647", 2147483647}}) {
    RunFixture f;
    Chain(f);
    // Each value goes through both built-ins: InstallPriorPos sets the index of the element whose
    // procedure runs, CIRCLE2, and In_NamePos_Par that of the element it names, CIRCLE3. So " -3 "
    // must leave -3 in both.
    f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"},
                   {{Header("C2"), {"a := 2-1;", "b := 2+1;", "InstallPriorPos :=" + value + ";",
                                    "In_NamePos_Par := CIRCLE3," + value + ";"}}}),
          1);
    EXPECT_EQ(f.view.end, RunEnd::Completed) << value << f.view.errorText;
    EXPECT_EQ(f.El("CIRCLE2").IndexMain, index) << value;
    EXPECT_EQ(f.El("CIRCLE3").IndexMain, index) << value;
  }
}

TEST(RunControl, InNamePosParNamingNoElementDoesNothingBeforeReadingTheInteger) {
  RunFixture f;
  Chain(f);
  // Reading "x" as an integer would end the run with an expression error. Completing with index 4
  // shows that the line was skipped and the next one still ran.
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"},
                 {{Header("C2"), {"In_NamePos_Par := CIRCLE9, x;", "InstallPriorPos := 4;"}}}),
        1);
  EXPECT_EQ(f.view.end, RunEnd::Completed);
  EXPECT_EQ(f.El("CIRCLE2").IndexMain, 4);
}

}  // namespace
}  // namespace kaldo::test
