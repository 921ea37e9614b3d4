#pragma once
// What a run starts from. The run length dialog makes it on OK and hands it on to the animation
// view, which starts the run on it; nothing is read back from the dialog or the other windows.
// The settings the run follows are the process-wide ones, which it copies when it starts.
#include "model/Net.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"

namespace kaldo {

struct RunStart {
  Net& net;                // the working area's net, scrolled to its origin for the run
  const UnitSource& unit;  // the script editor's lines
  RunRequest request;      // the takts, the model's name (the working area's caption), ContinuousRun off
};

}  // namespace kaldo
