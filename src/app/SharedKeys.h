#pragma once
// The keys that mean the same in every window of the program: F9 the Run command, the file
// commands (Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+Shift+S, Ctrl+Q), F1 the help (told which window the
// key was pressed in) and F10. A watched window keeps its own meaning of such a key first (the
// working area deselects its elements on every key but the arrows); the shared meaning follows.
// A key that a control of the window takes for itself (typing into a field) is that control's.
#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace kaldo {

class SharedKeys : public QObject {
  Q_OBJECT
 public:
  using Command = std::function<void(QWidget* window)>;

  explicit SharedKeys(QObject* parent = nullptr);

  // What the key does in every watched window, whatever modifiers are held (F9).
  void Add(int key, std::function<void()> command);
  // The same, told the window the key was pressed in (F1).
  void Add(int key, Command command);
  // What the key does with exactly these modifiers held (Ctrl+S, Ctrl+Shift+S). A letter is also
  // taken from the key that types it in the Latin layout while the Russian one is chosen (Ctrl+Ы
  // is Ctrl+S).
  void Add(QKeyCombination combination, std::function<void()> command);
  // The window takes the shared keys: those pressed in it and those its controls leave.
  void Watch(QWidget* window);

  // The command of a key press, if any (null otherwise).
  const Command* CommandOf(const QKeyEvent& event) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding {
    std::optional<Qt::KeyboardModifiers> modifiers;  // none: any
    Command command;
  };
  std::map<int, std::vector<Binding>> bindings_;
};

// The Latin letter key on the key of a Cyrillic letter of the Russian layout (Qt::Key_Cyrillic
// codes are the capital letters' code points); other keys as they are.
int LatinKeyOf(int key);

}  // namespace kaldo
