#pragma once

namespace kaldo {

// Registers the pictures and pointers compiled into the library. The GUI library is static, so the
// resource registration would otherwise be dropped by the linker; every user calls this first.
void EnsureEditorResources();

}  // namespace kaldo
