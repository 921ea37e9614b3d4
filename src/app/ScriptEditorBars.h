#pragma once
// The bars under and over the script editor's text: find and replace (Ctrl+F, Ctrl+H; F3 and
// Shift+F3 find again), go to a line (Ctrl+L), and the list of the unit's procedures, whose
// choice moves the caret to a procedure's header.
#include <QComboBox>
#include <QWidget>
#include <functional>
#include <vector>

#include "script/UnitOutline.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kaldo {

class FindReplaceBar : public QWidget {
  Q_OBJECT
 public:
  explicit FindReplaceBar(QPlainTextEdit* text, QWidget* parent = nullptr);

  // Shows the bar, with the replace row or without, the selection or the word at the caret as
  // the text to find, and the focus in the find field.
  void OpenFind();
  void OpenReplace();
  // The next or previous match of the find text from the caret, round the end of the text;
  // false when there is none. With an empty find text the bar opens instead.
  bool FindNext();
  bool FindPrevious();
  // The selected match replaced, then the next one found.
  void ReplaceOne();
  // Every match replaced, in one step of undo; how many.
  int ReplaceAll();
  void Close();

  QLineEdit* FindField = nullptr;
  QLineEdit* ReplaceField = nullptr;
  QCheckBox* MatchCase = nullptr;
  QCheckBox* WholeWords = nullptr;
  QLabel* Status = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open(bool replace);
  bool Find(bool backward);
  bool SelectionMatches() const;
  void SetStatus(const QString& text, bool bad);

  QPlainTextEdit* text_;
  QWidget* replaceRow_ = nullptr;
};

class GoToLineBar : public QWidget {
  Q_OBJECT
 public:
  explicit GoToLineBar(QPlainTextEdit* text, QWidget* parent = nullptr);
  void Open();
  // Moves the caret to the start of line `number` (from 1), kept within the text.
  void GoTo(int number);
  QLineEdit* LineField = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPlainTextEdit* text_;
  QLabel* range_ = nullptr;
};

// The unit's procedures; the caret's procedure is the current item, and choosing one moves the
// caret to its header.
class ProcedureChooser : public QComboBox {
  Q_OBJECT
 public:
  // `procedures` gives the unit's procedures when the list is to be shown or followed.
  ProcedureChooser(QPlainTextEdit* text, std::function<std::vector<UnitProcedure>()> procedures,
                   QWidget* parent = nullptr);
  // The list made afresh and the caret's procedure shown.
  void Refresh();
  void showPopup() override;

 private:
  void FollowCaret();
  void Choose(int index);

  QPlainTextEdit* text_;
  std::function<std::vector<UnitProcedure>()> procedures_;
  std::vector<UnitProcedure> shown_;
};

}  // namespace kaldo
