// Runs at the edges of what a model and the settings may ask for: out-of-range settings are
// refused before anything runs, counters far above the net's objects cost nothing, and long
// runs keep their token order with removed tokens left out.
#include <gtest/gtest.h>

#include <climits>

#include "model/TextEncoding.h"
#include "simulation/RunEngine.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

std::string StartOn(const std::string& element) { return "CreateFishka_One := " + element + ";"; }

// MARK1 -> CIRCLE1 -> PEREXOD1 (no outputs): one token a takt, each gone after its delay.
void Sink(RunFixture& f, int delay) {
  auto& mark = f.build.Add(kMark);
  auto& c = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod, delay);
  f.build.Arc(mark, c);
  f.build.Arc(c, sink);
}

TEST(RunLimits, AttributeCountOutsideItsRangeIsRefusedBeforeTheRunStarts) {
  const struct {
    int count;
    bool runs;
  } cases[] = {{0, true}, {kMaxKolAtribFishki, true}, {-1, false}, {kMaxKolAtribFishki + 1, false},
               {INT_MAX, false}, {INT_MIN, false}};
  for (const auto& c : cases) {
    RunFixture f;
    Sink(f, 0);
    Settings.KolAtribFishki = c.count;
    f.Run(MakeUnit({StartOn("CIRCLE1")}), 2);
    if (c.runs) {
      EXPECT_EQ(f.view.end, RunEnd::Completed) << c.count;
      ASSERT_GT(f.run->Tokens().TokenCount(), 0) << c.count;
      EXPECT_EQ(f.Token(1).Atrib.size(), static_cast<std::size_t>(c.count) + 1) << c.count;
    } else {
      EXPECT_EQ(f.view.end, RunEnd::ExpressionError) << c.count;
      EXPECT_EQ(f.run->Failure(), RunFailureKind::Limit) << c.count;
      EXPECT_EQ(f.view.endTakt, 0) << c.count;
      EXPECT_NE(Cp1251ToUtf8(f.view.errorText).find("KolAtribFishki = " + std::to_string(c.count)),
                std::string::npos)
          << Cp1251ToUtf8(f.view.errorText);
      EXPECT_EQ(f.run->Tokens().TokenCount(), 0) << c.count;
    }
  }
}

TEST(RunLimits, RunThatReachesTheTokenLimitStopsWithItsMessage) {
  RunFixture f;
  Sink(f, 0);  // a new token every takt
  f.largestTokenCount = 4;
  f.Run(MakeUnit({}), 10);
  EXPECT_EQ(f.view.end, RunEnd::ExpressionError);
  EXPECT_EQ(f.run->Failure(), RunFailureKind::Limit);
  EXPECT_EQ(f.run->Tokens().TokenCount(), 4);
  EXPECT_EQ(Cp1251ToUtf8(f.view.errorText),
            "Прогон остановлен на такте " + std::to_string(f.view.endTakt) +
                ": создано наибольшее допустимое число фишек (4)");
  EXPECT_EQ(f.view.endTakt, 5);  // the fifth takt's mark finds no room
}

TEST(RunLimits, MarkCounterFarAboveTheMarksActsOnlyOnMarksNamedByNumber) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& c1 = f.build.Add(kCircle);
  f.build.Arc(mark, c1);
  // "MARK01" and "MARK5" are no mark i of 1 .. KolMark = 3; MARK3 is.
  for (const char* name : {"MARK01", "MARK5", "MARK3"}) {
    TimageS* other = f.net.CreateElement(name, 0, 0, true, false);
    f.net.LoadPicture(kMark, name);
    TimageS& target = f.build.Add(kCircle);
    f.build.Arc(*other, target);
  }
  f.net.KolMark = 3;
  f.Run(MakeUnit({}), 1);
  std::vector<std::string> places;
  for (int k = 1; k <= f.run->Tokens().TokenCount(); ++k) places.push_back(f.Token(k).NamePosicii);
  EXPECT_EQ(places, (std::vector<std::string>{"CIRCLE1", "CIRCLE4"}));

  RunFixture large;
  Sink(large, 0);
  large.net.KolMark = kMaxObjectsPerKind;
  large.Run(MakeUnit({}), 3);
  EXPECT_EQ(large.run->Tokens().TokenCount(), 3);
}

TEST(RunLimits, LongRunKeepsRemovedTokensOutOfTheNet) {
  RunFixture f;
  Sink(f, 1);
  constexpr int kTakts = 5000;
  int lastTakt = 0;
  bool steady = true;
  f.view.onTakt = [&](int takt) {
    // A token is made at the end of every other takt, once CIRCLE1 is free again; each one
    // waits its turn at the sink and vanishes, so at most one token is ever in the net.
    const TokenLayer& tokens = f.run->Tokens();
    steady = steady && tokens.VisibleCount() <= 1 && tokens.TokenCount() == (takt + 1) / 2;
    lastTakt = takt;
  };
  f.Run(MakeUnit({}), kTakts);
  EXPECT_EQ(f.view.end, RunEnd::Completed);
  EXPECT_EQ(lastTakt, kTakts);
  EXPECT_TRUE(steady);
  ASSERT_EQ(f.run->Tokens().TokenCount(), kTakts / 2);
  EXPECT_FALSE(f.Token(10).Visible);
  EXPECT_EQ(f.Token(10).SumZader, 1);
}

}  // namespace
}  // namespace kaldo::test
