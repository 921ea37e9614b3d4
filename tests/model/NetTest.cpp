/*
 * These tests cover how a Net names, creates, hides and resets its objects. NextName raises a
 * counter per kind and returns a name, which CreateElement or CreateArc then uses for a new entry
 * in NetList. Deletion is hiding: the entry stays in the list and its name stays taken, so the
 * counters can go on without clashes. Names are unique in any case across elements and arcs
 * together, and arcs find their ends by name when they are created.
 */
#include <gtest/gtest.h>

#include <climits>

#include "model/ModelQueries.h"
#include "model/Net.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

// The cases share one net and run in order, which is why the second CIRCLE gives CIRCLE2. The word
// must match a kind exactly: ARROWSTOP is not taken for ARROW, and lower case is refused, unlike
// in the lookup of elements by name.
TEST(NetNames, NextNameRaisesOnlyTheMatchingCounter) {
  Net net;
  struct Case {
    std::string_view word;
    std::string expected;
  };
  const Case cases[] = {
      {"CIRCLE", "CIRCLE1"}, {"CIRCLE", "CIRCLE2"}, {"ARROW", "ARROW1"},   {"KVAD", "KVAD1"},
      {"OVAL", "OVAL1"},     {"MARK", "MARK1"},     {"PEREXOD", "PEREXOD1"},
      {"ARROWSTOP", ""},     {"circle", ""},        {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(net.NextName(c.word), c.expected) << c.word;
  EXPECT_EQ(net.KolCircle, 2);
  EXPECT_EQ(net.KolArrow, 1);
  // Each of these four kinds was asked for once, so a refused word that had raised one of them
  // would make the sum larger than 4.
  EXPECT_EQ(net.KolKvad + net.KolOval + net.KolMark + net.KolPerexod, 4);
}

TEST(NetNames, CounterAtLargestValueGivesNoName) {
  Net net;
  // The largest value is the one a model file may hold, so that a saved model opens again.
  net.KolMark = kMaxObjectsPerKind - 1;
  EXPECT_EQ(net.NextName("MARK"), "MARK" + std::to_string(kMaxObjectsPerKind));
  EXPECT_EQ(net.NextName("MARK"), "");
  EXPECT_EQ(net.KolMark, kMaxObjectsPerKind);
  // A counter already past the limit must not be raised either, since adding 1 to INT_MAX
  // overflows.
  net.KolMark = INT_MAX;
  EXPECT_EQ(net.NextName("MARK"), "");
  EXPECT_EQ(net.KolMark, INT_MAX);
}

TEST(NetNames, NumbersAreNeverReusedAfterDeletion) {
  Net net;
  net.CreateElement(net.NextName("CIRCLE"), 0, 0, true, false);
  TimageS* second = net.CreateElement(net.NextName("CIRCLE"), 0, 0, true, false);
  net.HideElement(*second);
  // The number comes from the counter, not from what is still visible, so hiding CIRCLE2 does not
  // free its number.
  EXPECT_EQ(net.NextName("CIRCLE"), "CIRCLE3");
  EXPECT_EQ(net.NetList().size(), 2u);
}

TEST(NetCreation, ElementGetsTheInitialFields) {
  Net net;
  TimageS* shown = net.CreateElement("CIRCLE1", 40, 60, true, true);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Left, 40);
  EXPECT_EQ(shown->Top, 60);
  EXPECT_EQ(shown->Hint, "CIRCLE1");
  EXPECT_TRUE(shown->DropMia);
  EXPECT_TRUE(shown->MarkerOne);
  EXPECT_TRUE(shown->ReceivesMouse);
  TimageS* hidden = net.CreateElement("CIRCLE2", 1, 2, false, false);
  EXPECT_FALSE(hidden->Visible);
  EXPECT_FALSE(hidden->ReceivesMouse);
  // An empty name gives null and no exception. That fits NextName, which returns an empty name
  // when a counter is full, so a caller can pass its result straight on and test the pointer.
  EXPECT_EQ(net.CreateElement("", 0, 0, true, false), nullptr);
  EXPECT_EQ(net.NetList().size(), 2u);
}

// Elements and arcs share one set of names, so each name here is refused for both: used, used in
// another case, starting with a digit, or holding a space, a hyphen or letters outside ASCII.
TEST(NetCreation, RefusesUsedAndMalformedNames) {
  Net net;
  net.CreateElement("CIRCLE1", 0, 0, false, false);
  net.CreateArc("ARROW1", {}, 0, 0, true, 2);
  const std::string refused[] = {"CIRCLE1", "circle1", "Arrow1", "1abc", "A B", "X-1",
                                 Utf8ToCp1251("КРУГ1")};
  for (const auto& name : refused) {
    EXPECT_THROW(net.CreateElement(name, 0, 0, true, false), NetError) << name;
    EXPECT_THROW(net.CreateArc(name, {}, 0, 0, true, 2), NetError) << name;
  }
  // Still only the two objects made at the start: a refused creation adds nothing to the list.
  EXPECT_EQ(net.NetList().size(), 2u);
  EXPECT_NO_THROW(net.CreateElement("_x9", 0, 0, true, false));
}

// The last part of the name is about the arc: a visible arc may end at a hidden element, but an
// arc created hidden does not look up its ends at all.
TEST(NetCreation, ArcFindsEndsAnyCaseHiddenIncludedOnlyWhenVisible) {
  Net net;
  TimageS* hiddenCircle = net.CreateElement("CIRCLE1", 0, 0, false, false);
  TimageS* transition = net.CreateElement("PEREXOD1", 0, 0, true, false);
  TLinia* arc = net.CreateArc("ARROW1", {"circle1", "PEREXOD1"}, 7, 8, true, 5);
  EXPECT_EQ(arc->Posicii1, hiddenCircle);
  EXPECT_EQ(arc->Posicii2, transition);
  EXPECT_EQ(arc->Size, 5);
  // The selection colour comes before the arc's own colour in the arguments; 7 and 8 differ so
  // that a swap is noticed.
  EXPECT_EQ(arc->SellectColor, 7u);
  EXPECT_EQ(arc->Color, 8u);
  TLinia* hiddenArc = net.CreateArc("ARROW2", {"CIRCLE1", "PEREXOD1"}, 0, 0, false, 2);
  EXPECT_EQ(hiddenArc->Posicii1, nullptr);
  EXPECT_EQ(hiddenArc->Posicii2, nullptr);
  // A name that matches nothing, or an arc, leaves that end unset.
  TLinia* loose = net.CreateArc("ARROW3", {"NOSUCH", "ARROW1"}, 0, 0, true, 2);
  EXPECT_EQ(loose->Posicii1, nullptr);
  EXPECT_EQ(loose->Posicii2, nullptr);
}

TEST(NetCreation, LoadPictureFindsAnyCaseAndHiddenElements) {
  Net net;
  TimageS* hidden = net.CreateElement("KVAD1", 0, 0, false, false);
  net.LoadPicture("KVAD", "kvad1");
  EXPECT_EQ(hidden->PictureKind, "KVAD");
  net.LoadPicture("KVAD", "NOSUCH");  // nothing happens
}

// PendingArc is cleared with the counters; left alone it would still name CIRCLE1 and PEREXOD1,
// which the next model may not have.
TEST(NetCreation, ResetModelClearsCountersAndEditingState) {
  Net net;
  net.NextName("KVAD");
  net.NextName("ARROW");
  net.LastClick = {3, 4};
  net.PendingArc = {"CIRCLE1", "PEREXOD1"};
  net.ResetModel();
  EXPECT_EQ(net.KolKvad + net.KolArrow, 0);
  EXPECT_EQ(net.LastClick, TPoint{});
  EXPECT_EQ(net.PendingArc, TToshki{});
}

TEST(NetDeletion, HidingKeepsNameAndPlaceButLosesPictureAndEnds) {
  Net net;
  TimageS* circle = net.CreateElement("CIRCLE1", 10, 10, true, false);
  net.LoadPicture("CIRCLE", "CIRCLE1");
  TimageS* transition = net.CreateElement("PEREXOD1", 0, 0, true, false);
  TLinia* arc = net.CreateArc("ARROW1", {"CIRCLE1", "PEREXOD1"}, 0, 0, true, 2);
  net.HideElement(*circle);
  // The element is moved to (-30, -30), so its old coordinates are lost; what hiding keeps is the
  // entry and its name.
  EXPECT_EQ(circle->Left, -30);
  EXPECT_EQ(circle->Top, -30);
  EXPECT_EQ(circle->PictureKind, "");
  EXPECT_FALSE(circle->ReceivesMouse);
  net.HideArc(*arc);
  EXPECT_EQ(arc->Posicii1, nullptr);
  // Once the arc has lost its ends, it no longer counts as entering the transition, so queries
  // need no check of their own for hidden arcs.
  EXPECT_TRUE(net.ArcsEntering(*transition).empty());
  // Names stay taken.
  EXPECT_THROW(net.CreateElement("CIRCLE1", 0, 0, true, false), NetError);
}

}  // namespace
}  // namespace kaldo
