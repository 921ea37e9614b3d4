#include "app/ScriptEditor.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "editor/QtSurface.h"
#include "model/ColourTable.h"
#include "model/ElementEvent.h"
#include "model/TextEncoding.h"
#include "script/ScriptEditorRules.h"
#include "script/UnitLines.h"

namespace kaldo {

namespace {

const QPoint kBuiltInPosition(165, 165);
const QSize kBuiltInClientSize(770, 453);
// Largest size the user can drag the window to; the constraint widens it to the screen width.
const QSize kBuiltInMaximumSize(1160, 872);
constexpr int kBuiltInFontSize = 8;
constexpr int kRefreshDelayMs = 200;
constexpr Colour kBuiltInBackground = kSystemColourBase + 5;  // clWindow
constexpr Colour kBuiltInFontColour = kSystemColourBase + 8;  // clWindowText
// Cyrillic capital Es lies on the key of the Latin C in the Russian layout.
constexpr int kCyrillicEsKey = 0x0421;
const QString kUnencodableText =
    QStringLiteral("Символ «%1» нельзя сохранить в кодировке Windows-1251; текст не вставлен.");

// Windows-1251 has no character for byte 0x98; reading turns it into U+FFFD, writing turns that
// back, so the byte survives the editor.
constexpr unsigned char kUnmappedByte = 0x98;

std::string LineToCp1251(const QString& line) {
  if (std::optional<std::string> bytes = TryUtf8ToCp1251(line.toStdString())) return *bytes;
  std::string bytes;
  for (QChar c : line) {
    if (c == QChar::ReplacementCharacter) {
      bytes += static_cast<char>(kUnmappedByte);
    } else if (std::optional<std::string> one = TryUtf8ToCp1251(QString(c).toStdString())) {
      bytes += *one;
    } else {
      bytes += '?';  // not reached: such characters are refused when typed or pasted
    }
  }
  return bytes;
}

// The first character of text that Windows-1251 cannot hold; a null character when there is none.
QChar FirstUnencodable(const QString& text) {
  for (QChar c : text) {
    if (c == QChar::ReplacementCharacter || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
        c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      continue;
    if (c.isSurrogate() || !TryUtf8ToCp1251(QString(c).toStdString())) return c.isSurrogate() ? QChar(0xFFFD) : c;
  }
  return QChar();
}

// The text control: refuses what Windows-1251 cannot hold instead of turning it into "?".
class UnitTextEdit : public QPlainTextEdit {
 public:
  explicit UnitTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->text().isEmpty() && Refused(event->text())) return;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
      // Shift+Enter would break the line inside its paragraph; every break starts a new line of
      // the unit, so that the caret's line is the line the rules see.
      QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                      event->isAutoRepeat(), event->count());
      QPlainTextEdit::keyPressEvent(&plain);
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
  void inputMethodEvent(QInputMethodEvent* event) override {
    if (Refused(event->commitString())) {
      event->setCommitString(QString());
    }
    QPlainTextEdit::inputMethodEvent(event);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (!source->hasText()) return;
    QString text = source->text();
    if (Refused(text)) return;
    // Pasted line and paragraph separators become plain line breaks, as typed ones do.
    text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    insertPlainText(text);
  }

 private:
  bool Refused(const QString& text) {
    const QChar bad = FirstUnencodable(text);
    if (bad.isNull()) return false;
    // Shown after the event, so that the control is not in the middle of an edit.
    QTimer::singleShot(0, this, [this, bad] {
      QMessageBox::warning(window(), kApplicationTitle, kUnencodableText.arg(bad));
    });
    return true;
  }
};

}  // namespace

TRedactor::TRedactor(MainFrameSource mainFrame, QWidget* parent)
    : QWidget(parent), background_(kBuiltInBackground), fontColour_(kBuiltInFontColour) {
  setObjectName(QStringLiteral("Redactor"));
  setWindowTitle(kScriptEditorCaption);
  RichEdit1 = new UnitTextEdit(this);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(RichEdit1);

  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(kBuiltInFontSize);
  RichEdit1->setFont(font);
  ApplyColours();

  // The copy is rebuilt when it is next read in this thread, or once typing pauses, not on every
  // key.
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);
  refreshTimer_->setInterval(kRefreshDelayMs);
  connect(refreshTimer_, &QTimer::timeout, this, [this] {
    if (linesStale_) RefreshLines();
  });
  connect(RichEdit1->document(), &QTextDocument::contentsChanged, this, [this] {
    linesStale_ = true;
    refreshTimer_->start();
  });
  SetLines(UnitTemplate());
  RichEdit1->document()->clearUndoRedoStacks();

  move(kBuiltInPosition);
  resize(kBuiltInClientSize);
  setMaximumSize(kBuiltInMaximumSize);
  minMax_ = new TMinMax(this, std::move(mainFrame));
}

TRedactor::~TRedactor() = default;

// ---------------------------------------------------------------- lines

UnitText TRedactor::ReadLinesFromText() const {
  UnitText lines;
  for (QTextBlock block = RichEdit1->document()->begin(); block.isValid(); block = block.next()) {
    for (const QString& line : block.text().split(QChar::LineSeparator)) lines.push_back(LineToCp1251(line));
  }
  return lines;
}

UnitText TRedactor::CurrentLines() const {
  // Only the GUI thread touches the text control. Other threads (a run) get the copy, which
  // LinesForRun brings up to date; while a run lasts its view is modal and the text cannot change.
  if (QThread::currentThread() == thread() && linesStale_) RefreshLines();
  std::lock_guard lock(linesMutex_);
  return lines_;
}

const UnitSource& TRedactor::LinesForRun() {
  RefreshLines();
  return *this;
}

void TRedactor::RefreshLines() const {
  UnitText fresh = ReadLinesFromText();
  std::lock_guard lock(linesMutex_);
  lines_ = std::move(fresh);
  linesStale_ = false;
}

void TRedactor::SetLines(const UnitText& lines) {
  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(Cp1251ToUtf8(line));
  RichEdit1->setPlainText(texts.join(QLatin1Char('\n')));
}

void TRedactor::ReplaceLines(const UnitText& lines) {
  // One undoable step that keeps the caret's line and the scroll position.
  const int caretLine = CaretLine();
  const int scroll = RichEdit1->verticalScrollBar()->value();
  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(Cp1251ToUtf8(line));
  QTextCursor cursor(RichEdit1->document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(texts.join(QLatin1Char('\n')));
  cursor.endEditBlock();
  SetCaretLine(caretLine);
  RichEdit1->verticalScrollBar()->setValue(scroll);
}

int TRedactor::CaretLine() const { return RichEdit1->textCursor().blockNumber(); }

void TRedactor::SetCaretLine(int line) {
  QTextBlock block = RichEdit1->document()->findBlockByNumber(std::max(line, 0));
  if (!block.isValid()) block = RichEdit1->document()->lastBlock();
  RichEdit1->setTextCursor(QTextCursor(block));
}

// ---------------------------------------------------------------- rules

int TRedactor::SetHeaderLine(const std::string& word, const std::string& text, int start) {
  UnitText lines = CurrentLines();
  const UnitText before = lines;
  const int index = kaldo::SetHeaderLine(lines, word, text, start);
  if (lines != before) ReplaceLines(lines);
  return index;
}

void TRedactor::CreateEventProcedure(const std::string& header, TimageS& element) {
  UnitText lines = CurrentLines();
  if (kaldo::CreateEventProcedure(lines, header, element.ProcNameOnChange, kEventOnChange)) ReplaceLines(lines);
}

void TRedactor::CreateProcedureAtCaret() {
  UnitText lines = CurrentLines();
  if (kaldo::CreateProcedureAtCaret(lines, CaretLine())) ReplaceLines(lines);
}

std::vector<std::string> TRedactor::DeclarationsFor(const std::string& text) const {
  return kaldo::DeclarationsFor(text, CurrentLines());
}

// ---------------------------------------------------------------- look

int TRedactor::FontSize() const { return RichEdit1->font().pointSize(); }

void TRedactor::SetFontSize(int size) {
  QFont font = RichEdit1->font();
  font.setPointSize(std::max(size, 1));  // a size of 0 from the settings would be no font
  RichEdit1->setFont(font);
}

void TRedactor::SetBackgroundColour(Colour colour) {
  background_ = colour;
  ApplyColours();
}

void TRedactor::SetFontColour(Colour colour) {
  fontColour_ = colour;
  ApplyColours();
}

void TRedactor::ApplyColours() {
  QPalette palette = RichEdit1->palette();
  palette.setColor(QPalette::Base, ToQColor(background_));
  palette.setColor(QPalette::Text, ToQColor(fontColour_));
  RichEdit1->setPalette(palette);
}

// ---------------------------------------------------------------- keys and closing

bool TRedactor::HandleKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers held = event->modifiers();
  if ((held & Qt::ControlModifier) && (held & Qt::ShiftModifier) &&
      (event->key() == Qt::Key_C || event->key() == kCyrillicEsKey)) {
    CreateProcedureAtCaret();
    return true;
  }
  return false;
}

bool TRedactor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RichEdit1 && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

void TRedactor::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event)) QWidget::keyPressEvent(event);
}

void TRedactor::closeEvent(QCloseEvent* event) {
  if (mayClose_ && !mayClose_()) {
    event->ignore();
    return;
  }
  event->accept();  // the window is only hidden
  emit closed();
}

}  // namespace kaldo
