#pragma once
#include "model/Other.h"
#include <vector>
#include "app/Window.h"
