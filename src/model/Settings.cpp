/*
 * Moves settings between the INI store and two holders: a TSettings record and the editor's own
 * values. Constant descriptors tie a key's text to a TSettings member and, for colours and
 * integers, to its default, so the Read and Write overloads need no code per key. ReadValues and
 * WriteValues go through the same descriptors, which keeps key names equal in both directions. The
 * default makers run ReadValues on an empty store, so the descriptors are the one source of
 * defaults.
 */
#include "model/Settings.h"

#include "model/ColourTable.h"

namespace kaldo {

// Zero in its plain fields until ReadValues fills it. It is also the default argument of
// ReadValues and WriteValues, so a call that names no record works on this one.
TSettings Settings;

namespace {

// A colour key: the identifier a missing key stands for, and the colour a text that is no
// identifier gives (written, by its identifier, for a colour that has none).
struct ColourKey {
  const char* key;
  // A pointer to member names the field without a record, so one descriptor serves any TSettings
  // passed in.
  Colour TSettings::*field;
  const char* defaultIdent;
  const char* fallbackIdent;
};

struct IntegerKey {
  const char* key;
  int TSettings::*field;
  int defaultValue;
};

// Has no default of its own: ReadValues passes false for each missing key.
struct BoolKey {
  const char* key;
  bool TSettings::*field;
};

constexpr ColourKey kColorLinia{"ColorLinia", &TSettings::ColorLinia, "clBlack", "clBlack"};
// The two identifiers differ here: a missing key gives black, while a text that is no identifier
// gives red.
constexpr ColourKey kColorLiniaSellect{"ColorLiniaSellect", &TSettings::ColorLiniaSellect,
                                       "clBlack", "clRed"};
constexpr ColourKey kColorPen{"ColorPen_DefaultObjectRis", &TSettings::ColorPen_DefaultObjectRis,
                              "clWhite", "clWhite"};
// Written as "clRed" when the fill colour has no identifier, while reading falls back to white.
constexpr const char* kColorPenWrittenFallback = "clRed";
constexpr ColourKey kColorRunForm{"ColorRunForm_Default", &TSettings::ColorRunForm_Default,
                                  "clBtnFace", "clBtnFace"};
constexpr ColourKey kColorFonRed{"ColorFonRed_Default", &TSettings::ColorFonRed_Default,
                                 "clWhite", "clWhite"};
constexpr ColourKey kColorFontRed{"ColorFontRed_Default", &TSettings::ColorFontRed_Default,
                                  "clBlack", "clBlack"};
constexpr ColourKey kColorFishkaBrus{"ColorRun_FishkaBrus", &TSettings::ColorRun_FishkaBrus,
                                     "clBlue", "clBlue"};
constexpr ColourKey kColorFishkaLinia{"ColorRun_FishkaLinia", &TSettings::ColorRun_FishkaLinia,
                                      "clBlue", "clBlue"};
constexpr ColourKey kColorLiniaObject{"ColorLinia_DefObjectRis",
                                      &TSettings::ColorLinia_DefObjectRis, "clBlack", "clBlack"};

constexpr IntegerKey kMouseWheel{"MouseWheel_CountStep", &TSettings::MouseWheel_CountStep, 0};
constexpr IntegerKey kSizePen{"SizePen_DefaulrObjectRis", &TSettings::SizePen_DefaulrObjectRis, 2};
// A bare key rather than an IntegerKey, because the size lives in EditorValues and has no
// TSettings member to point to.
constexpr const char* kSizeFontRedactor = "SizeFontDefault_Redactor";
constexpr int kDefaultEditorFontSize = 8;
constexpr IntegerKey kPageSetup{"PageSetup_Default", &TSettings::PageSetup_Default, 0};
constexpr IntegerKey kSizeArrow{"SizeArrow_Default", &TSettings::SizeArrow_Default, 2};
constexpr IntegerKey kSizeFishka{"SizeFishka_Default", &TSettings::SizeFishka_Default, 15};
constexpr IntegerKey kSizeFontAnime{"SizeFontAnimeFont", &TSettings::SizeFontAnimeFont, 8};
constexpr IntegerKey kKolAtrib{"KolAtribFishki", &TSettings::KolAtribFishki, 0};

// ReadValues and WriteValues both loop over this table, so a new flag of this section needs only
// its field and an entry here.
constexpr BoolKey kStatistika[] = {
    {"Stat_Takt", &TSettings::Stat_Takt},
    {"Stat_Atrib", &TSettings::Stat_Atrib},
    {"Stat_NameCom", &TSettings::Stat_NameCom},
    {"Stat_NameFish", &TSettings::Stat_NameFish},
    {"Stat_Size", &TSettings::Stat_Size},
    {"Stat_IndexCom", &TSettings::Stat_IndexCom},
    {"Stat_OtKuda", &TSettings::Stat_OtKuda},
    {"Stat_Kuda", &TSettings::Stat_Kuda},
    {"Stat_ParCom", &TSettings::Stat_ParCom},
    {"Stat_KolFishekPos", &TSettings::Stat_KolFishekPos},
    {"Start_Stat", &TSettings::Start_Stat},
    {"Stat_AdressCreateFishka", &TSettings::Stat_AdressCreateFishka},
};
constexpr BoolKey kStartTextFishki{"Start_TextFishki", &TSettings::Start_TextFishki};

// Black is used only if the key's fallback identifier is itself missing from the colour table.
Colour ReadColourKey(const IniFile& file, const ColourKey& key) {
  return file.ReadColour(kSectionFormParametr, key.key, key.defaultIdent,
                         ColourOfIdent(key.fallbackIdent).value_or(kColourBlack));
}

void Read(const IniFile& file, TSettings& settings, const ColourKey& key) {
  settings.*key.field = ReadColourKey(file, key);
}

// Stores the number as the store returns it, without a range check; a limit such as
// kMaxKolAtribFishki is not applied at this point.
void Read(const IniFile& file, TSettings& settings, const IntegerKey& key) {
  settings.*key.field = file.ReadInteger(kSectionFormParametr, key.key, key.defaultValue);
}

// A null fallbackIdent means the key's own fallback, the one used for reading; passing another
// lets the two directions differ.
void Write(IniFile& file, const TSettings& settings, const ColourKey& key,
           const char* fallbackIdent = nullptr) {
  file.WriteColour(kSectionFormParametr, key.key, settings.*key.field,
                   fallbackIdent != nullptr ? fallbackIdent : key.fallbackIdent);
}

void Write(IniFile& file, const TSettings& settings, const IntegerKey& key) {
  file.WriteInteger(kSectionFormParametr, key.key, settings.*key.field);
}

}  // namespace

// Overwrites every field of the three sections, whether or not its key is present, so nothing of
// the record's earlier values survives there. Extensions and RecentFiles are not touched.
void ReadValues(const IniFile& file, EditorValues& editor, TSettings& settings) {
  Read(file, settings, kMouseWheel);
  Read(file, settings, kColorLinia);
  Read(file, settings, kColorLiniaSellect);
  Read(file, settings, kSizePen);
  Read(file, settings, kColorPen);
  Read(file, settings, kColorRunForm);
  editor.SetFontSize(
      file.ReadInteger(kSectionFormParametr, kSizeFontRedactor, kDefaultEditorFontSize));
  Read(file, settings, kColorFonRed);
  // Must follow the read of the same colour, since the editor is given the value just stored in
  // the record.
  editor.SetBackgroundColour(settings.ColorFonRed_Default);
  Read(file, settings, kColorFontRed);
  editor.SetFontColour(settings.ColorFontRed_Default);
  Read(file, settings, kPageSetup);
  Read(file, settings, kSizeArrow);
  Read(file, settings, kColorFishkaBrus);
  Read(file, settings, kColorFishkaLinia);
  Read(file, settings, kSizeFishka);
  Read(file, settings, kColorLiniaObject);
  Read(file, settings, kSizeFontAnime);
  Read(file, settings, kKolAtrib);

  for (const auto& key : kStatistika) {
    settings.*key.field = file.ReadBool(kSectionStatistika, key.key, false);
  }
  settings.*kStartTextFishki.field = file.ReadBool(kSectionFormTexn, kStartTextFishki.key, false);
}

// Font size and the two editor colours are taken from the editor, not from the record: the copies
// in ColorFonRed_Default and ColorFontRed_Default are ignored, so a change made only there is not
// written.
void WriteValues(IniFile& file, const EditorValues& editor, const TSettings& settings) {
  Write(file, settings, kMouseWheel);
  Write(file, settings, kSizePen);
  Write(file, settings, kColorLinia);
  Write(file, settings, kColorLiniaSellect);
  // Passes its own fallback, so a fill colour without an identifier goes out as clRed instead of
  // the key's clWhite.
  Write(file, settings, kColorPen, kColorPenWrittenFallback);
  Write(file, settings, kColorRunForm);
  file.WriteInteger(kSectionFormParametr, kSizeFontRedactor, editor.FontSize());
  file.WriteColour(kSectionFormParametr, kColorFonRed.key, editor.BackgroundColour(),
                   kColorFonRed.fallbackIdent);
  file.WriteColour(kSectionFormParametr, kColorFontRed.key, editor.FontColour(),
                   kColorFontRed.fallbackIdent);
  Write(file, settings, kPageSetup);
  Write(file, settings, kSizeArrow);
  Write(file, settings, kColorFishkaBrus);
  Write(file, settings, kColorFishkaLinia);
  Write(file, settings, kSizeFishka);
  Write(file, settings, kColorLiniaObject);
  Write(file, settings, kSizeFontAnime);
  Write(file, settings, kKolAtrib);

  for (const auto& key : kStatistika) {
    file.WriteBool(kSectionStatistika, key.key, settings.*key.field);
  }
  file.WriteBool(kSectionFormTexn, kStartTextFishki.key, settings.*kStartTextFishki.field);
}

// Every key is missing from the empty store, so each descriptor's default applies:
// SizePen_DefaulrObjectRis becomes 2 and SizeFishka_Default 15. The editor holder is needed only
// for the call and is dropped.
TSettings DefaultSettings() {
  IniFile empty;
  PlainEditorValues editor;
  TSettings settings;
  ReadValues(empty, editor, settings);
  return settings;
}

PlainEditorValues DefaultEditorValues() {
  IniFile empty;
  PlainEditorValues editor;
  // A local record is passed so that the default argument does not overwrite the global Settings.
  TSettings settings;
  ReadValues(empty, editor, settings);
  return editor;
}

}  // namespace kaldo
