#pragma once
// The window size constraint of the working area and the script editor: maximised, such a
// window fills the screen width between the bottom of the main window and the task bar.
#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace kaldo {

// Where the main window is now: its outer bounds, or none when there is no main window.
using MainFrameSource = std::function<std::optional<QRect>()>;

// mainFrame: the main window's outer bounds; screen: the whole screen; available: the screen
// without the task bar (its bottom is the task bar's top).
QRect MaximisedBand(const QRect& mainFrame, const QRect& screen, const QRect& available);

// Keeps a window's maximum width at the screen width and places it in the band when it is
// maximised. `mainFrame` is asked where the main window is each time the band is needed. Placing
// the window in the band takes it out of the maximised state as Qt keeps it (the window manager
// would otherwise fill the whole screen again).
class TMinMax : public QObject {
  Q_OBJECT
 public:
  explicit TMinMax(QWidget* window, MainFrameSource mainFrame = {});
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The band for the window's screen now; an empty rectangle without a main window.
  QRect CurrentBand() const;

 private:
  void FollowBand();
  QWidget* window_;
  MainFrameSource mainFrame_;
};

}  // namespace kaldo
