/*
 * These tests pin how part of a net is copied, turned into text, read back and pasted into a net.
 * CopyFragment takes chosen elements and the arcs between them as plain values, EncodeFragment and
 * DecodeFragment carry those values through an INI-like text, and PasteFragmentEdit makes new
 * objects from them. Names inside a fragment only tie its arcs to its elements; pasting gives each
 * new object a name from the target net's own counters. Bad text must yield a reason and no
 * fragment, while arcs that cannot be joined are dropped and the rest goes on.
 */
#include "model/NetFragment.h"

#include <gtest/gtest.h>

#include "model/NetEdits.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "model/WorkAreaTestSupport.h"

namespace kaldo {
namespace {

// The shared net is KVAD1 -> PEREXOD1 -> OVAL1 through ARROW1 and ARROW2, with CIRCLE1 joined to
// nothing. PEREXOD1 and ARROW2 carry set values, so a copy that loses one of them shows up.
class NetFragmentTest : public ::testing::Test {
 protected:
  // Settings is shared by the whole program, so it is reset before each test. The elements must be
  // placed before Join can name them, and the numbers in those names come from the order of
  // placing within a kind.
  void SetUp() override {
    Settings = DefaultSettings();
    Place(net, host, "KVAD", 10, 10);
    Place(net, host, "PEREXOD", 100, 20);
    Place(net, host, "OVAL", 200, 30);
    Place(net, host, "CIRCLE", 300, 40);
    Join(net, host, "KVAD1", "PEREXOD1");
    Join(net, host, "PEREXOD1", "OVAL1");
    TimageS* perexod = FindElement(net, "PEREXOD1");
    perexod->Parametr = 4;
    perexod->IndexMain = 2;
    perexod->ProcNameOnChange = "Procedure PEREXOD1OnChange(NameComponent:TComponent);";
    FindArc(net, "ARROW2")->Color = 0x0000FF;  // clRed
    FindArc(net, "ARROW2")->Size = 5;
  }
  // The order of the names is kept, and the tests rely on it when they index fragment.elements and
  // pasted.pasted.
  std::vector<TimageS*> Elements(std::initializer_list<const char*> names) {
    std::vector<TimageS*> elements;
    for (const char* name : names) elements.push_back(FindElement(net, name));
    return elements;
  }

  Net net;
  FakeHost host;
};

TEST_F(NetFragmentTest, CopyTakesTheArcsAmongTheElementsOnly) {
  // The last argument is added to every position: PEREXOD1 at (100, 20) with {5, 7} is stored at
  // (105, 27).
  const NetFragment fragment = CopyFragment(net, Elements({"PEREXOD1", "OVAL1"}), {5, 7});
  ASSERT_EQ(fragment.elements.size(), 2u);
  EXPECT_EQ(fragment.elements[0], (FragmentElement{"PEREXOD1", 105, 27, 4, 2,
                                                   "Procedure PEREXOD1OnChange(NameComponent:TComponent);", false}));
  ASSERT_EQ(fragment.arcs.size(), 1u);  // ARROW1 comes from KVAD1, which is not copied
  // The final value is the selection colour. SetUp gives the arc none of its own, so it must still
  // equal the one in Settings.
  EXPECT_EQ(fragment.arcs[0], (FragmentArc{"ARROW2", "PEREXOD1", "OVAL1", 5, 0x0000FF, Settings.ColorLiniaSellect}));
  // OVAL1 lies further right and lower, at (205, 37), so the corner is decided by PEREXOD1 alone.
  EXPECT_EQ(FragmentCorner(fragment), (TPoint{105, 27}));
}

// Two things are held here: the exact bytes of the layout, with CRLF line ends and a fixed key
// order, and that decoding gives back an equal fragment. A change made to both encoder and decoder
// would pass the second check but fail the first.
TEST_F(NetFragmentTest, TextRoundTripInTheModelFileLayout) {
  const NetFragment fragment = CopyFragment(net, Elements({"KVAD1", "PEREXOD1", "OVAL1"}), {0, 0});
  const std::string text = EncodeFragment(fragment);
  EXPECT_NE(text.find("[PEREXOD1]\r\nName=PEREXOD1\r\nPosX=100\r\nPosY=20\r\nParametr=4\r\n"), std::string::npos);
  // The colour is written by its name: 0x0000FF becomes clRed, since red sits in the lowest byte.
  EXPECT_NE(text.find("[ARROW2]\r\nPosicii1=PEREXOD1\r\nPosicii2=OVAL1\r\nSize=5\r\nColor=clRed\r\n"), std::string::npos);
  std::string error;
  const std::optional<NetFragment> back = DecodeFragment(text, error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, fragment);
}

// Each case breaks one rule of the text. The decoder has to refuse the whole text, so a caller
// gets no half-read fragment.
TEST(NetFragmentDecode, BadTextIsRefusedWithAReason) {
  // Ends right after "Element1=", so a case continues with the element's name and then its
  // section.
  const std::string head = "[FRAGMENT]\r\nKOL_COMPON=1\r\nElement1=";
  struct Case {
    const char* label;
    std::string text;
  };
  const Case cases[] = {
      {"plain text", "hello"},
      {"binary", std::string("\0\1\2[FRAGMENT]", 14)},
      {"no count", "[FRAGMENT]\r\nElement1=CIRCLE1\r\n[CIRCLE1]\r\nName=CIRCLE1\r\n"},
      {"too many", "[FRAGMENT]\r\nKOL_COMPON=100001\r\n"},
      {"negative arcs", "[FRAGMENT]\r\nKOL_COMPON=0\r\nKOL_ARROW=-1\r\n"},
      {"an arc's name", head + "ARROW1\r\n[ARROW1]\r\nName=ARROW1\r\n"},
      {"not an identifier", head + "CIRCLE 1\r\n[CIRCLE 1]\r\nName=x\r\n"},
      {"no section", head + "CIRCLE1\r\n"},
      {"twice in another case",
       "[FRAGMENT]\r\nKOL_COMPON=2\r\nElement1=CIRCLE1\r\nElement2=circle1\r\n[CIRCLE1]\r\nName=CIRCLE1\r\n"},
      {"wider than the surface",
       "[FRAGMENT]\r\nKOL_COMPON=2\r\nElement1=CIRCLE1\r\nElement2=OVAL1\r\n[CIRCLE1]\r\nPosX=-2000000000\r\n"
       "[OVAL1]\r\nPosX=2000000000\r\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeFragment(c.text, error).has_value()) << c.label;
    // rfind with position 0 can match at the very start only, so this is a "starts with" test. The
    // error text is in CP1251, hence the conversion of the literal.
    EXPECT_EQ(error.rfind(Utf8ToCp1251("Фрагмент сети в буфере обмена не вставлен: "), 0), 0u) << c.label;
  }
}

// Of three listed arcs only ARROW1 survives: ARROW2 starts at OVAL9, which is not among the
// elements, and ARROW3 has no section to name its ends. Neither makes the text bad.
TEST(NetFragmentDecode, ArcsWithoutTheirEndsAreLeftOut) {
  const std::string text =
      "[FRAGMENT]\r\nKOL_COMPON=2\r\nKOL_ARROW=3\r\nElement1=CIRCLE1\r\nElement2=PEREXOD1\r\nArc1=ARROW1\r\n"
      "Arc2=ARROW2\r\nArc3=ARROW3\r\n[CIRCLE1]\r\nName=CIRCLE1\r\n[PEREXOD1]\r\nName=PEREXOD1\r\n"
      "[ARROW1]\r\nPosicii1=circle1\r\nPosicii2=PEREXOD1\r\nColor=nonsense\r\n[ARROW2]\r\nPosicii1=OVAL9\r\n"
      "Posicii2=PEREXOD1\r\n";
  std::string error;
  const std::optional<NetFragment> fragment = DecodeFragment(text, error);
  ASSERT_TRUE(fragment.has_value()) << error;
  ASSERT_EQ(fragment->arcs.size(), 1u);
  // The tail matches CIRCLE1 in any case but is kept as written. The other values are fallbacks:
  // size 2 for the absent key, black for the unreadable colour name and 0x0000FF for the absent
  // selection colour.
  EXPECT_EQ(fragment->arcs[0], (FragmentArc{"ARROW1", "circle1", "PEREXOD1", 2, kColourBlack, 0x0000FF}));
}

TEST_F(NetFragmentTest, PasteGivesNewNamesKeepsValuesAndBindsOnlyWhatTheUnitHolds) {
  const NetFragment fragment = CopyFragment(net, Elements({"KVAD1", "PEREXOD1", "OVAL1"}), {0, 0});
  Net other;
  other.KolPerexod = 6;  // the counters of the other model go on
  bool asked = false;
  // The callback stands for the unit text: it gets the stored procedure header and says whether
  // the unit holds it. That header still names PEREXOD1, although the pasted element is called
  // PEREXOD7.
  const PasteResult pasted = PasteFragmentEdit(other, fragment, {50, 60}, {0, 0}, [&](const std::string& header) {
    asked = true;
    return header == "Procedure PEREXOD1OnChange(NameComponent:TComponent);";
  });
  EXPECT_TRUE(asked);
  ASSERT_EQ(pasted.error, "");
  ASSERT_EQ(pasted.pasted.size(), 3u);
  const TimageS& kvad = *pasted.pasted[0];
  const TimageS& perexod = *pasted.pasted[1];
  EXPECT_EQ(kvad.Name, "KVAD1");
  EXPECT_EQ(perexod.Name, "PEREXOD7");
  EXPECT_EQ((TPoint{kvad.Left, kvad.Top}), (TPoint{50, 60}));  // the corner at the place
  // The fragment's corner (10, 10) moves to (50, 60), a shift of (40, 50), which takes PEREXOD1
  // from (100, 20) to (140, 70).
  EXPECT_EQ((TPoint{perexod.Left, perexod.Top}), (TPoint{140, 70}));
  EXPECT_EQ(perexod.PictureKind, "PEREXOD");
  EXPECT_EQ(perexod.Width, 4);
  EXPECT_EQ(perexod.Parametr, 4);
  EXPECT_EQ(perexod.IndexMain, 2);
  EXPECT_EQ(perexod.ProcNameOnChange, "Procedure PEREXOD1OnChange(NameComponent:TComponent);");
  EXPECT_EQ(perexod.Name2, "KVAD1");  // the pasted resolution position links the pasted transition
  const TLinia* second = FindArc(other, "ARROW2");
  ASSERT_NE(second, nullptr);
  // The arc must point at the pasted object itself, not merely at one with a matching name.
  EXPECT_EQ(second->Posicii1, &perexod);
  EXPECT_EQ(second->Size, 5);
  EXPECT_EQ(second->Color, 0x0000FFu);

  // Without the procedure in the unit text the binding is left out.
  const PasteResult unbound = PasteFragmentEdit(other, fragment, {0, 0}, {0, 0}, [](const std::string&) { return false; });
  EXPECT_EQ(unbound.pasted[1]->ProcNameOnChange, "");
  // Into the same net again: new names from the counters, the arcs among the new elements.
  EXPECT_EQ(unbound.pasted[0]->Name, "KVAD2");
  EXPECT_EQ(FindElement(other, "PEREXOD8")->Name2, "KVAD2");
}

// OVAL1 comes first and is made; CIRCLE1 then finds its counter at the limit. The paste reports
// the error but does not roll back, so a caller has to handle both the error and the elements in
// the result.
TEST_F(NetFragmentTest, PasteStopsAtAFullCounterAndKeepsWhatItMade) {
  const NetFragment fragment = CopyFragment(net, Elements({"OVAL1", "CIRCLE1"}), {0, 0});
  Net other;
  other.KolCircle = kMaxObjectsPerKind;
  const PasteResult pasted = PasteFragmentEdit(other, fragment, {0, 0}, {0, 0}, {});
  EXPECT_EQ(pasted.error, CounterFullMessage(kCircle));
  ASSERT_EQ(pasted.pasted.size(), 1u);
  EXPECT_EQ(pasted.change.elements.size(), 1u);  // what was made is one step to undo
}

// A fragment whose arcs the kind rules refuse among the new elements leaves those arcs out.
TEST_F(NetFragmentTest, PastedArcsKeepTheKindRules) {
  NetFragment fragment;
  fragment.elements = {{"CIRCLE1", 0, 0, 0, 0, "", false}, {"OVAL1", 50, 0, 0, 0, "", false},
                       {"PEREXOD1", 100, 0, 0, 0, "", false}};
  fragment.arcs = {{"ARROW1", "CIRCLE1", "OVAL1", 2, 0, 0}, {"ARROW2", "CIRCLE1", "PEREXOD1", 2, 0, 0},
                   {"ARROW3", "OVAL1", "PEREXOD1", 2, 0, 0}};
  Net other;
  const PasteResult pasted = PasteFragmentEdit(other, fragment, {0, 0}, {0, 0}, {});
  EXPECT_EQ(pasted.error, "");
  // A refused arc uses up no number: CIRCLE1 -> OVAL1 is dropped, so the fragment's ARROW2 becomes
  // ARROW1 and its ARROW3 becomes ARROW2.
  EXPECT_EQ(other.KolArrow, 2);
  EXPECT_EQ(FindArc(other, "ARROW1")->Posicii2->Name, "PEREXOD1");
  EXPECT_EQ(FindArc(other, "ARROW2")->Posicii1->Name, "OVAL1");
}

}  // namespace
}  // namespace kaldo
