/*
 * Checks the net queries in two ways: against a table of expected answers on one small hand-built
 * net, and against slow list scans on random nets. Show turns the different answer types into
 * text, so that one table can hold them. The expected strings depend on the order in which the
 * fixture creates its arcs, since the queries pick and sort arcs by their place in the net's list.
 * The scans in the nested namespace restate each query in its simplest form, and the random test
 * demands that both agree after many edits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "model/ModelQueries.h"
#include "model/Net.h"

namespace kaldo {
namespace {

// Slot 0 of a filled list is an empty string and iteration starts after it, which is why the
// expected texts open with "[,". Two names give "[,CIRCLE1,CIRCLE3]", while "[,]" is a list with
// one entry whose name is empty, not an empty list.
std::string Show(const TArrayStr& list) {
  if (list.High() == -1) return "empty";
  std::string text = "[" + list[0];
  for (const auto& name : list) text += "," + name;
  return text + "]";
}

std::string Show(const TimageS* element) { return element ? element->Name : "none"; }
std::string Show(const TLinia* arc) { return arc ? arc->Name : "none"; }
// With no arc either way the text is a bare "|".
std::string Show(const TNameArrowPos& arcs) { return arcs.out + "|" + arcs.in; }

// The net of the query examples: PEREXOD1 with arcs ARROW1 (first) and ARROW4 to CIRCLE1 and
// CIRCLE3; PEREXOD2 fed by CIRCLE1 (ARROW2), KVAD1 (ARROW3) and OVAL1 (ARROW5); CIRCLE2 and
// ARROW6 deleted; a self-loop ARROW7 on PEREXOD3; MARK1 feeding PEREXOD2 by ARROW8; PEREXOD4
// whose first arc ARROW10 has no head (it names no element), then ARROW11 to OVAL1, and which
// ARROW12 without a tail enters.
class QueryNet : public ::testing::Test {
 protected:
  // Creation order is part of the test data: ARROW1 must come before ARROW4 for the "earliest
  // wins" row to hold.
  void SetUp() override {
    for (const char* name : {"CIRCLE1", "CIRCLE2", "CIRCLE3", "KVAD1", "OVAL1", "MARK1",
                             "PEREXOD1", "PEREXOD2", "PEREXOD3", "CIRCLE4", "PEREXOD4", "x1"}) {
      net.CreateElement(name, 0, 0, true, false);
    }
    Arc("ARROW1", "PEREXOD1", "CIRCLE1");
    Arc("ARROW2", "CIRCLE1", "PEREXOD2");
    Arc("ARROW3", "KVAD1", "PEREXOD2");
    Arc("ARROW4", "PEREXOD1", "CIRCLE3");
    Arc("ARROW5", "OVAL1", "PEREXOD2");
    Arc("ARROW6", "CIRCLE2", "PEREXOD3");
    Arc("ARROW7", "PEREXOD3", "PEREXOD3");
    Arc("ARROW8", "MARK1", "PEREXOD2");
    // Both lookups are dereferenced unchecked, so they have to run while the objects are still
    // visible; a hidden one is no longer found.
    net.HideArc(*FindArc(net, "ARROW6"));
    net.HideElement(*FindElement(net, "CIRCLE2"));
    // A hidden element keeps its arcs when only its own flag is cleared.
    Arc("ARROW9", "CIRCLE4", "CIRCLE3");
    FindElement(net, "CIRCLE4")->Visible = false;
    // No CIRCLE9 is created, so this head stays unset; KVAD9 does the same for the tail of
    // ARROW12.
    Arc("ARROW10", "PEREXOD4", "CIRCLE9");
    Arc("ARROW11", "PEREXOD4", "OVAL1");
    Arc("ARROW12", "KVAD9", "PEREXOD4");
  }
  void Arc(const char* name, const char* tail, const char* head) {
    net.CreateArc(name, {tail, head}, 0, 0, true, 2);
  }
  // GoogleTest builds a new fixture for each test, so an element hidden in one test is visible
  // again in the next.
  Net net;
};

// Two empty-looking answers of NextElement differ: "-1" means no visible element or no arc out of
// it, "" means the first arc out exists but has no head.
TEST_F(QueryNet, AnswersTheTable) {
  struct Case {
    const char* query;
    // The net is passed as const and shared by the rows, so their order does not matter.
    std::function<std::string(const Net&)> run;
    std::string expected;
  };
  // Worked row, "inputs skip m k": the arcs into PEREXOD2 are read latest first as ARROW8, ARROW5,
  // ARROW3, ARROW2. MARK1 and KVAD1 are dropped for their kind, which leaves OVAL1 and CIRCLE1.
  const Case cases[] = {
      {"exact case", [](const Net& n) { return Show(FindElement(n, "circle1")); }, "none"},
      {"element found", [](const Net& n) { return Show(FindElement(n, "CIRCLE1")); }, "CIRCLE1"},
      {"arc letter", [](const Net& n) { return Show(FindElement(n, "ARROW1")); }, "none"},
      {"element letter", [](const Net& n) { return Show(FindArc(n, "CIRCLE1")); }, "none"},
      {"arc found", [](const Net& n) { return Show(FindArc(n, "ARROW4")); }, "ARROW4"},
      {"hidden arc", [](const Net& n) { return Show(FindArc(n, "ARROW6")); }, "none"},
      {"hidden element", [](const Net& n) { return Show(FindElement(n, "CIRCLE2")); }, "none"},
      {"empty name", [](const Net& n) { return Show(FindElement(n, "")); }, "none"},
      // An element of a hand-edited file whose name has no kind letter is never found.
      {"no kind letter", [](const Net& n) { return Show(FindElement(n, "x1")); }, "none"},
      {"arcs of unknown", [](const Net& n) { return Show(ArcsOf(n, "PEREXOD9")); }, "|"},
      {"outputs of unknown", [](const Net& n) { return Show(OutputsOf(n, "PEREXOD9", true)); }, "empty"},
      {"inputs of unknown", [](const Net& n) { return Show(InputsOf(n, "PEREXOD9", true)); }, "empty"},
      {"touching unknown", [](const Net& n) { return Show(TouchingArcs(n, "PEREXOD9")); }, "empty"},
      {"next of hidden", [](const Net& n) { return NextElement(n, "CIRCLE2"); }, "-1"},
      {"earliest wins", [](const Net& n) { return Show(ArcsOf(n, "PEREXOD1")); }, "ARROW1|"},
      {"both ways", [](const Net& n) { return Show(ArcsOf(n, "CIRCLE1")); }, "ARROW2|ARROW1"},
      {"self loop", [](const Net& n) { return Show(ArcsOf(n, "PEREXOD3")); }, "ARROW7|ARROW7"},
      {"next", [](const Net& n) { return NextElement(n, "PEREXOD1"); }, "CIRCLE1"},
      {"next none", [](const Net& n) { return NextElement(n, "CIRCLE3"); }, "-1"},
      {"next unknown", [](const Net& n) { return NextElement(n, "PEREXOD9"); }, "-1"},
      // An unset end is the name "" in every answer.
      {"next unset head", [](const Net& n) { return NextElement(n, "PEREXOD4"); }, ""},
      {"outputs unset head", [](const Net& n) { return Show(OutputsOf(n, "PEREXOD4", true)); },
       "[,,OVAL1]"},
      {"inputs unset tail", [](const Net& n) { return Show(InputsOf(n, "PEREXOD4", true)); }, "[,]"},
      {"unset head first", [](const Net& n) { return Show(ArcsOf(n, "PEREXOD4")); }, "ARROW10|ARROW12"},
      {"outputs heads", [](const Net& n) { return Show(OutputsOf(n, "PEREXOD1", true)); },
       "[,CIRCLE1,CIRCLE3]"},
      {"outputs arcs", [](const Net& n) { return Show(OutputsOf(n, "PEREXOD1", false)); },
       "[,ARROW1,ARROW4]"},
      {"inputs skip m k", [](const Net& n) { return Show(InputsOf(n, "PEREXOD2", true)); },
       "[,OVAL1,CIRCLE1]"},
      {"inputs arcs", [](const Net& n) { return Show(InputsOf(n, "PEREXOD2", false)); },
       "[,ARROW5,ARROW2]"},
      {"inputs hidden arc", [](const Net& n) { return Show(InputsOf(n, "PEREXOD3", true)); },
       "[,PEREXOD3]"},
      {"inputs from hidden tail", [](const Net& n) { return Show(InputsOf(n, "CIRCLE3", true)); },
       "[,CIRCLE4,PEREXOD1]"},
      {"no arcs out", [](const Net& n) { return Show(OutputsOf(n, "CIRCLE3", true)); }, "empty"},
      {"no arcs in", [](const Net& n) { return Show(InputsOf(n, "MARK1", true)); }, "empty"},
      {"empty name list", [](const Net& n) { return Show(OutputsOf(n, "", true)); }, "empty"},
      {"touching latest first", [](const Net& n) { return Show(TouchingArcs(n, "CIRCLE1")); },
       "[,ARROW2,ARROW1]"},
      {"touching self loop twice", [](const Net& n) { return Show(TouchingArcs(n, "PEREXOD3")); },
       "[,ARROW7,ARROW7]"},
      {"touching many", [](const Net& n) { return Show(TouchingArcs(n, "PEREXOD2")); },
       "[,ARROW8,ARROW5,ARROW3,ARROW2]"},
      {"kind exact name", [](const Net& n) { return Show(OutputsOf(n, "perexod1", true)); }, "empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(net), c.expected) << c.query;
}

TEST_F(QueryNet, ElementAtStaysWithinTheList) {
  const TArrayStr outputs = OutputsOf(net, "PEREXOD1", true);
  struct Case {
    int index;
    std::string expected;
  };
  // Slot 0 holds no element, so valid indexes start at 1; with two outputs, -1, 0 and 3 all have
  // to give null instead of reading outside the list.
  const Case cases[] = {{-1, "none"}, {0, "none"}, {1, "CIRCLE1"}, {2, "CIRCLE3"}, {3, "none"}};
  for (const auto& c : cases) EXPECT_EQ(Show(ElementAt(net, outputs, c.index)), c.expected) << c.index;
  const TArrayStr empty = OutputsOf(net, "CIRCLE3", true);
  EXPECT_EQ(empty.High(), -1);
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_EQ(ElementAt(net, empty, 1), nullptr);
  // A listed element deleted afterwards is not found any more.
  net.HideElement(*FindElement(net, "CIRCLE3"));
  // The list still holds the name CIRCLE3 in slot 2; the name is looked up at the time of the
  // call, so the hidden element gives null.
  EXPECT_EQ(ElementAt(net, outputs, 2), nullptr);
}

TEST(KindOf, ClassifiesByTheFirstLetter) {
  struct Case {
    std::string_view name;
    std::string kind;
  };
  // The literal "\xCA" "1" is split because a hex escape takes every hex digit after it and would
  // swallow the 1.
  const Case cases[] = {{"CIRCLE3", "c"}, {"Kvad1", "k"},   {"RabForm", "r"}, {"x1", ""},
                        {"1abc", ""},     {"", ""},         {"\xCA" "1", ""},  {"ARROW1", "a"},
                        {"oval", "o"},    {"MARK2", "m"},   {"p", "p"}};
  for (const auto& c : cases) EXPECT_EQ(KindOf(c.name), c.kind) << c.name;
  // An empty name has no first character, even where its text would go on.
  EXPECT_EQ(KindOf(std::string_view("CIRCLE1", 0)), "");
  // Two names without a kind both give "" and so count as the same kind.
  EXPECT_TRUE(SameKind("1", "x"));
  EXPECT_TRUE(SameKind("CIRCLE1", "circle9"));
  EXPECT_FALSE(SameKind("CIRCLE1", "KVAD1"));
}

// The queries written as the plain scans over the NetList: the indexed queries must give the
// same answers on any net, as objects are hidden, re-ended and added.
namespace scan {

// Keeps list order and tests only the arc's own flag, so an arc whose end element is hidden still
// counts, as ARROW9 from CIRCLE4 does. The pointers stay owned by the net.
std::vector<const TLinia*> VisibleArcs(const Net& net) {
  std::vector<const TLinia*> arcs;
  for (const auto& object : net.NetList()) {
    if (auto* arc = std::get_if<TLinia*>(&object); arc && (*arc)->Visible) arcs.push_back(*arc);
  }
  return arcs;
}
// An unset end matches no name, not even the empty one.
bool Is(const TimageS* end, std::string_view name) { return end && end->Name == name; }
std::string NameOf(const TimageS* end) { return end ? end->Name : ""; }

TNameArrowPos ArcsOf(const Net& net, std::string_view name) {
  TNameArrowPos result;
  if (name.empty()) return result;
  auto arcs = VisibleArcs(net);
  // Runs backwards and overwrites, so the earliest arc is the one left: for PEREXOD1, ARROW4 is
  // stored first and then replaced by ARROW1.
  for (auto at = arcs.rbegin(); at != arcs.rend(); ++at) {
    if (Is((*at)->Posicii1, name)) result.out = (*at)->Name;
    if (Is((*at)->Posicii2, name)) result.in = (*at)->Name;
  }
  return result;
}
std::string NextElement(const Net& net, std::string_view name) {
  // Checked first because a hidden element may still have visible arcs, yet must answer "-1".
  if (FindElement(net, name) == nullptr) return "-1";
  // Qualified, since argument-dependent lookup on the net would also bring in the query under
  // test.
  const std::string out = scan::ArcsOf(net, name).out;
  for (const TLinia* arc : VisibleArcs(net))
    if (arc->Name == out) return NameOf(arc->Posicii2);
  return "-1";
}
TArrayStr OutputsOf(const Net& net, std::string_view name, bool heads) {
  TArrayStr result;
  if (name.empty()) return result;
  // Outputs come in list order, unlike inputs and touching arcs, which come latest first.
  for (const TLinia* arc : VisibleArcs(net)) {
    if (Is(arc->Posicii1, name)) result.Add(heads ? NameOf(arc->Posicii2) : arc->Name);
  }
  return result;
}
TArrayStr InputsOf(const Net& net, std::string_view name, bool tails) {
  TArrayStr result;
  if (name.empty()) return result;
  auto arcs = VisibleArcs(net);
  for (auto at = arcs.rbegin(); at != arcs.rend(); ++at) {
    const std::string tail = NameOf((*at)->Posicii1);
    // An unset tail has the kind "" and is therefore kept, entering the list as an empty name.
    if (KindOf(tail) == "m" || KindOf(tail) == "k") continue;
    if (Is((*at)->Posicii2, name)) result.Add(tails ? tail : (*at)->Name);
  }
  return result;
}
TArrayStr TouchingArcs(const Net& net, std::string_view name) {
  TArrayStr result;
  if (name.empty()) return result;
  auto arcs = VisibleArcs(net);
  for (auto at = arcs.rbegin(); at != arcs.rend(); ++at) {
    // Two separate tests, so a self-loop is added twice.
    if (Is((*at)->Posicii1, name)) result.Add((*at)->Name);
    if (Is((*at)->Posicii2, name)) result.Add((*at)->Name);
  }
  return result;
}

}  // namespace scan

TEST(ModelQueriesIndex, AgreesWithPlainScansThroughEdits) {
  // The fixed seed repeats the same number sequence on each run. Compilers may still build
  // different nets from it, as the order in which function arguments draw their numbers is not
  // fixed.
  std::mt19937 random(12345);
  const char* kinds[] = {"KVAD", "CIRCLE", "OVAL", "MARK", "PEREXOD"};
  for (int round = 0; round < 20; ++round) {
    Net net;
    std::vector<TimageS*> elements;
    std::vector<TLinia*> arcs;
    // The list must not be empty, or the remainder divides by zero; the branches below ensure
    // that.
    auto pick = [&](auto& list) { return list[random() % list.size()]; };
    for (int step = 0; step < 120; ++step) {
      const int action = static_cast<int>(random() % 10);
      // The first three steps create elements whatever is drawn. After that 0-2 adds an element,
      // 3-6 an arc, 7 changes ends, 8 hides an arc and 9 hides an element; 7 and 8 also hide an
      // element while there are no arcs.
      if (elements.size() < 3 || action < 3) {
        elements.push_back(net.CreateElement(net.NextName(kinds[random() % 5]), 0, 0,
                                             random() % 8 != 0, false));
      } else if (action < 7) {
        arcs.push_back(net.CreateArc(net.NextName("ARROW"), {pick(elements)->Name, pick(elements)->Name},
                                     0, 0, random() % 8 != 0, 2));
      } else if (action == 7 && !arcs.empty()) {
        // Each end is cleared in about one case of four, which covers the unset ends.
        net.SetArcEnds(*pick(arcs), random() % 4 ? pick(elements) : nullptr,
                       random() % 4 ? pick(elements) : nullptr);
      } else if (action == 8 && !arcs.empty()) {
        net.HideArc(*pick(arcs));
      } else {
        // Hidden objects stay in the vectors and can be picked again, so the net has to keep them
        // allocated.
        net.HideElement(*pick(elements));
      }
    }
    // Hidden elements are queried too. The comparison runs once per round, after all 120 steps, so
    // a mismatch names the element but not the edit that caused it.
    for (const TimageS* element : elements) {
      const std::string& name = element->Name;
      EXPECT_EQ(ArcsOf(net, name), scan::ArcsOf(net, name)) << name;
      EXPECT_EQ(NextElement(net, name), scan::NextElement(net, name)) << name;
      EXPECT_EQ(OutputsOf(net, name, true), scan::OutputsOf(net, name, true)) << name;
      EXPECT_EQ(OutputsOf(net, name, false), scan::OutputsOf(net, name, false)) << name;
      EXPECT_EQ(InputsOf(net, name, true), scan::InputsOf(net, name, true)) << name;
      EXPECT_EQ(InputsOf(net, name, false), scan::InputsOf(net, name, false)) << name;
      EXPECT_EQ(TouchingArcs(net, name), scan::TouchingArcs(net, name)) << name;
    }
  }
}

}  // namespace
}  // namespace kaldo
