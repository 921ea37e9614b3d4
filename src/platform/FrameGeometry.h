#pragma once
// A window's outer bounds (its frame geometry: the window manager's title bar and borders
// included), as the settings file keeps them, given before the window is first shown. The
// frame's top-left corner is placed at once (a window not yet shown is placed by its frame).
// The frame's margins are known only once the window manager has framed the window, so its size
// is made right then, once: the client area is sized so that the frame has the size asked for.
#include <QRect>

class QWidget;

namespace kaldo {

void SetFrameGeometry(QWidget* window, const QRect& frame);

}  // namespace kaldo
