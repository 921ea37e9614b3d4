// What other tools see of an export: a PT net that the PNML grammar accepts, with our kinds as
// places and transitions, arcs between two places or two transitions through an added node,
// and nothing of hidden objects outside our own records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "PnmlTestSupport.h"
#include "exchange/Pnml.h"
#include "exchange/PnmlDocument.h"
#include "model/ColourTable.h"
#include "model/ModelFile.h"
#include "model/Settings.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;

const std::string kSchema = std::string(KALDO_TEST_DATA) + "/pnml/ptnet-kaldo.rng";

// Names come from the net's own numbering for the kind, so the first kCircle is CIRCLE1 and the
// second CIRCLE2; the ids expected below depend on the order of these calls. LoadPicture is told
// the element by name and so follows CreateElement. The reference is for use only while the net
// lives.
TimageS& Place(Net& net, std::string_view kind, int x, int y) {
  const std::string name = net.NextName(kind);
  TimageS* element = net.CreateElement(name, x, y, true, false);
  net.LoadPicture(kind, name);
  return *element;
}

// A null end is passed as an empty name, which gives an arc with that end unset. Arcs are numbered
// in call order: ARROW1, ARROW2 and so on. The colour argument is the pen that the export shows in
// its line element; the fixed red is not.
TLinia& Join(Net& net, const TimageS* tail, const TimageS* head, Colour colour = kColourBlack) {
  return *net.CreateArc(net.NextName(kArrow), {tail ? tail->Name : "", head ? head->Name : ""}, kColourRed,
                        colour, true, 2);
}

// ReadDocument answers with an error text that is empty on success. ASSERT cannot be used in a
// function that returns a value, so after a failure the caller goes on with whatever was read.
pnml::Document Read(const std::string& bytes) {
  pnml::Document document;
  EXPECT_EQ(pnml::ReadDocument(bytes, document), "");
  return document;
}

// The pointer leads into document.nodes, so the document must outlive it. An unknown id gives
// nullptr, which callers check with ASSERT before they read through it.
const pnml::Node* NodeOf(const pnml::Document& document, std::string_view id) {
  for (const pnml::Node& node : document.nodes)
    if (node.id == id) return &node;
  return nullptr;
}

// "source>target" of every arc, in document order.
std::vector<std::string> ArcsOf(const pnml::Document& document) {
  // Each entry starts with the arc's id and a colon, as in ARROW1:CIRCLE1>PEREXOD1, so the
  // comparison also pins the ids given to the two halves of a split arc.
  std::vector<std::string> arcs;
  for (const pnml::Arc& arc : document.arcs) arcs.push_back(arc.id + ":" + arc.source + ">" + arc.target);
  return arcs;
}

TEST(PnmlExport, KindsBecomePlacesAndTransitionsAndEveryArcJoinsAPlaceWithATransition) {
  Net net;
  const TimageS& circle = Place(net, kCircle, 40, 60);
  const TimageS& kvad = Place(net, kKvad, 100, 60);
  const TimageS& oval = Place(net, kOval, 160, 60);
  const TimageS& mark = Place(net, kMark, 220, 60);
  const TimageS& perexod = Place(net, kPerexod, 280, 60);
  const TimageS& perexod2 = Place(net, kPerexod, 340, 60);
  TimageS& deleted = Place(net, kCircle, 400, 60);
  Join(net, &circle, &perexod);                       // ARROW1: place -> transition
  Join(net, &perexod, &oval);                         // ARROW2: transition -> place
  Join(net, &circle, &mark);                          // ARROW3: place -> place, through a transition
  Join(net, &perexod, &perexod2);                     // ARROW4: transition -> transition (from a file)
  Join(net, &kvad, nullptr);                          // ARROW5: unset head
  Join(net, &oval, &deleted);                         // ARROW6: its head is deleted below
  net.HideArc(Join(net, &kvad, &perexod));            // ARROW7: deleted
  // Hidden only after ARROW6 was joined to it, so the head of that arc names an element that gets
  // no node. Both must then turn up among the records below.
  net.HideElement(deleted);

  const pnml::Document document = Read(PnmlBytes(net, {10, 100}, "", "net"));
  EXPECT_EQ(document.netType, pnml::kPtNetType);
  const std::map<std::string, pnml::NodeType> expectedNodes = {
      {"CIRCLE1", pnml::NodeType::Place},       {"KVAD1", pnml::NodeType::Place},
      {"OVAL1", pnml::NodeType::Place},         {"MARK1", pnml::NodeType::Place},
      {"PEREXOD1", pnml::NodeType::Transition}, {"PEREXOD2", pnml::NodeType::Transition},
      {"ARROW3-via", pnml::NodeType::Transition}, {"ARROW4-via", pnml::NodeType::Place},
  };
  // With equal sizes, finding each expected id in the loop also shows that there is no extra node,
  // such as one for the hidden CIRCLE2.
  ASSERT_EQ(document.nodes.size(), expectedNodes.size());
  for (const auto& [id, type] : expectedNodes) {
    const pnml::Node* node = NodeOf(document, id);
    ASSERT_NE(node, nullptr) << id;
    EXPECT_EQ(node->type, type) << id;
  }
  // Of the seven arcs, ARROW1 and ARROW2 keep their names, ARROW3 and ARROW4 each become two
  // halves around their -via node, and ARROW5 to ARROW7 are left out, which makes six entries.
  EXPECT_EQ(ArcsOf(document), (std::vector<std::string>{
                                  "ARROW1:CIRCLE1>PEREXOD1",
                                  "ARROW2:PEREXOD1>OVAL1",
                                  "ARROW3-1:CIRCLE1>ARROW3-via",
                                  "ARROW3-2:ARROW3-via>MARK1",
                                  "ARROW4-1:PEREXOD1>ARROW4-via",
                                  "ARROW4-2:ARROW4-via>PEREXOD2",
                              }));
  // The objects that are no node or arc of the net: in the net's own records, with the model.
  std::vector<std::string> netRecords;
  // A record without a Name gives its tag and a trailing blank, hence "model " and "unit " in the
  // expected list.
  for (const pnml::Record& record : document.netRecords) netRecords.push_back(record.tag + " " + (record.Find("Name") ? *record.Find("Name") : ""));
  EXPECT_EQ(netRecords, (std::vector<std::string>{"model ", "element CIRCLE2", "arc ARROW5", "arc ARROW6",
                                                  "arc ARROW7", "unit "}));
}

TEST(PnmlExport, NodesStandAtTheirCentresInTheWholeWorkingArea) {
  Net net;
  const TimageS& circle = Place(net, kCircle, 40, 60);      // 28 x 28
  const TimageS& perexod = Place(net, kPerexod, 140, 52);   // 4 x 45
  const TimageS& mark = Place(net, kMark, 240, 60);         // 20 x 21
  Join(net, &perexod, &circle);
  Join(net, &circle, &mark);
  // The scroll is given vertical first: 10 is added to y and 100 to x. Half the picture is added
  // too, rounded down: PEREXOD1 stands at 140 + 100 + 2 = 242 and 52 + 10 + 22 = 84, as 45 / 2
  // gives 22. ARROW2-via lies between (154, 84) and (350, 80), at (252, 82).
  const pnml::Document document = Read(PnmlBytes(net, {10, 100}, "", ""));
  const struct {
    const char* id;
    double x;
    double y;
  } cases[] = {
      {"CIRCLE1", 40 + 100 + 14, 60 + 10 + 14},
      {"PEREXOD1", 140 + 100 + 2, 52 + 10 + 22},
      {"MARK1", 240 + 100 + 10, 60 + 10 + 10},
      {"ARROW2-via", (154 + 350) / 2, (84 + 80) / 2},  // halfway between its arc's ends
  };
  for (const auto& c : cases) {
    const pnml::Node* node = NodeOf(document, c.id);
    ASSERT_TRUE(node != nullptr && node->position) << c.id;
    EXPECT_EQ(node->position->x, c.x) << c.id;
    EXPECT_EQ(node->position->y, c.y) << c.id;
  }
}

TEST(PnmlExport, NetNameIsTheTitleWhenXmlCanHoldIt) {
  // The title with a control character is split into two literals because "\x01b" would be read as
  // one hex escape.
  const struct {
    std::string title;
    bool named;
  } cases[] = {
      {"bank", true},
      {"\xd0\x91\xd0\xb0\xd0\xbd\xd0\xba", true},  // "Банк" in UTF-8
      {"", false},
      {"\xff\xfe", false},                          // a file name that is no UTF-8
      {"a\x01" "b", false},
  };
  for (const auto& c : cases) {
    Net net;
    const std::string pnml = PnmlBytes(net, {}, "", c.title);
    // For the empty title the search would be for an empty text element, so the second condition
    // makes the result false whatever the file holds.
    EXPECT_EQ(pnml.find("<text>" + c.title + "</text>") != std::string::npos && !c.title.empty(), c.named)
        << c.title;
    // The net has no objects, so a name element here can only be the net's own.
    EXPECT_EQ(pnml.find("<name>") != std::string::npos, c.named) << c.title;
  }
}

TEST(PnmlExport, ArcPenGoesToOtherToolsWhenItIsAPlainColour) {
  // The colour is written as red, green, blue in hex: 10, 20, 30 gives 0a, 14, 1e. kColourBtnFace
  // has no such value, so the colour attribute is dropped and the width stays; with a size of -1
  // as well, the whole line element goes.
  const struct {
    Colour colour;
    int size;
    const char* line;  // expected <line .../>, "" for none
  } cases[] = {
      {kColourRed, 3, "<line color=\"#ff0000\" width=\"3\"/>"},
      {RgbColour(10, 20, 30), 1, "<line color=\"#0a141e\" width=\"1\"/>"},
      {kColourBtnFace, 2, "<line width=\"2\"/>"},
      {kColourBtnFace, -1, ""},
  };
  for (const auto& c : cases) {
    Net net;
    TLinia& arc = Join(net, &Place(net, kCircle, 0, 0), &Place(net, kPerexod, 80, 0), c.colour);
    // Join makes arcs of size 2, so the size of the case is set afterwards.
    arc.Size = c.size;
    const std::string pnml = PnmlBytes(net, {}, "", "");
    if (*c.line != '\0') {
      EXPECT_NE(pnml.find(c.line), std::string::npos) << c.line << "\n" << pnml;
    } else {
      EXPECT_EQ(pnml.find("<line"), std::string::npos) << pnml;
    }
  }
}

class PnmlValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = DefaultSettings();
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    folder = fs::temp_directory_path() / ("kaldo_pnml_valid_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // xmllint's verdict on the file against the schema of what we write.
  ::testing::AssertionResult Validates(const fs::path& file) const {
    const fs::path log = folder / "xmllint.log";
    // The paths are quoted for the shell, and both output streams go to the log, which each call
    // overwrites.
    const std::string command = "xmllint --noout --relaxng '" + kSchema + "' '" + file.string() + "' >'" +
                                log.string() + "' 2>&1";
    // Only exit status 0 counts as valid, so the test also fails where xmllint cannot be run. The
    // log is read at once, before another call replaces it.
    if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << ":\n" << testing::ReadBytes(log);
  }

  fs::path folder;
};

TEST_F(PnmlValidation, ExportsOfTheExamplesAndOfGeneratedModelsFollowThePtNetGrammar) {
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"}) {
    Net net;
    NoProgress progress;
    const std::string base = std::string(KALDO_EXAMPLES) + "/" + name;
    const LoadResult loaded = LoadModelFile(base + ".ALF", net, progress);
    ASSERT_TRUE(loaded.Ok()) << name;
    const fs::path file = folder / (std::string(name) + ".pnml");
    testing::WriteBytes(file, PnmlBytes(net, loaded.scroll, testing::ReadBytes(base + ".ald"), name));
    EXPECT_TRUE(Validates(file));
  }
  // Generated models hold the odd cases: hidden objects, unset ends, base64 texts.
  const int count = std::min(testing::GeneratedModelCount(200), 40);
  // Each model costs a run of xmllint, so at most 40 are checked. The seed in the failure message
  // is enough to generate the same model again.
  for (int seed = 0; seed < count; ++seed) {
    const testing::GeneratedModel model = testing::GenerateModel(static_cast<unsigned>(seed));
    const fs::path file = folder / ("generated" + std::to_string(seed) + ".pnml");
    testing::WriteBytes(file, PnmlBytes(*model.net, model.scroll, model.unitBytes, "generated"));
    EXPECT_TRUE(Validates(file)) << "model " << seed;
  }
}

TEST_F(PnmlValidation, FixturesOfOtherToolsFollowTheGrammarThatTheyClaim) {
  // The older draft's file follows no 2009 grammar and is left out.
  for (const char* name : {"other-tool-graphics", "other-tool-no-graphics", "other-tool-nested-pages",
                           "windows-1251-names"}) {
    EXPECT_TRUE(Validates(std::string(KALDO_TEST_DATA) + "/pnml/" + name + ".pnml"));
  }
}

TEST_F(PnmlValidation, TheSchemaRefusesWhatWeMustNotWrite) {
  Net net;
  Join(net, &Place(net, kCircle, 0, 0), &Place(net, kPerexod, 80, 0));
  const std::string good = PnmlBytes(net, {}, "", "");
  // Each case spoils one spot of an otherwise unchanged export. The 14 in the last one is the
  // centre of CIRCLE1: corner 0, no scroll, half of 28.
  const struct {
    const char* what;
    std::string from;
    std::string to;
  } cases[] = {
      {"another net type", "grammar/ptnet\"", "grammar/symmetricnet\""},
      {"an arc to no node", "source=\"CIRCLE1\"", "source=\"CIRCLE9\""},
      {"a record without its order", " Order=\"0\"", ""},
      {"a name that is no model name", "Name=\"PEREXOD1\"", "Name=\"X1\""},
      {"a coordinate that is no number", "x=\"14\"", "x=\"fourteen\""},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    const std::size_t at = bad.find(c.from);
    // Stops a case whose text no longer occurs in the export, which would otherwise test an
    // unspoilt file.
    ASSERT_NE(at, std::string::npos) << c.what;
    bad.replace(at, c.from.size(), c.to);
    const fs::path file = folder / "bad.pnml";
    testing::WriteBytes(file, bad);
    EXPECT_FALSE(Validates(file)) << c.what;
  }
}

}  // namespace
}  // namespace kaldo
