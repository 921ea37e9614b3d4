#include "app/Window.h"
#include "simulation/Run.h"
