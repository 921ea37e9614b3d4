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

}  // namespace
}  // namespace kaldo
