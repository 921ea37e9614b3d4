#include "platform/FrameGeometry.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kaldo {

namespace {

const QString kFollowerName = QStringLiteral("kaldo-frame-size");

// Sizes the window's client area once the frame's margins are known (when it is shown or at the
// first move or resize after that in which the frame differs from the client area, or at its
// first painting when there is no frame at all), then goes.
class FrameSizeFollower : public QObject {
 public:
  FrameSizeFollower(QWidget* window, QSize frameSize) : QObject(window), window_(window), frameSize_(frameSize) {
    setObjectName(kFollowerName);
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || !window_->isVisible()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint) return false;
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    if (frame == client && type != QEvent::Paint) return false;  // not framed yet
    const QSize margins = frame.size() - client.size();
    if (frame.size() != frameSize_) window_->resize((frameSize_ - margins).expandedTo(QSize(1, 1)));
    deleteLater();
    window_->removeEventFilter(this);
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QSize frameSize_;
};

}  // namespace

void SetFrameGeometry(QWidget* window, const QRect& frame) {
  for (QObject* old : window->findChildren<QObject*>(kFollowerName, Qt::FindDirectChildrenOnly)) {
    window->removeEventFilter(old);
    delete old;
  }
  const QSize margins = window->frameGeometry().size() - window->geometry().size();
  window->move(frame.topLeft());  // the frame's corner
  window->resize((frame.size() - margins).expandedTo(QSize(1, 1)));
  if (!window->isVisible() || margins.isNull()) new FrameSizeFollower(window, frame.size());
}

}  // namespace kaldo
