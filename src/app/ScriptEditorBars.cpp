/*
 * Gives the script editor three helpers that work on one shared text control: a find and replace
 * bar, a bar that goes to a line, and a list of procedures. They keep no search position of their
 * own; the control's cursor is both where a search starts and where its result is shown. The two
 * bars start hidden and return the focus to the text when they close. The procedure list keeps the
 * entries it last read, and both following the caret and jumping to a header use those, so Refresh
 * has to run after the text changes.
 */
#include "app/ScriptEditorBars.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UnitTextEdit.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

const QString kNotFound = QStringLiteral("Не найдено");
const QString kWrappedForward = QStringLiteral("Поиск продолжен с начала");
const QString kWrappedBackward = QStringLiteral("Поиск продолжен с конца");
const QString kReplaced = QStringLiteral("Заменено: %1");
// The unit text is kept in Windows-1251, so a character outside it is refused before it gets into
// the text.
const QString kUnencodable = QStringLiteral("Символ «%1» нельзя сохранить в кодировке Windows-1251");

// The parent owns the button; the caller has to lay it out and connect it.
QToolButton* CloseButton(QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("✕"));
  button->setToolTip(QStringLiteral("Закрыть (Esc)"));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// ---------------------------------------------------------------- find and replace

FindReplaceBar::FindReplaceBar(QPlainTextEdit* text, QWidget* parent) : QWidget(parent), text_(text) {
  setObjectName(QStringLiteral("FindReplaceBar"));
  FindField = new QLineEdit(this);
  FindField->setObjectName(QStringLiteral("FindField"));
  FindField->setPlaceholderText(QStringLiteral("Что найти"));
  auto* next = new QPushButton(QStringLiteral("Далее"), this);
  next->setToolTip(QStringLiteral("Следующее совпадение (F3, Enter)"));
  auto* previous = new QPushButton(QStringLiteral("Ранее"), this);
  previous->setToolTip(QStringLiteral("Предыдущее совпадение (Shift+F3, Shift+Enter)"));
  MatchCase = new QCheckBox(QStringLiteral("Учитывать регистр"), this);
  WholeWords = new QCheckBox(QStringLiteral("Слово целиком"), this);
  Status = new QLabel(this);
  Status->setObjectName(QStringLiteral("FindStatus"));
  QToolButton* close = CloseButton(this);

  ReplaceField = new QLineEdit(this);
  ReplaceField->setObjectName(QStringLiteral("ReplaceField"));
  ReplaceField->setPlaceholderText(QStringLiteral("Чем заменить"));
  auto* replace = new QPushButton(QStringLiteral("Заменить"), this);
  auto* replaceAll = new QPushButton(QStringLiteral("Заменить все"), this);

  auto* findRow = new QHBoxLayout;
  findRow->addWidget(new QLabel(QStringLiteral("Найти:"), this));
  findRow->addWidget(FindField, 1);
  findRow->addWidget(next);
  findRow->addWidget(previous);
  findRow->addWidget(MatchCase);
  findRow->addWidget(WholeWords);
  findRow->addWidget(Status);
  findRow->addWidget(close);
  // The row is a widget, not just a layout, so that Open can show or hide it with all its fields
  // at once.
  replaceRow_ = new QWidget(this);
  auto* replaceLayout = new QHBoxLayout(replaceRow_);
  replaceLayout->setContentsMargins(0, 0, 0, 0);
  replaceLayout->addWidget(new QLabel(QStringLiteral("Заменить на:"), replaceRow_));
  replaceLayout->addWidget(ReplaceField, 1);
  replaceLayout->addWidget(replace);
  replaceLayout->addWidget(replaceAll);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  layout->addLayout(findRow);
  layout->addWidget(replaceRow_);
  setTabOrder(FindField, ReplaceField);  // Tab goes from what to find to what to put instead

  connect(next, &QPushButton::clicked, this, &FindReplaceBar::FindNext);
  connect(previous, &QPushButton::clicked, this, &FindReplaceBar::FindPrevious);
  connect(replace, &QPushButton::clicked, this, &FindReplaceBar::ReplaceOne);
  connect(replaceAll, &QPushButton::clicked, this, &FindReplaceBar::ReplaceAll);
  connect(close, &QToolButton::clicked, this, &FindReplaceBar::Close);
  // Typing the text to find searches as it grows, from where the last match began.
  connect(FindField, &QLineEdit::textEdited, this, [this] {
    QTextCursor from = text_->textCursor();
    // Dropping the selection to its start lets a longer text match in the same place: with "be"
    // found at 10 to 12, typing "g" searches from 10 again and can find "beg" there. From 12 that
    // match would be missed.
    from.setPosition(from.selectionStart());
    text_->setTextCursor(from);
    // Find on an empty field opens the bar in its find form, which would hide the replace row
    // while the user is just clearing the field.
    if (!FindField->text().isEmpty()) Find(false);
  });
  hide();
}

void FindReplaceBar::OpenFind() { Open(false); }
void FindReplaceBar::OpenReplace() { Open(true); }

void FindReplaceBar::Open(bool replace) {
  QTextCursor cursor = text_->textCursor();
  // This is a copy of the control's cursor, so picking the word under the caret does not select it
  // in the text.
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  const QString chosen = cursor.selectedText();
  // Qt marks line ends in selected text with the paragraph separator. A selection over several
  // lines is not taken over, because the field holds a single line; the earlier search text then
  // stays. Setting the text this way does not emit textEdited, so no search starts yet.
  if (!chosen.isEmpty() && !chosen.contains(QChar::ParagraphSeparator)) FindField->setText(chosen);
  replaceRow_->setVisible(replace);
  SetStatus(QString(), false);
  show();
  FindField->setFocus();
  FindField->selectAll();
}

bool FindReplaceBar::FindNext() { return Find(false); }
bool FindReplaceBar::FindPrevious() { return Find(true); }

// Selects the next match and returns true, or leaves the caret where it is and returns false. An
// empty field opens the bar to ask for the text.
bool FindReplaceBar::Find(bool backward) {
  const QString what = FindField->text();
  if (what.isEmpty()) {
    OpenFind();
    return false;
  }
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  if (MatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (WholeWords->isChecked()) flags |= QTextDocument::FindWholeWords;
  QTextDocument* document = text_->document();
  // With a selection, Qt searches forward from its end and backward from its start, so a repeated
  // call moves on from the last match: after one at 10 to 12, forward begins at 12 and backward at
  // 10.
  QTextCursor found = document->find(what, text_->textCursor(), flags);
  QString status;
  if (found.isNull()) {
    // Round the end of the text.
    QTextCursor edge(document);
    // The second search covers the text from its far end, past the starting point too, so a lone
    // match that is already selected is found again, with the message that the search wrapped.
    edge.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    found = document->find(what, edge, flags);
    status = backward ? kWrappedBackward : kWrappedForward;
  }
  if (found.isNull()) {
    SetStatus(kNotFound, true);
    return false;
  }
  text_->setTextCursor(found);
  text_->centerCursor();
  // Without wrapping the status is empty, which also clears the message of an earlier search.
  SetStatus(status, false);
  return true;
}

bool FindReplaceBar::SelectionMatches() const {
  const QString selected = text_->textCursor().selectedText();
  const Qt::CaseSensitivity sensitivity = MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // An empty selection is ruled out first, since it would equal an empty search field and let
  // ReplaceOne insert text at the bare caret.
  return !selected.isEmpty() && selected.compare(FindField->text(), sensitivity) == 0;
}

// Replaces the selection only if it is a match, then goes to the next one. The first call may
// therefore just find a match, which shows the user what the second will replace. An empty
// replacement deletes the match.
void FindReplaceBar::ReplaceOne() {
  const QChar bad = FirstUnencodable(ReplaceField->text());
  if (!bad.isNull()) {
    SetStatus(kUnencodable.arg(bad), true);
    return;
  }
  // The control's cursor ends up behind the inserted text, so FindNext does not search within it.
  if (SelectionMatches()) text_->textCursor().insertText(ReplaceField->text());
  FindNext();
}

// Goes from the start of the text to its end wherever the caret is, and returns the number of
// replacements; 0 also stands for a refused replacement text or an empty search.
int FindReplaceBar::ReplaceAll() {
  const QChar bad = FirstUnencodable(ReplaceField->text());
  const QString what = FindField->text();
  if (!bad.isNull()) {
    SetStatus(kUnencodable.arg(bad), true);
    return 0;
  }
  if (what.isEmpty()) return 0;
  QTextDocument::FindFlags flags;
  if (MatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (WholeWords->isChecked()) flags |= QTextDocument::FindWholeWords;
  QTextDocument* document = text_->document();
  QTextCursor step(document);
  step.beginEditBlock();  // one undo step for all of them
  int count = 0;
  // After the insertion the cursor stands behind the new text and the next search starts there.
  // Replacing "a" with "aa" in "a b a" thus gives 2 replacements and ends, instead of finding its
  // own insertions for ever.
  for (QTextCursor found = document->find(what, 0, flags); !found.isNull(); found = document->find(what, found, flags)) {
    found.insertText(ReplaceField->text());
    ++count;
  }
  step.endEditBlock();
  SetStatus(count == 0 ? kNotFound : kReplaced.arg(count), count == 0);
  return count;
}

void FindReplaceBar::Close() {
  hide();
  text_->setFocus();
}

void FindReplaceBar::SetStatus(const QString& text, bool bad) {
  Status->setText(text);
  Status->setStyleSheet(bad ? QStringLiteral("color: #c00000;") : QString());
}

void FindReplaceBar::keyPressEvent(QKeyEvent* event) {
  // The line fields pass Enter and Esc on to their parent, which is how these keys arrive here.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (event->key() == Qt::Key_Escape) {
    Close();
  } else if (enter && ReplaceField->hasFocus()) {
    // Tested before the general Enter, which would search instead; Shift makes no difference in
    // this field.
    ReplaceOne();
  } else if (enter) {
    Find(event->modifiers() & Qt::ShiftModifier);
  } else {
    QWidget::keyPressEvent(event);
  }
}

// ---------------------------------------------------------------- go to a line

GoToLineBar::GoToLineBar(QPlainTextEdit* text, QWidget* parent) : QWidget(parent), text_(text) {
  setObjectName(QStringLiteral("GoToLineBar"));
  LineField = new QLineEdit(this);
  LineField->setObjectName(QStringLiteral("LineField"));
  // Nine digits fit in an int, so the conversion in keyPressEvent cannot overflow. A 0 can still
  // be typed, since the validator takes it for an unfinished number; GoTo deals with it.
  LineField->setValidator(new QIntValidator(1, 999999999, LineField));
  LineField->setMaximumWidth(120);
  range_ = new QLabel(this);
  QToolButton* close = CloseButton(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(QStringLiteral("Перейти к строке:"), this));
  layout->addWidget(LineField);
  layout->addWidget(range_);
  layout->addStretch(1);
  layout->addWidget(close);
  connect(close, &QToolButton::clicked, this, [this] {
    hide();
    text_->setFocus();
  });
  hide();
}

void GoToLineBar::Open() {
  range_->setText(QStringLiteral("(всего строк: %1)").arg(text_->document()->blockCount()));
  // Blocks count from 0, the user sees lines from 1.
  LineField->setText(QString::number(text_->textCursor().blockNumber() + 1));
  show();
  LineField->setFocus();
  LineField->selectAll();
}

void GoToLineBar::GoTo(int number) {
  const int last = text_->document()->blockCount();
  const QTextBlock block = text_->document()->findBlockByNumber(std::clamp(number, 1, last) - 1);
  text_->setTextCursor(QTextCursor(block));
  text_->centerCursor();
}

void GoToLineBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter on an empty field just closes the bar and leaves the caret alone.
    if (!LineField->text().isEmpty()) GoTo(LineField->text().toInt());
    hide();
    text_->setFocus();
  } else if (event->key() == Qt::Key_Escape) {
    hide();
    text_->setFocus();
  } else {
    QWidget::keyPressEvent(event);
  }
}

// ---------------------------------------------------------------- procedures

ProcedureChooser::ProcedureChooser(QPlainTextEdit* text, std::function<std::vector<UnitProcedure>()> procedures,
                                   QWidget* parent)
    : QComboBox(parent), text_(text), procedures_(std::move(procedures)) {
  setObjectName(QStringLiteral("ProcedureChooser"));
  setPlaceholderText(QStringLiteral("Перейти к процедуре…"));
  setToolTip(QStringLiteral("Процедуры модуля (Ctrl+Shift+O)"));
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setMinimumContentsLength(24);
  // Qt emits activated for a choice by the user, not for setCurrentIndex, so following the caret
  // does not make the caret jump to a header.
  connect(this, qOverload<int>(&QComboBox::activated), this, &ProcedureChooser::Choose);
  connect(text_, &QPlainTextEdit::cursorPositionChanged, this, &ProcedureChooser::FollowCaret);
}

void ProcedureChooser::Refresh() {
  std::vector<UnitProcedure> procedures = procedures_();
  // An unchanged list is not rebuilt, so its items stay in place while the user types inside a
  // procedure.
  if (procedures != shown_) {
    shown_ = std::move(procedures);
    // Clearing and filling change the current index; the blocker keeps those passing states from
    // listeners.
    const QSignalBlocker quiet(this);
    clear();
    for (const UnitProcedure& p : shown_) {
      addItem(QString::fromStdString(Cp1251ToUtf8(p.name)));
      setItemData(count() - 1, QStringLiteral("строка %1").arg(p.headerLine + 1), Qt::ToolTipRole);
    }
  }
  FollowCaret();
}

void ProcedureChooser::showPopup() {
  // While typing has not paused the list may lag behind the text, so it is read again before it
  // opens.
  Refresh();
  QComboBox::showPopup();
}

void ProcedureChooser::FollowCaret() {
  const QSignalBlocker quiet(this);
  // Runs on each caret move, so it searches the entries already read and does not parse the unit
  // again.
  setCurrentIndex(ProcedureAtLine(shown_, text_->textCursor().blockNumber()));
}

void ProcedureChooser::Choose(int index) {
  // Guards the access below, as Qt uses -1 for no item.
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  const QTextBlock header = text_->document()->findBlockByNumber(shown_[static_cast<std::size_t>(index)].headerLine);
  // The text may have grown shorter since the list was read; a header line beyond its end is
  // passed over.
  if (!header.isValid()) return;
  text_->setTextCursor(QTextCursor(header));
  text_->centerCursor();
  text_->setFocus();
}

}  // namespace kaldo
