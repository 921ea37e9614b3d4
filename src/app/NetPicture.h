#pragma once
// The net picture behind a run: drawn from the working area's net, kept as "$$ris.emf" in the
// data folder (a Qt vector picture under that name) and loaded from there into the animation view
// when a run is shown.
#include <QPicture>
#include <QString>

#include "model/Net.h"

namespace kaldo {

class TRunForm;

inline constexpr const char* kNetPictureFileName = "$$ris.emf";
inline constexpr int kNetPictureSide = 32000;

// The picture of the net as the net picture rules draw it (arcs lose their selection).
QPicture DrawNetPictureOf(Net& net);

// RenderNetPicture: draws the picture, saves it over "$$ris.emf", gives the view its background
// colour and loads the file back into the view. When the file cannot be written or read back,
// returns false with a message that carries the file system's error; the run must not start.
bool RenderNetPicture(Net& net, TRunForm& view, QString* error);

}  // namespace kaldo
