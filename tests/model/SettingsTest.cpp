/*
 * Checks how settings and editor values are read from and written to INI text, and which folder
 * receives the user's files. The reading cases load text into an IniFile, pass it to ReadValues
 * and compare the two structures it fills. The writing cases go through WriteValues and look at
 * the saved bytes or at single keys. The folder cases steer DataFolder and DataFolderFor with
 * environment variables and real directories under the temporary folder, so they change
 * process-wide state and clear or restore it as their last steps.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "model/ColourTable.h"
#include "model/DataFolder.h"
#include "model/Settings.h"

namespace kaldo {
namespace {

TEST(SettingsValues, DefaultsWithoutAFile) {
  IniFile none;
  PlainEditorValues editor;
  TSettings settings;
  ReadValues(none, editor, settings);
  EXPECT_EQ(settings.ColorLinia, kColourBlack);
  // Black is the value for a key that is absent. The same key with an unreadable text gives red in
  // the next test, so the two cases must not share one fallback.
  EXPECT_EQ(settings.ColorLiniaSellect, kColourBlack);
  EXPECT_EQ(settings.SizeArrow_Default, 2);
  EXPECT_EQ(settings.SizeFishka_Default, 15);
  EXPECT_EQ(settings.ColorRun_FishkaBrus, kColourBlue);
  EXPECT_EQ(settings.ColorRun_FishkaLinia, kColourBlue);
  EXPECT_EQ(settings.SizePen_DefaulrObjectRis, 2);
  EXPECT_EQ(settings.ColorPen_DefaultObjectRis, kColourWhite);
  EXPECT_EQ(settings.ColorRunForm_Default, kColourBtnFace);
  EXPECT_EQ(settings.SizeFontAnimeFont, 8);
  EXPECT_EQ(settings.MouseWheel_CountStep, 0);
  EXPECT_FALSE(settings.Start_Stat);
  EXPECT_EQ(editor.fontSize, 8);
  EXPECT_EQ(editor.background, kColourWhite);
  EXPECT_EQ(editor.fontColour, kColourBlack);
  EXPECT_EQ(settings.ColorFonRed_Default, kColourWhite);
  // Ties the values ReadValues gives for absent keys to DefaultSettings, so a default changed in
  // only one of the two places fails here.
  EXPECT_EQ(settings, DefaultSettings());
  EXPECT_EQ(DefaultEditorValues().fontSize, 8);
}

TEST(SettingsValues, ColourTextsReadAsIdentifiersOrTheKeysFallback) {
  struct Case {
    const char* line;
    // A pointer to member lets each row name the field to look at, which settings.*c.field then
    // reads from the filled structure.
    Colour TSettings::*field;
    Colour expected;
  };
  // 0x00FF00 and 65280 are the same number, and both forms are refused: a colour is accepted only
  // as an identifier. The clgreen and CLRED rows, with the lower-case section name in the loop,
  // show that sections, keys and identifiers match in any letter case.
  const Case cases[] = {
      {"ColorLiniaSellect=clgreen", &TSettings::ColorLiniaSellect, kColourGreen},
      {"ColorLiniaSellect=0x00FF00", &TSettings::ColorLiniaSellect, kColourRed},
      {"ColorLiniaSellect=65280", &TSettings::ColorLiniaSellect, kColourRed},
      {"ColorPen_DefaultObjectRis=xyz", &TSettings::ColorPen_DefaultObjectRis, kColourWhite},
      {"ColorRunForm_Default=", &TSettings::ColorRunForm_Default, kColourBtnFace},
      {"colorlinia=CLRED", &TSettings::ColorLinia, kColourRed},
  };
  for (const auto& c : cases) {
    IniFile ini;
    ASSERT_EQ(ini.LoadBytes(std::string("[formparametr]\r\n") + c.line + "\r\n"), "");
    PlainEditorValues editor;
    TSettings settings;
    ReadValues(ini, editor, settings);
    EXPECT_EQ(settings.*c.field, c.expected) << c.line;
  }
}

TEST(SettingsValues, NumbersThatAreNoIntegerGiveTheDefault) {
  IniFile ini;
  // Four outcomes in one text: "big" is no integer and leaves 15, 0x5 is read as hexadecimal 5
  // instead of the default 2, any value other than zero such as 7 switches a flag on, and "yes" is
  // no integer, so that flag stays off.
  ASSERT_EQ(ini.LoadBytes("[FormParametr]\nSizeFishka_Default=big\nSizeArrow_Default=0x5\n"
                          "[Statistika]\nStat_Kuda=7\nStat_Takt=yes\n"),
            "");
  PlainEditorValues editor;
  TSettings settings;
  ReadValues(ini, editor, settings);
  EXPECT_EQ(settings.SizeFishka_Default, 15);
  EXPECT_EQ(settings.SizeArrow_Default, 5);
  EXPECT_TRUE(settings.Stat_Kuda);
  EXPECT_FALSE(settings.Stat_Takt);
}

TEST(SettingsValues, EveryKeyRoundTripsInTheWritingOrder) {
  TSettings settings = DefaultSettings();
  settings.MouseWheel_CountStep = 30;
  settings.SizePen_DefaulrObjectRis = 3;
  settings.ColorLinia = kColourRed;
  settings.ColorLiniaSellect = kColourGreen;
  // A system colour is kept as an offset from the base. The expected text names this one clWindow,
  // so it has to be written by its identifier like the plain colours.
  settings.ColorPen_DefaultObjectRis = kSystemColourBase + 5;
  settings.ColorRunForm_Default = kColourWhite;
  settings.PageSetup_Default = 2;
  settings.SizeArrow_Default = 4;
  settings.ColorRun_FishkaBrus = kColourNone;
  settings.ColorRun_FishkaLinia = kColourRed;
  settings.SizeFishka_Default = 21;
  settings.ColorLinia_DefObjectRis = kColourBlue;
  settings.SizeFontAnimeFont = 11;
  settings.KolAtribFishki = 6;
  settings.Stat_Takt = settings.Stat_Kuda = settings.Start_Stat = true;
  settings.Stat_AdressCreateFishka = settings.Start_TextFishki = true;
  PlainEditorValues editor;
  editor.fontSize = 12;
  editor.background = kColourBlue;
  editor.fontColour = kColourWhite;
  // The file has one key for each of these two colours, while both the editor values and the
  // settings carry them. They get the same values on both sides, so that the single key can
  // restore both and the comparison at the end can hold.
  settings.ColorFonRed_Default = kColourBlue;
  settings.ColorFontRed_Default = kColourWhite;

  IniFile ini;
  WriteValues(ini, editor, settings);
  // Comparing the whole text fixes the order of sections and keys, the CR LF line ends, the empty
  // line between sections and flags written as 1 or 0. A key that is moved, renamed or added fails
  // here.
  EXPECT_EQ(ini.SaveBytes(),
            "[FormParametr]\r\nMouseWheel_CountStep=30\r\nSizePen_DefaulrObjectRis=3\r\n"
            "ColorLinia=clRed\r\nColorLiniaSellect=clGreen\r\nColorPen_DefaultObjectRis=clWindow\r\n"
            "ColorRunForm_Default=clWhite\r\nSizeFontDefault_Redactor=12\r\n"
            "ColorFonRed_Default=clBlue\r\nColorFontRed_Default=clWhite\r\nPageSetup_Default=2\r\n"
            "SizeArrow_Default=4\r\nColorRun_FishkaBrus=clNone\r\nColorRun_FishkaLinia=clRed\r\n"
            "SizeFishka_Default=21\r\nColorLinia_DefObjectRis=clBlue\r\nSizeFontAnimeFont=11\r\n"
            "KolAtribFishki=6\r\n\r\n"
            "[Statistika]\r\nStat_Takt=1\r\nStat_Atrib=0\r\nStat_NameCom=0\r\nStat_NameFish=0\r\n"
            "Stat_Size=0\r\nStat_IndexCom=0\r\nStat_OtKuda=0\r\nStat_Kuda=1\r\nStat_ParCom=0\r\n"
            "Stat_KolFishekPos=0\r\nStart_Stat=1\r\nStat_AdressCreateFishka=1\r\n\r\n"
            "[FormTexn]\r\nStart_TextFishki=1\r\n");
  // Fresh structures make sure that the values compared below come from the file and not from what
  // was set above.
  PlainEditorValues editorBack;
  TSettings back;
  ReadValues(ini, editorBack, back);
  EXPECT_EQ(back, settings);
  EXPECT_EQ(editorBack.fontSize, 12);
  EXPECT_EQ(editorBack.background, kColourBlue);
  EXPECT_EQ(editorBack.fontColour, kColourWhite);
}

TEST(SettingsValues, ColourWithoutIdentifierIsWrittenAsTheKeysFallbackIdentifier) {
  const Colour odd = RgbColour(1, 2, 3);
  TSettings settings = DefaultSettings();
  settings.ColorLinia = odd;
  settings.ColorLiniaSellect = odd;
  settings.ColorPen_DefaultObjectRis = odd;
  settings.ColorRunForm_Default = odd;
  PlainEditorValues editor = DefaultEditorValues();
  editor.background = odd;
  IniFile ini;
  WriteValues(ini, editor, settings);
  struct Case {
    const char* key;
    const char* ident;
  };
  // The colour itself is lost, and the identifier written instead belongs to the key. It need not
  // be the key's default: ColorLiniaSellect is black and ColorPen_DefaultObjectRis is white
  // without a file, yet both are written as clRed here.
  const Case cases[] = {{"ColorLinia", "clBlack"},
                        {"ColorLiniaSellect", "clRed"},
                        {"ColorPen_DefaultObjectRis", "clRed"},
                        {"ColorRunForm_Default", "clBtnFace"},
                        {"ColorFonRed_Default", "clWhite"}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString("FormParametr", c.key, ""), c.ident) << c.key;
}

TEST(DataFolderRule, KaldoHomeWins) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / "kaldo_data_folder_test" / "inner").string();
  // The last argument 1 replaces a value that is already set, so the test does not depend on the
  // environment it was started in.
  setenv("KALDO_HOME", folder.c_str(), 1);
  EXPECT_EQ(DataFolder(), folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(DataFilePath(kSettingsFileName), folder + "/tevan.ini");
  // DataFolder would go on answering with the chosen folder while the variable is set, so it has
  // to go before the program's own folder can be checked.
  unsetenv("KALDO_HOME");
  // The test program's own folder is the build folder, which is writable.
  EXPECT_FALSE(ProgramFolder().empty());
  EXPECT_EQ(DataFolder(), ProgramFolder());
  // Removes the outer kaldo_data_folder_test directory together with "inner"; deleting the folder
  // alone would leave its parent behind.
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

// An installed program's folder is not writable for a user, and even for root, who can write
// there, the user's files go to the configuration folder: nothing is left in /usr/bin.
TEST(DataFolderRule, InstalledProgramKeepsItsFilesInTheConfigurationFolder) {
  namespace fs = std::filesystem;
  // The process number keeps two runs at the same time from sharing, and deleting, one directory
  // tree.
  const fs::path root = fs::temp_directory_path() / ("kaldo_data_rule_" + std::to_string(::getpid()));
  fs::create_directories(root / "build");
  fs::create_directories(root / "prefix" / "bin");
  // The prefix tree has bin next to share/kaldo/examples, while build stands alone. The cases rest
  // on this difference in layout.
  fs::create_directories(root / "prefix" / "share" / "kaldo" / "examples");
  fs::create_directories(root / "home");
  const std::string home = (root / "home").string();
  const char* savedHome = std::getenv("HOME");
  // The pointer from getenv may no longer show the old text once setenv has run, so the value is
  // copied before the loop changes HOME.
  const std::string ownHome = savedHome != nullptr ? savedHome : "";
  const struct {
    const char* name;
    const char* kaldoHome;      // nullptr: unset
    const char* program;        // under root
    const char* xdgConfigHome;  // nullptr: unset; "<abs>": root/xdg
    std::string expected;       // under root
  } cases[] = {
      {"build folder", nullptr, "build", nullptr, "build"},
      {"installed tree", nullptr, "prefix/bin", nullptr, "home/.config/kaldo"},
      {"installed tree, XDG_CONFIG_HOME", nullptr, "prefix/bin", "<abs>", "xdg/kaldo"},
      {"installed tree, relative XDG_CONFIG_HOME ignored", nullptr, "prefix/bin", "rel/conf", "home/.config/kaldo"},
      {"unknown program folder", nullptr, "", nullptr, "home/.config/kaldo"},
      {"KALDO_HOME wins over an installed tree", "chosen", "prefix/bin", nullptr, "chosen"},
  };
  for (const auto& c : cases) {
    // Each turn sets or unsets all three variables, so no row can pass or fail because of what the
    // row before it left behind.
    setenv("HOME", home.c_str(), 1);
    if (c.kaldoHome != nullptr) setenv("KALDO_HOME", (root / c.kaldoHome).c_str(), 1);
    else unsetenv("KALDO_HOME");
    if (c.xdgConfigHome == nullptr) unsetenv("XDG_CONFIG_HOME");
    else if (std::string(c.xdgConfigHome) == "<abs>") setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    else setenv("XDG_CONFIG_HOME", c.xdgConfigHome, 1);
    // An empty path part would still give the root directory with a separator at its end. The
    // unknown program folder needs a truly empty string, hence the separate branch.
    const std::string program = *c.program ? (root / c.program).string() : std::string();
    EXPECT_EQ(DataFolderFor(program), (root / c.expected).string()) << c.name;
    // Apart from build, none of the expected folders was made above, so DataFolderFor has to
    // create them with their parents, as for home/.config/kaldo.
    EXPECT_TRUE(fs::is_directory(root / c.expected)) << c.name;
  }
  EXPECT_TRUE(IsInstalledProgramFolder((root / "prefix" / "bin").string()));
  EXPECT_FALSE(IsInstalledProgramFolder((root / "build").string()));
  unsetenv("KALDO_HOME");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", ownHome.c_str(), 1);
  fs::remove_all(root);
}

}  // namespace
}  // namespace kaldo
