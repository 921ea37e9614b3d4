#pragma once
// The picture formats of `kaldo-cli export`: SVG, PNG and PDF of the whole net, painted as the
// working area paints it. Built only with the desktop program's libraries (KALDO_CLI_PICTURES).
#include <optional>
#include <string>

#include "model/Net.h"

namespace kaldo::cli {

// Writes the picture of the net to `output`, in the format its extension names, `scale` PNG
// pixels to a net pixel; the names are drawn when the settings show them. `title` (UTF-8)
// names the model in the file. Failures are said on standard error. Returns the exit status.
int WritePicture(Net& net, const std::string& output, double scale, const std::string& title);

// Why a PNG scale cannot be used (UTF-8), or nothing when it can.
std::optional<std::string> ScaleRefusal(double scale);

}  // namespace kaldo::cli
