// Token rules on small nets, run with the test view and a fixed clock.
#include <gtest/gtest.h>

#include <functional>

#include "model/TextEncoding.h"
#include "script/RandomGenerator.h"
#include "simulation/RunEngine.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

std::string Main(const std::string& element) { return "CreateFishka_One := " + element + ";"; }

// Where token k stands after each takt of a chain C1 -> P1 -> C2 -> P2 -> C3.
struct ChainCase {
  int delay;
  std::vector<std::string> placeAfterTakt;  // index 0: after takt 1
  int sumZader;                             // turns waited in all, at the end
};

class ChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainTest, TokenPassesOnePositionPerTaktAfterItsDelay) {
  RunFixture f;
  auto& c1 = f.build.Add(kCircle);
  auto& p1 = f.build.Add(kPerexod, GetParam().delay);
  auto& c2 = f.build.Add(kCircle);
  auto& p2 = f.build.Add(kPerexod);
  auto& c3 = f.build.Add(kCircle);
  f.build.Add(kMark);  // a mark without arc: the run has a marking element and makes nothing
  f.build.Chain({&c1, &p1, &c2, &p2, &c3});
  std::vector<std::string> places;
  f.view.onTakt = [&](int takt) {
    if (takt > 0) places.push_back(f.Token(1).NamePosicii);
  };
  f.Run(MakeUnit({Main("CIRCLE1")}), static_cast<int>(GetParam().placeAfterTakt.size()));
  EXPECT_EQ(places, GetParam().placeAfterTakt);
  EXPECT_EQ(f.Token(1).SumZader, GetParam().sumZader);
  EXPECT_EQ(f.view.end, RunEnd::Completed);
}

INSTANTIATE_TEST_SUITE_P(Delays, ChainTest,
                         ::testing::Values(ChainCase{0, {"CIRCLE2", "CIRCLE3", "CIRCLE3"}, 0},
                                           ChainCase{2, {"CIRCLE1", "CIRCLE1", "CIRCLE2", "CIRCLE3"}, 2}));

// A token whose next element is no transition (hand-edited files join positions directly)
// stays where it is and stays in the net, whether or not that element leads on.
struct NoTransitionCase {
  const char* title;
  std::function<void(NetBuilder&)> build;
  std::string start;
};
void PrintTo(const NoTransitionCase& c, std::ostream* os) { *os << c.title; }

class NoTransitionTest : public ::testing::TestWithParam<NoTransitionCase> {};

TEST_P(NoTransitionTest, TokenStaysInPlace) {
  RunFixture f;
  GetParam().build(f.build);
  f.build.Add(kMark);
  std::vector<std::string> places;
  f.view.onTakt = [&](int takt) {
    if (takt > 0) places.push_back(f.Token(1).NamePosicii + (f.Token(1).Visible ? "" : " removed"));
  };
  f.Run(MakeUnit({Main(GetParam().start)}), 3);
  EXPECT_EQ(places, std::vector<std::string>(3, GetParam().start));
  EXPECT_EQ(f.view.end, RunEnd::Completed);
}

INSTANTIATE_TEST_SUITE_P(
    Nets, NoTransitionTest,
    ::testing::Values(
        // The first arc straight to a position without outputs; a later arc through a
        // transition does not count.
        NoTransitionCase{"position without outputs",
                         [](NetBuilder& b) {
                           auto& c1 = b.Add(kCircle);
                           auto& c2 = b.Add(kCircle);
                           auto& p1 = b.Add(kPerexod);
                           auto& c3 = b.Add(kCircle);
                           b.Chain({&c1, &c2});
                           b.Chain({&c1, &p1, &c3});
                         },
                         "CIRCLE1"},
        NoTransitionCase{"position that leads on",
                         [](NetBuilder& b) {
                           auto& c1 = b.Add(kCircle);
                           auto& c2 = b.Add(kCircle);
                           auto& p1 = b.Add(kPerexod);
                           auto& c3 = b.Add(kCircle);
                           b.Chain({&c1, &c2, &p1, &c3});
                         },
                         "CIRCLE1"},
        NoTransitionCase{"a token on a transition",
                         [](NetBuilder& b) {
                           auto& p1 = b.Add(kPerexod);
                           auto& c1 = b.Add(kCircle);
                           b.Chain({&p1, &c1});
                         },
                         "PEREXOD1"}));

TEST(TokenMovement, TransitionWhoseFirstArcHasNoHeadIsNoSink) {
  // PEREXOD1's first arc names no element (a hand-edited file); its second leads to CIRCLE2.
  // The token's wish for output 2 takes it there; a sink would have removed it.
  RunFixture f;
  auto& c1 = f.build.Add(kCircle, 0, Header("C1"));
  auto& p1 = f.build.Add(kPerexod);
  auto& c2 = f.build.Add(kCircle);
  f.build.Add(kMark);
  f.build.Arc(c1, p1);
  f.net.CreateArc(f.net.NextName(kArrow), {p1.Name, "CIRCLE9"}, 0, 0, true, 2);
  f.build.Arc(p1, c2);
  f.Run(MakeUnit({Main("CIRCLE1")}, {{Header("C1"), {"Install_Znak := 2;"}}}), 1);
  EXPECT_TRUE(f.Token(1).Visible);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE2");
  EXPECT_EQ(p1.KolFishek, 1);  // an ordinary transition visit
}

TEST(TokenMovement, LowerNumberedTokenWinsAFreePosition) {
  RunFixture f;
  auto& c1 = f.build.Add(kCircle);
  auto& c2 = f.build.Add(kCircle);
  auto& p1 = f.build.Add(kPerexod);
  auto& p2 = f.build.Add(kPerexod);
  auto& q = f.build.Add(kCircle);
  auto& p3 = f.build.Add(kPerexod, 1);
  auto& out = f.build.Add(kCircle);
  f.build.Add(kMark);
  f.build.Chain({&c1, &p1, &q});
  f.build.Chain({&c2, &p2, &q});
  f.build.Chain({&q, &p3, &out});
  // Token 1 on CIRCLE2, token 2 on CIRCLE1: the number decides, not the element.
  std::vector<std::string> atQ;
  f.view.onTakt = [&](int takt) {
    if (takt > 0) atQ.push_back(f.Token(1).NamePosicii + "/" + f.Token(2).NamePosicii);
  };
  f.Run(MakeUnit({Main("CIRCLE2"), Main("CIRCLE1")}), 4);
  // Token 2 waits while Q holds token 1 and in takt 1, when token 1 moved onto Q; it follows in
  // the takt in which token 1 leaves, token 1 acting first.
  EXPECT_EQ(atQ, (std::vector<std::string>{"CIRCLE3/CIRCLE1", "CIRCLE3/CIRCLE1",
                                           "CIRCLE4/CIRCLE3", "CIRCLE4/CIRCLE3"}));
}

// A join: CIRCLE1 (IndexMain 1) and CIRCLE2 into PEREXOD1, then `out` (CIRCLE3 or OVAL1), and MARK1.
struct JoinNet {
  RunFixture f;
  TimageS* in1 = nullptr;
  TimageS* in2 = nullptr;
  TimageS* join = nullptr;
  explicit JoinNet(std::string_view outKind, const std::string& outProcedure = "") {
    in1 = &f.build.Add(kCircle);
    in2 = &f.build.Add(kCircle);
    join = &f.build.Add(kPerexod);
    auto& out = f.build.Add(outKind, 0, outProcedure);
    f.build.Add(kMark);
    f.build.Chain({in1, join, &out});
    f.build.Arc(*in2, *join);
    in1->IndexMain = 1;
  }
};

TEST(TokenMovement, TokenMovedByAJoinEarlyInATaktWaitsForTheNextOneAtItsNextTransition) {
  // Token 1's turn fires the join, which moves the main token 2 from CIRCLE1 onto CIRCLE3;
  // token 2's own turn comes later in the same takt, at PEREXOD2 with CIRCLE4 free.
  JoinNet net(kCircle);
  RunFixture& f = net.f;
  auto& next = f.build.Add(kPerexod);
  auto& last = f.build.Add(kCircle);
  f.build.Chain({&f.El("CIRCLE3"), &next, &last});
  std::vector<std::string> places;
  f.view.onTakt = [&](int takt) {
    if (takt > 0) places.push_back(f.Token(2).NamePosicii + " " + std::to_string(f.Token(2).TaktProc));
  };
  f.Run(MakeUnit({Main("CIRCLE2"), Main("CIRCLE1")}), 2);
  EXPECT_FALSE(f.Token(1).Visible);  // consumed by the join
  EXPECT_EQ(places, (std::vector<std::string>{"CIRCLE3 1", "CIRCLE4 2"}));
  EXPECT_EQ(next.KolFishek, 2);  // ready in both takts, moved only in the second
}

TEST(TokenMovement, JoinWaitsWhileItsMainTokenMovedInThisTakt) {
  // Token 1 reaches the join's main input CIRCLE1 from CIRCLE4 in takt 1; the other input's
  // token 2 then fires the join in the same takt: nothing is consumed and the main token stays.
  JoinNet net(kCircle);
  RunFixture& f = net.f;
  auto& start = f.build.Add(kCircle);
  auto& feed = f.build.Add(kPerexod);
  f.build.Chain({&start, &feed, net.in1});
  std::vector<std::string> states;
  f.view.onTakt = [&](int takt) {
    if (takt == 0) return;
    std::string s;
    for (int k = 1; k <= 2; ++k) s += (f.Token(k).Visible ? f.Token(k).NamePosicii : "-") + " ";
    states.push_back(s);
  };
  f.Run(MakeUnit({Main("CIRCLE4"), Main("CIRCLE2")}), 2);
  EXPECT_EQ(states, (std::vector<std::string>{"CIRCLE1 CIRCLE2 ", "CIRCLE3 - "}));
}

TEST(TokenMovement, QueueTakesOneTokenPerTaktAndReleasesInNumberOrder) {
  RunFixture f;
  auto& a = f.build.Add(kCircle);
  auto& pa = f.build.Add(kPerexod, 1);  // token 1 comes late
  auto& b = f.build.Add(kCircle);
  auto& pb = f.build.Add(kPerexod);
  auto& c = f.build.Add(kCircle);
  auto& pc = f.build.Add(kPerexod);
  auto& queue = f.build.Add(kOval);
  auto& pq = f.build.Add(kPerexod);
  auto& out = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod, 1);
  f.build.Add(kMark);
  f.build.Chain({&a, &pa, &queue, &pq, &out, &sink});
  f.build.Chain({&b, &pb, &queue});
  f.build.Chain({&c, &pc, &queue});
  std::vector<std::string> states;
  f.view.onTakt = [&](int takt) {
    std::string s = std::to_string(f.El("OVAL1").Tag) + ":";
    for (int k = 1; k <= 4; ++k) s += " " + (f.Token(k).Visible ? f.Token(k).NamePosicii : "-");
    if (takt > 0) states.push_back(s);
  };
  // Tokens 1, 2, 3 head for the queue from CIRCLE1, CIRCLE2, CIRCLE3, token 1 behind a delay of 1.
  // Token 4 holds the queue's way out (CIRCLE4) until its own turn of takt 2, when the sink takes
  // it; so tokens 2 and 1 both wait on the queue before either can leave, 2 having come first.
  f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE2"), Main("CIRCLE3"), Main("CIRCLE4")}), 5);
  EXPECT_EQ(states, (std::vector<std::string>{
                        "1: CIRCLE1 OVAL1 CIRCLE3 CIRCLE4",  // 2 and 3 are ready; the queue takes 2
                        "2: OVAL1 OVAL1 CIRCLE3 -",          // 1 enters, not 3; the way out is held
                        "2: CIRCLE4 OVAL1 OVAL1 -",  // 1 leaves first although 2 has waited longer
                        "2: CIRCLE4 OVAL1 OVAL1 -",  // 1 waits out the sink's delay
                        "1: - CIRCLE4 OVAL1 -"}));   // then 2 follows
}

TEST(TokenMovement, WishGoesToAnOccupiedOutputAndIsThenSpent) {
  RunFixture f;
  auto& c = f.build.Add(kCircle, 0, Header("C1"));
  auto& p = f.build.Add(kPerexod);
  auto& o1 = f.build.Add(kCircle);
  auto& o2 = f.build.Add(kCircle);
  auto& o3 = f.build.Add(kCircle);
  f.build.Add(kMark);
  f.build.Chain({&c, &p, &o1});
  f.build.Arc(p, o2);
  f.build.Arc(p, o3);
  int wishAfterTakt1 = 0;
  f.view.onTakt = [&](int takt) {
    if (takt == 1) wishAfterTakt1 = f.Token(1).Znashenie;
  };
  // Token 1 wishes output 2 (CIRCLE3), where token 2 stands.
  f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE3")}, {{Header("C1"), {"Install_Znak := 2;"}}}), 1);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE1");
  EXPECT_EQ(wishAfterTakt1, -1);
  EXPECT_EQ(f.El("PEREXOD1").KolFishek, 1);
}

std::uint32_t Lcg(std::uint32_t seed, int steps) {
  for (int i = 0; i < steps; ++i) seed = seed * kRandomMultiplier + kRandomIncrement;
  return seed;
}

// A fan: a start position of `startKind` (CIRCLE1 or OVAL1, procedure "S") -> PEREXOD1
// (procedure "P1") -> `outputs` simple positions, and MARK1; with `resolution` KVAD1 feeds
// PEREXOD1 and is its resolution position.
void Fan(RunFixture& f, std::string_view startKind, int outputs, bool resolution = false) {
  auto& start = f.build.Add(startKind, 0, Header("S"));
  TimageS* k = resolution ? &f.build.Add(kKvad) : nullptr;
  auto& p = f.build.Add(kPerexod, 0, Header("P1"));
  f.build.Arc(start, p);
  for (int i = 0; i < outputs; ++i) f.build.Arc(p, f.build.Add(kCircle));
  f.build.Add(kMark);
  if (k != nullptr) {
    f.build.Arc(*k, p);
    p.Name2 = k->Name;
  }
}

TEST(TokenMovement, RandomDrawOfZeroChoosesTheFirstOutputAndMakesNoCopy) {
  // The clock's one reading (the visit) seeds 0: the draw for the range 3 gives 0, taken as 1.
  RunFixture f(0);
  Fan(f, kCircle, 2);
  f.Run(MakeUnit({Main("CIRCLE1")}), 1);
  ASSERT_EQ(f.clock->Readings(), 1);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE2");
  EXPECT_TRUE(f.Token(1).Visible);
  EXPECT_EQ(f.run->Tokens().TokenCount(), 1);  // a plain move copies nothing
}

TEST(TokenMovement, WishBeyondTheOutputsIsNoDestinationAndRemovesTheToken) {
  RunFixture f;
  Fan(f, kOval, 2);
  f.Run(MakeUnit({Main("OVAL1")}, {{Header("S"), {"Install_Znak := 3;"}}}), 2);
  EXPECT_FALSE(f.Token(1).Visible);
  EXPECT_EQ(f.Token(1).NamePosicii, "OVAL1");
  EXPECT_EQ(f.El("OVAL1").Tag, 0);  // the queue counts the removal
  EXPECT_EQ(f.El("PEREXOD1").KolFishek, 1);
}

TEST(TokenMovement, AllOutputsOccupiedTriesAtMostTwoNPlusOneOutputs) {
  RunFixture f(5000);
  auto& c = f.build.Add(kCircle);
  auto& p = f.build.Add(kPerexod);
  auto& o1 = f.build.Add(kCircle);
  auto& o2 = f.build.Add(kCircle);
  auto& o3 = f.build.Add(kCircle);
  f.build.Add(kMark);
  f.build.Chain({&c, &p, &o1});
  f.build.Arc(p, o2);
  f.build.Arc(p, o3);
  f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE2"), Main("CIRCLE3"), Main("CIRCLE4")}), 1);
  // One reseed (the visit) and no function calls: the seed is the clock's only reading, then
  // one draw of step 2 and one draw of step 5 for each of the 2n + 1 = 7 attempts.
  ASSERT_EQ(f.clock->Readings(), 1);
  EXPECT_EQ(RandomSeed(), Lcg(5000, 1 + 7));
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE1");
}

TEST(TokenMovement, ResolutionTransitionClampsInstallPosition) {
  RunFixture f;
  auto& c = f.build.Add(kCircle);
  auto& k = f.build.Add(kKvad);
  auto& p = f.build.Add(kPerexod, 0, Header("P1"));
  auto& o1 = f.build.Add(kCircle);
  auto& o2 = f.build.Add(kCircle);
  f.build.Add(kMark);
  f.build.Chain({&c, &p, &o1});
  f.build.Arc(p, o2);
  f.build.Arc(k, p);
  p.Name2 = k.Name;
  f.Run(MakeUnit({Main("CIRCLE1")}, {{Header("P1"), {"Install_Position := 3;"}}}), 1);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE3");
}

TEST(TokenMovement, ResolutionTransitionAppliesItsProcedureToTheReadyToken) {
  RunFixture f;
  Fan(f, kCircle, 3, /*resolution=*/true);
  // Its own wish, set by the transition's built-ins, takes the token to output 3.
  f.Run(MakeUnit({Main("CIRCLE1")}, {{Header("P1"), {"Install_Znak := 3;", "Install_Size := r;"}}}), 1);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE4");
  EXPECT_EQ(f.Token(1).SizeFishka, " r");
  EXPECT_EQ(f.Token(1).Znashenie, -1);
}

// A resolution transition asking for copies, with outputs CIRCLE2, OVAL1, CIRCLE3 and the
// token sent to output 1.
struct CopyNet {
  RunFixture f;
  TimageS* queue = nullptr;
  explicit CopyNet(const std::vector<std::string>& procedure) {
    auto& c = f.build.Add(kCircle);
    auto& k = f.build.Add(kKvad);
    auto& p = f.build.Add(kPerexod, 0, Header("P1"));
    auto& o1 = f.build.Add(kCircle);
    queue = &f.build.Add(kOval);
    auto& o3 = f.build.Add(kCircle);
    f.build.Add(kMark);
    f.build.Chain({&c, &p, &o1});
    f.build.Arc(p, *queue);
    f.build.Arc(p, o3);
    f.build.Arc(k, p);
    p.Name2 = k.Name;
    body = procedure;
  }
  void Run(const std::vector<std::string>& mainLines) {
    f.Run(MakeUnit(mainLines, {{Header("P1"), body}}), 1);
  }
  std::vector<std::string> body;
};

TEST(TokenMovement, CopiesTakeTheTokensSizeAndSpentWishAndCountOnTheirOutputs) {
  CopyNet net({"Install_Position := 1;", "Create_Fishka;", "Install_Size := s7;"});
  net.Run({Main("CIRCLE1")});
  RunFixture& f = net.f;
  ASSERT_EQ(f.run->Tokens().TokenCount(), 3);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE2");
  for (int copy : {2, 3}) {
    EXPECT_EQ(f.Token(copy).SizeFishka, " s7") << copy;
    EXPECT_EQ(f.Token(copy).Znashenie, -1) << copy;
    EXPECT_EQ(f.Token(copy).TaktProc, 0) << copy;  // copies do not count as moved
  }
  EXPECT_EQ(f.Token(2).NamePosicii, "OVAL1");
  EXPECT_EQ(f.Token(3).NamePosicii, "CIRCLE3");
  EXPECT_EQ(net.queue->Tag, 1);
  for (const char* output : {"CIRCLE2", "OVAL1", "CIRCLE3"}) EXPECT_EQ(f.El(output).KolFishek, 1) << output;
}

TEST(TokenMovement, CopyRequestWithAnotherOutputOccupiedKeepsTheTokenButStillCopies) {
  CopyNet net({"Install_Position := 1;", "Create_Fishka;"});
  net.Run({Main("CIRCLE1"), Main("CIRCLE3")});  // token 2 holds output 3
  RunFixture& f = net.f;
  ASSERT_EQ(f.run->Tokens().TokenCount(), 3);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE1");
  EXPECT_EQ(f.Token(3).NamePosicii, "OVAL1");
}

TEST(TokenMovement, CopiesStopAtTheTokenLimit) {
  CopyNet net({"Install_Position := 1;", "Create_Fishka;"});
  net.f.largestTokenCount = 2;
  net.Run({Main("CIRCLE1")});
  EXPECT_NE(net.f.view.end, RunEnd::Completed);
  EXPECT_EQ(net.f.run->Tokens().TokenCount(), 2);
  EXPECT_NE(Cp1251ToUtf8(net.f.view.errorText).find("наибольшее допустимое число фишек (2)"), std::string::npos);
}

TEST(TokenMovement, CopyRequestCountsNoOutputWithoutAnElement) {
  // The second output names no element: it is no other free output, and gets no copy.
  RunFixture f;
  Fan(f, kCircle, 1, /*resolution=*/true);
  f.net.CreateArc(f.net.NextName(kArrow), {"PEREXOD1", "CIRCLE9"}, 0, 0, true, 2);
  f.Run(MakeUnit({Main("CIRCLE1")}, {{Header("P1"), {"Install_Position := 1;", "Create_Fishka;"}}}), 1);
  EXPECT_EQ(f.run->Tokens().TokenCount(), 1);
  EXPECT_EQ(f.Token(1).NamePosicii, "CIRCLE1");
  EXPECT_EQ(f.view.end, RunEnd::Completed);
}

struct CopyCase {
  int outputs;
  std::vector<std::string> tokens;  // where every token stands after takt 1
};

class CopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyTest, CreateFishkaWithoutValueCopiesToEveryOtherFreeOutput) {
  RunFixture f;
  auto& c = f.build.Add(kCircle);
  auto& k = f.build.Add(kKvad);
  auto& p = f.build.Add(kPerexod, 0, Header("P1"));
  f.build.Add(kMark);
  f.build.Chain({&c, &p});
  for (int i = 0; i < GetParam().outputs; ++i) f.build.Arc(p, f.build.Add(kCircle));
  f.build.Arc(k, p);
  p.Name2 = k.Name;
  f.Run(MakeUnit({Main("CIRCLE1")},
                 {{Header("P1"), {"Install_Position := 1;", "Create_Fishka;"}}}),
        1);
  std::vector<std::string> places;
  for (int i = 1; i <= f.run->Tokens().TokenCount(); ++i) places.push_back(f.Token(i).NamePosicii);
  EXPECT_EQ(places, GetParam().tokens);
  for (int i = 2; i <= f.run->Tokens().TokenCount(); ++i) EXPECT_EQ(f.Token(i).AdressExit, "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CopyTest,
    ::testing::Values(CopyCase{3, {"CIRCLE2", "CIRCLE3", "CIRCLE4"}},
                      CopyCase{1, {"CIRCLE1"}}));  // one output: never moves, no copy

struct JoinCase {
  int indexMainOfFirst;
  bool sumSize;
  std::string placeOf1, placeOf2;
  bool visible2;
  std::string size1;
};

class JoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinTest, JoinMovesTheMainTokenAndConsumesTheOthers) {
  RunFixture f;
  auto& in1 = f.build.Add(kCircle, 0, Header("A"));
  auto& in2 = f.build.Add(kCircle, 0, Header("B"));
  auto& p = f.build.Add(kPerexod, 0, Header("P1"));
  auto& out = f.build.Add(kCircle);
  f.build.Add(kMark);
  f.build.Chain({&in1, &p, &out});
  f.build.Arc(in2, p);
  in1.IndexMain = GetParam().indexMainOfFirst;
  std::vector<Procedure> procedures = {{Header("A"), {"Install_Size :=2;"}},
                                       {Header("B"), {"Install_Size :=3;"}}};
  if (GetParam().sumSize) procedures.push_back({Header("P1"), {"Sum_Size;"}});
  f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE2")}, procedures), 2);
  EXPECT_EQ(f.Token(1).NamePosicii, GetParam().placeOf1);
  EXPECT_EQ(f.Token(2).Visible, GetParam().visible2);
  EXPECT_EQ(f.Token(1).SizeFishka, GetParam().size1);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, JoinTest,
    ::testing::Values(JoinCase{1, false, "CIRCLE3", "CIRCLE2", false, "2"},
                      JoinCase{1, true, "CIRCLE3", "CIRCLE2", false, "23"},
                      JoinCase{0, false, "CIRCLE1", "CIRCLE2", true, "2"}));

TEST(TokenMovement, JoinWaitsForATokenOnEveryInput) {
  JoinNet net(kCircle);
  net.f.Run(MakeUnit({Main("CIRCLE1")}), 2);
  EXPECT_EQ(net.f.Token(1).NamePosicii, "CIRCLE1");
  EXPECT_TRUE(net.f.Token(1).Visible);
}

TEST(TokenMovement, JoinWaitsOnlyForItsPositionInputs) {
  // A transition feeding the join (a hand-edited arc) is an input that holds no tokens.
  JoinNet net(kCircle);
  net.f.build.Arc(net.f.build.Add(kPerexod), *net.join);
  net.f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE2")}), 1);
  EXPECT_EQ(net.f.Token(1).NamePosicii, "CIRCLE3");
  EXPECT_FALSE(net.f.Token(2).Visible);
}

TEST(TokenMovement, JoinAppliesTheDestinationsProcedureToTheMainToken) {
  JoinNet net(kCircle, Header("OUT"));
  net.f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE2")}, {{Header("OUT"), {"Install__Atrib[0] := joined;"}}}), 1);
  EXPECT_EQ(net.f.Token(1).NamePosicii, "CIRCLE3");
  EXPECT_EQ(net.f.Token(1).Atrib[0], "joined");
  EXPECT_EQ(net.f.El("CIRCLE3").KolFishek, 1);
}

TEST(TokenMovement, QueueFilledByAJoinTakesNoSecondTokenInThatTakt) {
  JoinNet net(kOval);
  auto& c3 = net.f.build.Add(kCircle);
  auto& p2 = net.f.build.Add(kPerexod);
  net.f.build.Chain({&c3, &p2, &net.f.El("OVAL1")});
  std::vector<std::string> places;
  net.f.view.onTakt = [&](int takt) {
    if (takt > 0) places.push_back(net.f.Token(1).NamePosicii + " " + net.f.Token(3).NamePosicii);
  };
  net.f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE2"), Main("CIRCLE3")}), 2);
  EXPECT_EQ(places, (std::vector<std::string>{"OVAL1 CIRCLE3", "OVAL1 OVAL1"}));
  EXPECT_EQ(net.f.El("OVAL1").Tag, 2);
}

TEST(TokenMovement, SinkTransitionRemovesTokensAfterItsDelayAndLowersTheQueue) {
  RunFixture f;
  auto& q = f.build.Add(kOval);
  auto& sink = f.build.Add(kPerexod, 2);
  f.build.Add(kMark);
  f.build.Chain({&q, &sink});
  std::vector<int> counts;
  f.view.onTakt = [&](int) { counts.push_back(f.El("OVAL1").Tag); };
  f.Run(MakeUnit({Main("OVAL1"), Main("OVAL1")}), 3);
  EXPECT_EQ(counts, (std::vector<int>{2, 2, 2, 0}));
  EXPECT_FALSE(f.Token(1).Visible);
  EXPECT_EQ(f.Token(1).SumZader, 2);
  EXPECT_EQ(f.Token(1).Zadergka, 0);
}

TEST(TokenMovement, DeleteFishkaOnAQueueFedStraightByAMarkCountsOneRemoval) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& q = f.build.Add(kOval, 0, Header("Q"));
  f.build.Arc(mark, q);
  f.Run(MakeUnit({}, {{Header("Q"), {"Delete_Fishka;"}}}), 2);
  EXPECT_EQ(f.El("OVAL1").Tag, 0);
  EXPECT_EQ(f.El("OVAL1").KolFishek, 2);
  EXPECT_FALSE(f.Token(1).Visible);
}

TEST(TokenMovement, DeleteFishkaOnArrivalPlacesNothingButStillMarksTheTakt) {
  RunFixture f;
  auto& q = f.build.Add(kOval);
  auto& p = f.build.Add(kPerexod);
  auto& c = f.build.Add(kCircle, 0, Header("C"));
  f.build.Add(kMark);
  f.build.Chain({&q, &p, &c});
  std::vector<std::string> states;
  f.view.onTakt = [&](int takt) {
    if (takt == 0) return;
    const auto& t = f.Token(takt);
    states.push_back(t.NamePosicii + " " + (t.Visible ? "visible" : "hidden") + " TaktProc " +
                     std::to_string(t.TaktProc) + ", queue " + std::to_string(q.Tag) +
                     ", CIRCLE1 TaktProc " + std::to_string(c.TaktProc) + " KolFishek " +
                     std::to_string(c.KolFishek));
  };
  f.Run(MakeUnit({Main("OVAL1"), Main("OVAL1")}, {{Header("C"), {"Delete_Fishka;"}}}), 2);
  EXPECT_EQ(states, (std::vector<std::string>{
                        "OVAL1 hidden TaktProc 1, queue 1, CIRCLE1 TaktProc 1 KolFishek 1",
                        "OVAL1 hidden TaktProc 2, queue 0, CIRCLE1 TaktProc 2 KolFishek 2"}));
}

TEST(TokenMovement, GeneratorMakesTokensAtPPlusOneAndItsMultiples) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& gen = f.build.Add(kPerexod, 2, Header("G"));
  auto& c = f.build.Add(kCircle);
  auto& p = f.build.Add(kPerexod);
  auto& c2 = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod);
  f.build.Chain({&mark, &gen, &c, &p, &c2, &sink});
  std::vector<int> created;
  f.view.onTakt = [&](int) { created.push_back(f.run->Tokens().TokenCount()); };
  f.Run(MakeUnit({}), 6);
  EXPECT_EQ(created, (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
  EXPECT_EQ(f.Token(1).AdressExit, "PEREXOD1");
}

TEST(TokenMovement, GeneratorWithDelayZeroReadsItsProcedureTwicePerTakt) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& gen = f.build.Add(kPerexod, 0, Header("G"));
  auto& c = f.build.Add(kCircle);  // no way on: the token made in takt 1 stays
  f.build.Chain({&mark, &gen, &c});
  std::vector<std::size_t> messages;
  f.view.onTakt = [&](int) { messages.push_back(f.view.CallsStarting("message").size()); };
  f.Run(MakeUnit({}, {{Header("G"), {"ShowMessage := Hello;"}}}), 2);
  // Takt 1: two readings of the generator and its built-ins on the new token; takt 2: the
  // target is occupied, no token, the two readings only.
  EXPECT_EQ(messages, (std::vector<std::size_t>{0, 3, 5}));
  EXPECT_EQ(f.run->Tokens().TokenCount(), 1);
  EXPECT_EQ(f.run->RunMessage(), "hello");
}

TEST(TokenMovement, TokensCreatedInATaktDoNotMoveInIt) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& c = f.build.Add(kCircle);
  auto& p = f.build.Add(kPerexod);
  auto& c2 = f.build.Add(kCircle);
  f.build.Chain({&mark, &c, &p, &c2});
  std::vector<std::string> place;
  f.view.onTakt = [&](int takt) {
    if (takt > 0) place.push_back(f.Token(1).NamePosicii);
  };
  f.Run(MakeUnit({}), 2);
  EXPECT_EQ(place, (std::vector<std::string>{"CIRCLE1", "CIRCLE2"}));
  EXPECT_EQ(f.run->Tokens().TokenCount(), 2);  // takt 2: CIRCLE1 was left, a new one came
}

TEST(Builtins, ReturnAdressOfTheThreeKindsOfToken) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& c = f.build.Add(kCircle);
  auto& k = f.build.Add(kKvad);
  auto& p = f.build.Add(kPerexod, 0, Header("P1"));
  auto& o1 = f.build.Add(kCircle, 0, Header("O"));
  auto& o2 = f.build.Add(kCircle, 0, Header("O"));
  auto& start = f.build.Add(kCircle, 0, Header("O"));
  f.build.Chain({&mark, &c, &p, &o1});
  f.build.Arc(p, o2);
  f.build.Arc(k, p);
  p.Name2 = k.Name;
  Settings.KolAtribFishki = 0;
  f.Run(MakeUnit({Main("CIRCLE4")}, {{Header("P1"), {"Install_Position := 1;", "Create_Fishka;"}},
                                     {Header("O"), {"Install__Atrib[0] := Return_Adress;"}}}),
        2);
  (void)start;
  EXPECT_EQ(f.Token(1).Atrib[0], "Create_One|CIRCLE4");
  EXPECT_EQ(f.Token(2).AdressExit, "CIRCLE1");  // from the mark
  EXPECT_EQ(f.Token(2).Atrib[0], "CIRCLE1");
  EXPECT_EQ(f.Token(3).Atrib[0], "");  // the copy
}

}  // namespace
}  // namespace kaldo::test
