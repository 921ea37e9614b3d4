#pragma once
// The script editor's text control: plain text that Windows-1251 can hold (other characters are
// refused with a message), a margin of line numbers that also shows marks on lines (with a
// tooltip each, for whatever wants to point at a line), the caret's line and the bracket pair at
// the caret shown, the colours of the language, and completion of words (after three letters or
// on Ctrl+Space). The window around it holds the lines and the commands.
#include <QPlainTextEdit>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ScriptHighlighter.h"
#include "script/EditingRules.h"

class QCompleter;
class QStringListModel;

namespace kaldo {

// A line of the text as Windows-1251 bytes, one byte per character (so indexes are shared).
std::string UnitLineBytes(const QString& line);
// The first character of text that Windows-1251 cannot hold; a null character when there is none.
QChar FirstUnencodable(const QString& text);

class UnitTextEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit UnitTextEdit(QWidget* parent = nullptr);

  // ---- the margin ----
  // Marked lines (index from 0) with the text their mark shows as a tooltip.
  void SetLineMarks(std::map<int, QString> marks);
  const std::map<int, QString>& LineMarks() const { return marks_; }
  QWidget* Margin() const { return margin_; }
  int MarginWidth() const;
  // The mark's text of the line at a point of the margin, or "".
  QString MarkTextAt(QPoint inMargin) const;

  // ---- look ----
  void SetColours(const QColor& background, const QColor& text);
  const EditorPalette& Colours() const { return palette_; }
  ScriptHighlighter* Highlighter() const { return highlighter_; }
  // The bracket at the caret and its match, as shown; none when the caret is at no bracket or
  // the bracket has no match.
  std::optional<std::pair<TextPosition, TextPosition>> BracketPair() const { return bracketPair_; }

  // ---- completion ----
  // The words completion may offer (asked each time the list opens).
  void SetCompletionWords(std::function<std::vector<std::string>()> words) { completionWords_ = std::move(words); }
  QCompleter* Completer() const { return completer_; }
  // Opens the list for the word before the caret, whatever its length.
  void OpenCompletion();

  // ---- the text as lines the rules read ----
  LineReader Lines() const;
  TextPosition Caret() const;

  // Commands of the window, shown in the context menu after the standard ones.
  void SetMenuCommands(QList<QAction*> commands) { menuCommands_ = std::move(commands); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  friend class LineMargin;
  void PaintMargin(QPaintEvent* event);
  void UpdateMarginWidth();
  void UpdateMargin(const QRect& rect, int dy);
  void ShowCaretLineAndBrackets();
  bool Refused(const QString& text);
  // Completion: the list for the word before the caret; shown when `forced` or long enough.
  void RefreshCompletion(bool forced);
  void InsertCompletion(const QString& word);
  QString WordBeforeCaret() const;

  QWidget* margin_ = nullptr;
  ScriptHighlighter* highlighter_ = nullptr;
  EditorPalette palette_;
  std::map<int, QString> marks_;
  std::optional<std::pair<TextPosition, TextPosition>> bracketPair_;
  QCompleter* completer_ = nullptr;
  QStringListModel* completionModel_ = nullptr;
  std::function<std::vector<std::string>()> completionWords_;
  QList<QAction*> menuCommands_;
};

}  // namespace kaldo
