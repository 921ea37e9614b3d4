/*
 * Keeps each line convertible to Windows-1251 bytes at unchanged indexes, because the core's
 * bracket, word and completion rules work on those bytes. Key presses, input method commits and
 * pastes pass through Refused before the base control changes the document. Caret moves and edits
 * lead to ShowCaretLineAndBrackets, which reads the document through Lines; scrolling and
 * repainting lead to UpdateMargin, which keeps the margin widget in step. Margin, highlighter and
 * selections take their colours from palette_, which SetColours derives. Once a key has been
 * handled, RefreshCompletion rebuilds the popup's list, and the chosen word returns through
 * InsertCompletion.
 */
#include "app/UnitTextEdit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include "app/AppInfo.h"
#include "model/TextEncoding.h"
#include "script/Completion.h"
#include "script/TextRules.h"

namespace kaldo {

namespace {

const QString kUnencodableText =
    QStringLiteral("Символ «%1» нельзя сохранить в кодировке Windows-1251; текст не вставлен.");

// Windows-1251 has no character for byte 0x98; reading turns it into U+FFFD, writing turns that
// back, so the byte survives the editor.
constexpr unsigned char kUnmappedByte = 0x98;

// Completion opens by itself once a word has this many characters.
constexpr int kCompletionAfter = 3;
constexpr int kMarginPadding = 4;
// Pixels at the left edge kept for a mark's dot, so that it does not run into the numbers.
constexpr int kMarkArea = 10;

QString FromBytes(const std::string& bytes) { return QString::fromStdString(Cp1251ToUtf8(bytes)); }

}  // namespace

std::string UnitLineBytes(const QString& line) {
  // A line is converted whole when possible; only one that fails is rebuilt character by character
  // below.
  if (std::optional<std::string> bytes = TryUtf8ToCp1251(line.toStdString())) return *bytes;
  std::string bytes;
  // Every character must add one byte, or later indexes would shift: "А", U+FFFD, "Б" becomes C0
  // 98 C1, three bytes for three characters.
  for (QChar c : line) {
    if (c == QChar::ReplacementCharacter) {
      bytes += static_cast<char>(kUnmappedByte);
    } else if (std::optional<std::string> one = TryUtf8ToCp1251(QString(c).toStdString())) {
      bytes += *one;
    } else {
      bytes += '?';  // not reached for typed or pasted text, which is refused
    }
  }
  return bytes;
}

QChar FirstUnencodable(const QString& text) {
  for (QChar c : text) {
    // U+FFFD passes because UnitLineBytes writes it as byte 0x98; breaks pass because they
    // separate lines and are not part of a line's bytes.
    if (c == QChar::ReplacementCharacter || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
        c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      continue;
    // Half of a surrogate pair cannot be displayed by itself, so the message gets U+FFFD in its
    // place, as for an emoji.
    if (c.isSurrogate() || !TryUtf8ToCp1251(QString(c).toStdString())) return c.isSurrogate() ? QChar(0xFFFD) : c;
  }
  return QChar();
}

// The margin beside the text: line numbers and marks, painted by the text control.
class LineMargin : public QWidget {
 public:
  explicit LineMargin(UnitTextEdit* edit) : QWidget(edit), edit_(edit) {
    setObjectName(QStringLiteral("LineMargin"));
    setMouseTracking(true);
  }
  QSize sizeHint() const override { return {edit_->MarginWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { edit_->PaintMargin(event); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const QString text = edit_->MarkTextAt(help->pos());
      if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        // As rich text the tip wraps its long warnings instead of running across the screen.
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), this);
      }
      // Handled in both cases, so QWidget does not go on to look for a tooltip of its own.
      return true;
    }
    return QWidget::event(event);
  }

 private:
  UnitTextEdit* edit_;
};

// The margin and the highlighter are created before anything is connected, and SetColours runs
// last, since the handlers and SetColours use both pointers without a null check.
UnitTextEdit::UnitTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  margin_ = new LineMargin(this);
  highlighter_ = new ScriptHighlighter(document());
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMarginWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, &UnitTextEdit::UpdateMargin);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &UnitTextEdit::ShowCaretLineAndBrackets);
  // An edit can create or remove a bracket's match without moving the caret, so changed contents
  // refresh the pair too.
  connect(document(), &QTextDocument::contentsChanged, this, &UnitTextEdit::ShowCaretLineAndBrackets);
  UpdateMarginWidth();

  completionModel_ = new QStringListModel(this);
  completer_ = new QCompleter(completionModel_, this);
  completer_->setWidget(this);
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);  // the core's list, as it is
  completer_->popup()->setObjectName(QStringLiteral("CompletionList"));
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &UnitTextEdit::InsertCompletion);
  SetColours(Qt::white, Qt::black);
}

// ---------------------------------------------------------------- margin

int UnitTextEdit::MarginWidth() const {
  const int digits = static_cast<int>(QString::number(std::max(1, blockCount())).size());
  return kMarkArea + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2) + kMarginPadding * 2;
}

void UnitTextEdit::UpdateMarginWidth() { setViewportMargins(MarginWidth(), 0, 0, 0); }

void UnitTextEdit::UpdateMargin(const QRect& rect, int dy) {
  // On a scroll the painted pixels are moved and only the uncovered strip is painted again;
  // otherwise just the band beside the changed text is.
  if (dy != 0)
    margin_->scroll(0, dy);
  else
    margin_->update(0, rect.y(), margin_->width(), rect.height());
  // An update of the whole viewport may come from a font change, which alters the digit width, so
  // the margin is measured again.
  if (rect.contains(viewport()->rect())) UpdateMarginWidth();
}

void UnitTextEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  // Qt also calls this when the viewport is resized, so a new width set by UpdateMarginWidth
  // reaches the margin widget as well.
  margin_->setGeometry(QRect(area.left(), area.top(), MarginWidth(), area.height()));
}

void UnitTextEdit::PaintMargin(QPaintEvent* event) {
  QPainter painter(margin_);
  painter.fillRect(event->rect(), palette_.marginBackground);
  const int current = textCursor().blockNumber();
  QTextBlock block = firstVisibleBlock();
  // Block geometry is in document coordinates; contentOffset turns it into viewport coordinates,
  // whose vertical axis the margin shares.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int lineHeight = fontMetrics().height();
  // Starting at the first visible block and stopping below the area to repaint keeps the cost
  // independent of the document's length.
  while (block.isValid() && top <= event->rect().bottom()) {
    const int bottom = top + qRound(blockBoundingRect(block).height());
    if (block.isVisible() && bottom >= event->rect().top()) {
      const int number = block.blockNumber();
      QFont font = painter.font();
      font.setBold(number == current);
      painter.setFont(font);
      painter.setPen(number == current ? palette_.categories.at(TextCategory::Keyword) : palette_.marginText);
      // The height is one text row, not the block's, so a wrapped line shows its number beside its
      // first row.
      painter.drawText(0, top, margin_->width() - kMarginPadding, lineHeight, Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(number + 1));
      if (marks_.count(number)) {
        // For a line height of 16 the dot is min(8, 12) = 8 pixels across and starts 4 pixels
        // below the line's top, centred in the row.
        const int size = std::min(kMarkArea - 2, lineHeight - 4);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette_.mark);
        painter.drawEllipse(QRect(2, top + (lineHeight - size) / 2, size, size));
      }
    }
    block = block.next();
    top = bottom;
  }
}

void UnitTextEdit::SetLineMarks(std::map<int, QString> marks) {
  // The whole set is replaced. Marks are keyed by line index and do not follow their lines when
  // text is inserted above, so the caller sets them again after such edits.
  marks_ = std::move(marks);
  margin_->update();
}

QString UnitTextEdit::MarkTextAt(QPoint inMargin) const {
  // Only the height matters for finding the line, so x is 0.
  const QTextCursor cursor = cursorForPosition(QPoint(0, inMargin.y()));
  const auto found = marks_.find(cursor.blockNumber());
  return found == marks_.end() ? QString() : found->second;
}

// ---------------------------------------------------------------- look

void UnitTextEdit::SetColours(const QColor& background, const QColor& text) {
  QPalette colours = palette();
  colours.setColor(QPalette::Base, background);
  colours.setColor(QPalette::Text, text);
  setPalette(colours);
  // palette_ has to be set before the calls below, because the highlighter, the selections and the
  // margin all take their colours from it.
  palette_ = DerivePalette(background, text);
  highlighter_->SetPalette(palette_);
  ShowCaretLineAndBrackets();
  margin_->update();
}

LineReader UnitTextEdit::Lines() const {
  const QTextDocument* text = document();
  // Lines are converted when asked for, so the reader sees the current text. It holds a bare
  // document pointer and must not outlive the document.
  return {text->blockCount(), [text](int i) { return UnitLineBytes(text->findBlockByNumber(i).text()); }};
}

TextPosition UnitTextEdit::Caret() const {
  const QTextCursor cursor = textCursor();
  return {cursor.blockNumber(), cursor.positionInBlock()};
}

void UnitTextEdit::ShowCaretLineAndBrackets() {
  QList<QTextEdit::ExtraSelection> shown;
  QTextEdit::ExtraSelection line;
  line.format.setBackground(palette_.currentLine);
  line.format.setProperty(QTextFormat::FullWidthSelection, true);
  line.cursor = textCursor();
  // With the user's selection kept, the format would follow the selected text instead of the
  // caret's line alone.
  line.cursor.clearSelection();
  shown << line;

  // Cleared first, so that BracketPair reports nothing unless both the bracket and its match are
  // found below.
  bracketPair_.reset();
  const LineReader lines = Lines();
  if (const std::optional<TextPosition> bracket = BracketAtCaret(lines, Caret())) {
    if (const std::optional<TextPosition> match = MatchingBracket(lines, *bracket)) {
      bracketPair_ = std::make_pair(*bracket, *match);
      for (const TextPosition& at : {*bracket, *match}) {
        QTextEdit::ExtraSelection one;
        one.format.setBackground(palette_.bracket);
        one.format.setFontWeight(QFont::Bold);
        one.cursor = QTextCursor(document()->findBlockByNumber(at.line));
        // The first move places the cursor, the second selects one character: column 4 gives the
        // selection from 4 to 5.
        one.cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, at.column);
        one.cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        shown << one;
      }
    }
  }
  setExtraSelections(shown);
  margin_->update();
}

// ---------------------------------------------------------------- typing

bool UnitTextEdit::Refused(const QString& text) {
  const QChar bad = FirstUnencodable(text);
  if (bad.isNull()) return false;
  // Shown after the event, so that the control is not in the middle of an edit.
  QTimer::singleShot(0, this, [this, bad] { QMessageBox::warning(window(), kApplicationTitle, kUnencodableText.arg(bad)); });
  // The caller must drop the input on true; nothing has been inserted at this point.
  return true;
}

void UnitTextEdit::keyPressEvent(QKeyEvent* event) {
  const bool listShown = completer_->popup()->isVisible();
  if (listShown) {
    // The list takes the keys that choose or dismiss.
    switch (event->key()) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // QCompleter offers keys to this control first and acts itself on those left ignored;
        // accepting Enter here would break the line instead of choosing a word.
        event->ignore();
        return;
      default:
        break;
    }
  }
  if (!event->text().isEmpty() && Refused(event->text())) return;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
    // Shift+Enter would break the line inside its paragraph; every break starts a new line of
    // the unit, so that the caret's line is the line the rules see.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                    event->isAutoRepeat(), event->count());
    QPlainTextEdit::keyPressEvent(&plain);
    return;
  }
  // The base control inserts the character first, so that WordBeforeCaret already includes it when
  // the list is refreshed.
  QPlainTextEdit::keyPressEvent(event);

  // Typing a word's characters opens the list once the word is long enough and keeps it
  // current; anything else closes it.
  const std::string typed = UnitLineBytes(event->text());
  // Ctrl and Alt combinations are commands, not typing, and must not open the list.
  const bool wordCharacter = typed.size() == 1 && IsIdentifierChar(typed[0]) &&
                             !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  // Erasing keeps an open list current even below three characters: "PER" cut to "PE" still
  // refreshes it, while "PE" typed afresh does not open it.
  const bool erasing = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  if (wordCharacter || (listShown && erasing))
    RefreshCompletion(listShown);
  else if (listShown && !event->text().isEmpty())
    completer_->popup()->hide();
}

void UnitTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  // The event is still passed on with an empty commit, so that the base control can update the
  // input method's unfinished text.
  if (Refused(event->commitString())) event->setCommitString(QString());
  QPlainTextEdit::inputMethodEvent(event);
}

void UnitTextEdit::insertFromMimeData(const QMimeData* source) {
  // A paste is taken as plain text, whole or not at all: one character that cannot be encoded
  // refuses all of it.
  if (!source->hasText()) return;
  QString text = source->text();
  if (Refused(text)) return;
  // Pasted line and paragraph separators become plain line breaks, as typed ones do.
  text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  insertPlainText(text);
}

void UnitTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The caller owns the standard menu, so it is deleted after exec. The added commands still
  // belong to the window and survive it.
  std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  if (!menuCommands_.isEmpty()) {
    menu->addSeparator();
    menu->addActions(menuCommands_);
  }
  menu->exec(event->globalPos());
}

// ---------------------------------------------------------------- completion

QString UnitTextEdit::WordBeforeCaret() const {
  const QTextCursor cursor = textCursor();
  const QString line = cursor.block().text();
  const int caret = cursor.positionInBlock();
  // The byte index can be used on the QString because UnitLineBytes gives one byte per character:
  // a start of 5 with the caret at 9 yields the 4 characters between.
  const auto start = static_cast<int>(WordStartBefore(UnitLineBytes(line), static_cast<std::size_t>(caret)));
  return line.mid(start, caret - start);
}

void UnitTextEdit::OpenCompletion() { RefreshCompletion(true); }

void UnitTextEdit::RefreshCompletion(bool forced) {
  const QString prefix = WordBeforeCaret();
  if (!forced && prefix.size() < kCompletionAfter) {
    completer_->popup()->hide();
    return;
  }
  // The callback is asked on each refresh, so new names appear at once; without a callback the
  // list of words is empty.
  const std::vector<std::string> words = completionWords_ ? completionWords_() : std::vector<std::string>{};
  QStringList offered;
  for (const std::string& word : CompletionsFor(UnitLineBytes(prefix), words)) offered << FromBytes(word);
  // Nothing to offer, or only the word already written.
  if (offered.isEmpty() || (offered.size() == 1 && offered.first() == prefix)) {
    completer_->popup()->hide();
    return;
  }
  completionModel_->setStringList(offered);
  // The offered words are already chosen by CompletionsFor, so the completer gets no prefix to
  // match.
  completer_->setCompletionPrefix(QString());
  // With the first row current, Enter takes a word without an arrow key being pressed first.
  completer_->popup()->setCurrentIndex(completionModel_->index(0, 0));
  QRect place = cursorRect();
  // cursorRect is relative to the viewport but complete expects coordinates of the whole control,
  // so the margin's width is added.
  place.translate(viewportMargins().left(), 0);
  place.setWidth(completer_->popup()->sizeHintForColumn(0) + completer_->popup()->verticalScrollBar()->sizeHint().width());
  completer_->complete(place);
}

void UnitTextEdit::InsertCompletion(const QString& word) {
  QTextCursor cursor = textCursor();
  const int prefix = static_cast<int>(WordBeforeCaret().size());
  // The typed prefix is selected and replaced, not extended, so the result has the list's
  // spelling, including its letter case.
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, prefix);
  cursor.insertText(word);
  setTextCursor(cursor);
}

}  // namespace kaldo
