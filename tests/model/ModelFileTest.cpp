/*
 * Checks that a net of elements and arcs survives being written to a model file and read back, and
 * that bad input or a failed save ends in an error naming the file, with the old file intact. Nets
 * are built in code or loaded from hand-written text, then compared through Describe or byte for
 * byte through Bytes. Tests that touch the disk work in a TempFolder, and the global Settings hold
 * their defaults while a test runs. The last tests compare ModelFileBytes with the same keys
 * written through an IniFile, on sample files and on random nets.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "model/ColourTable.h"
#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a missing data file shows up as a mismatch
// and not as an exception.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream closes on return, so the bytes are in the file before
// the caller goes on to load or save it.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X in place, so it needs a writable string. Every object gets a
    // folder of its own, which lets the tests count the files in it.
    std::string pattern = (fs::temp_directory_path() / "kaldo_model_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // A test may end while the folder is read-only, and its contents could not be deleted then.
    // The error_code forms are used because an exception must not leave a destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Everything the file keeps of a net, one line per object, for comparing nets.
std::string Describe(const Net& net) {
  std::ostringstream out;
  out << "counters " << net.KolKvad << ' ' << net.KolCircle << ' ' << net.KolOval << ' '
      << net.KolMark << ' ' << net.KolPerexod << ' ' << net.KolArrow << '\n';
  // Objects are listed in the order of NetList, so two nets with the same objects in another order
  // give different texts.
  for (const auto& object : net.NetList()) {
    if (auto* e = std::get_if<TimageS*>(&object)) {
      const TimageS& el = **e;
      out << el.Name << " at " << el.Left << ',' << el.Top << " visible " << el.Visible
          << " picture " << el.PictureKind << " par " << el.Parametr << " index " << el.IndexMain
          << " proc '" << el.ProcNameOnChange << "' marker " << el.MarkerOne << " name2 "
          << el.Name2 << '\n';
    } else {
      const TLinia& arc = *std::get<TLinia*>(object);
      out << arc.Name << " visible " << arc.Visible << " from "
          << (arc.Posicii1 ? arc.Posicii1->Name : "-") << " to "
          << (arc.Posicii2 ? arc.Posicii2->Name : "-") << " colours " << arc.Color << '/'
          << arc.SellectColor;
      // Size is left out for a hidden arc, so nets that differ just in that count as equal.
      if (arc.Visible) out << " size " << arc.Size;
      out << '\n';
    }
  }
  return out.str();
}

// The example net: CIRCLE1 at (40, 60), PEREXOD1 at (140, 52), ARROW1 between them, drawn with
// ColorLinia = clBlack and ColorLiniaSellect = clRed.
void BuildExample(Net& net) {
  // NextName also raises the counter of the kind, which keeps the names and the counters in step.
  // The net has to be empty for the names to come out as CIRCLE1, PEREXOD1 and ARROW1, which the
  // LoadPicture and CreateArc calls rely on.
  net.CreateElement(net.NextName("CIRCLE"), 40, 60, true, false);
  net.LoadPicture("CIRCLE", "CIRCLE1");
  net.CreateElement(net.NextName("PEREXOD"), 140, 52, true, false);
  net.LoadPicture("PEREXOD", "PEREXOD1");
  net.CreateArc(net.NextName("ARROW"), {"CIRCLE1", "PEREXOD1"}, kColourRed, kColourBlack, true, 2);
}

// No file is read: test.ALF is just the name that error messages are expected to carry.
LoadResult Load(std::string_view bytes, Net& net) {
  NoProgress progress;
  return LoadModelBytes(bytes, "test.ALF", net, progress);
}

std::string Bytes(const Net& net, ScrollPosition scroll = {}) {
  NoProgress progress;
  return ModelFileBytes(net, scroll, progress);
}

const std::string kData = KALDO_TEST_DATA;

class ModelFile : public ::testing::Test {
 protected:
  // Settings is global, so TearDown clears it again to keep these defaults from reaching other
  // tests in the same program.
  void SetUp() override { Settings = DefaultSettings(); }
  void TearDown() override { Settings = {}; }
};

TEST_F(ModelFile, WorkedExampleIsWrittenKeyByKeyWithCrLf) {
  Net net;
  BuildExample(net);
  // Any change to the order of keys, their spelling or the line ends fails here, even if the file
  // would still read back the same.
  EXPECT_EQ(Bytes(net), ReadBytes(kData + "/example_model.ALF"));
}

TEST_F(ModelFile, WorkedExampleAndItsHandEditedCopyReadIntoTheSameNet) {
  Net expected;
  BuildExample(expected);
  for (const char* file : {"example_model.ALF", "example_model_hand_edited.ALF"}) {
    Net net;
    NoProgress progress;
    LoadResult result = LoadModelFile(kData + "/" + file, net, progress);
    ASSERT_TRUE(result.Ok()) << Cp1251ToUtf8(result.error);
    EXPECT_EQ(Describe(net), Describe(expected)) << file;
    // Following the arc from CIRCLE1 shows that the ends were linked to the elements.
    EXPECT_EQ(NextElement(net, "CIRCLE1"), "PEREXOD1") << file;
  }
}

TEST_F(ModelFile, RoundTripKeepsEverythingTheFileHolds) {
  Net net;
  for (const char* kind : {"KVAD", "CIRCLE", "CIRCLE", "OVAL", "MARK", "PEREXOD", "PEREXOD"}) {
    const std::string name = net.NextName(kind);
    // The left edge follows the number of circles made so far, so KVAD1 stands at 0, CIRCLE1 at 10
    // and the elements from CIRCLE2 on at 20. The top of -5 checks that negative positions are
    // kept.
    TimageS* element = net.CreateElement(name, 10 * net.KolCircle, -5, true, name == "MARK1");
    net.LoadPicture(kind, name);
    element->Parametr = -7;
    element->IndexMain = 3;
    element->ProcNameOnChange = "Procedure " + name + "OnChange(NameComponent:TComponent);";
  }
  // The pointer is fetched before hiding, because FindElement does not return hidden elements. It
  // stays usable afterwards, since the object remains in the net.
  TimageS* deleted = FindElement(net, "CIRCLE2");
  net.HideElement(*deleted);
  // What a hidden element comes back with: its picture, and no Parametr, IndexMain or procedure.
  deleted->PictureKind = "CIRCLE";
  deleted->Parametr = 0;
  deleted->IndexMain = 0;
  deleted->ProcNameOnChange.clear();
  // OVAL1 is the one oval there is. The comparison below shows that the unused numbers after it
  // add no elements to the net read back, while the counter itself is kept, so the next name is
  // OVAL10.
  net.KolOval = 9;  // numbers issued to objects that were deleted and never saved
  auto arc = [&](const char* tail, const char* head, Colour colour, Colour select, int size) {
    TLinia* a = net.CreateArc(net.NextName("ARROW"), {tail, head}, select, colour, true, 2);
    a->Size = size;
    return a;
  };
  // The colours used here come back unchanged. One without an identifier would be replaced by a
  // default on saving and break the comparison.
  arc("KVAD1", "PEREXOD1", kColourGreen, kColourBtnFace, 4);
  arc("PEREXOD1", "CIRCLE1", kColourNone, RgbColour(0, 0, 128), 1);
  arc("MARK1", "PEREXOD2", kColourWhite, kColourBlue, 7);
  // The arc is hidden after it has received number 4, so KolArrow stays at 4 and the file must
  // still account for it.
  net.HideArc(*arc("CIRCLE1", "PEREXOD2", kColourBlack, kColourRed, 2));
  const ScrollPosition scroll{120, 35};
  const std::string bytes = Bytes(net, scroll);

  Net back;
  LoadResult result = Load(bytes, back);
  ASSERT_TRUE(result.Ok()) << Cp1251ToUtf8(result.error);
  EXPECT_EQ(result.scroll, scroll);
  // The arc from a resolution position links its head back to it.
  FindElement(net, "PEREXOD1")->Name2 = "KVAD1";
  EXPECT_EQ(Describe(back), Describe(net));
  // Written in kind order, the net read back is written to the same bytes.
  EXPECT_EQ(Bytes(back, result.scroll), bytes);
  EXPECT_EQ(back.NextName("OVAL"), "OVAL10");
}

TEST_F(ModelFile, OnlyHiddenObjectsComeBackHidden) {
  Net net;
  BuildExample(net);
  net.HideArc(*FindArc(net, "ARROW1"));
  net.HideElement(*FindElement(net, "CIRCLE1"));
  net.HideElement(*FindElement(net, "PEREXOD1"));
  const std::string bytes = Bytes(net);
  // Hidden objects keep their sections, so their numbers stay taken after the file is read back.
  for (const char* section : {"[ARROW1]", "[SYSTEM]", "[CIRCLE1]", "[PEREXOD1]"}) {
    EXPECT_NE(bytes.find(section), std::string::npos) << section;
  }
  // What a hidden object no longer needs is not written: no ends for the arc, no Parametr for the
  // elements.
  EXPECT_EQ(bytes.find("Posicii1"), std::string::npos);
  EXPECT_EQ(bytes.find("Parametr"), std::string::npos);
  Net back;
  ASSERT_TRUE(Load(bytes, back).Ok());
  EXPECT_EQ(back.NetList().size(), 3u);
  for (const auto& object : back.NetList()) {
    std::visit([](auto* o) { EXPECT_FALSE(o->Visible) << o->Name; }, object);
  }
  EXPECT_EQ(back.KolCircle + back.KolPerexod + back.KolArrow, 3);
  // The element is in NetList but hidden, and FindElement passes over it.
  EXPECT_EQ(FindElement(back, "CIRCLE1"), nullptr);
}

TEST_F(ModelFile, ColourWithoutIdentifierIsWrittenAsTheArcDefaults) {
  Net net;
  BuildExample(net);
  TLinia* arc = FindArc(net, "ARROW1");
  // The file holds colours by identifier and neither of these has one. The exact values are
  // therefore lost on saving: Color comes back as clBlack and SellectColor as clRed.
  arc->Color = RgbColour(10, 20, 30);
  arc->SellectColor = RgbColour(1, 2, 3);
  const std::string bytes = Bytes(net);
  EXPECT_NE(bytes.find("Color=clBlack\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("SellectColor=clRed\r\n"), std::string::npos);
  Net back;
  ASSERT_TRUE(Load(bytes, back).Ok());
  EXPECT_EQ(FindArc(back, "ARROW1")->Color, kColourBlack);
  EXPECT_EQ(FindArc(back, "ARROW1")->SellectColor, kColourRed);
}

// Hand-written files of the reader's edge cases.
struct ReadCase {
  const char* what;
  std::string file;
  std::string expected;  // Describe() of the net read
};

// The keys have to bring their own line ends, because a section header is put straight behind
// them.
std::string System(const std::string& keys) { return "[SYSTEM]\r\n" + keys; }
// Name is written every time, since the reading of a kind stops at the first section without it.
// Keys left out take defaults, such as position 0,0.
std::string Circle(int n, const std::string& extra = "") {
  const std::string name = "CIRCLE" + std::to_string(n);
  return "[" + name + "]\r\nName=" + name + "\r\n" + extra;
}

TEST_F(ModelFile, ReadsTheEdgeCasesOfHandWrittenFiles) {
  // In the first case CIRCLE2 has no Name, so CIRCLE3 is not read although the counter stays 3.
  // KOL_COMPON and KOL_ARROW switch the reading of elements and arcs: at 0 or below, the counters
  // of that group stay 0 too. Arcs need no section, so KolArrow=2 gives two of them. Colours 0/255
  // are clBlack and clRed. Color=$FF still gives 0, which shows that numbers are not taken as
  // colours.
  const ReadCase cases[] = {
      {"kind stops at a section without Name",
       System("KolCircle=3\r\nKOL_COMPON=3\r\n") + Circle(1) + "[CIRCLE2]\r\nPosX=5\r\n" + Circle(3),
       "counters 0 3 0 0 0 0\nCIRCLE1 at 0,0 visible 1 picture CIRCLE par 0 index 0 proc '' "
       "marker 0 name2 \n"},
      {"no elements read when KOL_COMPON is 0",
       System("KolCircle=2\r\nKOL_COMPON=0\r\n") + Circle(1) + Circle(2), "counters 0 0 0 0 0 0\n"},
      {"empty file", "", "counters 0 0 0 0 0 0\n"},
      {"arcs without sections have no ends",
       System("KolArrow=2\r\nKOL_ARROW=1\r\n"),
       "counters 0 0 0 0 0 2\nARROW1 visible 1 from - to - colours 0/255 size 2\n"
       "ARROW2 visible 1 from - to - colours 0/255 size 2\n"},
      {"KOL_ARROW 0 reads no arcs", System("KolArrow=2\r\nKOL_ARROW=0\r\n"),
       "counters 0 0 0 0 0 0\n"},
      {"negative object counts read as none",
       System("KolCircle=1\r\nKOL_COMPON=-1\r\nKolArrow=1\r\nKOL_ARROW=-5\r\n") + Circle(1),
       "counters 0 0 0 0 0 0\n"},
      {"colour texts that are no identifier",
       System("KolArrow=1\r\nKOL_ARROW=1\r\n") +
           "[ARROW1]\r\nColor=$FF\r\nSellectColor=blue\r\nVisible=1\r\n",
       "counters 0 0 0 0 0 1\nARROW1 visible 1 from - to - colours 0/255 size 2\n"},
      {"hidden element keeps no procedure",
       System("KolCircle=1\r\nKOL_COMPON=1\r\n") +
           Circle(1, "Visible=0\r\nProcNameOnChange=Procedure X;\r\nParametr=4\r\n"),
       "counters 0 1 0 0 0 0\nCIRCLE1 at 0,0 visible 0 picture CIRCLE par 4 index 0 proc '' "
       "marker 0 name2 \n"},
      {"a Name in other letter case is kept as written",
       System("KolCircle=1\r\nKOL_COMPON=1\r\n") + "[CIRCLE1]\r\nName=circle1\r\nPosX=9\r\n",
       "counters 0 1 0 0 0 0\ncircle1 at 9,0 visible 1 picture CIRCLE par 0 index 0 proc '' "
       "marker 0 name2 \n"},
  };
  for (const auto& c : cases) {
    Net net;
    LoadResult result = Load(c.file, net);
    EXPECT_TRUE(result.Ok()) << c.what << ": " << Cp1251ToUtf8(result.error);
    EXPECT_EQ(Describe(net), c.expected) << c.what;
  }
}

TEST_F(ModelFile, ElementNamedInOtherLetterCaseSurvivesSavingAndReading) {
  Net first;
  // The reader looks for the section CIRCLE1, and section names match without regard to case, so
  // an element spelled Circle1 can be found again after saving.
  ASSERT_TRUE(Load(System("KolCircle=1\r\nKOL_COMPON=1\r\n") + "[CIRCLE1]\r\nName=Circle1\r\nPosX=9\r\n", first).Ok());
  Net second;
  ASSERT_TRUE(Load(Bytes(first), second).Ok());
  EXPECT_EQ(Describe(second), Describe(first));
}

// A control byte typed or pasted into a value (the inspector takes any text) would make the
// whole file read as binary data: it is saved as a blank, and the file reads back.
TEST_F(ModelFile, ControlBytesInAValueAreSavedAsBlanks) {
  Net net;
  BuildExample(net);
  // The length 11 is given because of the zero byte near the end. The literal is split after \x01
  // so that the b is not read as another digit of the escape. The bytes 01, 1B and 00 each become
  // one blank, while the tab stays.
  std::get<TimageS*>(*net.FindExact("CIRCLE1"))->ProcNameOnChange = std::string("a\x01" "b\x1b[0m\tc\0d", 11);
  Net back;
  const LoadResult loaded = Load(Bytes(net), back);
  ASSERT_TRUE(loaded.Ok()) << loaded.error;
  EXPECT_EQ(std::get<TimageS*>(*back.FindExact("CIRCLE1"))->ProcNameOnChange, "a b [0m\tc d");
}

TEST_F(ModelFile, ElementPlacedAfterAGapInTheFileSurvivesSavingAndReading) {
  Net net;
  // CIRCLE2 has no Name, so just CIRCLE1 is read, but the counter stays at 3 and the next name is
  // CIRCLE4. As reading stops at the first number without a Name, saving has to fill in numbers 2
  // and 3, or CIRCLE4 would be lost.
  ASSERT_TRUE(Load(System("KolCircle=3\r\nKOL_COMPON=3\r\n") + Circle(1) + "[CIRCLE2]\r\nPosX=5\r\n" +
                       Circle(3),
                   net)
                  .Ok());
  const std::string placed = net.NextName("CIRCLE");
  ASSERT_EQ(placed, "CIRCLE4");
  net.CreateElement(placed, 70, 80, true, false);
  net.LoadPicture("CIRCLE", placed);

  Net back;
  ASSERT_TRUE(Load(Bytes(net), back).Ok());
  const TimageS* element = FindElement(back, "CIRCLE4");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->Left, 70);
  EXPECT_EQ(back.KolCircle, 4);
  // The numbers that had no object come back as deleted elements: never found, never drawn.
  EXPECT_EQ(back.ElementCount(), 4u);
  EXPECT_EQ(FindElement(back, "CIRCLE2"), nullptr);
  EXPECT_EQ(FindElement(back, "CIRCLE3"), nullptr);
  // Written again, nothing changes.
  Net third;
  // Reading and writing once more must change nothing, so the filled-in elements do not grow in
  // number with every save.
  ASSERT_TRUE(Load(Bytes(back), third).Ok());
  EXPECT_EQ(Bytes(third), Bytes(back));
}

TEST_F(ModelFile, SizeReadsDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    int size;
  };
  // Blanks around the number are trimmed. A text that is no integer, or one beyond 32 bits, gives
  // the default 2, whereas -3 is an integer and is kept as read.
  const Case cases[] = {{"0x0A", 10}, {"$A", 10}, {"ten", 2}, {"10", 10}, {"0X1f", 31},
                        {"0x", 2},    {" 7 ", 7}, {"", 2},    {"-3", -3}, {"99999999999", 2}};
  for (const auto& c : cases) {
    Net net;
    ASSERT_TRUE(Load(System("KolArrow=1\r\nKOL_ARROW=1\r\n") + "[ARROW1]\r\nSize=" + c.text + "\r\n", net).Ok());
    EXPECT_EQ(FindArc(net, "ARROW1")->Size, c.size) << c.text;
  }
}

TEST_F(ModelFile, BadInputGivesAClearErrorBeforeAnythingIsCreated) {
  struct Case {
    const char* what;
    std::string file;
    const char* messagePart;  // UTF-8
    std::size_t objectsCreated;
  };
  // These are the first 16 bytes of a PNG image. The length is given because zero bytes stand in
  // the middle.
  const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // Counters are checked before the first object is made, so those cases leave the net empty, even
  // when the bad counter belongs to a kind other than the one with sections. Names are checked
  // section by section: a bad CIRCLE2 is met after CIRCLE1 was created, which is why some cases
  // expect 1. A failed load can thus leave a partly filled net. KolMark=1000001 is one above the
  // largest counter.
  const Case cases[] = {
      {"binary bytes", binary, "двоичные", 0},
      {"huge arc counter", System("KolArrow=2000000000\r\nKOL_ARROW=1\r\n"), "KolArrow=2000000000", 0},
      {"huge element count", System("KOL_COMPON=2000000000\r\nKolCircle=1\r\n") + Circle(1),
       "KOL_COMPON=2000000000", 0},
      {"huge counter beside arcs",
       System("KolCircle=1\r\nKolMark=1000001\r\nKOL_COMPON=1\r\nKolArrow=1\r\nKOL_ARROW=1\r\n") + Circle(1),
       "KolMark=1000001", 0},
      {"counter beyond 32 bits", System("KolArrow=99999999999\r\nKOL_ARROW=1\r\n"), "KolArrow", 0},
      {"hexadecimal counter beyond 32 bits",
       System("KolCircle=$1FFFFFFFF\r\nKOL_COMPON=1\r\n") + Circle(1), "KolCircle=$1FFFFFFFF", 0},
      {"negative counter", System("KolCircle=-4\r\nKOL_COMPON=1\r\n"), "KolCircle=-4", 0},
      // A name used twice or no identifier never gets past the rule that an element carries its
      // own section's name; the message names the value all the same.
      {"duplicate name in two sections (not its section's name)",
       System("KolCircle=2\r\nKOL_COMPON=2\r\n") + Circle(1) + "[CIRCLE2]\r\nName=circle1\r\n",
       "circle1", 1},
      {"name that is no identifier (not its section's name)",
       System("KolCircle=1\r\nKOL_COMPON=1\r\n") + "[CIRCLE1]\r\nName=1 CIRCLE\r\n", "1 CIRCLE", 0},
      // Saved under its own name, such an element would not be read again.
      {"Name of another section",
       System("KolCircle=1\r\nKOL_COMPON=1\r\n") + "[CIRCLE1]\r\nName=OVAL7\r\n" +
           "[OVAL7]\r\nPosX=9\r\n",
       "OVAL7", 0},
      {"Name of a later section of the kind",
       System("KolCircle=2\r\nKOL_COMPON=2\r\n") + Circle(1) + "[CIRCLE2]\r\nName=CIRCLE3\r\n",
       "CIRCLE3", 1},
      {"arc named like an element",
       System("KolCircle=1\r\nKOL_COMPON=1\r\n") + "[CIRCLE1]\r\nName=ARROW1\r\n" +
           "[ARROW1]\r\nVisible=1\r\n" + "[SYSTEM]\r\nKolArrow=1\r\nKOL_ARROW=1\r\n",
       "ARROW1", 0},
  };
  for (const auto& c : cases) {
    Net net;
    LoadResult result = Load(c.file, net);
    ASSERT_FALSE(result.Ok()) << c.what;
    const std::string message = Cp1251ToUtf8(result.error);
    EXPECT_NE(message.find("test.ALF"), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(net.NetList().size(), c.objectsCreated) << c.what;
  }
}

TEST_F(ModelFile, ValueTooLongToReadBackIsCutOnReadingAndRefusedOnSaving) {
  // Reading cuts the 3000 characters to 2047 and succeeds. Saving such a value is refused, because
  // the file would not give it back whole.
  const std::string longProc(3000, 'x');
  Net read;
  ASSERT_TRUE(Load(System("KolCircle=1\r\nKOL_COMPON=1\r\n") + Circle(1, "ProcNameOnChange=" + longProc + "\r\n"), read).Ok());
  EXPECT_EQ(FindElement(read, "CIRCLE1")->ProcNameOnChange, std::string(2047, 'x'));

  TempFolder folder;
  const fs::path target = folder / "model.ALF";
  // Gives the refused save something to destroy: the same text must still be there at the end.
  WriteBytes(target, "old model");
  Net net;
  BuildExample(net);
  FindElement(net, "CIRCLE1")->ProcNameOnChange = longProc;
  NoProgress progress;
  // SaveModelFile returns its message in Windows-1251, hence the conversion, and an empty string
  // on success.
  const std::string error = Cp1251ToUtf8(SaveModelFile(net, target.string(), {}, progress));
  EXPECT_NE(error.find("model.ALF"), std::string::npos) << error;
  EXPECT_NE(error.find("2047"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(target), "old model");
}

TEST_F(ModelFile, SaveReplacesTheFileWholeOrNotAtAll) {
  TempFolder folder;
  const fs::path target = folder / "model.ALF";
  WriteBytes(target, "old model");
  Net net;
  BuildExample(net);
  NoProgress progress;
  ASSERT_EQ(SaveModelFile(net, target.string(), {}, progress), "");
  EXPECT_EQ(ReadBytes(target), ReadBytes(kData + "/example_model.ALF"));
  // Counting the entries of the folder finds a leftover file whatever its name is.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "no temporary file left behind";

  // A name of the longest length a folder allows.
  const fs::path longName = folder / (std::string(250, 'm') + ".ALF");
  // The name has 254 bytes, and common Linux file systems allow 255. A temporary name made by
  // adding a longer suffix to it could not be created.
  ASSERT_EQ(SaveModelFile(net, longName.string(), {}, progress), "");
  EXPECT_EQ(ReadBytes(longName), ReadBytes(target));
  fs::remove(longName);

  // A folder that does not exist: the message names the file.
  const fs::path missing = folder / "no_such_folder" / "model.ALF";
  const std::string error = Cp1251ToUtf8(SaveModelFile(net, missing.string(), {}, progress));
  EXPECT_NE(error.find(missing.string()), std::string::npos) << error;

  // A folder that cannot be written (permissions do not stop root): the old file stays.
  if (geteuid() != 0) {
    // The saves above have replaced the text, so it is put back first to make a lost file visible.
    WriteBytes(target, "old model");
    // Without write permission on the folder, no file in it can be created, renamed or removed,
    // though the old one can still be read.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(SaveModelFile(net, target.string(), {}, progress), "");
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(target), "old model");
  }
}

// Every write beyond `bytes` into any file fails (EFBIG) while it lives, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    // The signal is ignored before the limit is set: by default SIGXFSZ ends the process, and with
    // it ignored the write fails with EFBIG. Just the soft limit is lowered, so the destructor may
    // raise it again without special rights.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The reverse order of the constructor: the limit goes first, so that no write can raise the
    // signal once its old handling is back.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit old_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(ModelFile, WriteThatFailsHalfwayKeepsTheOldFile) {
  Net net;
  BuildExample(net);
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> save;
  } writers[] = {
      {"model file",
       [&](const std::string& path) {
         NoProgress progress;
         return SaveModelFile(net, path, {}, progress);
       }},
      {"settings file",
       [](const std::string& path) {
         IniFile ini;
         // The value alone is longer than the 16 bytes allowed below, so the write is sure to fail
         // partway.
         ini.WriteString("FormParametr", "ColorLinia", std::string(100, 'x'));
         return ini.SaveFile(path);
       }},
  };
  for (const auto& writer : writers) {
    TempFolder folder;
    const fs::path target = folder / "file";
    // These 19 bytes are more than the limit set below, so they have to be written before it
    // applies.
    WriteBytes(target, "the old file, whole");
    std::string error;
    {
      // The limit counts for the whole process, not just for the save. The block ends it before
      // anything else is written, such as test messages sent to a file.
      FileSizeLimit limit(16);
      error = writer.save(target.string());
    }
    // The message has to give the path and then the reason, here that the file is too large.
    EXPECT_NE(Cp1251ToUtf8(error).find(target.string() + "»: файл слишком велик"), std::string::npos)
        << writer.what << ": " << Cp1251ToUtf8(error);
    EXPECT_EQ(ReadBytes(target), "the old file, whole") << writer.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << writer.what << ": no temporary file left behind";
  }
}

TEST_F(ModelFile, SaveKeepsTheReplacedFilesPermissionsAndLinks) {
  TempFolder folder;
  const fs::path target = folder / "model.ALF";
  const fs::path link = folder / "link.ALF";
  WriteBytes(target, "old model");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(target, link);
  Net net;
  BuildExample(net);
  NoProgress progress;
  // The save goes through the link. Renaming a new file onto the link's own path would put a plain
  // file in its place and leave the target with the old model.
  ASSERT_EQ(SaveModelFile(net, link.string(), {}, progress), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), Bytes(net));
  // A newly created file would take its permissions from the process defaults, so the owner-only
  // mode has to be carried over from the old one. The mask leaves out bits beyond the nine for
  // reading, writing and executing.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ModelFile, UnreadableFilesGiveErrorsNamingThem) {
  TempFolder folder;
  NoProgress progress;
  const fs::path missing = folder / "missing.ALF";
  // Linux lets a folder be opened for reading and fails when its bytes are read, so this covers an
  // error that a check of the opening alone would miss.
  const fs::path directory = folder / "folder.ALF";
  fs::create_directory(directory);
  for (const fs::path& path : {missing, directory}) {
    Net net;
    LoadResult result = LoadModelFile(path.string(), net, progress);
    EXPECT_FALSE(result.Ok()) << path;
    EXPECT_NE(Cp1251ToUtf8(result.error).find(path.string()), std::string::npos);
  }
  // Permissions do not stop root from reading, so the locked file would load and the check would
  // fail.
  if (geteuid() != 0) {
    const fs::path locked = folder / "locked.ALF";
    WriteBytes(locked, "[SYSTEM]\r\n");
    fs::permissions(locked, fs::perms::none);
    Net net;
    EXPECT_FALSE(LoadModelFile(locked.string(), net, progress).Ok());
  }
}

// Puts every call into one string, so a single comparison covers the calls, their values and their
// order.
class RecordingProgress : public Progress {
 public:
  void SetMaximum(int maximum) override { log += "max " + std::to_string(maximum) + ";"; }
  void SetPosition(int position) override { log += "pos " + std::to_string(position) + ";"; }
  void Step() override { log += "step;"; }
  std::string log;
};

TEST_F(ModelFile, ReportsProgressPerObject) {
  Net net;
  BuildExample(net);
  RecordingProgress writing;
  ModelFileBytes(net, {}, writing);
  // The maximum is the number of objects, two elements and one arc, with one step for each.
  EXPECT_EQ(writing.log, "max 3;step;step;step;");
  RecordingProgress reading;
  Net back;
  ASSERT_TRUE(LoadModelBytes(Bytes(net), "x", back, reading).Ok());
  // Unlike writing, reading sets the position to 0 before the first step and again after the last
  // one.
  EXPECT_EQ(reading.log, "max 2;pos 0;step;step;step;pos 0;");
}

// The model file is written straight as text; the store (IniFile) writing the same keys in the
// same order is what that text must equal, byte for byte, with the same progress and the same
// refusal of a value too long to read back.
struct StoreWriting {
  std::string bytes;
  std::string error;
  std::string progress;
};

StoreWriting ThroughTheStore(const Net& net, ScrollPosition scroll) {
  IniFile file;
  RecordingProgress progress;
  // An IniFile keeps sections and keys in the order they were first written, so arcs have to go
  // before elements to give the bytes of the model file.
  WriteArcs(file, net, scroll, progress);
  WriteElements(file, net, progress);
  return {file.SaveBytes(), file.LongValueError(), progress.log};
}

void ExpectTheStoresBytes(const Net& net, ScrollPosition scroll, const std::string& what) {
  SCOPED_TRACE(what);
  const StoreWriting store = ThroughTheStore(net, scroll);
  RecordingProgress progress;
  std::string error;
  // The bytes are returned even when a value is too long, so text and error can both be compared
  // with those of the store.
  EXPECT_EQ(ModelFileBytes(net, scroll, progress, &error), store.bytes);
  EXPECT_EQ(error, store.error);
  EXPECT_EQ(progress.log, store.progress);
}

// A net of random objects: every kind, hidden ones, arcs without ends, numbers left out below
// the counters, names in other letter cases, values with line breaks and values too long.
void BuildRandomNet(Net& net, unsigned seed) {
  // The generator gets nothing but the seed, so the seed number in a failure message is enough to
  // build the same net again.
  std::mt19937 random(seed);
  // Each call draws one number. Adding or removing a call shifts every later draw, so the seeds
  // then stand for other nets.
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const std::string_view kinds[] = {kKvad, kCircle, kOval, kMark, kPerexod};
  std::vector<TimageS*> elements;
  // Gives 0 to 11 elements, so nets without any come up as well.
  const int count = static_cast<int>(random() % 12);
  for (int i = 0; i < count; ++i) {
    const std::string_view kind = kinds[random() % 5];
    std::string name = net.NextName(kind);
    if (chance(20)) {
      // A number skipped: the writer adds a deleted element for it.
      name = net.NextName(kind);
    }
    // The case is changed before the element is created, so that CreateElement and LoadPicture are
    // given the same spelling.
    if (chance(15)) std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    TimageS* element = net.CreateElement(name, static_cast<int>(random() % 500) - 40, static_cast<int>(random() % 500),
                                         !chance(20), chance(30));
    net.LoadPicture(kind, name);
    element->Parametr = static_cast<int>(random() % 7);
    element->IndexMain = static_cast<int>(random() % 3);
    if (chance(40)) element->ProcNameOnChange = "Procedure P" + std::to_string(i) + "(NameComponent:TComponent);";
    if (chance(10)) element->ProcNameOnChange = "two\r\nlines\rand\none";
    if (chance(5)) element->ProcNameOnChange = "control\x01\x1f\tbytes\x7f";
    // 2048 is one more than a value may hold, the shortest that is refused. This line stands last
    // because each of these assignments replaces the one before.
    if (chance(5)) element->ProcNameOnChange = std::string(2048, 'x');
    // Hiding comes after the values are set, so hidden elements that once had a Parametr or a
    // procedure are covered. They are still recorded and can be picked as ends of arcs.
    if (chance(10)) net.HideElement(*element);
    elements.push_back(element);
  }
  const int arcs = static_cast<int>(random() % 10);
  for (int i = 0; i < arcs; ++i) {
    TToshki ends;
    // The check for an empty list must stand first, since the remainder by a size of zero is
    // undefined. An end that is not set leaves its name empty, which gives arcs with one end or
    // none.
    if (!elements.empty() && chance(85)) ends.tail = elements[random() % elements.size()]->Name;
    if (!elements.empty() && chance(85)) ends.head = elements[random() % elements.size()]->Name;
    TLinia* arc = net.CreateArc(net.NextName(kArrow), ends, chance(50) ? kColourRed : Colour{0x123456},
                                chance(80) ? kColourBlack : Colour{0x00FF00}, !chance(15), 2);
    // Sizes run from 0 to 4 and replace the 2 given at creation, so values the inspector would
    // refuse are written too.
    arc->Size = static_cast<int>(random() % 5);
    if (chance(10)) net.HideArc(*arc);
  }
}

TEST_F(ModelFile, TextWrittenStraightIsTheStoresBytes) {
  for (const fs::path& folder : {fs::path(KALDO_EXAMPLES), fs::path(kData)}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      // Other files in the two folders are skipped, but every .ALF file there has to load: one
      // that does not ends this test at the assertion below.
      if (entry.path().extension() != ".ALF") continue;
      Net net;
      NoProgress none;
      const LoadResult loaded = LoadModelFile(entry.path().string(), net, none);
      ASSERT_TRUE(loaded.Ok()) << entry.path();
      ExpectTheStoresBytes(net, loaded.scroll, entry.path().string());
    }
  }
  ExpectTheStoresBytes(Net{}, {}, "an empty net");
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Net net;
    BuildRandomNet(net, seed);
    // The scroll position runs from 0 to 6 and from 0 to -4. Seed 35 gives 0 and 0, seed 9 gives 2
    // and -4, so zero and negative values are both written.
    ExpectTheStoresBytes(net, {static_cast<int>(seed % 7), -static_cast<int>(seed % 5)}, "seed " + std::to_string(seed));
  }
  // Sections that would meet in the file are written through the store: an element named like
  // the counters' section.
  Net system;
  BuildExample(system);
  system.CreateElement("System", 1, 2, true, false);
  ExpectTheStoresBytes(system, {}, "an element named System");
  // The counters' section keeps its own spelling and still begins with KolArrow, although the
  // element's name matches it without regard to case.
  EXPECT_NE(Bytes(system).find("[SYSTEM]\r\nKolArrow=1"), std::string::npos);
}

}  // namespace
}  // namespace kaldo
