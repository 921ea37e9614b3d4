#pragma once
#include "editor/Area.h"
#include "cli/Command.h"
#include "nowhere/Thing.h"
