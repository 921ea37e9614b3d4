#include "platform/MaximisedBand.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace kaldo {

QRect MaximisedBand(const QRect& mainFrame, const QRect& screen, const QRect& available) {
  const int top = mainFrame.top() + mainFrame.height();
  const int taskBarTop = available.top() + available.height();
  const int height = taskBarTop - mainFrame.height() - mainFrame.top();
  return QRect(screen.left(), top, screen.width(), std::max(height, 0));
}

TMinMax::TMinMax(QWidget* window, MainFrameSource mainFrame)
    : QObject(window), window_(window), mainFrame_(std::move(mainFrame)) {
  window->installEventFilter(this);
  // From the start, not only after the first resize: a hidden window gets its resize events only
  // when shown, and the saved width applied before that must not be cut to the built-in limit.
  FollowBand();
}

QRect TMinMax::CurrentBand() const {
  const std::optional<QRect> main = mainFrame_ ? mainFrame_() : std::nullopt;
  QScreen* screen = window_->screen();
  if (!main || !screen) return {};
  return MaximisedBand(*main, screen->geometry(), screen->availableGeometry());
}

bool TMinMax::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
    FollowBand();
  return QObject::eventFilter(watched, event);
}

void TMinMax::FollowBand() {
  if (QScreen* screen = window_->screen()) {
    const int width = screen->geometry().width();
    if (window_->maximumWidth() != width) window_->setMaximumWidth(width);
  }
  if (!window_->isMaximized()) return;
  const QRect band = CurrentBand();
  if (band.isEmpty() || window_->frameGeometry() == band) return;
  // Placed after the window manager has finished its own maximising; the band is the outer
  // bounds, so the frame's margins come off it.
  QTimer::singleShot(0, window_, [w = window_, band] {
    if (!w->isMaximized()) return;
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    w->setGeometry(band.adjusted(client.left() - frame.left(), client.top() - frame.top(),
                                 client.right() - frame.right(), client.bottom() - frame.bottom()));
  });
}

}  // namespace kaldo
