#pragma once
#include "script/Pass.h"
#include "model/Low.h"
