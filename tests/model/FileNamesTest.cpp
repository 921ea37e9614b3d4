#include <gtest/gtest.h>

#include "model/FileNames.h"

namespace kaldo {
namespace {

TEST(FileNames, OpenTakesBaseNameAndFolderFromThePath) {
  struct Case { std::string path, base, folder, unitText; };
  const Case cases[] = {
      {"/m/model.ALF", "model", "/m/", "/m/model.ald"},
      {"/m/a.b.ALF", "a.b", "/m/", "/m/a.b.ald"},
      {"/m/model.ALF.ALF", "model.ALF", "/m/", "/m/model.ALF.ald"},
      {"/m.d/noext", "noext", "/m.d/", "/m.d/noext.ald"},
      {"rel.alf", "rel", "", "rel.ald"},
      {"/m/.ALF", "", "/m/", "/m/.ald"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseName(c.path), c.base) << c.path;
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(UnitTextPathForOpen(c.path), c.unitText) << c.path;
  }
}

TEST(FileNames, SaveAsTakesTheChosenPathWithoutAModelExtensionAndAppendsBoth) {
  struct Case { std::string chosen, model, unitText, unit; };
  const Case cases[] = {
      {"/d/model", "/d/model.ALF", "/d/model.ald", "model"},
      // A picked model file or unit text names its model, whatever the letter case.
      {"/d/model.ALF", "/d/model.ALF", "/d/model.ald", "model"},
      {"/d/model.alf", "/d/model.ALF", "/d/model.ald", "model"},
      {"/d/model.Ald", "/d/model.ALF", "/d/model.ald", "model"},
      {"/d/model.ALD", "/d/model.ALF", "/d/model.ald", "model"},
      // Only one extension goes; any other stays part of the name.
      {"/d/model.ALF.ALF", "/d/model.ALF.ALF", "/d/model.ALF.ald", "model.ALF"},
      {"/d.x/a.b", "/d.x/a.b.ALF", "/d.x/a.b.ald", "a.b"},
      {"/d/modelALF", "/d/modelALF.ALF", "/d/modelALF.ald", "modelALF"},
      // Nothing would be left of the name.
      {"/d/.ALF", "/d/.ALF.ALF", "/d/.ALF.ald", ".ALF"},
      {".ald", ".ald.ALF", ".ald.ald", ".ald"},
      // Bytes that are no UTF-8 stay as they are.
      {"/d/\xEC\xEE\xE4\xE5\xEB\xFC.ALF", "/d/\xEC\xEE\xE4\xE5\xEB\xFC.ALF", "/d/\xEC\xEE\xE4\xE5\xEB\xFC.ald",
       "\xEC\xEE\xE4\xE5\xEB\xFC"},
  };
  for (const Case& c : cases) {
    const SaveAsNames names = NamesForSaveAs(c.chosen);
    EXPECT_EQ(names.modelPath, c.model) << c.chosen;
    EXPECT_EQ(names.unitTextPath, c.unitText) << c.chosen;
    EXPECT_EQ(names.unitName, c.unit) << c.chosen;
  }
  // What Save As wrote under a picked model.ALF is what opening that file reads.
  EXPECT_EQ(UnitTextPathForOpen(NamesForSaveAs("/d/model.ALF").modelPath), "/d/model.ald");
}

TEST(FileNames, UnitNameOfASavedFileName) {
  struct Case {
    std::string fileName;
    std::optional<std::string> unit;
  };
  const Case cases[] = {
      {"model", "model"},
      {"\xD0\xBC\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C", "\xEC\xEE\xE4\xE5\xEB\xFC"},  // "модель" in UTF-8
      {"\xEC\xEE\xE4\xE5\xEB\xFC", "\xEC\xEE\xE4\xE5\xEB\xFC"},  // already Windows-1251: no UTF-8
      {"\xE4\xB8\xAD", std::nullopt},                                // a character Windows-1251 has not
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitNameText(c.fileName), c.unit) << c.fileName;
}

TEST(FileNames, Utf8IsToldFromOtherBytes) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},          {"\xD0\xBC", true},         {"\xF0\x9F\x98\x80", true},
      {"\xEC\xEE", false},      {"\xD0", false},             {"\xC0\x80", false},  // cut short, overlong
      {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false},      // surrogate, too large
  };
  for (const auto& [bytes, utf8] : cases) EXPECT_EQ(IsUtf8(bytes), utf8) << bytes;
}

}  // namespace
}  // namespace kaldo
