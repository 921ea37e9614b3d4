#include "app/SharedKeys.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace kaldo {

namespace {

// The Russian layout's capital letters on the keys of A to Z.
constexpr char16_t kRussianOnLatin[26] = {
    u'Ф', u'И', u'С', u'В', u'У', u'А', u'П', u'Р', u'Ш', u'О', u'Л', u'Д', u'Ь',
    u'Т', u'Щ', u'З', u'Й', u'К', u'Ы', u'Е', u'Г', u'М', u'Ц', u'Ч', u'Н', u'Я',
};

constexpr Qt::KeyboardModifiers kCounted = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

int LatinKeyOf(int key) {
  for (int i = 0; i < 26; ++i)
    if (key == static_cast<int>(kRussianOnLatin[i])) return Qt::Key_A + i;
  return key;
}

SharedKeys::SharedKeys(QObject* parent) : QObject(parent) {}

void SharedKeys::Add(int key, std::function<void()> command) {
  Add(key, Command([command = std::move(command)](QWidget*) { command(); }));
}

void SharedKeys::Add(int key, Command command) { bindings_[key].push_back({std::nullopt, std::move(command)}); }

void SharedKeys::Add(QKeyCombination combination, std::function<void()> command) {
  bindings_[combination.key()].push_back(
      {combination.keyboardModifiers() & kCounted, [command = std::move(command)](QWidget*) { command(); }});
}

void SharedKeys::Watch(QWidget* window) { window->installEventFilter(this); }

const SharedKeys::Command* SharedKeys::CommandOf(const QKeyEvent& event) const {
  const Qt::KeyboardModifiers held = event.modifiers() & kCounted;
  for (int key : {event.key(), LatinKeyOf(event.key())}) {
    const auto found = bindings_.find(key);
    if (found == bindings_.end()) continue;
    for (const Binding& binding : found->second)
      if (!binding.modifiers || *binding.modifiers == held) return &binding.command;
  }
  return nullptr;
}

bool SharedKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const Command* found = CommandOf(*static_cast<QKeyEvent*>(event));
  if (found == nullptr) return false;
  // The window's own handling of the key first (filters installed on the window before this
  // one are passed over for the key), then the command. The command is copied: it may open a
  // modal window, in whose loop keys are added or the window goes away.
  const Command command = *found;
  QPointer<QWidget> window = qobject_cast<QWidget*>(watched);
  watched->event(event);
  command(window);
  return true;
}

}  // namespace kaldo
