// What a model file holds that the net read from it does not keep is reported, one warning per
// loss (object, reason); a file the program wrote, or one edited by hand without losses, gives
// none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/ModelFile.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

// Loads model files from memory and compares the warnings LoadModelBytes returns with the lines
// expected for each kind of loss. ReadBytes supplies the raw bytes, Example makes a variant of the
// shared kExample by one text replacement, and WarningsOf loads the bytes into a fresh Net and
// formats each warning. The lists are compared whole, so a missing, additional or reordered
// warning fails a case. The later tests turn this round: lossless files must give an empty list,
// and a huge counter a limited one.
std::string ReadBytes(const std::string& path) {
  // Binary mode keeps the \r\n pairs, which the search texts given to Example contain. A file that
  // cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Read once, before the tests start, and never changed: Example edits a copy.
const std::string kExample = ReadBytes(std::string(KALDO_TEST_DATA) + "/example_model.ALF");

// The example file with its text from `from` replaced by `to`.
std::string Example(std::string_view from = "", std::string_view to = "") {
  std::string bytes = kExample;
  if (!from.empty()) {
    const std::size_t at = bytes.find(from);
    // Not fatal: when `from` is not found the bytes come back unedited and the case goes on, with
    // the missing text named in the failure.
    EXPECT_NE(at, std::string::npos) << from;
    // Only the first occurrence is replaced. A text that several sections share therefore has to
    // run on to something unique, as the cases that end in "[PEREXOD1]" do to reach the element
    // just before that section.
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
  }
  return bytes;
}

// The warnings as "object: reason" lines, UTF-8.
std::vector<std::string> WarningsOf(const std::string& bytes, LoadResult* out = nullptr) {
  // Settings is shared by the tests, so each load starts from the defaults whatever ran before.
  Settings = DefaultSettings();
  Net net;
  NoProgress progress;
  LoadResult result = LoadModelBytes(bytes, "m.ALF", net, progress);
  // A loss is not a failure: the load has to succeed even when it warns.
  EXPECT_TRUE(result.Ok()) << Cp1251ToUtf8(result.error);
  std::vector<std::string> lines;
  for (const ReadWarning& warning : result.warnings)
    lines.push_back(Cp1251ToUtf8(warning.object) + ": " + Cp1251ToUtf8(warning.reason));
  // The result is moved away, so this has to follow the loop that reads its warnings.
  if (out != nullptr) *out = std::move(result);
  return lines;
}

TEST(ModelReadCheck, EveryLossIsNamed) {
  const std::string system = "[SYSTEM]\r\nKOL_ARROW=0\r\n";
  // Each edit aims at one kind of loss, though one cause may give several lines: CIRCLE2 without a
  // Name ends the reading of circles, so the count (3 stated, 1 read), CIRCLE2 and CIRCLE3 are
  // each reported. In the colour case the offset found in the unedited example still fits after
  // the PosX edit, which adds 3 characters, only while Color=clBlack stands before PosX=40; 13 is
  // the length of that text.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a file cut after its counters", system + "KolCircle=5\r\nKOL_COMPON=5\r\n",
       {"[SYSTEM]: в файле указано элементов: 5 (KOL_COMPON), прочитано: 0"}},
      {"a file cut inside its last key", kExample.substr(0, kExample.rfind("Parametr") + 4),
       {"строка 39: не заголовок раздела и не ключ=значение, не прочитана: «Para»"}},
      {"a section repeated with other values", Example() + "\r\n[CIRCLE1]\r\nPosX=99\r\nPosY=60\r\n",
       {"[CIRCLE1]: ключ PosX повторяется (строка 46): значение «99» не прочитано"}},
      {"an arc end missing and one naming no element",
       Example("Posicii1=CIRCLE1\r\nPosicii2=PEREXOD1\r\n", "Posicii1=CIRCLE9\r\n"),
       {"ARROW1: у дуги нет начала: Posicii1=«CIRCLE9» не называет ни одного элемента",
        "ARROW1: у дуги нет конца: ключ Posicii2 пуст или его нет"}},
      {"an arc without a section", Example("KolArrow=1", "KolArrow=2"),
       {"ARROW2: раздела [ARROW2] нет: дуга без начала и конца"}},
      {"a kind whose reading stops before sections that exist",
       system + "KolCircle=3\r\nKOL_COMPON=3\r\n[CIRCLE1]\r\nName=CIRCLE1\r\n[CIRCLE2]\r\nPosX=5\r\n"
                "[CIRCLE3]\r\nName=CIRCLE3\r\n",
       {"[SYSTEM]: в файле указано элементов: 3 (KOL_COMPON), прочитано: 1",
        "[CIRCLE2]: нет ключа Name: элементы CIRCLE2 … CIRCLE3 не прочитаны",
        "[CIRCLE3]: не прочитан: чтение элементов CIRCLE остановилось на CIRCLE2 (нет ключа Name)"}},
      {"sections and keys nothing reads",
       "x=1\r\n" + Example("Marker_One=0", "Marker_One=0\r\nColour=clRed") + "\r\n[NOTES]\r\na=1\r\n[CIRCLE7]\r\nName=CIRCLE7\r\n",
       {"[]: ключи до первого заголовка раздела не читаются",
        "[CIRCLE1]: ключ Colour не читается и не сохранится",
        "[NOTES]: раздел не относится ни к одному объекту модели и не сохранится",
        "[CIRCLE7]: номер больше счётчика KolCircle=1: элемент не прочитан"}},
      {"values that are no number or colour",
       Example("PosX=40", "PosX=forty").replace(Example().find("Color=clBlack"), 13, "Color=purple"),
       {"[ARROW1]: значение «purple» ключа Color не имя цвета: взят clBlack",
        "[CIRCLE1]: значение «forty» ключа PosX не число: взято 0"}},
      {"a deleted element that holds what is kept only for visible ones",
       Example("Parametr=0\r\nProcNameOnChange=\r\nIndexMain=0\r\nVisible=1\r\nMarker_One=0\r\n\r\n[PEREXOD1]",
               "Parametr=5\r\nProcNameOnChange=\r\nIndexMain=0\r\nVisible=0\r\nMarker_One=0\r\n\r\n[PEREXOD1]"),
       {"[CIRCLE1]: ключ Parametr=«5» удалённого объекта не сохранится"}},
      {"a value too long to read whole",
       Example("ProcNameOnChange=\r\nIndexMain=0\r\nVisible=1\r\nMarker_One=0\r\n\r\n[PEREXOD1]",
               "ProcNameOnChange=" + std::string(3000, 'p') + "\r\nIndexMain=0\r\nVisible=1\r\nMarker_One=0\r\n\r\n[PEREXOD1]"),
       {"[CIRCLE1]: значение ключа ProcNameOnChange (строка 30) длиннее 2047 символов: прочитано обрезанным"}},
      {"arcs asked for while KOL_ARROW reads none", Example("KOL_ARROW=1", "KOL_ARROW=0"),
       {"[ARROW1]: дуги не прочитаны: KOL_ARROW в разделе [SYSTEM] не больше 0"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WarningsOf(c.bytes), c.warnings) << c.what;
  }
}

TEST(ModelReadCheck, FilesThatLoseNothingGiveNoWarning) {
  std::vector<std::string> files = {std::string(KALDO_TEST_DATA) + "/example_model.ALF",
                                    std::string(KALDO_TEST_DATA) + "/example_model_hand_edited.ALF"};
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"})
    files.push_back(std::string(KALDO_EXAMPLES) + "/" + name + ".ALF");
  // The file name is printed on failure, since the same expectation serves every file.
  for (const std::string& file : files) EXPECT_EQ(WarningsOf(ReadBytes(file)), std::vector<std::string>{}) << file;

  // What the writer makes of deleted objects, gaps in the numbering and the empty net.
  Settings = DefaultSettings();
  Net net;
  // Gives CIRCLE1, CIRCLE2 and CIRCLE3, the names the arc and the hiding below rely on.
  for (int i = 0; i < 3; ++i) {
    const std::string name = net.NextName(kCircle);
    net.CreateElement(name, 10 * i, 5, true, false);
    net.LoadPicture(kCircle, name);
  }
  net.CreateArc(net.NextName(kArrow), {"CIRCLE1", "CIRCLE2"}, 0, 0, true, 2);
  net.HideElement(*std::get<TimageS*>(*net.FindAnyCase("CIRCLE2")));
  net.HideArc(*std::get<TLinia*>(*net.FindAnyCase("ARROW1")));
  // The counter goes past the elements that exist: with CIRCLE5 created directly, numbers 4 and 6
  // have no element, and the written file must still read back without a warning.
  net.KolCircle = 6;
  net.CreateElement("CIRCLE5", 1, 1, true, false);
  NoProgress progress;
  EXPECT_EQ(WarningsOf(ModelFileBytes(net, {}, progress)), std::vector<std::string>{});
  Net empty;
  EXPECT_EQ(WarningsOf(ModelFileBytes(empty, {}, progress)), std::vector<std::string>{});
}

TEST(ModelReadCheck, AFewBytesAskingForAMillionArcsGiveBoundedWarnings) {
  LoadResult result;
  // KOL_ARROW=1 is needed for the arcs to be read at all; with 0 a single warning covers them, as
  // in the last case of the first test.
  const std::vector<std::string> warnings = WarningsOf("[SYSTEM]\r\nKolArrow=1000000\r\nKOL_ARROW=1\r\n", &result);
  EXPECT_EQ(warnings.size(), kMaxReadWarnings);
  // Kept and left-out warnings add up to 1000000, one for each arc without a section, so nothing
  // is dropped uncounted.
  EXPECT_EQ(result.warningsLeftOut, 1000000 - kMaxReadWarnings);
  EXPECT_TRUE(result.Lossy());
}

}  // namespace
}  // namespace kaldo
