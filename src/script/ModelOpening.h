#pragma once
// Opening a model: the net from its model file and the unit text from the ".ald" file beside it
// (its folder + base name + ".ald"), or the template when that file is missing or cannot be
// read. The program's Open command and kaldo-cli both open models through this; each tells the
// user in its own way.
#include <cstddef>
#include <string>
#include <vector>

#include "model/ModelFile.h"
#include "model/Net.h"
#include "script/UnitText.h"

namespace kaldo {

enum class UnitTextFound {
  Read,        // the ".ald" file's lines
  Missing,     // no ".ald" file: the template stands in
  Unreadable,  // the file is there but could not be read: the template stands in
};

struct OpenedModel {
  bool modelRead = false;  // the net holds the model file's objects
  ScrollPosition scroll;   // the working area's scroll position from the model file
  std::string unitTextPath;
  UnitTextFound unitTextFound = UnitTextFound::Missing;
  UnitText unit;           // the file's lines, or the template
  // What the user is told, in UTF-8 (the texts name paths, which Windows-1251 cannot always
  // hold): why the model file could not be read; what happened to the unit text ("" when it was
  // read).
  std::string modelError;
  std::string unitTextMessage;
  // What the reading of the model file skipped (Windows-1251), as LoadResult gives it: a save
  // over the file would lose these.
  std::vector<ReadWarning> warnings;
  std::size_t warningsLeftOut = 0;
  bool Lossy() const { return !warnings.empty() || warningsLeftOut > 0; }
};

// Reads the model file at `path` into `net` (which should be new) and, when that succeeds, the
// unit text beside it. A failed model file leaves whatever it created in `net`: callers then
// drop it. Failures the readers raise instead of reporting (a folder where a file should be)
// are reported like the others; nothing here throws.
OpenedModel OpenModelFiles(const std::string& path, Net& net, Progress& progress);

}  // namespace kaldo
