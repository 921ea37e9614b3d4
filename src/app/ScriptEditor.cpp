/*
 * Shows the unit text in a Qt text control and keeps a Windows-1251 copy of its lines, guarded by
 * a mutex, for readers on other threads. An edit marks the copy stale and starts a short timer;
 * the copy is rebuilt when the timer fires, or sooner if the GUI thread asks for the lines. The
 * header and procedure rules take such a copy, let a free function of the same name change it, and
 * write it back through ReplaceLines as one undo step. A run has to be given its lines through
 * LinesForRun on the GUI thread, because a read from another thread does not refresh them.
 */
#include "app/ScriptEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "app/ScriptEditorBars.h"
#include "app/ScriptWarnings.h"
#include "app/UnitTextEdit.h"
#include "editor/QtSurface.h"
#include "model/ColourTable.h"
#include "model/ElementEvent.h"
#include "model/TextEncoding.h"
#include "script/Completion.h"
#include "script/EditingRules.h"
#include "script/ScriptEditorRules.h"
#include "script/UnitLines.h"
#include "script/UnitOutline.h"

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

}  // namespace

// Order matters here: the text control comes first, since the bars, the commands and the colours
// all work on it. The timer and the warnings list must exist before contentsChanged is connected,
// and SetLines comes after that, so the template goes through the same path as a later edit.
TRedactor::TRedactor(MainFrameSource mainFrame, std::function<std::vector<std::string>()> elementNames,
                     QWidget* parent)
    : QWidget(parent),
      background_(kBuiltInBackground),
      fontColour_(kBuiltInFontColour),
      elementNames_(std::move(elementNames)) {
  setObjectName(QStringLiteral("Redactor"));
  setWindowTitle(kScriptEditorCaption);
  auto* text = new UnitTextEdit(this);
  RichEdit1 = text;
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The filter sees a key before the text control does, so Ctrl+Shift+C is taken here before the
  // control can treat it as an editing key.
  RichEdit1->installEventFilter(this);
  text->SetCompletionWords([this] { return CompletionWords(); });

  Procedures = new ProcedureChooser(RichEdit1, [this] { return UnitProcedures(CurrentLines()); }, this);
  FindBar = new FindReplaceBar(RichEdit1, this);
  LineBar = new GoToLineBar(RichEdit1, this);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(4, 2, 4, 2);
  auto* procedureLabel = new QLabel(QStringLiteral("Процедура:"), this);
  procedureLabel->setBuddy(Procedures);
  top->addWidget(procedureLabel);
  top->addWidget(Procedures);
  top->addStretch(1);
  // The warnings list under the text; the text keeps every extra pixel of the window.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  // Neither the text nor the warnings can be dragged down to nothing.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(RichEdit1);
  warnings_ = new ScriptWarnings([this] { return CurrentLines(); }, this, splitter);
  splitter->addWidget(warnings_);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  connect(warnings_, &ScriptWarnings::lineChosen, this, [this](int line) {
    SetCaretLine(line);
    RichEdit1->centerCursor();
    RichEdit1->setFocus();
  });
  connect(warnings_, &ScriptWarnings::warningsChanged, this, &TRedactor::MarkWarnedLines);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  layout->addWidget(FindBar);
  layout->addWidget(LineBar);
  // The commands look up the bars when they are triggered, but the finished list goes to the text
  // control at once, so that must exist by now.
  CreateCommands();

  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(kBuiltInFontSize);
  RichEdit1->setFont(font);
  ApplyColours();

  // The copy is rebuilt when it is next read in this thread, or once typing pauses, not on every
  // key.
  refreshTimer_ = new QTimer(this);
  // Starting a running single-shot timer restarts it, so it fires 200 ms after the last change:
  // with keys at 0, 150 and 300 ms the copy is rebuilt once, at about 500 ms.
  refreshTimer_->setSingleShot(true);
  refreshTimer_->setInterval(kRefreshDelayMs);
  connect(refreshTimer_, &QTimer::timeout, this, [this] {
    // A read on the GUI thread may already have brought the copy up to date during the delay; then
    // there is nothing to rebuild, but the procedure list still has to catch up.
    if (linesStale_) RefreshLines();
    Procedures->Refresh();
  });
  connect(RichEdit1->document(), &QTextDocument::contentsChanged, this, [this] {
    // The flag is set at once, not when the timer fires, so a read on the GUI thread within the
    // delay still gets the new text.
    linesStale_ = true;
    refreshTimer_->start();
    warnings_->Schedule();
  });
  SetLines(UnitTemplate());
  // Undo has nothing to take back at the start, so it cannot remove the template.
  RichEdit1->document()->clearUndoRedoStacks();
  RefreshElementNames();

  move(kBuiltInPosition);
  resize(kBuiltInClientSize);
  setMaximumSize(kBuiltInMaximumSize);
  minMax_ = new TMinMax(this, std::move(mainFrame));
}

TRedactor::~TRedactor() = default;

// The cast holds because the constructor puts a UnitTextEdit into RichEdit1; code that replaces
// that public pointer with another kind of control would break it.
UnitTextEdit* TRedactor::TextControl() const { return static_cast<UnitTextEdit*>(RichEdit1); }

// ---------------------------------------------------------------- lines

UnitText TRedactor::ReadLinesFromText() const {
  UnitText lines;
  for (QTextBlock block = RichEdit1->document()->begin(); block.isValid(); block = block.next()) {
    // A block can hold soft line breaks, which Qt keeps as line separator characters inside it.
    // Each part becomes a line of its own: a block with one such break gives two unit lines. An
    // empty document still has one block and so gives one empty line.
    for (const QString& line : block.text().split(QChar::LineSeparator)) lines.push_back(UnitLineBytes(line));
  }
  return lines;
}

UnitText TRedactor::CurrentLines() const {
  // Only the GUI thread touches the text control. Other threads (a run) get the copy, which
  // LinesForRun brings up to date; while a run lasts its view is modal and the text cannot change.
  if (QThread::currentThread() == thread() && linesStale_) RefreshLines();
  // RefreshLines takes this same mutex, which is not recursive, so the refresh above must be over
  // before the lock is taken. The lock is held while the result is copied, so a caller gets lines
  // from one state of the text.
  std::lock_guard lock(linesMutex_);
  return lines_;
}

const UnitSource& TRedactor::LinesForRun() {
  // Refreshed without looking at the stale flag, and before the check, so that the copy the run
  // will read matches the text now. The returned reference is this editor; the run reads the copy
  // through CurrentLines.
  RefreshLines();
  warnings_->CheckNow();  // what the run is about to pass over, said before it starts
  return *this;
}

void TRedactor::SetNetSource(std::function<const Net*()> net) { warnings_->SetNetSource(std::move(net)); }

// GUI thread only, since it reads the text control. It is const because CurrentLines is; the copy,
// its mutex and its flag are mutable for that reason. The text is read before the lock is taken,
// so other threads wait just for the move, not for the conversion of the whole text.
void TRedactor::RefreshLines() const {
  UnitText fresh = ReadLinesFromText();
  std::lock_guard lock(linesMutex_);
  lines_ = std::move(fresh);
  linesStale_ = false;
}

// For a new text: setPlainText drops the undo history and puts the caret at the start. Use
// ReplaceLines for a change the user should be able to undo. An empty list gives an empty text,
// which reads back as one empty line.
void TRedactor::SetLines(const UnitText& lines) {
  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(Cp1251ToUtf8(line));
  RichEdit1->setPlainText(texts.join(QLatin1Char('\n')));
  Procedures->Refresh();
}

void TRedactor::ReplaceLines(const UnitText& lines) {
  // One undoable step that keeps the caret's line and the scroll position.
  const int caretLine = CaretLine();
  const int scroll = RichEdit1->verticalScrollBar()->value();
  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(Cp1251ToUtf8(line));
  QTextCursor cursor(RichEdit1->document());
  cursor.beginEditBlock();
  // Inserting over a selection of the whole document replaces it, and the edit block joins the
  // removal and the insertion, so one undo brings the old text back.
  cursor.select(QTextCursor::Document);
  cursor.insertText(texts.join(QLatin1Char('\n')));
  cursor.endEditBlock();
  // The caret goes back to the start of its line, the column is not kept. The scroll position is
  // set after it because placing the caret may scroll the view.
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
  // The qualifier is needed: the method hides the free function of the same name, and an
  // unqualified call would not find it. The same goes for the calls below.
  const int index = kaldo::SetHeaderLine(lines, word, text, start);
  // Written back only after a real change; otherwise a call that alters nothing would still leave
  // an undo step and start a new check of the warnings.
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

// ---------------------------------------------------------------- editing commands

QAction* TRedactor::AddCommand(const QString& caption, const QKeySequence& keys, std::function<void()> command) {
  auto* action = new QAction(caption, this);
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);  // this window only
  connect(action, &QAction::triggered, this, std::move(command));
  // A shortcut works through a widget that owns the action, so without this the key would do
  // nothing even though the action exists.
  addAction(action);
  return action;
}

void TRedactor::CreateCommands() {
  // A command whose key another handler takes (Ctrl+Shift+C in any keyboard layout below, F1 in
  // every window) is offered in the menu with its key shown but not bound here.
  auto shownOnly = [this](const QString& caption, const QString& keys, std::function<void()> command) {
    // A Qt menu draws what follows the tab in its shortcut column; no shortcut is set on the
    // action.
    auto* action = new QAction(caption + QLatin1Char('\t') + keys, this);
    connect(action, &QAction::triggered, this, std::move(command));
    return action;
  };
  QList<QAction*> commands = {
      AddCommand(QStringLiteral("Найти…"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindBar->OpenFind(); }),
      AddCommand(QStringLiteral("Заменить…"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] { FindBar->OpenReplace(); }),
      AddCommand(QStringLiteral("Найти далее"), QKeySequence(Qt::Key_F3), [this] { FindBar->FindNext(); }),
      AddCommand(QStringLiteral("Найти ранее"), QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindBar->FindPrevious(); }),
      AddCommand(QStringLiteral("Перейти к строке…"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] { LineBar->Open(); }),
      AddCommand(QStringLiteral("Перейти к процедуре…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                 [this] {
                   Procedures->setFocus();
                   Procedures->showPopup();
                 }),
      AddCommand(QStringLiteral("Закомментировать или раскомментировать строки"), QKeySequence(Qt::CTRL | Qt::Key_Slash),
                 [this] { ToggleComments(); }),
      AddCommand(QStringLiteral("Дополнить слово"), QKeySequence(Qt::CTRL | Qt::Key_Space),
                 [this] { TextControl()->OpenCompletion(); }),
      shownOnly(QStringLiteral("Создать процедуру для объявления"), QStringLiteral("Ctrl+Shift+C"),
                [this] { CreateProcedureAtCaret(); }),
      shownOnly(QStringLiteral("Справка по слову"), QStringLiteral("F1"), [this] { emit helpRequested(); }),
  };
  TextControl()->SetMenuCommands(commands);
}

void TRedactor::ToggleComments() {
  QTextCursor cursor = RichEdit1->textCursor();
  QTextDocument* document = RichEdit1->document();
  const QTextBlock firstBlock = document->findBlock(cursor.selectionStart());
  QTextBlock lastBlock = document->findBlock(cursor.selectionEnd());
  // A selection ending at the start of a line leaves that line alone.
  if (cursor.hasSelection() && lastBlock != firstBlock && cursor.selectionEnd() == lastBlock.position())
    lastBlock = lastBlock.previous();
  UnitText lines;
  for (QTextBlock b = firstBlock; b.isValid(); b = b.next()) {
    lines.push_back(UnitLineBytes(b.text()));
    if (b == lastBlock) break;
  }
  const UnitText before = lines;
  if (!ToggleLineComments(lines, 0, static_cast<int>(lines.size()) - 1)) return;
  QTextCursor edit(document);
  // The edits below go through other cursors, but an edit block belongs to the document, so they
  // still make one undo step.
  edit.beginEditBlock();
  QTextBlock b = firstBlock;
  // Lines, their old values and the blocks are walked in step, which relies on ToggleLineComments
  // keeping the number of lines. Text is replaced inside a block without touching its end, so the
  // chain of blocks stays as it was.
  for (std::size_t i = 0; i < lines.size(); ++i, b = b.next()) {
    if (lines[i] == before[i]) continue;
    QTextCursor line(b);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.insertText(QString::fromStdString(Cp1251ToUtf8(lines[i])));
  }
  edit.endEditBlock();
  // The lines stay selected, so that the command can be given again.
  QTextCursor selection(firstBlock);
  // A block's length counts its end mark, hence the -1: a block at position 40 with 7 characters
  // has length 8, and the selection ends at 47, still on that line.
  selection.setPosition(lastBlock.position() + lastBlock.length() - 1, QTextCursor::KeepAnchor);
  RichEdit1->setTextCursor(selection);
}

const LanguageWord* TRedactor::LanguageWordAtCaret() const {
  const QTextCursor cursor = RichEdit1->textCursor();
  const std::string line = UnitLineBytes(cursor.block().text());
  // Windows-1251 uses one byte per character, so the caret's position in the block also serves as
  // the byte index in the line.
  return LanguageWordAt(line, static_cast<std::size_t>(cursor.positionInBlock()));
}

void TRedactor::SetLineMarks(std::map<int, QString> marks) { TextControl()->SetLineMarks(std::move(marks)); }

void TRedactor::MarkWarnedLines() {
  std::map<int, QString> marks;
  for (const ProcedureWarning& warning : warnings_->Warnings()) {
    // A warning that belongs to no line has nowhere to be marked.
    if (!warning.line) continue;
    QString& mark = marks[static_cast<int>(*warning.line)];
    // Several warnings on one line share a mark, with one warning per row of its tooltip.
    if (!mark.isEmpty()) mark += QLatin1Char('\n');
    mark += QString::fromStdString(Cp1251ToUtf8(warning.text));
  }
  SetLineMarks(std::move(marks));
}

// The constructor calls this too, so the name source must be able to answer by then. Without a
// source the highlighter gets an empty set.
void TRedactor::RefreshElementNames() {
  ElementNames names;
  if (elementNames_)
    for (std::string& name : elementNames_()) names.insert(std::move(name));
  TextControl()->Highlighter()->SetElementNames(std::move(names));
}

std::vector<std::string> TRedactor::CompletionWords() const {
  // Takes the names the highlighter last got instead of asking the source again, so completion and
  // colours agree; the procedures come from the current lines.
  const ElementNames& shown = TextControl()->Highlighter()->ElementNamesShown();
  std::vector<std::string> procedures;
  for (UnitProcedure& p : UnitProcedures(CurrentLines())) procedures.push_back(std::move(p.name));
  return kaldo::CompletionWords(std::vector<std::string>(shown.begin(), shown.end()), procedures);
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

// The control takes both colours together, so each setter stores its own first and then passes on
// the pair.
void TRedactor::ApplyColours() { TextControl()->SetColours(ToQColor(background_), ToQColor(fontColour_)); }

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

void TRedactor::changeEvent(QEvent* event) {
  // The net may have changed while another window was in front.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshElementNames();
  QWidget::changeEvent(event);
}

void TRedactor::closeEvent(QCloseEvent* event) {
  // A refusal must ignore the event and send no closed signal, since that signal ends the open
  // model.
  if (mayClose_ && !mayClose_()) {
    event->ignore();
    return;
  }
  event->accept();  // the window is only hidden
  // Slots run inside the close event, before Qt hides the window.
  emit closed();
}

}  // namespace kaldo
