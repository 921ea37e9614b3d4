#pragma once
// After a model file has been read: what the file holds that the net does not keep. A save of
// the net over the file would lose exactly these things, so they are reported, not dropped
// without a word.
#include "model/IniFile.h"
#include "model/ModelFile.h"
#include "model/Net.h"

namespace kaldo {

// Appends to result.warnings (and result.warningsLeftOut) what reading `file` into `net` left
// out: lines and repeated keys the INI rules skipped, values read cut, sections and keys that
// nothing reads or that a deleted object does not keep, elements a kind's reading stopped
// before, values that are no number or colour, visible arcs without an end.
void CheckWhatWasRead(const IniFile& file, const Net& net, LoadResult& result);

}  // namespace kaldo
