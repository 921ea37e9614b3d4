#pragma once
// The script editor window: holds the model's unit text while the model is open. Besides plain
// editing it generates procedure skeletons (for an element's event, and for the declaration under
// the caret with Ctrl+Shift+C) and gives a run its lines. Closing it ends the open model.
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "model/Colour.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "platform/MaximisedBand.h"
#include "script/UnitText.h"

class QPlainTextEdit;
class QTimer;

namespace kaldo {

// The editor's built-in caption, which New gives it again.
inline const QString kScriptEditorCaption = QStringLiteral("Текстовый редактор");

class TRedactor : public QWidget, public EditorValues, public UnitSource {
  Q_OBJECT
 public:
  // mainFrame tells where the main window is, for the band a maximised editor fills.
  explicit TRedactor(MainFrameSource mainFrame = {}, QWidget* parent = nullptr);
  ~TRedactor() override;

  QPlainTextEdit* RichEdit1 = nullptr;

  // ---- the lines (Windows-1251) ----
  // A consistent copy of the lines; any thread (the run reads them).
  UnitText CurrentLines() const override;
  // The lines as a run reads them from its own thread, brought up to date now (GUI thread).
  const UnitSource& LinesForRun();
  void SetLines(const UnitText& lines);
  // The caret's line index.
  int CaretLine() const;
  void SetCaretLine(int line);

  // ---- the rules of the editor ----
  int SetHeaderLine(const std::string& word, const std::string& text, int start);
  void CreateEventProcedure(const std::string& header, TimageS& element);
  void CreateProcedureAtCaret();
  // The interface declarations that mention the event text (each without its final ";").
  std::vector<std::string> DeclarationsFor(const std::string& text) const;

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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  UnitText ReadLinesFromText() const;
  void RefreshLines() const;
  void ReplaceLines(const UnitText& lines);
  void ApplyColours();
  bool HandleKey(QKeyEvent* event);

  Colour background_;
  Colour fontColour_;
  TMinMax* minMax_ = nullptr;
  // The lines as Windows-1251 text, for readers on any thread; rebuilt by the GUI thread after
  // the text changed.
  mutable std::mutex linesMutex_;
  mutable UnitText lines_;
  mutable std::atomic<bool> linesStale_{true};
  QTimer* refreshTimer_ = nullptr;
  std::function<bool()> mayClose_;
};

}  // namespace kaldo
