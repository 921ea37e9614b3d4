// Any bytes as a model file. The reader must give a net or an error; a net it gives must be
// written and read back, and written again to the very same bytes whenever every element
// carries the name its section has (only then can the file layout find it again).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"

namespace {

using namespace kaldo;

// True when the i-th element of each picture kind, in NetList order, is named kind + i: the
// reader, which looks up sections by kind word and number, then finds each of them again.
bool NamesFollowSections(const Net& net) {
  std::map<std::string, int> seen;
  for (const NetObject& object : net.NetList()) {
    const auto* element = std::get_if<TimageS*>(&object);
    if (element == nullptr) continue;
    const TimageS& e = **element;
    const int number = ++seen[e.PictureKind];
    if (FoldCase(e.Name) != FoldCase(e.PictureKind + std::to_string(number))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Settings = DefaultSettings();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!fuzz::AsksForFewArcs(bytes)) return 0;
  NoProgress progress;

  Net first;
  const LoadResult read = LoadModelBytes(bytes, "fuzz.ALF", first, progress);
  if (!read.Ok()) {
    fuzz::Check(!read.error.empty(), "a failed read names its reason");
    return 0;
  }
  std::string longValue;
  const std::string written = ModelFileBytes(first, read.scroll, progress, &longValue);
  fuzz::Check(longValue.empty(), "values read back are never too long to write", longValue);

  Net second;
  const LoadResult reread = LoadModelBytes(written, "fuzz.ALF", second, progress);
  fuzz::Check(reread.Ok(), "the writer's own file reads back", reread.error);
  if (!NamesFollowSections(first)) return 0;
  fuzz::Check(reread.scroll == read.scroll || first.ElementCount() == 0,
              "the scroll position survives a round trip");
  // A file without elements does not give its scroll position back (the reader takes it only
  // together with elements), so that one value is carried over by hand.
  const ScrollPosition scroll = first.ElementCount() == 0 ? read.scroll : reread.scroll;
  const std::string rewritten = ModelFileBytes(second, scroll, progress);
  fuzz::Check(rewritten == written, "write, read, write gives the same file", written);
  return 0;
}
