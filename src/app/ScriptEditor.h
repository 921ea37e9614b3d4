#pragma once
// The script editor window: holds the model's unit text while the model is open. Besides
// editing with the language's colours, completion, line numbers and the bracket pair shown, it
// generates procedure skeletons (for an element's event, and for the declaration under the caret
// with Ctrl+Shift+C), finds and replaces (Ctrl+F, Ctrl+H, F3, Shift+F3), goes to a line (Ctrl+L)
// or a procedure (the list over the text, Ctrl+Shift+O), comments lines out and in (Ctrl+/), and
// gives a run its lines. Closing it ends the open model.
#include <QKeySequence>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "model/Colour.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "platform/MaximisedBand.h"
#include "script/LanguageWords.h"
#include "script/UnitText.h"

class QAction;
class QPlainTextEdit;
class QTimer;

namespace kaldo {

class FindReplaceBar;
class GoToLineBar;
class ProcedureChooser;
class UnitTextEdit;
class ScriptWarnings;

// The editor's built-in caption, which New gives it again.
inline const QString kScriptEditorCaption = QStringLiteral("Текстовый редактор");

class TRedactor : public QWidget, public EditorValues, public UnitSource {
  Q_OBJECT
 public:
  // mainFrame tells where the main window is, for the band a maximised editor fills.
  // elementNames gives the names of the open model's elements, for colours and completion.
  explicit TRedactor(MainFrameSource mainFrame = {}, std::function<std::vector<std::string>()> elementNames = {},
                     QWidget* parent = nullptr);
  ~TRedactor() override;

  QPlainTextEdit* RichEdit1 = nullptr;
  UnitTextEdit* TextControl() const;
  FindReplaceBar* FindBar = nullptr;
  GoToLineBar* LineBar = nullptr;
  ProcedureChooser* Procedures = nullptr;

  // ---- the lines (Windows-1251) ----
  // A consistent copy of the lines; any thread (the run reads them).
  UnitText CurrentLines() const override;
  // The lines as a run reads them from its own thread, brought up to date now (GUI thread).
  const UnitSource& LinesForRun();
  void SetLines(const UnitText& lines);
  // The caret's line index.
  int CaretLine() const;
  void SetCaretLine(int line);

  // ---- the warnings list under the text ----
  // The open model's net, which the procedure check reads with the lines; null for none.
  void SetNetSource(std::function<const Net*()> net);
  ScriptWarnings* Warnings() const { return warnings_; }

  // ---- the rules of the editor ----
  int SetHeaderLine(const std::string& word, const std::string& text, int start);
  void CreateEventProcedure(const std::string& header, TimageS& element);
  void CreateProcedureAtCaret();
  // The interface declarations that mention the event text (each without its final ";").
  std::vector<std::string> DeclarationsFor(const std::string& text) const;

  // ---- editing commands ----
  // The lines of the selection (or the caret's line) commented out, or in when all are comments.
  void ToggleComments();
  // The word of the language at the caret, what F1 looks up; null when there is none.
  const LanguageWord* LanguageWordAtCaret() const;
  // Marks in the line-number margin: line index (from 0) and the text its tooltip shows.
  void SetLineMarks(std::map<int, QString> marks);
  // The element names are asked again (the colours follow them).
  void RefreshElementNames();
  // Asked when the user closes the window: false keeps it open (the model's changes were not to
  // be lost). Without a question the window always closes.
  void AskBeforeClosing(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }

  // ---- look (kept in the editor, read and written with the settings) ----
  int FontSize() const override;
  void SetFontSize(int size) override;
  Colour BackgroundColour() const override { return background_; }
  void SetBackgroundColour(Colour colour) override;
  Colour FontColour() const override { return fontColour_; }
  void SetFontColour(Colour colour) override;

 signals:
  // The window was closed (it is only hidden): the open model ends.
  void closed();
  // The reference of the word at the caret is asked for from the editor's menu.
  void helpRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The warnings of the last check as marks in the line-number margin, the text as their tooltip.
  void MarkWarnedLines();
  UnitText ReadLinesFromText() const;
  void RefreshLines() const;
  void ReplaceLines(const UnitText& lines);
  void ApplyColours();
  bool HandleKey(QKeyEvent* event);
  QAction* AddCommand(const QString& caption, const QKeySequence& keys, std::function<void()> command);
  void CreateCommands();
  std::vector<std::string> CompletionWords() const;

  Colour background_;
  Colour fontColour_;
  TMinMax* minMax_ = nullptr;
  std::function<std::vector<std::string>()> elementNames_;
  // The lines as Windows-1251 text, for readers on any thread; rebuilt by the GUI thread after
  // the text changed.
  mutable std::mutex linesMutex_;
  mutable UnitText lines_;
  mutable std::atomic<bool> linesStale_{true};
  QTimer* refreshTimer_ = nullptr;
  ScriptWarnings* warnings_ = nullptr;
  std::function<bool()> mayClose_;
};

}  // namespace kaldo
