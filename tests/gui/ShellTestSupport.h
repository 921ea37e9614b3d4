#pragma once
// Helpers of the shell's window tests: the program's windows as start-up makes them, and
// answering modal boxes and dialogs while a command runs.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/AppController.h"

namespace kaldo::test {

// The program as start-up makes it; one at a time in a test executable.
inline std::unique_ptr<AppController>& Program() {
  static std::unique_ptr<AppController> program;
  return program;
}
inline AppController& App() { return *Program(); }
inline void CreateProgramWindows(const QString& commandLineModel) {
  Program() = std::make_unique<AppController>(QFile::encodeName(commandLineModel));
}
inline void DestroyProgramWindows() { Program().reset(); }

// While alive, closes every modal window that comes up: message boxes are answered with a real
// click on the next button of `answers` (accepted without a click once the list is used up) and
// their texts kept; other dialogs go to `handler` when set, otherwise they are rejected.
// Answers a file dialog with `path`, typed into its name field, once: the dialog is accepted from
// its own loop, so that an answer given while it is still being shown is not lost.
inline void AnswerFileDialogWith(QWidget* modal, const QString& path) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  if (dialog == nullptr || dialog->property("answered").toBool()) return;
  dialog->setProperty("answered", true);
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
  QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
}

class ModalCatcher : public QObject {
 public:
  ModalCatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }
  explicit ModalCatcher(QList<QMessageBox::StandardButton> answersInOrder) : ModalCatcher() {
    answers = std::move(answersInOrder);
  }
  std::function<void(QWidget*)> handler;
  QList<QMessageBox::StandardButton> answers;
  QStringList texts;    // message box texts, in order
  QStringList dialogs;  // class names of other modal windows

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      texts << box->text();
      QAbstractButton* button = answers.isEmpty() ? nullptr : box->button(answers.takeFirst());
      if (button != nullptr)
        QTest::mouseClick(button, Qt::LeftButton);
      else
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
