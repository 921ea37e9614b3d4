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

TEST(FileNames, SaveAsKeepsTheChosenPathAndAppendsBothExtensions) {
  struct Case { std::string chosen, model, unitText, unit; };
  const Case cases[] = {
      {"/d/model", "/d/model.ALF", "/d/model.ald", "model"},
      {"/d/model.ALF", "/d/model.ALF.ALF", "/d/model.ALF.ald", "model.ALF"},
      {"/d.x/a.b", "/d.x/a.b.ALF", "/d.x/a.b.ald", "a.b"},
  };
  for (const Case& c : cases) {
    const SaveAsNames names = NamesForSaveAs(c.chosen);
    EXPECT_EQ(names.modelPath, c.model);
    EXPECT_EQ(names.unitTextPath, c.unitText);
    EXPECT_EQ(names.unitName, c.unit);
  }
  // What Save As wrote under a picked model.ALF is found again when that file is opened.
  EXPECT_EQ(UnitTextPathForOpen(NamesForSaveAs("/d/model.ALF").modelPath), "/d/model.ALF.ald");
}

}  // namespace
}  // namespace kaldo
