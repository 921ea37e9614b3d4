/*
 * Pins down the rules for INI text and for colour names: which spellings count as an integer, how
 * an IniFile loads, looks up, replaces and saves keys, and how colours pass between numbers and
 * identifiers. The IniFile tests load bytes or write keys, then read values back or compare
 * SaveBytes byte for byte. LoadBytes and LongValueError report trouble as text, so an empty string
 * means success.
 */
#include <gtest/gtest.h>

#include "model/ColourTable.h"
#include "model/IniFile.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

TEST(IniInteger, FollowsTheDialectRules) {
  struct Case {
    std::string_view text;
    std::optional<int> value;
  };
  // Hexadecimal digits may fill 32 bits and wrap into the sign, so $FFFFFFFF is -1, while
  // 0x100000000 needs a 33rd bit and gives nothing. Decimal stops at the int range. The smallest
  // int is spelled -2147483647 - 1 because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {"0", 0},           {"42", 42},          {"-42", -42},        {"+7", 7},
      {"$A", 10},         {"$ff", 255},        {"0x0A", 10},        {"0X1F", 31},
      {"0x", {}},         {"$", {}},           {"ten", {}},         {"", {}},
      {"12a", {}},        {"2147483647", 2147483647},               {"2147483648", {}},
      {"-2147483648", -2147483647 - 1},        {"$FFFFFFFF", -1},   {"0x100000000", {}},
      {"1 2", {}},        {"-$10", -16},       {"00x1", {}},        {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

TEST(IniFile, MatchesSectionsAndKeysWithoutCaseAndTrimsValues) {
  IniFile ini;
  // Three line ends are mixed here: \r\n, \n and a lone \r.
  ASSERT_EQ(ini.LoadBytes("[Sect]\nKey =  some value \t\r\nn=5\r[other]\rB=0\n"), "");
  EXPECT_EQ(ini.ReadString("SECT", "key", "-"), "some value");
  EXPECT_EQ(ini.ReadInteger("sect", "N", 0), 5);
  EXPECT_FALSE(ini.ReadBool("OTHER", "b", true));
  EXPECT_EQ(ini.ReadString("sect", "missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("nosection", "n", -1), -1);
  // Only Latin letters fold: a Cyrillic key is matched as its bytes.
  ASSERT_EQ(ini.LoadBytes(Utf8ToCp1251("[s]\nКлюч=1\n")), "");
  EXPECT_EQ(ini.ReadInteger("s", Utf8ToCp1251("Ключ"), 0), 1);
  EXPECT_EQ(ini.ReadInteger("s", Utf8ToCp1251("ключ"), 0), 0);
  // A byte order mark a text editor put in front does not hide the first section.
  ASSERT_EQ(ini.LoadBytes("\xEF\xBB\xBF[SYSTEM]\r\nKOL_COMPON=2\r\n"), "");
  EXPECT_EQ(ini.ReadInteger("SYSTEM", "KOL_COMPON", 0), 2);
  // One inside the file (a pasted part) is dropped too, so the saved store reads back the same.
  ASSERT_EQ(ini.LoadBytes("; note\n\xEF\xBB\xBFY=60\n[s]\n\xEF\xBB\xBF \xEF\xBB\xBFk=1\n"), "");
  EXPECT_EQ(ini.ReadInteger("", "Y", 0), 60);
  EXPECT_EQ(ini.ReadInteger("s", "k", 0), 1);
  const std::string saved = ini.SaveBytes();
  IniFile again;
  ASSERT_EQ(again.LoadBytes(saved), "");
  EXPECT_EQ(again.SaveBytes(), saved);
}

TEST(IniFile, AppendsInWriteOrderAndReplacesInPlace) {
  IniFile ini;
  ini.WriteInteger("B", "one", 1);
  ini.WriteInteger("A", "x", 1);
  ini.WriteInteger("b", "TWO", 2);
  ini.WriteInteger("B", "ONE", 11);  // replaced where it stands, keeping its first spelling
  ini.WriteString("A", "text", " padded ");
  // B was written first and so stays ahead of A. The padded text is saved with its blanks; the
  // trimming happens on reading.
  EXPECT_EQ(ini.SaveBytes(), "[B]\r\none=11\r\nTWO=2\r\n\r\n[A]\r\nx=1\r\ntext= padded \r\n");
  EXPECT_EQ(ini.ReadString("a", "TEXT", ""), "padded");
}

TEST(IniFile, KeepsTheOrderOfALoadedFileAndAddsAfterIt) {
  IniFile ini;
  ASSERT_EQ(ini.LoadBytes("[Z]\r\nk=1\r\n[Y]\r\nk=2\r\n"), "");
  ini.WriteInteger("X", "k", 3);
  ini.WriteInteger("Z", "new", 4);
  ini.WriteInteger("y", "K", 5);
  // A new key goes to the end of its section and a new section to the end of the file. The blank
  // lines between sections come from saving, as the loaded text had none.
  EXPECT_EQ(ini.SaveBytes(), "[Z]\r\nk=1\r\nnew=4\r\n\r\n[Y]\r\nk=5\r\n\r\n[X]\r\nk=3\r\n");
}

TEST(IniFile, CutsLongValuesAndKeepsBytes) {
  IniFile ini;
  // Ten bytes in Windows-1251 and 3000 more make 3010; the first 2047 survive a save and a load.
  const std::string cp = Utf8ToCp1251("Процедура ") + std::string(3000, 'x');
  ini.WriteString("s", "k", cp);
  EXPECT_NE(ini.LongValueError(), "");
  ASSERT_EQ(ini.LoadBytes(ini.SaveBytes()), "");
  EXPECT_EQ(ini.ReadString("s", "k", ""), cp.substr(0, 2047));
  // A line break inside a value would end the line: it is written as a blank.
  IniFile other;
  other.WriteString("s", "k", "a\r\nb");
  EXPECT_EQ(other.LongValueError(), "");
  EXPECT_EQ(other.SaveBytes(), "[s]\r\nk=a  b\r\n");
}

TEST(IniFile, RefusesBinaryBytes) {
  IniFile ini;
  // The length is given because the text holds a zero byte, where a plain C string would end.
  EXPECT_NE(ini.LoadBytes(std::string("[s]\nk=1\n\0\x01", 10)), "");
  EXPECT_FALSE(ini.HasSection("s"));
  EXPECT_EQ(ini.LoadBytes(""), "");
}

TEST(IniFile, ColoursReadWithDefaultAndFallback) {
  IniFile ini;
  ASSERT_EQ(ini.LoadBytes("[c]\nlower=clgreen\nhex=$0000FF\nword=xyz\nsys=CLBTNFACE\n"), "");
  struct Case {
    const char* key;
    Colour value;
  };
  // The third argument of ReadColour stands in for a missing key, the fourth for a text that is no
  // identifier. A number such as $0000FF is no identifier here, so it gives white.
  const Case cases[] = {{"lower", kColourGreen}, {"hex", kColourWhite}, {"word", kColourWhite},
                        {"sys", kColourBtnFace}, {"missing", kColourBlue}};
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadColour("c", c.key, "clBlue", kColourWhite), c.value) << c.key;
  }
  // This colour has no identifier, so the default text clRed is written in its place.
  ini.WriteColour("c", "out", RgbColour(1, 2, 3), "clRed");
  ini.WriteColour("c", "none", kColourNone, "clRed");
  EXPECT_EQ(ini.ReadString("c", "out", ""), "clRed");
  EXPECT_EQ(ini.ReadString("c", "none", ""), "clNone");
}

TEST(ColourTable, IdentifiersAndValues) {
  struct Case {
    std::string_view name;
    Colour value;
  };
  const Case cases[] = {
      {"clBlack", 0x000000},         {"clMaroon", 0x000080},      {"clRed", 0x0000FF},
      {"clBlue", 0xFF0000},          {"clSilver", 0xC0C0C0},      {"clWhite", 0xFFFFFF},
      {"clNone", 0x1FFFFFFF},        {"clScrollBar", 0x80000000}, {"clBtnFace", 0x8000000F},
      {"clInfoBk", 0x80000018},      {"cl3DDkShadow", 0x80000015},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColourOfIdent(c.name), c.value) << c.name;
    EXPECT_EQ(IdentOfColour(c.value), c.name) << c.name;
  }
  EXPECT_EQ(ColourOfIdent("CLRED"), kColourRed);
  EXPECT_EQ(ColourOfIdent("255"), std::nullopt);
  EXPECT_EQ(ColourOfIdent("clRedd"), std::nullopt);
  EXPECT_EQ(IdentOfColour(RgbColour(10, 20, 30)), std::nullopt);
  // The counts are fixed, so adding or removing an identifier has to be matched here.
  EXPECT_EQ(PlainColours().size(), 16u);
  EXPECT_EQ(AllColourIdents().size(), 42u);
}

}  // namespace
}  // namespace kaldo
