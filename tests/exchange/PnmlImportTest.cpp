// Import of PNML files as other tools write them, of damaged and hostile files, and of our own
// exports after another tool has edited them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PnmlTestSupport.h"
#include "exchange/Pnml.h"
#include "model/ColourTable.h"
#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) { return std::string(KALDO_TEST_DATA) + "/pnml/" + name; }

// "CIRCLE1 CIRCLE2 PEREXOD1" of the visible elements, in NetList order.
std::string ElementsOf(const Net& net) {
  // NetList mixes elements and arcs in one variant, so get_if gives null for an arc and the loop
  // passes over it. The order matters to the tests, since it shows in which order the import
  // created the elements.
  std::string list;
  for (const NetObject& object : net.NetList())
    if (const auto* e = std::get_if<TimageS*>(&object); e != nullptr && (*e)->Visible) list += (list.empty() ? "" : " ") + (*e)->Name;
  return list;
}

// "CIRCLE1>PEREXOD1 ..." of the visible arcs.
std::string ArcsOf(const Net& net) {
  std::string list;
  for (const NetObject& object : net.NetList()) {
    const auto* arc = std::get_if<TLinia*>(&object);
    if (arc == nullptr || !(*arc)->Visible) continue;
    // Both ends are read without a check, so this is for nets whose visible arcs have both ends
    // set. Hidden arcs are passed over before this point.
    list += (list.empty() ? "" : " ") + (*arc)->Posicii1->Name + ">" + (*arc)->Posicii2->Name;
  }
  return list;
}

// Every line of the report joined, in UTF-8, to look for parts in.
std::string Joined(const std::vector<std::string>& lines) {
  // Reports are kept in Windows-1251 while the literals in these tests are UTF-8, so a part can be
  // found only after the conversion. The line break after each line keeps a part from matching
  // across two of them.
  std::string text;
  for (const std::string& line : lines) text += Cp1251ToUtf8(line) + "\n";
  return text;
}

class PnmlImport : public ::testing::Test {
 protected:
  // Settings is shared by all tests in the process, and some of them change it; resetting it here
  // keeps each test independent of those before it.
  void SetUp() override { Settings = DefaultSettings(); }
};

TEST_F(PnmlImport, NetsOfOtherToolsBecomeModelsNamedByTheModelsRule) {
  // Positions in these files are centres, and the expected corner is the centre less half the
  // picture, rounded down: 28 x 28 for a circle, 4 x 45 for PEREXOD. So (160, 80) puts PEREXOD1 at
  // (158, 58). Nodes without a position stand in a row from 40 in steps of 80, the third at 40 + 2
  // * 80 = 200. In the nested pages the whole net is shifted by (104, 42), which takes CIRCLE1
  // from y 6 to 48.
  const struct {
    const char* file;
    const char* elements;
    const char* arcs;
    std::vector<const char*> warnings;  // parts, one per warning
    std::vector<const char*> notes;     // parts found among the notes
    const char* mappedId;
    const char* mappedName;
    const char* mappedTo;
    const char* placedName;  // an element and its top-left corner
    int left;
    int top;
  } cases[] = {
      {"other-tool-graphics.pnml", "CIRCLE1 CIRCLE2 CIRCLE3 PEREXOD1 PEREXOD2 PEREXOD3",
       "CIRCLE1>PEREXOD1 PEREXOD1>CIRCLE2 CIRCLE2>PEREXOD2 PEREXOD2>CIRCLE3 PEREXOD2>CIRCLE1",
       {"«a2» в строке 38 (ARROW2): вес 2", "«a5» в строке 47 (CIRCLE2 -> PEREXOD3) не перенесена: её не допускают правила видов"},
       {"«pReady» (Ready) -> CIRCLE1: начальная разметка 2", "стандартный текст"},
       "tConsume", "Consume", "PEREXOD2", "CIRCLE3", 400 - 14, 100 - 14},
      {"other-tool-no-graphics.pnml", "CIRCLE1 CIRCLE2 PEREXOD1", "CIRCLE1>PEREXOD1 PEREXOD1>CIRCLE2", {},
       {"У 3 узлов нет положения"}, "step", "step", "PEREXOD1", "PEREXOD1", 40 + 2 * 80, 40},
      {"other-tool-nested-pages.pnml", "CIRCLE1 CIRCLE2 PEREXOD1",
       "CIRCLE1>PEREXOD1 PEREXOD1>CIRCLE2 CIRCLE2>PEREXOD1", {},
       {"Сеть сдвинута на (104, 42)", "«pIn» (Input) -> CIRCLE1: начальная разметка 1"},
       "pOut", "Output", "CIRCLE2", "CIRCLE1", 40, 6 + 42},
      {"old-draft-no-pages.pnml", "CIRCLE1 CIRCLE2 PEREXOD1", "CIRCLE1>PEREXOD1 PEREXOD1>CIRCLE2", {},
       {"Сеть типа «http://www.informatik.hu-berlin.de/top/pntd/ptNetb»", "(Idle) -> CIRCLE1: начальная разметка 1"},
       "T0", "Start", "PEREXOD1", "CIRCLE2", 220 - 14, 60 - 14},
      {"windows-1251-names.pnml", "CIRCLE1 PEREXOD1", "CIRCLE1>PEREXOD1", {}, {},
       "queue", "Очередь", "CIRCLE1", "PEREXOD1", 160 - 2, 80 - 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const PnmlImportResult result = ImportPnmlFile(Fixture(c.file));
    ASSERT_TRUE(result.Ok()) << Cp1251ToUtf8(result.error);
    EXPECT_EQ(ElementsOf(*result.net), c.elements);
    EXPECT_EQ(ArcsOf(*result.net), c.arcs);
    const std::string warnings = Joined(result.report.warnings);
    // The number of warnings is exact, so an unexpected one fails the test. Notes are only
    // searched for the listed parts and may hold more. In the first file the arc of weight 2 is
    // kept as ARROW2 with a warning, while a5 is missing from the arcs altogether.
    EXPECT_EQ(result.report.warnings.size(), c.warnings.size()) << warnings;
    for (const char* part : c.warnings) EXPECT_NE(warnings.find(part), std::string::npos) << part << "\n" << warnings;
    const std::string notes = Joined(result.report.notes);
    for (const char* part : c.notes) EXPECT_NE(notes.find(part), std::string::npos) << part << "\n" << notes;
    const auto mapped = std::find_if(result.report.mapping.begin(), result.report.mapping.end(),
                                     [&](const PnmlMapping& m) { return m.pnmlId == c.mappedId; });
    // The entry is read through the iterator next, so a missing id has to end the test here.
    ASSERT_NE(mapped, result.report.mapping.end()) << c.mappedId;
    EXPECT_EQ(mapped->pnmlName, c.mappedName);
    EXPECT_EQ(mapped->modelName, c.mappedTo);
    const TimageS* placed = FindElement(*result.net, c.placedName);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Left, c.left);
    EXPECT_EQ(placed->Top, c.top);
    EXPECT_FALSE(result.unitFromFile);
    // These files carry no procedure text of ours, so the import supplies the standard unit and
    // says through unitFromFile that it did not come from the file.
    EXPECT_EQ(result.unitBytes, JoinUnitLines(UnitTemplate()));

    // The model file finds every object again.
    NoProgress progress;
    Net reread;
    // Saving and loading again shows that the imported names, counters and arcs satisfy the model
    // file's own reader, not just the checks above. Comparing the two descriptions catches
    // anything lost on the way.
    const std::string saved = ModelFileBytes(*result.net, result.scroll, progress);
    ASSERT_TRUE(LoadModelBytes(saved, "saved.ALF", reread, progress).Ok());
    EXPECT_EQ(testing::DescribeNet(reread), testing::DescribeNet(*result.net));
  }
}

TEST_F(PnmlImport, ArcsOfOtherToolsGetTheArcSettingsOfADrawnArc) {
  // Set before the import, which reads them while it creates the arcs. The three values go to the
  // arc's Color, SellectColor and Size.
  Settings.ColorLinia = kColourBlue;
  Settings.ColorLiniaSellect = kColourGreen;
  Settings.SizeArrow_Default = 5;
  const PnmlImportResult result = ImportPnmlFile(Fixture("other-tool-no-graphics.pnml"));
  ASSERT_TRUE(result.Ok());
  const TLinia* arc = FindArc(*result.net, "ARROW1");
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->Color, kColourBlue);
  EXPECT_EQ(arc->SellectColor, kColourGreen);
  EXPECT_EQ(arc->Size, 5);
}

// A small PT net in the 2009 namespace around the given page content.
std::string PtNet(const std::string& content, const std::string& more = "") {
  return "<?xml version=\"1.0\"?>\n<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\">"
         "<net id=\"n\" type=\"http://www.pnml.org/version-2009/grammar/ptnet\"><page id=\"pg\">" +
         content + "</page></net>" + more + "</pnml>";
}

TEST_F(PnmlImport, OddNetsLoseOnlyWhatTheyCannotGiveAndSaySo) {
  // In each case the import succeeds and the rest of the net survives. The two references lead
  // only to each other, so the search for a real node has to end and report r1 as missing. Of two
  // nodes with one id the first wins. An arc between two places is refused here, unlike in our
  // exports, where an added transition carries it. Coordinates of 1e300 and NaN cost neither the
  // node nor a warning.
  const struct {
    const char* what;
    std::string pnml;
    const char* elements;
    const char* arcs;
    const char* warning;  // "" for none
  } cases[] = {
      {"references that stand for each other",
       PtNet("<place id='p'/><transition id='t'/><referencePlace id='r1' ref='r2'/>"
             "<referencePlace id='r2' ref='r1'/><arc id='a' source='r1' target='t'/>"),
       "CIRCLE1 PEREXOD1", "", "«a» в строке 2 не перенесена: нет узла «r1»"},
      {"an arc to a node that is not there",
       PtNet("<place id='p'/><arc id='a' source='p' target='nowhere'/>"), "CIRCLE1", "", "нет узла «nowhere»"},
      {"two nodes with one id", PtNet("<place id='p'/><transition id='p'/>"), "CIRCLE1", "",
       "Узел «p» в строке 2 не перенесён: этот id уже занят"},
      {"an arc from a place to a place", PtNet("<place id='p'/><place id='q'/><arc id='a' source='p' target='q'/>"),
       "CIRCLE1 CIRCLE2", "", "(CIRCLE1 -> CIRCLE2) не перенесена"},
      {"an arc from a node to itself", PtNet("<transition id='t'/><arc id='a' source='t' target='t'/>"),
       "PEREXOD1", "", "(PEREXOD1 -> PEREXOD1) не перенесена"},
      {"a second net", PtNet("<place id='p'/>", "<net id='second' type='x'><page id='q'><place id='z'/></page></net>"),
       "CIRCLE1", "", "В файле 2 сетей; перенесена только первая, «n»"},
      {"a net without nodes", PtNet(""), "", "", ""},
      {"a coordinate far out and one that is no number",
       PtNet("<place id='p'><graphics><position x='1e300' y='0'/></graphics></place>"
             "<place id='q'><graphics><position x='NaN' y='0'/></graphics></place>"),
       "CIRCLE1 CIRCLE2", "", ""},
  };
  for (const auto& c : cases) {
    const PnmlImportResult result = ImportPnmlBytes(c.pnml, "odd.pnml");
    ASSERT_TRUE(result.Ok()) << c.what << ": " << Cp1251ToUtf8(result.error);
    EXPECT_EQ(ElementsOf(*result.net), c.elements) << c.what;
    EXPECT_EQ(ArcsOf(*result.net), c.arcs) << c.what;
    const std::string warnings = Joined(result.report.warnings);
    // An empty expectation is strict and allows no warning at all; otherwise it is enough that one
    // of the warnings holds the part.
    if (*c.warning == '\0') {
      EXPECT_TRUE(result.report.warnings.empty()) << c.what << ": " << warnings;
    } else {
      EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.what << ": " << warnings;
    }
  }
}

TEST_F(PnmlImport, ReportListsAThousandLinesOfEachKindAndCountsTheRest) {
  // 1,200 arcs between places, each refused.
  std::string content;
  // Runs to 1200 inclusive, which makes 1,201 places, because the last arc goes from p1199 to
  // p1200.
  for (int i = 0; i <= 1200; ++i) content += "<place id='p" + std::to_string(i) + "'/>";
  for (int i = 0; i < 1200; ++i)
    content += "<arc id='a" + std::to_string(i) + "' source='p" + std::to_string(i) + "' target='p" + std::to_string(i + 1) + "'/>";
  const PnmlImportResult result = ImportPnmlBytes(PtNet(content), "many.pnml");
  ASSERT_TRUE(result.Ok());
  // 1,000 warnings in full and one closing line that counts the other 1,200 - 1,000 = 200.
  ASSERT_EQ(result.report.warnings.size(), 1001u);
  EXPECT_EQ(Cp1251ToUtf8(result.report.warnings.back()), "… и ещё 200");
  EXPECT_EQ(result.report.mapping.size(), 1201u);  // the mapping is the model's data: all of it
}

TEST_F(PnmlImport, FilesThatAreNoPnmlAreRefusedWithAReason) {
  std::string deep = "<pnml><net id='n' type='t'>";
  for (int i = 0; i < 300; ++i) deep += "<page id='p" + std::to_string(i) + "'>";
  // The binary case gives its length of 7 because it holds a NUL byte, at which a plain literal
  // would end. The cut file stops inside the opening page tag. In the last case the tool data is
  // inserted in front of the page, as a child of the net, and its version alone is the ground for
  // refusal.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"an empty file", "", "файл пуст"},
      {"blanks only", " \r\n\t", "файл пуст"},
      {"plain text", "hello", "это не файл XML (строка 1, столбец 1)"},
      {"binary bytes", std::string("\x7f" "ELF\0\x01\x02", 7), "это не файл XML"},
      {"another XML document", "<html><body/></html>", "корневой элемент «html», а не «pnml»"},
      {"bytes the declared encoding does not allow",
       "<?xml version='1.0' encoding='ISO-2022-JP'?><pnml>\xa0id=</pnml>", "не в той кодировке, что объявлена"},
      {"bytes that are no UTF-8", "<?xml version='1.0'?><pnml>\xff\xfe</pnml>", "Input is not proper UTF-8, indicate encoding ! Bytes"},
      {"a PNML file without nets", "<pnml xmlns='http://www.pnml.org/version-2009/grammar/pnml'/>",
       "нет ни одной сети"},
      {"a cut file", PtNet("<place id='p'/>").substr(0, 150), "это не файл XML"},
      {"entities that grow a billion times",
       "<?xml version='1.0'?><!DOCTYPE pnml [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
       "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>"
       "<pnml><net id='n' type='t'><page id='p'><place id='x'><name><text>&d;&d;&d;</text></name></place>"
       "</page></net></pnml>",
       "DOCTYPE"},
      {"an entity that reads a local file",
       "<?xml version='1.0'?><!DOCTYPE pnml [<!ENTITY secret SYSTEM 'file:///etc/passwd'>]>"
       "<pnml><net id='n' type='t'><page id='p'><place id='x'><name><text>&secret;</text></name></place>"
       "</page></net></pnml>",
       "DOCTYPE"},
      {"pages nested deeper than the parser allows", deep, "это не файл XML"},
      {"tool data of a later version",
       PtNet("", "").insert(PtNet("").find("<page"), "<toolspecific tool='KALDO' version='2'><model/></toolspecific>"),
       "данные KALDO версии «2»"},
  };
  for (const auto& c : cases) {
    const PnmlImportResult result = ImportPnmlBytes(c.bytes, "in.pnml");
    ASSERT_FALSE(result.Ok()) << c.what;
    // A refused import hands out no net, so a caller cannot go on with a half-built one.
    EXPECT_EQ(result.net, nullptr) << c.what;
    const std::string message = Cp1251ToUtf8(result.error);
    EXPECT_NE(message.find("Не удалось импортировать PNML из файла «in.pnml»: "), std::string::npos) << message;
    // A declaration the parser itself finds hostile is refused in its words, before ours.
    const bool parserRefusedEntities = std::string_view(c.reason) == "DOCTYPE" && message.find("entity") != std::string::npos;
    EXPECT_TRUE(message.find(c.reason) != std::string::npos || parserRefusedEntities) << c.what << ": " << message;
  }
}

// An export of a small model, to damage or edit.
std::string SmallExport() {
  Net net;
  // Creates an element of the kind at height 50 and returns its name. The order of the three calls
  // below sets both the names and the Order values, 0 to 2, that the damage cases search for.
  auto place = [&](std::string_view kind, int x) {
    const std::string name = net.NextName(kind);
    net.CreateElement(name, x, 50, true, false);
    net.LoadPicture(kind, name);
    return name;
  };
  const std::string kvad = place(kKvad, 40);
  const std::string perexod = place(kPerexod, 140);
  const std::string circle = place(kCircle, 240);
  net.CreateArc(net.NextName(kArrow), {kvad, perexod}, kColourRed, kColourBlack, true, 2);
  net.CreateArc(net.NextName(kArrow), {perexod, circle}, kColourRed, kColourBlack, true, 2);
  // CreateArc is called directly here, so the position's name is put in by hand. A later test
  // expects it back after import, which shows that it travels in the element's record.
  FindElement(net, perexod)->Name2 = kvad;
  // The unit text is 6 bytes long with its line break, which is the Bytes="6" that one of the
  // damage cases changes.
  return PnmlBytes(net, {}, "unit\r\n", "small");
}

// Only the first occurrence is replaced, so a text that several records share, such as
// Visible="1", damages just the first of them. A text that is not found fails the test but returns
// the input unchanged, since ASSERT cannot be used in a function with a result.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(PnmlImport, DamagedRecordsAreRefusedNamingTheRecord) {
  const std::string good = SmallExport();
  // The undamaged export has to import, so that each refusal below can be put down to the one
  // change made.
  ASSERT_TRUE(ImportPnmlBytes(good, "small.pnml").Ok());
  // CIRCLE2 is refused because the counter stands at 1. For two elements of one name the picture
  // is changed along with the name; otherwise KVAD1 with the picture PEREXOD could be refused for
  // its picture before the duplicate is noticed. The long header has 3,000 characters against a
  // limit of 2,047.
  const struct {
    const char* what;
    std::string from;
    std::string to;
    const char* reason;
  } cases[] = {
      {"a counter below zero", "KolKvad=\"1\"", "KolKvad=\"-1\"", "KolKvad=-1: допускается от 0 до 1000000"},
      {"a counter that is no number", "KolArrow=\"2\"", "KolArrow=\"two\"", "KolArrow=\"two\": не целое число"},
      {"a name of no kind", "Name=\"CIRCLE1\"", "Name=\"FOO1\"", "имя «FOO1» не является именем элемента"},
      {"a number the counter has not issued", "Name=\"CIRCLE1\"", "Name=\"CIRCLE2\"", "имя «CIRCLE2»"},
      {"an arc named as an element", "Name=\"ARROW2\"", "Name=\"CIRCLE1\"", "не является именем дуги"},
      {"two elements of one name", "Name=\"PEREXOD1\" Order=\"1\" PosX=\"140\" PosY=\"50\" Visible=\"1\" Picture=\"PEREXOD\"",
       "Name=\"KVAD1\" Order=\"1\" PosX=\"140\" PosY=\"50\" Visible=\"1\" Picture=\"KVAD\"", "Объект с именем «KVAD1» уже существует"},
      {"a picture of another kind", "Picture=\"CIRCLE\"", "Picture=\"OVAL\"", "картинка «OVAL» не подходит элементу CIRCLE1"},
      {"a Boolean that is no Boolean", "Visible=\"1\"", "Visible=\"yes\"", "Visible=\"yes\": ожидается 1 или 0"},
      {"an element without a name", "Name=\"KVAD1\" ", "", "нет атрибута Name"},
      {"base64 that is none", "ProcNameOnChange=\"\"", "ProcNameOnChangeBase64=\"**\"", "это не base64"},
      {"a unit text cut short", "Bytes=\"6\"", "Bytes=\"60\"", "текст процедур повреждён: ожидалось 60 байт"},
      {"a unit text of another code page", "Encoding=\"windows-1251\"", "Encoding=\"koi8-r\"", "«koi8-r» не поддерживается"},
      {"a procedure header too long to save", "ProcNameOnChange=\"\"",
       "ProcNameOnChange=\"" + std::string(3000, 'x') + "\"", "заголовок процедуры длиннее 2047 символов"},
      {"a procedure header with a line break", "ProcNameOnChange=\"\"", "ProcNameOnChange=\"a&#10;b\"",
       "перевод строки или управляющий символ"},
      {"a procedure header with a NUL byte", "ProcNameOnChange=\"\"", "ProcNameOnChangeBase64=\"YQBi\"",
       "перевод строки или управляющий символ"},
      {"text that Windows-1251 cannot hold", "Name2=\"\"", "Name2=\"\xe4\xb8\xad\"", "символы, которых нет в кодировке Windows-1251"},
  };
  for (const auto& c : cases) {
    const PnmlImportResult result = ImportPnmlBytes(Replaced(good, c.from, c.to), "small.pnml");
    // A bad record of our own ends the whole import, whereas odd nodes and arcs of other tools
    // only cost a warning.
    ASSERT_FALSE(result.Ok()) << c.what;
    const std::string message = Cp1251ToUtf8(result.error);
    EXPECT_NE(message.find("запись KALDO «"), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
  }
}

TEST_F(PnmlImport, ExportEditedByAnotherToolKeepsItsObjectsAndNamesTheNewOnes) {
  // Another tool moved nothing of ours, but added a place fed by our transition, a transition
  // fed by our resolution position... which already feeds one, and an arc to our added node.
  const std::string edited = Replaced(
      SmallExport(), "</page>",
      "<place id='extra'><name><text>Extra</text></name><graphics><position x='500' y='300'/></graphics></place>"
      "<transition id='t2'/>"
      "<arc id='x1' source='PEREXOD1' target='extra'/>"
      "<arc id='x2' source='KVAD1' target='t2'/>"
      "<arc id='x3' source='extra' target='t2'/></page>");
  const PnmlImportResult result = ImportPnmlBytes(edited, "edited.pnml");
  ASSERT_TRUE(result.Ok()) << Cp1251ToUtf8(result.error);
  // Our three objects keep their names and come first; the new ones take the next free numbers, so
  // extra becomes CIRCLE2 and t2 becomes PEREXOD2.
  EXPECT_EQ(ElementsOf(*result.net), "KVAD1 PEREXOD1 CIRCLE1 CIRCLE2 PEREXOD2");
  // x1 and x3 are accepted. x2 is not, because KVAD1 already feeds PEREXOD1, and it accounts for
  // the single warning expected below.
  EXPECT_EQ(ArcsOf(*result.net), "KVAD1>PEREXOD1 PEREXOD1>CIRCLE1 PEREXOD1>CIRCLE2 CIRCLE2>PEREXOD2");
  EXPECT_EQ(FindElement(*result.net, "PEREXOD1")->Name2, "KVAD1");  // from its record
  EXPECT_EQ(FindElement(*result.net, "CIRCLE2")->Left, 500 - 14);
  EXPECT_EQ(result.unitBytes, "unit\r\n");
  ASSERT_EQ(result.report.warnings.size(), 1u) << Joined(result.report.warnings);
  EXPECT_NE(Joined(result.report.warnings).find("«x2»"), std::string::npos);
  // The mapping lists just the two nodes that received a new name; objects restored from our
  // records are not in it.
  ASSERT_EQ(result.report.mapping.size(), 2u);
  EXPECT_EQ(result.report.mapping[0].modelName, "CIRCLE2");
  EXPECT_EQ(result.report.mapping[1].modelName, "PEREXOD2");
}

TEST_F(PnmlImport, AResolutionPositionFeedingATransitionNamesIt) {
  // What the editor does when such an arc is drawn, for an arc another tool added.
  const std::string edited = Replaced(SmallExport(), "</page>",
                                      "<transition id='t2'/><arc id='x' source='KVAD1' target='t2'/></page>");
  // KVAD1 already feeds PEREXOD1: the new arc is refused, and PEREXOD2 names no position.
  const PnmlImportResult refused = ImportPnmlBytes(edited, "edited.pnml");
  // Refusing the arc does not fail the import; it only leaves Name2 of the new transition empty.
  ASSERT_TRUE(refused.Ok());
  EXPECT_EQ(FindElement(*refused.net, "PEREXOD2")->Name2, "");
  // A resolution position that feeds nothing yet: the new arc names it.
  Net net;
  // This net has the position and no arc, so nothing stands in the way of the one added below. It
  // has no transition either, which is why t becomes PEREXOD1 here and not PEREXOD2.
  const std::string kvad = net.NextName(kKvad);
  net.CreateElement(kvad, 0, 0, true, false);
  net.LoadPicture(kKvad, kvad);
  const std::string pnml = Replaced(PnmlBytes(net, {}, "", ""), "</page>",
                                    "<transition id='t'/><arc id='x' source='KVAD1' target='t'/></page>");
  const PnmlImportResult named = ImportPnmlBytes(pnml, "named.pnml");
  ASSERT_TRUE(named.Ok());
  EXPECT_EQ(FindElement(*named.net, "PEREXOD1")->Name2, "KVAD1");
}

class PnmlImportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name differs from the one in the export tests, so the two fixtures cannot delete
    // each other's files even within one process.
    folder = fs::temp_directory_path() / ("kaldo_pnml_import_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(PnmlImportFile, UnreadableAndOversizedFilesGiveErrorsNamingThem) {
  const fs::path huge = folder / "huge.pnml";
  { std::ofstream create(huge); }
  // One byte over the limit, the smallest size that must be refused. resize_file needs an existing
  // file, so the block above creates it and closes the stream first.
  fs::resize_file(huge, kMaxPnmlBytes + 1);  // sparse: nothing is written
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {folder / "missing.pnml", "не найдены"},
      {folder, "это папка"},
      {huge, "файл больше 1073741824 байт"},
  };
  for (const auto& c : cases) {
    const PnmlImportResult result = ImportPnmlFile(c.path.string());
    ASSERT_FALSE(result.Ok()) << c.path;
    const std::string message = Cp1251ToUtf8(result.error);
    // For the folder case the file name is the last part of its path, so the message has to name
    // the folder itself.
    EXPECT_NE(message.find(c.path.filename().string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace kaldo
