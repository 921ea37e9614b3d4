#pragma once
#include "platform/Layer.h"
#include "simulation/Run.h"
