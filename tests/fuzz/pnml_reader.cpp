// Any bytes as a PNML file. The import must give a model or an error; a model it gives must
// save to a model file that reads back, and its export must import to the very same model
// with nothing dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../exchange/PnmlTestSupport.h"
#include "FuzzSupport.h"
#include "exchange/Pnml.h"
#include "model/ModelFile.h"
#include "model/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kaldo;
  Settings = DefaultSettings();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const PnmlImportResult imported = ImportPnmlBytes(bytes, "fuzz.pnml");
  if (!imported.Ok()) {
    fuzz::Check(imported.net == nullptr, "a failed import gives no model");
    return 0;
  }
  fuzz::Check(imported.net != nullptr, "an import gives a model or an error");
  const Net& net = *imported.net;
  NoProgress progress;

  std::string longValue;
  const std::string saved = ModelFileBytes(net, imported.scroll, progress, &longValue);
  fuzz::Check(longValue.empty(), "an imported model can be saved", longValue);
  Net reread;
  const LoadResult loaded = LoadModelBytes(saved, "fuzz.ALF", reread, progress);
  fuzz::Check(loaded.Ok(), "an imported model's file reads back", loaded.error);

  const std::string pnml = PnmlBytes(net, imported.scroll, imported.unitBytes, "fuzz");
  const PnmlImportResult again = ImportPnmlBytes(pnml, "again.pnml");
  fuzz::Check(again.Ok(), "the export of an import imports", again.error + "\n" + pnml);
  fuzz::Check(again.report.warnings.empty() && again.report.mapping.empty(), "the export drops nothing", pnml);
  fuzz::Check(testing::DescribeNet(*again.net) == testing::DescribeNet(net), "export and import give the same net",
              testing::DescribeNet(net) + "\n" + testing::DescribeNet(*again.net));
  fuzz::Check(again.scroll == imported.scroll, "the scroll position survives");
  fuzz::Check(again.unitBytes == imported.unitBytes, "the unit text survives");
  fuzz::Check(ModelFileBytes(*again.net, again.scroll, progress) == saved, "the model file survives");
  return 0;
}
