#include "model/Low.h"
#include "script/Pass.h"
#include "simulation/Run.h"
