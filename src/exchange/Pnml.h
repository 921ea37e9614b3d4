#pragma once
// PNML (the Petri Net Markup Language of ISO/IEC 15909-2) export and import of a model.
//
// Export writes a place/transition net that other tools open: every visible position and
// marking element as a place, every transition as a transition, arcs as arcs, names and
// positions as PNML labels and graphics. An arc joining two places or two transitions goes
// through an added intermediate node so that the net stays a PT net. Everything else the model
// holds (kinds, parameters, procedures, arc colours and widths, hidden objects, counters, the
// scroll position, arcs with an unset end, the unit text) goes into <toolspecific tool="KALDO">
// elements, so that importing the export gives back the very same model.
//
// Import reads our own exports exactly, and PT nets of other tools as well as it can: places
// become simple positions, transitions become transitions, both named by the model's own rule
// (CIRCLE1, PEREXOD1, ...); arcs the kind rules refuse are dropped. The report says what was
// dropped, how the names were mapped, and what the model has no place for.
//
// Texts (errors, report lines) are Windows-1251 like every core message.
//
// A menu entry needs one call each way: ExportPnmlFile with the working area's net and scroll
// position and the editor's lines joined (JoinUnitLines); ImportPnmlFile, then on success the
// net and scroll position go to a new working area, SplitUnitLines(unitBytes) to the editor,
// and report.Lines() to the user.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/ModelFile.h"
#include "model/Net.h"

namespace kaldo {

// Largest PNML file read; the reader keeps the file and the net it describes in memory.
inline constexpr std::size_t kMaxPnmlBytes = std::size_t{1} << 30;

// ---- export ----

// The PNML document of the model. `unitBytes` is the unit text as its ".ald" file holds it;
// `title` (UTF-8, usually the model's file name without extension) becomes the net's name and
// is left out when empty.
std::string PnmlBytes(const Net& net, ScrollPosition scroll, std::string_view unitBytes,
                      std::string_view title);

// Writes PnmlBytes to `path` (replaced only when the whole file was written). Returns "" or a
// message naming the file.
std::string ExportPnmlFile(const std::string& path, const Net& net, ScrollPosition scroll,
                           std::string_view unitBytes, std::string_view title);

// ---- import ----

// One node or arc of the PNML file and the model object made of it.
struct PnmlMapping {
  std::string pnmlId;    // as the file has it (UTF-8)
  std::string pnmlName;  // its <name> label (UTF-8), "" when it has none
  std::string modelName;
};

struct PnmlReport {
  // What the file holds and the model lost: dropped arcs and nodes, arc weights, other nets.
  std::vector<std::string> warnings;
  // Nodes and arcs of other tools and the names they got.
  std::vector<PnmlMapping> mapping;
  // What the model keeps no record of (initial markings) and what the import did on its own
  // (a layout for nodes without positions).
  std::vector<std::string> notes;

  bool DroppedAnything() const { return !warnings.empty(); }
  // The mapping as lines to show, under a heading; none when it is empty.
  std::vector<std::string> MappingLines() const;
  // The whole report as lines to show: warnings, notes, then the mapping.
  std::vector<std::string> Lines() const;
};

struct PnmlImportResult {
  std::string error;         // "" on success; names the file
  std::unique_ptr<Net> net;  // set on success
  ScrollPosition scroll;
  // The unit text as its ".ald" file holds it: the exported one, or the template of a new
  // model when the file carries none (unitFromFile false).
  std::string unitBytes;
  bool unitFromFile = false;
  PnmlReport report;

  bool Ok() const { return error.empty(); }
};

// Reads a PNML file. Arcs made for nodes of other tools get the arc settings a drawn arc gets
// (ColorLinia, ColorLiniaSellect, SizeArrow_Default).
PnmlImportResult ImportPnmlFile(const std::string& path);
// The same from bytes already in memory; `fileName` names the source in messages.
PnmlImportResult ImportPnmlBytes(std::string_view bytes, const std::string& fileName);

}  // namespace kaldo
