// Export to PNML and import back gives the same model: the same net field by field, the same
// model file bytes when saved, the same unit text bytes.
#include <gtest/gtest.h>

#include "PnmlTestSupport.h"
#include "exchange/Pnml.h"
#include "model/ModelFile.h"
#include "model/Settings.h"

namespace kaldo {
namespace {

using testing::DescribeNet;
using testing::ReadBytes;

struct Imported {
  PnmlImportResult result;
  std::string pnml;
};

Imported ExportAndImport(const Net& net, ScrollPosition scroll, const std::string& unit) {
  Imported imported;
  imported.pnml = PnmlBytes(net, scroll, unit, "model");
  imported.result = ImportPnmlBytes(imported.pnml, "model.pnml");
  return imported;
}

class PnmlRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { Settings = DefaultSettings(); }
};

TEST_F(PnmlRoundTrip, EveryExampleComesBackByteForByte) {
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"}) {
    const std::string base = std::string(KALDO_EXAMPLES) + "/" + name;
    const std::string modelBytes = ReadBytes(base + ".ALF");
    const std::string unitBytes = ReadBytes(base + ".ald");
    Net net;
    NoProgress progress;
    const LoadResult loaded = LoadModelBytes(modelBytes, name, net, progress);
    ASSERT_TRUE(loaded.Ok()) << name;

    const Imported imported = ExportAndImport(net, loaded.scroll, unitBytes);
    ASSERT_TRUE(imported.result.Ok()) << name << ": " << imported.result.error;
    EXPECT_EQ(ModelFileBytes(*imported.result.net, imported.result.scroll, progress), modelBytes) << name;
    EXPECT_EQ(imported.result.unitBytes, unitBytes) << name;
    EXPECT_TRUE(imported.result.unitFromFile) << name;
    EXPECT_EQ(DescribeNet(*imported.result.net), DescribeNet(net)) << name;
    EXPECT_TRUE(imported.result.report.warnings.empty() && imported.result.report.mapping.empty() &&
                imported.result.report.notes.empty())
        << name;
  }
}

// Size from KALDO_PNML_ROUND_TRIPS (CI runs fewer).
TEST_F(PnmlRoundTrip, GeneratedModelsComeBackFieldByFieldAndByteForByte) {
  const int count = testing::GeneratedModelCount(200);
  for (int seed = 0; seed < count; ++seed) {
    SCOPED_TRACE("model " + std::to_string(seed));
    const testing::GeneratedModel model = testing::GenerateModel(static_cast<unsigned>(seed));
    NoProgress progress;

    // The net as the editor holds it.
    const Imported direct = ExportAndImport(*model.net, model.scroll, model.unitBytes);
    ASSERT_TRUE(direct.result.Ok()) << direct.result.error << "\n" << direct.pnml;
    EXPECT_EQ(DescribeNet(*direct.result.net), DescribeNet(*model.net));
    EXPECT_EQ(direct.result.scroll, model.scroll);
    EXPECT_EQ(direct.result.unitBytes, model.unitBytes);
    const std::string saved = ModelFileBytes(*model.net, model.scroll, progress);
    EXPECT_EQ(ModelFileBytes(*direct.result.net, direct.result.scroll, progress), saved);

    // The net as a saved file gives it back: resave, then export and import, give the file.
    Net read;
    const LoadResult loaded = LoadModelBytes(saved, "saved.ALF", read, progress);
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    const std::string resaved = ModelFileBytes(read, loaded.scroll, progress);
    const Imported fromFile = ExportAndImport(read, loaded.scroll, model.unitBytes);
    ASSERT_TRUE(fromFile.result.Ok()) << fromFile.result.error;
    EXPECT_EQ(ModelFileBytes(*fromFile.result.net, fromFile.result.scroll, progress), resaved);
    if (::testing::Test::HasFailure()) break;  // one model's differences are enough to read
  }
}

// The export is the same whatever the net was exported from: exporting the imported model
// gives the same document.
TEST_F(PnmlRoundTrip, ExportOfTheImportIsTheSameDocument) {
  for (unsigned seed : {3u, 17u, 41u}) {
    const testing::GeneratedModel model = testing::GenerateModel(seed);
    const Imported imported = ExportAndImport(*model.net, model.scroll, model.unitBytes);
    ASSERT_TRUE(imported.result.Ok()) << imported.result.error;
    EXPECT_EQ(PnmlBytes(*imported.result.net, imported.result.scroll, imported.result.unitBytes, "model"),
              imported.pnml)
        << seed;
  }
}

// Texts that UTF-8 cannot carry exactly go in base64; every other text stays readable. (Line
// breaks and other control characters the model file cannot keep are refused by the import.)
TEST_F(PnmlRoundTrip, ProcedureHeadersOfEveryByteSurvive) {
  const struct {
    const char* what;
    std::string header;
    bool readable;  // written as text rather than base64
  } cases[] = {
      {"a plain header", "Procedure CIRCLE1OnChange(NameComponent:TComponent);", true},
      {"Cyrillic", "\xcf\xf0\xee\xf6\xe5\xe4\xf3\xf0\xe0", true},
      {"characters XML escapes", "a<b>&\"c'", true},
      {"a tab", "a\tb", true},
      {"the byte Windows-1251 leaves undefined", "a\x98z", false},
      {"a form feed", "a\x0cz", false},
      {"a vertical tab", "a\x0bz", false},
      {"blanks around", "  x  ", true},
  };
  for (const auto& c : cases) {
    Net net;
    TimageS* element = net.CreateElement(net.NextName(kCircle), 10, 10, true, false);
    net.LoadPicture(kCircle, element->Name);
    element->ProcNameOnChange = c.header;
    const Imported imported = ExportAndImport(net, {}, "");
    ASSERT_TRUE(imported.result.Ok()) << c.what << ": " << imported.result.error;
    EXPECT_EQ(DescribeNet(*imported.result.net), DescribeNet(net)) << c.what;
    EXPECT_EQ(imported.pnml.find("ProcNameOnChangeBase64") == std::string::npos, c.readable) << c.what;
  }
}

}  // namespace
}  // namespace kaldo
