#pragma once
// Helpers of the shell's window tests: answering modal boxes and dialogs while a command runs.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace kaldo::test {

// While alive, closes every modal window that comes up: message boxes are accepted and their
// texts kept; other dialogs go to `handler` when set, otherwise they are rejected.
class ModalCatcher : public QObject {
 public:
  ModalCatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }
  std::function<void(QWidget*)> handler;
  QStringList texts;    // message box texts, in order
  QStringList dialogs;  // class names of other modal windows

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      texts << box->text();
      box->accept();
      return;
    }
    dialogs << QString::fromLatin1(modal->metaObject()->className());
    if (handler) {
      handler(modal);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    }
  }
  QTimer timer_;
};

}  // namespace kaldo::test
