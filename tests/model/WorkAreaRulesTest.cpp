/*
 * Checks the editing rules of the working area: placing elements, drawing arcs with two clicks,
 * selecting, deleting, dragging, scrolling and keys. Most cases use a fixture with a Net and a
 * FakeHost. The rule functions change the net and tell the host about tool, pointer, inspected
 * object and repaints, and the tests then read both. Elements are addressed by issued names such
 * as CIRCLE1 or ARROW1, so the order of placing and joining matters. Deleted objects stay in the
 * net's list, hidden, and their numbers are not issued again.
 */
#include "model/WorkAreaRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "model/WorkAreaTestSupport.h"

namespace kaldo {
namespace {

class WorkAreaRulesTest : public ::testing::Test {
 protected:
  // Settings lives outside the fixture, new arcs take their colours and size from it, and the test
  // with the examples overwrites it. Without this reset those values would reach the next test.
  void SetUp() override { Settings = DefaultSettings(); }
  // The qualified name is needed: inside the class, plain Place would find this member and not the
  // free function it forwards to.
  TimageS& Place(const char* tool, int x, int y) { return kaldo::Place(net, host, tool, x, y); }
  TLinia* Join(const std::string& tail, const std::string& head) { return kaldo::Join(net, host, tail, head); }

  Net net;
  FakeHost host;
};

TEST_F(WorkAreaRulesTest, PlacingUsesTheToolOnceAndNamesByCounter) {
  TimageS& circle = Place("CIRCLE", 100, 80);
  EXPECT_EQ(circle.Name, "CIRCLE1");
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ((TPoint{circle.Left, circle.Top}), (TPoint{100, 80}));
  EXPECT_EQ(circle.PictureKind, "CIRCLE");
  EXPECT_EQ(host.tool, "ARROWSTOP");
  EXPECT_EQ(host.pointer, "normal");

  const std::size_t count = net.NetList().size();
  EXPECT_EQ(PlaceElement(net, host), "");  // the selection tool places nothing
  host.tool = "ARROW";
  EXPECT_EQ(PlaceElement(net, host), "");
  host.tool = "";
  EXPECT_EQ(PlaceElement(net, host), "");
  EXPECT_EQ(net.NetList().size(), count);

  Place("CIRCLE", 10, 10);
  DeleteElement(net, host, "CIRCLE2");
  EXPECT_EQ(Place("CIRCLE", 20, 20).Name, "CIRCLE3");  // a number is never issued twice
}

TEST_F(WorkAreaRulesTest, PlacingOverAHandEditedNameReportsAndKeepsTheNet) {
  net.CreateElement("circle1", 0, 0, true, false);  // a name the counter will issue again
  host.tool = "CIRCLE";
  const std::size_t count = net.NetList().size();
  // A text that is not empty is the report. The counter issues CIRCLE1, which clashes with circle1
  // because names are compared without regard to letter case, and the list keeps its length.
  EXPECT_NE(PlaceElement(net, host), "");
  EXPECT_EQ(net.NetList().size(), count);
}

TEST_F(WorkAreaRulesTest, ArcOverAHandEditedNameReportsAndKeepsTheNet) {
  Place("KVAD", 0, 0);
  Place("PEREXOD", 100, 0);
  net.CreateArc("arrow1", {"", ""}, kColourBlack, kColourBlack, false, 2);  // hidden, not counted
  const std::size_t count = net.NetList().size();
  host.tool = kToolArc;
  EXPECT_EQ(ArcToolClick(net, host, *FindElement(net, "KVAD1")), "");
  // The kind rules allow a resolution position to lead into a transition, so only the clash
  // between the issued ARROW1 and the existing arrow1 can stop this click. The pending arc and the
  // tool are reset after the failure just as after a success.
  EXPECT_NE(ArcToolClick(net, host, *FindElement(net, "PEREXOD1")), "");
  EXPECT_EQ(net.NetList().size(), count);
  EXPECT_EQ(FindElement(net, "PEREXOD1")->Name2, "");  // no link without its arc
  EXPECT_EQ(net.PendingArc, TToshki{});
  EXPECT_EQ(host.tool, "ARROWSTOP");
}

TEST_F(WorkAreaRulesTest, ArcForbiddenKindTable) {
  const char* tools[] = {"CIRCLE", "KVAD", "MARK", "OVAL", "PEREXOD"};
  // Two of each kind are placed so that the last check can take two different elements of one
  // kind. No arc is drawn, so only the kinds decide.
  for (const char* tool : tools) {
    Place(tool, 0, 0);
    Place(tool, 0, 0);
  }
  // tail \ head: c k m o p
  const char* kinds[] = {"CIRCLE1", "KVAD1", "MARK1", "OVAL1", "PEREXOD1"};
  // The table is not symmetric: KVAD1 may lead to PEREXOD1, but PEREXOD1 may not lead to KVAD1. A
  // mark leads only to a transition, yet can be reached from positions as well as from a
  // transition.
  const bool allowed[5][5] = {
      {false, false, true, false, true},   // c
      {false, false, true, false, true},   // k
      {false, false, false, false, true},  // m
      {false, false, true, false, true},   // o
      {true, false, true, true, false},    // p
  };
  for (int t = 0; t < 5; ++t)
    for (int h = 0; h < 5; ++h)
      EXPECT_EQ(ArcForbidden(net, kinds[t], kinds[h]), !allowed[t][h]) << kinds[t] << " -> " << kinds[h];
  // The diagonal above joins an element to itself; this pair shows that two separate elements of
  // one kind are refused too.
  EXPECT_TRUE(ArcForbidden(net, "CIRCLE1", "CIRCLE2"));
}

// Every refused pair of the kind table gets the reason of the first rule that refuses it.
TEST_F(WorkAreaRulesTest, RefusalReasonsOfTheKindTable) {
  for (const char* tool : {"CIRCLE", "KVAD", "MARK", "OVAL", "PEREXOD"}) Place(tool, 0, 0);
  using R = ArcRefusal;
  const char* kinds[] = {"CIRCLE1", "KVAD1", "MARK1", "OVAL1", "PEREXOD1"};
  // tail \ head: c k m o p
  const R reasons[5][5] = {
      {R::SameKind, R::PositionsNeedTransition, R::None, R::PositionsNeedTransition, R::None},
      {R::PositionsNeedTransition, R::SameKind, R::None, R::PositionsNeedTransition, R::None},
      {R::MarkOnlyToTransition, R::MarkOnlyToTransition, R::SameKind, R::MarkOnlyToTransition, R::None},
      {R::PositionsNeedTransition, R::PositionsNeedTransition, R::None, R::SameKind, R::None},
      {R::None, R::TransitionIntoResolution, R::None, R::None, R::SameKind},
  };
  for (int t = 0; t < 5; ++t) {
    for (int h = 0; h < 5; ++h) {
      SCOPED_TRACE(std::string(kinds[t]) + " -> " + kinds[h]);
      EXPECT_EQ(ArcRefusalOf(net, kinds[t], kinds[h]), reasons[t][h]);
      // The text is empty exactly when nothing is refused, so a new refusal reason without a text
      // of its own fails here.
      EXPECT_EQ(ArcRefusalText(reasons[t][h], kinds[t], kinds[h]).empty(), reasons[t][h] == R::None);
    }
  }
  EXPECT_EQ(ArcRefusalText(R::MarkOnlyToTransition, "MARK1", "CIRCLE1"),
            Utf8ToCp1251("Маркер может быть соединён только с переходом"));
}

// Rules 2 and 3 speak of the element that already has its arc; the rule order decides when two
// rules would refuse.
TEST_F(WorkAreaRulesTest, RefusalReasonsOfTakenEnds) {
  Place("CIRCLE", 0, 0);
  Place("OVAL", 0, 0);
  Place("KVAD", 0, 0);
  Place("KVAD", 0, 0);
  Place("PEREXOD", 0, 0);
  Place("PEREXOD", 0, 0);
  // After these three arcs CIRCLE1 and KVAD1 have their outgoing arc, OVAL1 has its incoming one,
  // and PEREXOD2 has its resolution position. PEREXOD1 has an incoming arc from CIRCLE1 but no
  // resolution position, which is why KVAD2 may still be joined to it in the last row.
  ASSERT_NE(Join("CIRCLE1", "PEREXOD1"), nullptr);
  ASSERT_NE(Join("PEREXOD1", "OVAL1"), nullptr);
  ASSERT_NE(Join("KVAD1", "PEREXOD2"), nullptr);
  struct Case {
    const char* tail;
    const char* head;
    ArcRefusal refusal;
    const char* named;  // the element the reason names
  };
  const Case cases[] = {
      {"CIRCLE1", "PEREXOD2", ArcRefusal::TailHasOutgoing, "CIRCLE1"},
      {"PEREXOD2", "OVAL1", ArcRefusal::HeadHasIncoming, "OVAL1"},
      {"KVAD2", "PEREXOD2", ArcRefusal::SecondResolution, "PEREXOD2"},
      {"CIRCLE1", "CIRCLE1", ArcRefusal::SameKind, nullptr},  // rule 1 before rule 2
      {"KVAD1", "PEREXOD1", ArcRefusal::TailHasOutgoing, "KVAD1"},  // rule 2 before rule 3
      {"KVAD2", "PEREXOD1", ArcRefusal::None, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + " -> " + c.head);
    EXPECT_EQ(ArcRefusalOf(net, c.tail, c.head), c.refusal);
    EXPECT_EQ(ArcForbidden(net, c.tail, c.head), c.refusal != ArcRefusal::None);
    if (c.named) {
      EXPECT_NE(ArcRefusalText(c.refusal, c.tail, c.head).find(c.named), std::string::npos);
    }
  }
}

TEST_F(WorkAreaRulesTest, OneArcEachWayPerPositionAnyNumberPerTransition) {
  Place("CIRCLE", 0, 0);
  Place("CIRCLE", 0, 0);
  Place("OVAL", 0, 0);
  Place("PEREXOD", 0, 0);
  Place("PEREXOD", 0, 0);
  TLinia* first = Join("CIRCLE1", "PEREXOD1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name, "ARROW1");
  EXPECT_EQ(first->Size, 2);
  EXPECT_EQ(first->Color, Settings.ColorLinia);
  EXPECT_EQ(first->SellectColor, Settings.ColorLiniaSellect);
  EXPECT_EQ(Join("CIRCLE1", "PEREXOD2"), nullptr);  // one outgoing arc per position
  EXPECT_NE(Join("PEREXOD1", "CIRCLE2"), nullptr);
  EXPECT_NE(Join("PEREXOD1", "OVAL1"), nullptr);
  EXPECT_EQ(Join("PEREXOD2", "OVAL1"), nullptr);  // one incoming arc per position
  // Refused attempts are not counted: of the five joins so far, three made an arc.
  EXPECT_EQ(net.KolArrow, 3);
  // Deleting the arc frees the position again.
  DeleteArc(net, host, "ARROW1");
  EXPECT_NE(Join("CIRCLE1", "PEREXOD2"), nullptr);
}

TEST_F(WorkAreaRulesTest, RefusedAndCreatedPairsInAnEmptyNet) {
  struct Case {
    const char* tailTool;
    const char* headTool;
    const char* tail;
    const char* head;
    bool created;
  };
  const Case cases[] = {
      {"CIRCLE", "OVAL", "CIRCLE1", "OVAL1", false},   {"PEREXOD", "KVAD", "PEREXOD1", "KVAD1", false},
      {"MARK", "CIRCLE", "MARK1", "CIRCLE1", false},   {"CIRCLE", "CIRCLE", "CIRCLE1", "CIRCLE2", false},
      {"MARK", "PEREXOD", "MARK1", "PEREXOD1", true},  {"CIRCLE", "MARK", "CIRCLE1", "MARK1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + " -> " + c.head);
    // A new net for each row starts the numbering at 1 and leaves no earlier arcs. CIRCLE2
    // therefore exists only in the row that places two circles.
    Net fresh;
    FakeHost freshHost;
    kaldo::Place(fresh, freshHost, c.tailTool, 0, 0);
    kaldo::Place(fresh, freshHost, c.headTool, 50, 0);
    EXPECT_EQ(kaldo::Join(fresh, freshHost, c.tail, c.head) != nullptr, c.created);
    EXPECT_EQ(freshHost.tool, "ARROWSTOP");  // refused or created, the palette returns
    EXPECT_EQ(fresh.PendingArc, TToshki{});
    EXPECT_EQ(freshHost.pointer, "normal");
  }
}

TEST_F(WorkAreaRulesTest, ResolutionPositionLinksItsTransition) {
  Place("KVAD", 0, 0);
  Place("KVAD", 0, 50);
  Place("PEREXOD", 100, 0);
  TLinia* arc = Join("KVAD1", "PEREXOD1");
  ASSERT_NE(arc, nullptr);
  // The link is stored in the transition, as the name of its resolution position. Deleting the
  // position has to clear this field, or the transition would go on refusing another one.
  EXPECT_EQ(FindElement(net, "PEREXOD1")->Name2, "KVAD1");
  EXPECT_EQ(host.focused, std::vector<std::string>{"PEREXOD1"});
  EXPECT_EQ(Join("KVAD2", "PEREXOD1"), nullptr);  // one resolution position per transition
  EXPECT_TRUE(ArcForbidden(net, "KVAD2", "PEREXOD1"));

  // DeleteInspected takes its target from the name the inspector shows, not from the selection.
  host.shown = "KVAD1";
  DeleteInspected(net, host);
  EXPECT_EQ(FindElement(net, "KVAD1"), nullptr);
  EXPECT_EQ(FindElement(net, "PEREXOD1")->Name2, "");
  // The pointer can still be read after the deletion because the arc is hidden and not destroyed.
  // Both its ends are cleared, so it no longer points to any element.
  EXPECT_FALSE(arc->Visible);
  EXPECT_EQ(arc->Posicii1, nullptr);
  EXPECT_EQ(arc->Posicii2, nullptr);
  EXPECT_NE(Join("KVAD2", "PEREXOD1"), nullptr);  // the transition is free again
}

TEST_F(WorkAreaRulesTest, ArcToolStates) {
  Place("CIRCLE", 0, 0);
  Place("PEREXOD", 100, 0);
  Place("PEREXOD", 200, 0);
  TimageS& circle = *FindElement(net, "CIRCLE1");
  host.tool = kToolArc;
  // The first click only stores the tail in PendingArc and changes the pointer. The arc is made by
  // a later click on a different element, which also clears the pending state.
  ArcToolClick(net, host, circle);
  EXPECT_EQ(net.PendingArc, (TToshki{"CIRCLE1", ""}));
  EXPECT_EQ(host.pointer, "arc-start c");
  ArcToolClick(net, host, circle);  // the same element again: still waiting
  EXPECT_EQ(net.PendingArc, (TToshki{"CIRCLE1", ""}));
  EXPECT_EQ(host.tool, "ARROW");
  ArcToolClick(net, host, *FindElement(net, "PEREXOD2"));
  ASSERT_NE(FindArc(net, "ARROW1"), nullptr);
  EXPECT_EQ(FindArc(net, "ARROW1")->Posicii2->Name, "PEREXOD2");
  EXPECT_EQ(net.PendingArc, TToshki{});

  // A press on an element with a placing tool cancels the tool and the pending arc.
  host.tool = kToolArc;
  ArcToolClick(net, host, *FindElement(net, "PEREXOD1"));
  // With the tail PEREXOD1 already stored, the press on the circle would be a second click. Under
  // a placing tool it draws nothing and drops the stored tail.
  host.tool = "OVAL";
  ArcToolClick(net, host, circle);
  EXPECT_EQ(net.PendingArc, TToshki{});
  EXPECT_EQ(host.tool, "ARROWSTOP");
  EXPECT_EQ(host.pointer, "normal");
}

TEST_F(WorkAreaRulesTest, ArcStartPointerFollowsTheTailKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"KVAD", "k"}, {"OVAL", "o"}, {"CIRCLE", "c"}, {"PEREXOD", "p"}, {"MARK", "m"}};
  for (auto [tool, kind] : cases) {
    TimageS& element = Place(tool, 0, 0);
    // The click has to count as the first one. A tail left over from the turn before would make it
    // the second click of an arc, and the pointer would not show this element's kind.
    net.PendingArc = {};
    host.tool = kToolArc;
    ArcToolClick(net, host, element);
    EXPECT_EQ(host.pointer, std::string("arc-start ") + kind);
  }
}

TEST_F(WorkAreaRulesTest, SelectingArcsAndElements) {
  // Two arcs crossing at (50, 50).
  Place("CIRCLE", 0, 0);
  Place("PEREXOD", 100, 80);
  // The circle is 28 high, so subtracting 14 puts its centre at y = 100.
  Place("CIRCLE", 0, 100 - 14);
  Place("PEREXOD", 100, -20);
  TLinia* first = Join("CIRCLE1", "PEREXOD1");
  TLinia* second = Join("CIRCLE2", "PEREXOD2");
  ASSERT_TRUE(first && second);
  // Centres as the working area stores them when it paints.
  for (TLinia* arc : {first, second}) {
    const auto centres = CentresOf(*arc);
    arc->PosiciiX1 = centres->x1, arc->PosiciiY1 = centres->y1;
    arc->PosiciiX2 = centres->x2, arc->PosiciiY2 = centres->y2;
  }
  // The first line runs from about (14, 14) to (102, 102) and the second from about (14, 100) to
  // (102, 2). At x = 55 they are at y = 55 and about 54.3, so both lie within the tolerance.
  const int crossX = 55, crossY = 55;  // both lines pass within 2 pixels of this point
  ASSERT_TRUE(ArcHit(crossX, crossY, 2, {first->PosiciiX1, first->PosiciiY1, first->PosiciiX2, first->PosiciiY2}));
  ASSERT_TRUE(ArcHit(crossX, crossY, 2, {second->PosiciiX1, second->PosiciiY1, second->PosiciiX2, second->PosiciiY2}));
  // Both arcs under the point become selected, but only the first is returned and shown in the
  // inspector.
  EXPECT_EQ(SelectArcAt(net, host, crossX, crossY), first);
  EXPECT_TRUE(first->Down && second->Down);
  EXPECT_EQ(host.shown, "ARROW1");

  // A miss is not ignored: it clears the arc selection and sets the inspector back to RabForm, the
  // working area.
  EXPECT_EQ(SelectArcAt(net, host, 0, 300), nullptr);
  EXPECT_FALSE(first->Down || second->Down);
  EXPECT_EQ(host.shown, "RabForm");

  TimageS* circle = FindElement(net, "CIRCLE2");
  // Earlier steps have asked for repaints too, so the count is compared with its value just before
  // the call.
  const int repaints = host.repaints;
  SelectElement(net, host, circle);
  EXPECT_TRUE(circle->Down);
  EXPECT_FALSE(FindElement(net, "CIRCLE1")->Down);
  EXPECT_EQ(host.shown, "CIRCLE2");
  EXPECT_EQ(host.repaints, repaints + 1);
  SelectElement(net, host, nullptr);
  EXPECT_FALSE(circle->Down);
}

TEST_F(WorkAreaRulesTest, PressOnAnElementAndShiftToggle) {
  TimageS& a = Place("CIRCLE", 0, 0);
  TimageS& b = Place("OVAL", 50, 0);
  TimageS& c = Place("PEREXOD", 100, 0);
  EXPECT_EQ(SelectionOfPress(net, a, false), PressSelection::Only);
  SelectElement(net, host, &a);
  EXPECT_EQ(SelectionOfPress(net, a, false), PressSelection::Only);  // the one selected stays alone
  ToggleElement(net, host, b);
  EXPECT_EQ(host.shown, "OVAL1");
  EXPECT_EQ(SelectedElements(net), (std::vector<TimageS*>{&a, &b}));
  // A press without Shift on one of several selected elements leaves the selection alone. A press
  // on the unselected c would replace it, and with Shift would add to it.
  EXPECT_EQ(SelectionOfPress(net, a, false), PressSelection::Keep);
  EXPECT_EQ(SelectionOfPress(net, c, false), PressSelection::Only);
  EXPECT_EQ(SelectionOfPress(net, c, true), PressSelection::Toggle);
  // Leaving the selection: the inspector never keeps naming an element that is not selected.
  ToggleElement(net, host, b);
  EXPECT_EQ(host.shown, "CIRCLE1");
  ToggleElement(net, host, a);
  EXPECT_EQ(host.shown, "RabForm");
  EXPECT_TRUE(SelectedElements(net).empty());
}

TEST_F(WorkAreaRulesTest, RubberBandSelectsWhatItTouches) {
  TimageS& circle = Place("CIRCLE", 0, 0);        // 28 x 28
  TimageS& perexod = Place("PEREXOD", 100, 0);    // 4 x 45
  TimageS& oval = Place("OVAL", 200, 200);
  struct Case {
    TRect band;
    bool add;
    std::vector<TimageS*> selected;
    std::string shown;
  };
  // The right and bottom edges of a band are exclusive. The circle covers columns 0 to 27 and the
  // transition starts at 100, so a band from 27 to 101 touches both, while one from 28 to 100
  // touches neither.
  const Case cases[] = {
      {{27, 27, 101, 28}, false, {&circle, &perexod}, "PEREXOD1"},  // touching the corner pixels
      {{28, 0, 100, 100}, false, {}, "PEREXOD1"},                      // between them: none, shown kept
      {{190, 190, 210, 210}, true, {&oval}, "OVAL1"},
      {{0, 0, 5, 5}, true, {&circle, &oval}, "CIRCLE1"},
  };
  // The rows build on each other: the last one adds the circle to the oval selected by the row
  // before it. The selection is listed in the order of the net, so the circle comes first although
  // it was added later.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band.left);
    SelectElementsIn(net, host, c.band, c.add);
    EXPECT_EQ(SelectedElements(net), c.selected);
    EXPECT_EQ(host.shown, c.shown);
  }
}

// Delete takes two or more selected elements, each with its arcs; with one or none selected it
// deletes the object the inspector names, as before.
TEST_F(WorkAreaRulesTest, DeleteTakesTheSelectionOfSeveral) {
  Place("CIRCLE", 0, 0);
  Place("CIRCLE", 0, 50);
  Place("PEREXOD", 100, 0);
  Place("OVAL", 200, 0);
  ASSERT_NE(Join("CIRCLE1", "PEREXOD1"), nullptr);
  ASSERT_NE(Join("PEREXOD1", "OVAL1"), nullptr);
  SelectElement(net, host, FindElement(net, "CIRCLE2"));
  // RabForm is no element, so with CIRCLE2 as the only selected one there is nothing to delete.
  host.shown = "RabForm";
  DeleteSelectedOrInspected(net, host);
  EXPECT_NE(FindElement(net, "CIRCLE2"), nullptr);  // one selected: the inspector decides
  ToggleElement(net, host, *FindElement(net, "PEREXOD1"));
  // The inspector names an element outside the selection. OVAL1 has to survive, because with two
  // selected elements the inspector no longer decides.
  host.shown = "OVAL1";
  DeleteSelectedOrInspected(net, host);
  EXPECT_EQ(FindElement(net, "CIRCLE2"), nullptr);
  EXPECT_EQ(FindElement(net, "PEREXOD1"), nullptr);
  EXPECT_NE(FindElement(net, "OVAL1"), nullptr);
  EXPECT_EQ(FindArc(net, "ARROW1"), nullptr);
  // ARROW2 goes with PEREXOD1 although its other end, OVAL1, stays: losing one end is enough.
  EXPECT_EQ(FindArc(net, "ARROW2"), nullptr);
}

TEST_F(WorkAreaRulesTest, DeletingHidesElementWithItsArcs) {
  Place("CIRCLE", 0, 0);
  Place("PEREXOD", 100, 0);
  Place("CIRCLE", 200, 0);
  Place("MARK", 0, 100);
  Join("CIRCLE1", "PEREXOD1");
  Join("PEREXOD1", "CIRCLE2");
  Join("CIRCLE2", "MARK1");
  DeleteElement(net, host, "PEREXOD1");
  // Looking it up by name no longer finds a deleted element, so it is taken from the list by its
  // position; it was the second object placed.
  TimageS* perexod = std::get<TimageS*>(net.NetList()[1]);
  EXPECT_FALSE(perexod->Visible);
  EXPECT_EQ((TPoint{perexod->Left, perexod->Top}), (TPoint{-30, -30}));
  EXPECT_EQ(perexod->PictureKind, "");
  EXPECT_EQ(FindArc(net, "ARROW1"), nullptr);
  EXPECT_EQ(FindArc(net, "ARROW2"), nullptr);
  EXPECT_NE(FindArc(net, "ARROW3"), nullptr);
  // Four elements and three arcs, counting the deleted transition and its two arcs.
  EXPECT_EQ(net.NetList().size(), 7u);  // nothing leaves the list
  EXPECT_EQ(Place("PEREXOD", 0, 0).Name, "PEREXOD2");

  // The working area in the inspector, or a name that no longer exists: nothing happens.
  for (const char* name : {"RabForm", "PEREXOD1", "ARROW1", ""}) {
    // The deleted PEREXOD1 and ARROW1 are still in the list, so their names must be treated as
    // unknown and not be deleted a second time.
    host.shown = name;
    DeleteInspected(net, host);
  }
  EXPECT_NE(FindElement(net, "CIRCLE1"), nullptr);
  host.shown = "ARROW3";
  DeleteInspected(net, host);
  EXPECT_EQ(FindArc(net, "ARROW3"), nullptr);
  EXPECT_EQ(host.shown, "RabForm");  // the arc selection was refreshed
}

// Found by the editing fuzz target: an arc begun at an element that was deleted before its
// second click ended at the deleted element, visible, drawn from (-30, -30).
TEST_F(WorkAreaRulesTest, DeletingTheStartOfAnArcBeingDrawnForgetsTheArc) {
  // Both kinds of start are tried because they differ at the next click: PEREXOD1 to CIRCLE2 is an
  // allowed pair and would really create an arc if the old tail were kept, while CIRCLE1 to
  // CIRCLE2 would be refused anyway.
  for (const char* deleted : {"CIRCLE1", "PEREXOD1"}) {
    SCOPED_TRACE(deleted);
    Net fresh;
    kaldo::Place(fresh, host, "CIRCLE", 0, 0);
    kaldo::Place(fresh, host, "PEREXOD", 100, 0);
    kaldo::Place(fresh, host, "CIRCLE", 200, 0);
    host.tool = kToolArc;
    ASSERT_EQ(ArcToolClick(fresh, host, *FindElement(fresh, deleted)), "");
    DeleteElement(fresh, host, deleted);
    EXPECT_EQ(fresh.PendingArc, TToshki{});
    host.tool = kToolArc;
    // With the tail forgotten this is a first click again: no arc appears and CIRCLE2 waits as the
    // new tail.
    ASSERT_EQ(ArcToolClick(fresh, host, *FindElement(fresh, "CIRCLE2")), "");
    EXPECT_EQ(fresh.ArcCount(), 0u);
    EXPECT_EQ(fresh.PendingArc, (TToshki{"CIRCLE2", ""}));
  }
}

// Every example is a net a user can draw: its elements placed with the palette, its arcs drawn
// with the arc tool under the kind rules, in the order the file holds them, give the same file.
TEST_F(WorkAreaRulesTest, EveryExampleCanBeDrawnAgainByHand) {
  for (const char* example : {"bank", "router", "assembly", "generator", "attributes"}) {
    SCOPED_TRACE(example);
    const std::string path = std::string(KALDO_EXAMPLES) + "/" + example + ".ALF";
    Net loaded;
    NoProgress progress;
    ASSERT_TRUE(LoadModelFile(path, loaded, progress).Ok());
    Net drawn;
    FakeHost user;
    // Elements come in a first pass of their own, because an arc can be joined only when both its
    // ends exist under their final names.
    for (const NetObject& object : loaded.NetList()) {
      if (TimageS* const* element = std::get_if<TimageS*>(&object)) {
        const TimageS& e = **element;
        ASSERT_TRUE(e.Visible) << e.Name;
        TimageS& placed = kaldo::Place(drawn, user, e.PictureKind.c_str(), e.Left, e.Top);
        // The names must agree here, since the second pass finds the ends of the arcs by the names
        // in the loaded net.
        ASSERT_EQ(placed.Name, e.Name);
        placed.Parametr = e.Parametr;  // what the inspector sets
        placed.IndexMain = e.IndexMain;
        placed.ProcNameOnChange = e.ProcNameOnChange;
      }
    }
    for (const NetObject& object : loaded.NetList()) {
      if (TLinia* const* arc = std::get_if<TLinia*>(&object)) {
        const TLinia& a = **arc;
        ASSERT_TRUE(a.Visible && a.Posicii1 && a.Posicii2) << a.Name;
        // Join accepts no colours or size; a new arc copies them from Settings. They are therefore
        // set to the loaded arc's values before each join.
        Settings.ColorLinia = a.Color;
        Settings.ColorLiniaSellect = a.SellectColor;
        Settings.SizeArrow_Default = a.Size;
        const TLinia* joined = kaldo::Join(drawn, user, a.Posicii1->Name, a.Posicii2->Name);
        ASSERT_NE(joined, nullptr) << "the working area refuses " << a.Name << ": "
                                   << a.Posicii1->Name << " -> " << a.Posicii2->Name;
        EXPECT_EQ(joined->Name, a.Name);
      }
    }
    // Binary mode prevents any conversion of line ends, so the comparison below is between the
    // exact bytes.
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(ModelFileBytes(drawn, {}, progress), bytes);
  }
}

TEST(DragArithmetic, MovesByThePointersTotalMovement) {
  TimageS element;
  element.Left = 40;
  element.Top = 60;
  element.Width = 28;
  element.Height = 28;
  element.DropMia = true;
  DragState drag;
  DragStart(drag, element, true, {5, 6});
  EXPECT_TRUE(drag.dragging);
  DragMove(drag, {15, 10});
  DragMove(drag, {25, 36});
  // The pointer ended 20 to the right of and 30 below the press at (5, 6), so the rectangle starts
  // at (60, 90). The stop at (15, 10) leaves no trace, because the movement is measured from the
  // press and not added up move by move.
  EXPECT_EQ(drag.rect, (TRect{60, 90, 88, 118}));
  const auto moved = DragRelease(drag, element, true, {25, 36});
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, (TPoint{60, 90}));
  EXPECT_FALSE(drag.dragging);
}

TEST(DragArithmetic, CasesThatDoNotMove) {
  TimageS element;
  element.Left = 40;
  element.Top = 60;
  element.Width = 28;
  element.Height = 28;
  element.DropMia = true;
  struct Case {
    const char* what;
    TPoint to;
    bool leftRelease;
    bool dropMia;
    bool moves;
  };
  // A drop counts only if both coordinates end above 0. Moving left by 40 ends at exactly 0 and is
  // dropped, while (-39, -59) ends at (1, 1) and is accepted.
  const Case cases[] = {{"left ends at 0", {-40, 10}, true, true, false},
                        {"top ends at 0", {10, -60}, true, true, false},
                        {"right button", {10, 10}, false, true, false},
                        {"not draggable", {10, 10}, true, false, false},
                        {"just off 0", {-39, -59}, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragState drag;
    DragStart(drag, element, true, {0, 0});
    DragMove(drag, c.to);
    // The flag changes only after the drag has begun, so this row checks that the release looks at
    // it again. It is set back below because the rows share one element.
    element.DropMia = c.dropMia;
    EXPECT_EQ(DragRelease(drag, element, c.leftRelease, c.to).has_value(), c.moves);
    element.DropMia = true;
  }
  DragState none;
  DragStart(none, element, false, {3, 3});  // only the left button drags
  EXPECT_FALSE(none.dragging);
}

TEST(ScrollStep, KeysAndWheel) {
  struct Case {
    int position;
    bool forward;
    int step;
    int result;
  };
  // A move covers the step plus one: 100 with step 10 gives 111, and step 0 still moves by 1. A
  // move that would pass 32000 is refused whole and not shortened: 31989 reaches 32000, but 31990
  // stays. At 0 a step back does nothing, while from 5 it can reach -6.
  const Case cases[] = {
      {0, true, 0, 1},  {0, false, 0, 0},   {5, false, 10, -6}, {100, true, 10, 111},
      {100, false, 0, 99}, {31999, true, 1, 31999}, {31990, true, 10, 31990}, {31989, true, 10, 32000}, {32000, true, 0, 32000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrollStep(c.position, c.forward, c.step), c.result)
        << c.position << (c.forward ? " forward" : " back") << " step " << c.step;
}

TEST(ScrollElements, MovesVisibleElementsAgainstTheScroll) {
  Net net;
  TimageS* shown = net.CreateElement("CIRCLE1", 100, 80, true, false);
  TimageS* hidden = net.CreateElement("CIRCLE2", -30, -30, false, false);
  // Scrolling right by 10 and up by 5 moves the visible element from (100, 80) to (90, 85). The
  // hidden one keeps (-30, -30), the place where deleted elements are put.
  ScrollElements(net, 10, -5);
  EXPECT_EQ((TPoint{shown->Left, shown->Top}), (TPoint{90, 85}));
  EXPECT_EQ((TPoint{hidden->Left, hidden->Top}), (TPoint{-30, -30}));
}

TEST(EventProcedureHeader, RunsTheWordsTogether) {
  EXPECT_EQ(EventProcedureHeader("CIRCLE1", "OnChange"),
            "Procedure CIRCLE1OnChange(NameComponent:TComponent);");
}

TEST(StepsOfKey, ArrowsScrollDeleteDeletesEveryOtherKeyDeselectsWithoutCtrl) {
  using Scroll = WorkAreaKeySteps::Scroll;
  struct Case {
    WorkAreaKey key;
    bool ctrl;
    WorkAreaKeySteps steps;
  };
  // The steps are the scroll direction, then whether to delete, then whether to deselect. Arrow
  // keys scroll with or without Ctrl and leave the selection alone.
  const Case cases[] = {
      {WorkAreaKey::Down, false, {Scroll::VerticalForward, false, false}},
      {WorkAreaKey::Up, true, {Scroll::VerticalBack, false, false}},
      {WorkAreaKey::Right, false, {Scroll::HorizontalForward, false, false}},
      {WorkAreaKey::Left, false, {Scroll::HorizontalBack, false, false}},
      {WorkAreaKey::Delete, false, {Scroll::None, true, true}},
      {WorkAreaKey::Delete, true, {Scroll::None, true, false}},  // Ctrl+Delete keeps the selection
      {WorkAreaKey::Other, false, {Scroll::None, false, true}},  // F9 and letters deselect too
      {WorkAreaKey::Other, true, {Scroll::None, false, false}},
      {WorkAreaKey::Modifier, false, {Scroll::None, false, false}},  // Shift alone: Shift+click adds
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepsOfKey(c.key, c.ctrl), c.steps) << static_cast<int>(c.key) << (c.ctrl ? " with Ctrl" : "");
}

}  // namespace
}  // namespace kaldo
