// The edits of the net taken back and done again: every edit kind, the scroll position between
// an edit and its undo, the counters, and random edit sequences on generated nets compared by
// the bytes of the saved model file. KALDO_EDIT_SEQUENCES sets how many sequences the property
// runs (1000 when unset; the test suite runs fewer).
#include "model/NetEdits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "SavedNetComparison.h"
#include "model/ModelFile.h"
#include "model/Settings.h"
#include "model/WorkAreaTestSupport.h"

namespace kaldo {
namespace {

using testing::DifferenceUpToPlaceholders;
using testing::VisibleObjects;

// Makes edits on nets, takes them back with UndoChange, repeats them with RedoChange and compares
// the results as saved model files. Bytes gives the file for a scroll origin, and VisibleObjects
// adds a second comparison, of what is still visible. The fixture and the table of edit kinds
// start from the net BuildSmallNet makes, while RandomEditor generates nets and edits for the
// property at the end. Changes are undone newest first and redone in their first order, each time
// with the scroll origin that holds at that moment.
std::string Bytes(const Net& net, TPoint origin) {
  NoProgress progress;
  // The vertical offset goes first here, the reverse of TPoint's x, y.
  return ModelFileBytes(net, ScrollPosition{origin.y, origin.x}, progress);
}

int SequencesToRun() {
  const char* text = std::getenv("KALDO_EDIT_SEQUENCES");
  // atoi gives 0 for text that is no number, so an unset, unreadable, zero or negative value all
  // end in the default of 1000.
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 1000;
}

// A small net with every kind, arcs, a resolution position's link, a bound procedure, a deleted
// element, and a resolution position and a transition not yet joined.
void BuildSmallNet(Net& net, FakeHost& host) {
  // The order fixes the names the tests use: KVAD1, CIRCLE1, PEREXOD1, OVAL1, MARK1, CIRCLE2,
  // KVAD2, PEREXOD2. Adding an element of a kind before an existing one renumbers those after it.
  Place(net, host, "KVAD", 10, 10);
  Place(net, host, "CIRCLE", 10, 100);
  Place(net, host, "PEREXOD", 100, 20);
  Place(net, host, "OVAL", 200, 30);
  Place(net, host, "MARK", 10, 200);
  Place(net, host, "CIRCLE", 300, 300);
  Place(net, host, "KVAD", 0, 300);
  Place(net, host, "PEREXOD", 100, 300);
  // The arcs are numbered in this order too: ARROW1 from KVAD1, ARROW2 from CIRCLE1, ARROW3 to
  // OVAL1. KVAD2 and PEREXOD2 stay free for the arc case.
  Join(net, host, "KVAD1", "PEREXOD1");
  Join(net, host, "CIRCLE1", "PEREXOD1");
  Join(net, host, "PEREXOD1", "OVAL1");
  FindElement(net, "OVAL1")->ProcNameOnChange = "Procedure OVAL1OnChange(NameComponent:TComponent);";
  host.shown = "CIRCLE2";
  DeleteInspected(net, host);
  // The form's name stands for no object, so a later DeleteEdit deletes nothing unless a test
  // selects or shows something.
  host.shown = "RabForm";
}

// Undo gives the file before the edit (up to the placeholders), redo the file after it.
void ExpectUndoneAndRedone(Net& net, const NetChange& change, const std::string& before,
                           const std::vector<std::string>& objectsBefore) {
  // Taken from the net as it stands, so the helper has to be called right after the edit, before
  // anything else changes the net.
  const std::string after = Bytes(net, {});
  EXPECT_FALSE(change.Empty());
  UndoChange(net, change, {});
  // An undone placement leaves a hidden element and a raised counter behind, so the file cannot
  // match to the byte here. The redo below has to.
  EXPECT_EQ(DifferenceUpToPlaceholders(before, Bytes(net, {})), "");
  EXPECT_EQ(VisibleObjects(net, {}), objectsBefore);
  RedoChange(net, change, {});
  EXPECT_EQ(Bytes(net, {}), after);
}

class NetEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, so that the net is built under the default settings whichever test ran before.
    Settings = DefaultSettings();
    BuildSmallNet(net, host);
  }

  Net net;
  FakeHost host;
};

TEST_F(NetEditsTest, EveryEditKindIsUndoneAndRedone) {
  struct Case {
    const char* label;
    std::function<NetChange(Net&, FakeHost&)> edit;
  };
  // Takes the net as a parameter because the cases run on a net of their own, not on the
  // fixture's.
  auto element = [](Net& n, const char* name) { return FindElement(n, name); };
  const Case cases[] = {
      {"place",
       [](Net& n, FakeHost& h) {
         h.tool = "OVAL";
         n.LastClick = {400, 50};
         return PlaceElementEdit(n, h, {}, 16).change;
       }},
      {"arc from a resolution position",
       [&](Net& n, FakeHost& h) {
         h.tool = kToolArc;
         // The first click only chooses the tail; the change to undo comes from the second.
         ArcToolClickEdit(n, h, *element(n, "KVAD2"), {});
         return ArcToolClickEdit(n, h, *element(n, "PEREXOD2"), {}).change;
       }},
      {"delete a resolution position with its arc and link",
       [](Net& n, FakeHost& h) {
         h.shown = "KVAD1";
         return DeleteEdit(n, h, {});
       }},
      {"delete an arc",
       [](Net& n, FakeHost& h) {
         h.shown = "ARROW2";
         return DeleteEdit(n, h, {});
       }},
      {"delete several",
       [&](Net& n, FakeHost& h) {
         // All three arcs of the net touch PEREXOD1, so this case covers an element that is the
         // end of several arcs, deleted together with one that has none. The selection decides
         // here, as the host still shows the form.
         element(n, "PEREXOD1")->Down = true;
         element(n, "MARK1")->Down = true;
         return DeleteEdit(n, h, {});
       }},
      {"move several",
       [&](Net& n, FakeHost&) {
         return MoveElementsEdit(n, {element(n, "OVAL1"), element(n, "KVAD1")}, 15, -4, {});
       }},
      {"inspector values and binding",
       [&](Net& n, FakeHost&) {
         // The callback makes the edit while ObjectEdit is running, so both values belong to one
         // change and are undone together.
         return ObjectEdit(n, {}, "OVAL1", [&] {
           element(n, "OVAL1")->Parametr = 9;
           element(n, "OVAL1")->ProcNameOnChange.clear();
         });
       }},
      {"arc colour and size",
       [](Net& n, FakeHost&) {
         return ObjectEdit(n, {}, "ARROW3", [&] {
           FindArc(n, "ARROW3")->SellectColor = 0x00FF00;
           FindArc(n, "ARROW3")->Size = 7;
         });
       }},
      {"paste",
       [&](Net& n, FakeHost&) {
         const NetFragment fragment =
             CopyFragment(n, {element(n, "KVAD1"), element(n, "PEREXOD1"), element(n, "OVAL1")}, {});
         // The callback answers true here; the random sequences use both answers.
         return PasteFragmentEdit(n, fragment, {500, 500}, {}, [](const std::string&) { return true; }).change;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Net fresh;
    FakeHost freshHost;
    // Each case gets a newly built net, since an undone edit still leaves raised counters and
    // hidden elements.
    BuildSmallNet(fresh, freshHost);
    const std::string before = Bytes(fresh, {});
    const std::vector<std::string> objectsBefore = VisibleObjects(fresh, {});
    // The state before has to be recorded by now, because the change itself is what the comparison
    // tests.
    const NetChange change = c.edit(fresh, freshHost);
    ExpectUndoneAndRedone(fresh, change, before, objectsBefore);
  }
}

// Element places are kept on the surface: undone after the view was scrolled, an edit puts the
// element where it was on the surface, not where it was in the window.
TEST_F(NetEditsTest, UndoAfterScrollingPutsElementsBackOnTheSurface) {
  TimageS* oval = FindElement(net, "OVAL1");
  // OVAL1 goes from (200, 30) to (230, 70), recorded while the view stands at the origin.
  const NetChange moved = MoveElementsEdit(net, {oval}, 30, 40, {0, 0});
  host.shown = "OVAL1";
  const NetChange deleted = DeleteEdit(net, host, {0, 0});
  ScrollElements(net, 7, 11);  // the view scrolls by (7, 11)
  // Undone newest first and with the origin of now, not the one the edit was made at. The element
  // returns to (230, 70) on the surface, which is (223, 59) in the scrolled window; undoing the
  // move then gives (193, 19). The pointer stays usable because deleting only hides the element.
  UndoChange(net, deleted, {7, 11});
  EXPECT_EQ((TPoint{oval->Left, oval->Top}), (TPoint{230 - 7, 70 - 11}));
  UndoChange(net, moved, {7, 11});
  EXPECT_EQ((TPoint{oval->Left, oval->Top}), (TPoint{200 - 7, 30 - 11}));
}

// An undone element keeps its name: the counters only rise, and the element stays in the net
// hidden, as a deleted one does.
TEST_F(NetEditsTest, CountersKeepRisingAndUndoneElementsStayHidden) {
  host.tool = "CIRCLE";
  net.LastClick = {50, 50};
  const NetChange placed = PlaceElementEdit(net, host, {}).change;
  // A newly placed element stands last in the list. It is CIRCLE3 although CIRCLE2 was deleted,
  // since numbers are not given out again.
  TimageS* third = std::get<TimageS*>(net.NetList().back());
  EXPECT_EQ(third->Name, "CIRCLE3");
  UndoChange(net, placed, {});
  EXPECT_FALSE(third->Visible);
  // An undone placement looks like a deletion: moved off the surface, without a picture and deaf
  // to the mouse.
  EXPECT_EQ((TPoint{third->Left, third->Top}), (TPoint{-30, -30}));
  EXPECT_EQ(third->PictureKind, "");
  EXPECT_FALSE(third->ReceivesMouse);
  host.tool = "CIRCLE";
  // The undo did not give the number back. If it had, this circle would be named CIRCLE3 as well
  // and the redo below would bring back a second element of that name.
  EXPECT_EQ(PlaceElementEdit(net, host, {}).change.elements.front().element->Name, "CIRCLE4");
  RedoChange(net, placed, {});
  EXPECT_TRUE(third->Visible);
  EXPECT_TRUE(third->ReceivesMouse);
  EXPECT_EQ((TPoint{third->Left, third->Top}), (TPoint{50, 50}));
}

// A run between an edit and its undo may change an element's parameter and index; undoing
// the edit takes back what the edit changed and keeps what the run did.
TEST_F(NetEditsTest, UndoTakesBackOnlyWhatTheEditChanged) {
  TimageS* oval = FindElement(net, "OVAL1");
  // At this moment Parametr and IndexMain are both 0. An undo that restored the whole element
  // instead of the moved place would write these zeros over the run's 8 and 7 below.
  const NetChange moved = MoveElementsEdit(net, {oval}, 10, 0, {});
  const NetChange valued = ObjectEdit(net, {}, "OVAL1", [&] { oval->Parametr = 5; });
  oval->IndexMain = 7;  // the run's built-ins
  UndoChange(net, valued, {});
  EXPECT_EQ(oval->Parametr, 0);
  oval->Parametr = 8;  // the run again
  UndoChange(net, moved, {});
  EXPECT_EQ(oval->Left, 200);
  EXPECT_EQ(oval->Parametr, 8);
  EXPECT_EQ(oval->IndexMain, 7);
  // The redo is as narrow as the undo: Left becomes 210 again and Parametr keeps the run's 8.
  RedoChange(net, moved, {});
  EXPECT_EQ(oval->Left, 210);
  EXPECT_EQ(oval->Parametr, 8);
}

TEST_F(NetEditsTest, EditsThatChangeNothingRecordNothing) {
  // A move by nothing, an edit that sets nothing, a delete with only the form shown and a click
  // with the selection tool all give an empty change, which a caller can leave out of its undo
  // list.
  EXPECT_TRUE(MoveElementsEdit(net, {FindElement(net, "OVAL1")}, 0, 0, {}).Empty());
  EXPECT_TRUE(ObjectEdit(net, {}, "OVAL1", [] {}).Empty());
  host.shown = "RabForm";
  EXPECT_TRUE(DeleteEdit(net, host, {}).Empty());
  host.tool = std::string(kToolSelect);
  EXPECT_TRUE(PlaceElementEdit(net, host, {}).change.Empty());
  // A refused arc records nothing and says why.
  host.tool = kToolArc;
  // This click is accepted and makes MARK1 the tail; the rule is applied at the second click, when
  // both ends are known.
  ArcToolClickEdit(net, host, *FindElement(net, "MARK1"), {});
  const EditResult refused = ArcToolClickEdit(net, host, *FindElement(net, "CIRCLE1"), {});
  EXPECT_TRUE(refused.change.Empty());
  EXPECT_EQ(refused.refusal, ArcRefusal::MarkOnlyToTransition);
  EXPECT_EQ(refused.refusalText, ArcRefusalText(ArcRefusal::MarkOnlyToTransition, "MARK1", "CIRCLE1"));
}

// ---- the property: random edit sequences on generated nets ----

struct RandomEditor {
  // The seed fixes the whole run, so a failing sequence can be repeated from its number with the
  // same standard library.
  explicit RandomEditor(unsigned seed) : random(seed) {}

  // Both ends are included, so Between(0, 4) can give each of the five kinds.
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  const char* Kind() {
    static const char* kinds[] = {"CIRCLE", "KVAD", "MARK", "OVAL", "PEREXOD"};
    return kinds[Between(0, 4)];
  }
  // Draws from visible elements only and gives null when there are none, so callers check the
  // result unless they know the net holds one.
  TimageS* AnyElement(const Net& net) {
    std::vector<TimageS*> visible;
    for (const NetObject& object : net.NetList())
      if (auto* const* e = std::get_if<TimageS*>(&object); e && (*e)->Visible) visible.push_back(*e);
    return visible.empty() ? nullptr : visible[static_cast<std::size_t>(Between(0, int(visible.size()) - 1))];
  }
  TLinia* AnyArc(const Net& net) {
    std::vector<TLinia*> visible;
    for (const NetObject& object : net.NetList())
      if (auto* const* a = std::get_if<TLinia*>(&object); a && (*a)->Visible) visible.push_back(*a);
    return visible.empty() ? nullptr : visible[static_cast<std::size_t>(Between(0, int(visible.size()) - 1))];
  }
  // Draws one to four times, each time from all visible elements: the list may hold an element
  // twice, which the edits have to bear, and is empty when nothing is visible.
  std::vector<TimageS*> SomeElements(const Net& net) {
    std::vector<TimageS*> some;
    for (int n = Between(1, 4); n > 0; --n)
      if (TimageS* e = AnyElement(net)) some.push_back(e);
    return some;
  }

  // A net of up to a dozen elements, arcs the rules allow, values, procedures, deletions.
  void Generate(Net& net, FakeHost& host) {
    for (int n = Between(2, 12); n > 0; --n) Place(net, host, Kind(), Between(0, 600), Between(0, 400));
    // At least two elements were placed and none is deleted yet, so neither end is null. Pairs
    // that are equal or forbidden are skipped, which can leave fewer arcs than drawn.
    for (int n = Between(0, 10); n > 0; --n) {
      TimageS* tail = AnyElement(net);
      TimageS* head = AnyElement(net);
      if (tail != head && !ArcForbidden(net, tail->Name, head->Name)) Join(net, host, tail->Name, head->Name);
    }
    for (const NetObject& object : net.NetList()) {
      if (auto* const* e = std::get_if<TimageS*>(&object)) {
        (*e)->Parametr = Between(0, 5);
        if (Chance(30)) (*e)->ProcNameOnChange = "Procedure " + (*e)->Name + "OnChange(NameComponent:TComponent);";
      }
    }
    for (int n = Between(0, 2); n > 0; --n) {
      if (TimageS* e = AnyElement(net)) DeleteElement(net, host, e->Name);
    }
  }

  // One random edit; returns its change (possibly empty) and a word for the log.
  NetChange Edit(Net& net, FakeHost& host, TPoint origin, std::string& log) {
    // DeleteEdit works on the selection, so what an earlier "delete-several" left selected must
    // not decide a later edit.
    for (const NetObject& object : net.NetList())
      if (auto* const* e = std::get_if<TimageS*>(&object)) (*e)->Down = false;
    switch (Between(0, 8)) {
      case 0: {
        log += "place ";
        host.tool = Kind();
        net.LastClick = {Between(-10, 700), Between(-10, 500)};
        return PlaceElementEdit(net, host, origin, Chance(50) ? 16 : 0).change;
      }
      case 1: {
        log += "arc ";
        TimageS* tail = AnyElement(net);
        TimageS* head = AnyElement(net);
        // Checking one end is enough: both were drawn from the same unchanged net, so either both
        // are null or neither is.
        if (tail == nullptr) return {};
        host.tool = kToolArc;
        // Drops a tail left over from an earlier arc, so that the next click is surely the first
        // of the two.
        net.PendingArc = {};
        // The pair is not filtered as it is in Generate, so equal ends and forbidden arcs are
        // tried too; a refused one returns an empty change.
        ArcToolClickEdit(net, host, *tail, origin);
        return ArcToolClickEdit(net, host, *head, origin).change;
      }
      case 2: {
        log += "delete ";
        TimageS* e = AnyElement(net);
        TLinia* a = AnyArc(net);
        // A visible arc in about 30 of 100 draws, otherwise an element, and the form when nothing
        // is visible, which makes the delete an empty change.
        host.shown = Chance(30) && a ? a->Name : e ? e->Name : "RabForm";
        return DeleteEdit(net, host, origin);
      }
      case 3: {
        log += "delete-several ";
        for (TimageS* e : SomeElements(net)) e->Down = true;
        return DeleteEdit(net, host, origin);
      }
      case 4: {
        log += "move ";
        return MoveElementsEdit(net, SomeElements(net), Between(-50, 50), Between(-50, 50), origin);
      }
      case 5: {
        log += "value ";
        TimageS* e = AnyElement(net);
        if (e == nullptr) return {};
        // The drawn values may equal the present ones, in which case nothing changes and the
        // returned change is empty.
        return ObjectEdit(net, origin, e->Name, [&] {
          e->Parametr = Between(0, 9);
          e->IndexMain = Between(0, 3);
          if (Chance(50)) e->ProcNameOnChange = Chance(50) ? "" : "Procedure XOnChange(NameComponent:TComponent);";
        });
      }
      case 6: {
        log += "arc-value ";
        TLinia* a = AnyArc(net);
        if (a == nullptr) return {};
        return ObjectEdit(net, origin, a->Name, [&] {
          a->Size = Between(2, 9);
          a->Color = Chance(50) ? 0x0000FF : 0x008000;
        });
      }
      case 7: {
        log += "paste ";
        const NetFragment fragment = CopyFragment(net, SomeElements(net), origin);
        // Drawn once for each paste, so the callback gives the same answer however often it is
        // asked.
        const bool holds = Chance(50);
        return PasteFragmentEdit(net, fragment, {Between(0, 500), Between(0, 500)}, origin,
                                 [holds](const std::string&) { return holds; })
            .change;
      }
      default: {
        log += "cut ";
        // Unlike the two deletes above, this passes its elements directly, without the selection
        // or the shown object.
        return DeleteElementsEdit(net, host, SomeElements(net), origin);
      }
    }
  }

  std::mt19937 random;
};

TEST(NetEditsProperty, RandomSequencesUndoneGiveTheSavedFileBack) {
  Settings = DefaultSettings();
  const int sequences = SequencesToRun();
  for (int sequence = 0; sequence < sequences; ++sequence) {
    // Sequence 0 gets seed 17, sequence 1 gets 7936: a different but fixed seed for each sequence.
    RandomEditor editor(static_cast<unsigned>(sequence) * 7919u + 17u);
    Net net;
    FakeHost host;
    editor.Generate(net, host);
    TPoint origin{0, 0};
    // The reference state, saved at origin (0, 0); the undone net has to be scrolled back there
    // before it can be compared.
    const std::string before = Bytes(net, origin);
    const std::vector<std::string> objectsBefore = VisibleObjects(net, origin);

    std::string log;
    std::vector<NetChange> changes;
    for (int n = editor.Between(1, 12); n > 0; --n) {
      if (editor.Chance(20)) {  // the view scrolls between edits
        const TPoint by{editor.Between(0, 30), editor.Between(0, 30)};
        ScrollElements(net, by.x, by.y);
        // The sum of all scrolls so far. Elements hold window places, so every edit and save needs
        // the origin that fits them.
        origin = {origin.x + by.x, origin.y + by.y};
        log += "scroll ";
      }
      NetChange change = editor.Edit(net, host, origin, log);
      // Empty changes are dropped, so the list holds only edits that did something.
      if (!change.Empty()) changes.push_back(std::move(change));
    }
    const std::string after = Bytes(net, origin);
    const std::vector<std::string> objectsAfter = VisibleObjects(net, origin);
    const TPoint originAfter = origin;

    // Newest first, because a later edit may build on an earlier one, such as moving an element
    // that was placed before it. Each change gets the final origin even if it was recorded at
    // another.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) UndoChange(net, *it, origin);
    // After scrolls that add up to (12, 5) this shifts the view by (-12, -5), so the places are
    // again those `before` was saved with.
    ScrollElements(net, -origin.x, -origin.y);
    origin = {0, 0};
    const std::string difference = DifferenceUpToPlaceholders(before, Bytes(net, origin));
    // Stops at the first failing sequence; its number gives the seed and the log the edits in
    // order.
    ASSERT_EQ(difference, "") << "sequence " << sequence << ": " << log;
    ASSERT_EQ(VisibleObjects(net, origin), objectsBefore) << "sequence " << sequence << ": " << log;

    // In the first order again and at origin (0, 0), so the redo too runs at another scroll
    // position than many of the edits did.
    for (const NetChange& change : changes) RedoChange(net, change, origin);
    ScrollElements(net, originAfter.x, originAfter.y);
    // Compared to the byte, without allowance for placeholders: after the redo the hidden elements
    // are visible again, and the counters never went back.
    ASSERT_EQ(Bytes(net, originAfter), after) << "sequence " << sequence << " redone: " << log;
    ASSERT_EQ(VisibleObjects(net, originAfter), objectsAfter) << "sequence " << sequence << " redone: " << log;
  }
}

}  // namespace
}  // namespace kaldo
