#include "app/SharedKeys.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace kaldo {

SharedKeys::SharedKeys(QObject* parent) : QObject(parent) {}

void SharedKeys::Add(int key, std::function<void()> command) {
  commands_[key] = [command = std::move(command)](QWidget*) { command(); };
}

void SharedKeys::Add(int key, std::function<void(QWidget*)> command) { commands_[key] = std::move(command); }

void SharedKeys::Watch(QWidget* window) { window->installEventFilter(this); }

bool SharedKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto found = commands_.find(static_cast<QKeyEvent*>(event)->key());
  if (found == commands_.end()) return false;
  // The window's own handling of the key first (filters installed on the window before this
  // one are passed over for the key), then the command. The command is copied: it may open a
  // modal window, in whose loop keys are added or the window goes away.
  const std::function<void(QWidget*)> command = found->second;
  QPointer<QWidget> window = qobject_cast<QWidget*>(watched);
  watched->event(event);
  command(window);
  return true;
}

}  // namespace kaldo
