#pragma once
// Whether an edit changed the net, for the open model's modified flag: selecting, scrolling and
// refilling the inspector's grids change nothing a save keeps, placing, joining, moving,
// deleting and editing values do.
#include <string>
#include <string_view>

#include "model/Net.h"

namespace kaldo {

// What the model file keeps of the object of that name (any letter case, hidden ones too), as
// one value to compare before and after an edit; "" when there is no such object. Selection and
// the arc's drawn end points, which painting works out again, are left out.
std::string SavedStateOf(const Net& net, std::string_view name);

// Whether the Delete key would hide something: the inspected name names a visible arc or
// element.
bool DeleteHidesSomething(const Net& net, std::string_view inspectedName);

}  // namespace kaldo
