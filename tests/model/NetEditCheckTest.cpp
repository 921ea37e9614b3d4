// What counts as an edit of the net for the modified flag.
#include <gtest/gtest.h>

#include <functional>

#include "model/ColourTable.h"
#include "model/ModelQueries.h"
#include "model/NetEditCheck.h"

namespace kaldo {
namespace {

// CIRCLE1 -> PEREXOD1 and a hidden CIRCLE2.
struct SmallNet {
  SmallNet() {
    // NextName numbers each kind separately, so this order gives CIRCLE1, PEREXOD1 and CIRCLE2,
    // the names the cases use.
    for (std::string_view kind : {kCircle, kPerexod, kCircle}) {
      const std::string name = net.NextName(kind);
      net.CreateElement(name, 10, 20, true, false);
      net.LoadPicture(kind, name);
    }
    net.CreateArc(net.NextName(kArrow), {"CIRCLE1", "PEREXOD1"}, kColourRed, kColourBlack, true, 2);
    // Hiding keeps the object in the net: CIRCLE2 can still be found by name and still has a saved
    // state.
    net.HideElement(*FindElement(net, "CIRCLE2"));
  }
  // The name must belong to an element that exists: the lookup result is used unchecked, and
  // std::get throws if the name is an arc's.
  TimageS& Element(std::string_view name) { return *std::get<TimageS*>(*net.FindAnyCase(name)); }
  TLinia& Arc() { return *std::get<TLinia*>(*net.FindAnyCase("ARROW1")); }
  Net net;
};

TEST(NetEditCheck, SavedStateChangesWithWhatASaveKeepsOnly) {
  struct Case {
    const char* what;
    const char* object;
    // The edit need not touch `object`, whose state is the one compared: "another object" changes
    // PEREXOD1 and expects CIRCLE1 to stay the same.
    std::function<void(SmallNet&)> edit;
    bool changes;
  };
  const Case cases[] = {
      {"moved", "CIRCLE1", [](SmallNet& s) { s.Element("CIRCLE1").Left += 1; }, true},
      {"moved down", "CIRCLE1", [](SmallNet& s) { s.Element("CIRCLE1").Top -= 5; }, true},
      {"Parametr", "CIRCLE1", [](SmallNet& s) { s.Element("CIRCLE1").Parametr = 3; }, true},
      {"Index", "PEREXOD1", [](SmallNet& s) { s.Element("PEREXOD1").IndexMain = 1; }, true},
      {"procedure", "PEREXOD1", [](SmallNet& s) { s.Element("PEREXOD1").ProcNameOnChange = "Procedure P;"; }, true},
      {"Name2", "PEREXOD1", [](SmallNet& s) { s.Element("PEREXOD1").Name2 = "KVAD1"; }, true},
      {"hidden", "CIRCLE1", [](SmallNet& s) { s.net.HideElement(s.Element("CIRCLE1")); }, true},
      {"arc size", "ARROW1", [](SmallNet& s) { s.Arc().Size = 5; }, true},
      {"arc colour", "ARROW1", [](SmallNet& s) { s.Arc().Color = kColourWhite; }, true},
      {"arc selection colour", "ARROW1", [](SmallNet& s) { s.Arc().SellectColor = kColourBlack; }, true},
      {"arc hidden", "ARROW1", [](SmallNet& s) { s.net.HideArc(s.Arc()); }, true},
      {"element selected", "CIRCLE1", [](SmallNet& s) { s.Element("CIRCLE1").Down = true; }, false},
      {"arc selected", "ARROW1", [](SmallNet& s) { s.Arc().Down = true; }, false},
      {"arc drawn again", "ARROW1", [](SmallNet& s) { s.Arc().PosiciiX1 = 99; }, false},
      {"run counter", "CIRCLE1", [](SmallNet& s) { s.Element("CIRCLE1").KolFishek = 4; }, false},
      {"the same value again", "CIRCLE1", [](SmallNet& s) { s.Element("CIRCLE1").Parametr = 0; }, false},
      {"another object", "CIRCLE1", [](SmallNet& s) { s.Element("PEREXOD1").Parametr = 8; }, false},
  };
  for (const Case& c : cases) {
    // A new net for each case, so that no edit shows up in the next one's `before`.
    SmallNet s;
    const std::string before = SavedStateOf(s.net, c.object);
    // An unknown name gives an empty state. Without this check a mistyped object would compare ""
    // with "" and pass every case that expects no change.
    ASSERT_NE(before, "") << c.what;
    c.edit(s);
    // Checks both directions: a saved value that goes unnoticed fails, and so does a selection,
    // drawing or run value that counts as an edit.
    EXPECT_EQ(SavedStateOf(s.net, c.object) != before, c.changes) << c.what;
  }
  SmallNet s;
  EXPECT_EQ(SavedStateOf(s.net, "KVAD1"), "");
  EXPECT_EQ(SavedStateOf(s.net, "circle1"), SavedStateOf(s.net, "CIRCLE1"));  // names in any case
  EXPECT_NE(SavedStateOf(s.net, "CIRCLE2"), "");                              // hidden ones too
}

TEST(NetEditCheck, DeleteHidesOnlyVisibleObjects) {
  SmallNet s;
  // True needs an object of the net that is still visible; the hidden CIRCLE2, the form's name, an
  // empty name and an unknown one all give false.
  const std::pair<const char*, bool> cases[] = {
      {"CIRCLE1", true}, {"ARROW1", true}, {"PEREXOD1", true}, {"CIRCLE2", false},
      {"RabForm", false}, {"", false},     {"KVAD7", false},
  };
  for (const auto& [name, hides] : cases) EXPECT_EQ(DeleteHidesSomething(s.net, name), hides) << name;
  // The same name answered true above, so the change to false comes from the hiding alone.
  s.net.HideArc(s.Arc());
  EXPECT_FALSE(DeleteHidesSomething(s.net, "ARROW1"));
}

}  // namespace
}  // namespace kaldo
