#pragma once
// The process-wide settings record, the value sections of "tevan.ini" ("FormParametr",
// "Statistika", "FormTexn").
#include <string>
#include <vector>

#include "model/Colour.h"
#include "model/ExtensionSettings.h"
#include "model/IniFile.h"

namespace kaldo {

inline constexpr const char* kSectionFormParametr = "FormParametr";
inline constexpr const char* kSectionStatistika = "Statistika";
inline constexpr const char* kSectionFormTexn = "FormTexn";

// One field per key, named like the key. Every field is zero (false, black) until ReadValues.
struct TSettings {
  // "FormParametr"
  int MouseWheel_CountStep = 0;
  int SizePen_DefaulrObjectRis = 0;
  Colour ColorLinia = 0;
  Colour ColorLiniaSellect = 0;
  Colour ColorPen_DefaultObjectRis = 0;
  Colour ColorRunForm_Default = 0;
  int PageSetup_Default = 0;
  int SizeArrow_Default = 0;
  Colour ColorRun_FishkaBrus = 0;
  Colour ColorRun_FishkaLinia = 0;
  int SizeFishka_Default = 0;
  Colour ColorLinia_DefObjectRis = 0;
  int SizeFontAnimeFont = 0;
  int KolAtribFishki = 0;  // 0 .. kMaxKolAtribFishki; a run refuses any other value
  // Copies of the script editor's colours (the editor keeps the values), shown by the dialog.
  Colour ColorFonRed_Default = 0;
  Colour ColorFontRed_Default = 0;

  // "Statistika"
  bool Stat_Takt = false;
  bool Stat_Atrib = false;
  bool Stat_NameCom = false;
  bool Stat_NameFish = false;
  bool Stat_Size = false;
  bool Stat_IndexCom = false;
  bool Stat_OtKuda = false;
  bool Stat_Kuda = false;
  bool Stat_ParCom = false;
  bool Stat_KolFishekPos = false;
  bool Start_Stat = false;
  bool Stat_AdressCreateFishka = false;

  // "FormTexn"
  bool Start_TextFishki = false;

  // "Extensions" and "RecentFiles": read and written by ReadExtensions / ReadRecentFiles and
  // their writers, never by ReadValues and WriteValues.
  ExtensionSettings Extensions;
  std::vector<std::string> RecentFiles;

  bool operator==(const TSettings&) const = default;
};

extern TSettings Settings;

// The most attributes a token may carry (the settings dialog offers 0 .. this). Every
// attribute costs each procedure preparation a replacement pass, so a hand-edited settings
// file may not ask for millions.
inline constexpr int kMaxKolAtribFishki = 100;

// The three values the script editor window keeps itself.
class EditorValues {
 public:
  virtual ~EditorValues() = default;
  virtual int FontSize() const = 0;
  virtual void SetFontSize(int size) = 0;
  virtual Colour BackgroundColour() const = 0;
  virtual void SetBackgroundColour(Colour colour) = 0;
  virtual Colour FontColour() const = 0;
  virtual void SetFontColour(Colour colour) = 0;
};

// Plain holder for the core, the command-line tool and tests.
class PlainEditorValues : public EditorValues {
 public:
  int FontSize() const override { return fontSize; }
  void SetFontSize(int size) override { fontSize = size; }
  Colour BackgroundColour() const override { return background; }
  void SetBackgroundColour(Colour colour) override { background = colour; }
  Colour FontColour() const override { return fontColour; }
  void SetFontColour(Colour colour) override { fontColour = colour; }

  int fontSize = 0;
  Colour background = 0;
  Colour fontColour = 0;
};

// Reads the three sections into `settings` (and the editor values); missing keys give the
// defaults, texts that are no identifier the keys' fallback colours.
void ReadValues(const IniFile& file, EditorValues& editor, TSettings& settings = Settings);
// Writes the three sections; a colour without identifier is written as the key's fallback
// identifier.
void WriteValues(IniFile& file, const EditorValues& editor, const TSettings& settings = Settings);

// What ReadValues gives without a settings file.
TSettings DefaultSettings();
// Editor values without a settings file: font size 8, white background, black text.
PlainEditorValues DefaultEditorValues();

}  // namespace kaldo
