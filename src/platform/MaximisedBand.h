#pragma once
// The window size constraint of the working area and the script editor: maximised, such a
// window fills the screen width between the bottom of the main window and the task bar.
#include <QObject>
#include <QRect>

class QWidget;

namespace kaldo {

// mainFrame: the main window's outer bounds; screen: the whole screen; available: the screen
// without the task bar (its bottom is the task bar's top).
QRect MaximisedBand(const QRect& mainFrame, const QRect& screen, const QRect& available);

// Keeps a window's maximum width at the screen width and places it in the band when it is
// maximised. The main window may be replaced or gone; it is looked up each time. Placing the
// window in the band takes it out of the maximised state as Qt keeps it (the window manager would
// otherwise fill the whole screen again).
class TMinMax : public QObject {
  Q_OBJECT
 public:
  explicit TMinMax(QWidget* window);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The band for the window's screen now; an empty rectangle without a main window.
  QRect CurrentBand() const;

 private:
  void FollowBand();
  QWidget* window_;
};

}  // namespace kaldo
