// Any bytes as an INI file ("tevan.ini" or a model file): loading gives a store or an error;
// a store written and loaded again holds the same sections, keys and values, and the settings
// sections read from it, written and read again give the same settings record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "model/IniFile.h"
#include "model/Settings.h"

namespace {

using namespace kaldo;

// The keys every section of the settings file may hold, and a few the model file uses, read
// through every accessor so that each value form is parsed.
constexpr std::string_view kProbeKeys[] = {
    "MouseWheel_CountStep", "ColorLinia", "ColorLiniaSellect", "SizeArrow_Default",
    "KolAtribFishki", "Start_Stat", "Start_TextFishki", "KOL_COMPON", "Name", "Size", ""};
constexpr std::string_view kProbeSections[] = {"FormParametr", "Statistika", "FormTexn",
                                               "SYSTEM", ""};

void ReadEveryForm(const IniFile& file) {
  for (std::string_view section : kProbeSections) {
    for (std::string_view key : kProbeKeys) {
      if (auto raw = file.ReadRaw(section, key)) {
        fuzz::Check(raw->size() <= kMaxIniValueLength, "a value read is at most 2047 long");
      }
      (void)file.ReadInteger(section, key, 7);
      (void)file.ReadBool(section, key, true);
      (void)file.ReadColour(section, key, "clRed", kColourBlack);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)ParseIniInteger(bytes.substr(0, 64));

  IniFile file;
  if (!file.LoadBytes(bytes).empty()) return 0;
  ReadEveryForm(file);

  // The store as written must load back to the same store.
  const std::string saved = file.SaveBytes();
  IniFile again;
  fuzz::Check(again.LoadBytes(saved).empty(), "a saved store loads back", saved);
  fuzz::Check(again.SaveBytes() == saved, "save, load, save gives the same bytes", saved);

  // The settings sections: read, write into a fresh store, read again.
  TSettings settings;
  PlainEditorValues editor;
  ReadValues(file, editor, settings);
  IniFile out;
  WriteValues(out, editor, settings);
  TSettings reread;
  PlainEditorValues rereadEditor;
  ReadValues(out, rereadEditor, reread);
  fuzz::Check(reread == settings, "settings survive a write and a read");
  fuzz::Check(rereadEditor.fontSize == editor.fontSize &&
                  rereadEditor.background == editor.background &&
                  rereadEditor.fontColour == editor.fontColour,
              "editor values survive a write and a read");

  // Writing over the loaded store keeps it loadable.
  file.WriteString("FormParametr", "ColorLinia", bytes.substr(0, 40));
  IniFile written;
  fuzz::Check(written.LoadBytes(file.SaveBytes()).empty(), "a store written to loads back");
  return 0;
}
