#include "editor/Area.h"
#include "app/Window.h"
