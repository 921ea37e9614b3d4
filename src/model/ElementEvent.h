#pragma once
// The one event an element has, and the parameter list that ends the header of every event
// procedure: "Procedure " + element name + event + parameter list.
#include <string_view>

namespace kaldo {

inline constexpr std::string_view kEventOnChange = "OnChange";
inline constexpr std::string_view kEventParameters = "(NameComponent:TComponent);";

}  // namespace kaldo
