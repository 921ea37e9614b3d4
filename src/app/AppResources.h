#pragma once

namespace kaldo {

// Registers the shell's compiled-in resources (the program icon, the help pages). The GUI library
// is static, so the registration would otherwise be dropped by the linker.
void EnsureAppResources();

inline constexpr const char* kProgramIcon = ":/icons/kaldo.png";

}  // namespace kaldo
