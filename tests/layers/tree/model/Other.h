#pragma once
#  include  "editor/Area.h"
#include "Low.h"
