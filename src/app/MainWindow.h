#pragma once
// The main window: a strip along the top of the screen holding the five tool bars (menu
// buttons, file buttons, view buttons, the palette of drawing tools, the progress indicator).
// It owns the file commands (on the open model it is given), the palette and the Run button and
// menu item. What its menus and buttons ask of the other windows goes out as signals: the run
// length dialog, the about box, the help, the settings dialog, reading and writing the settings
// file.
#include <QMainWindow>
#include <QString>
#include <memory>

#include "editor/WorkArea.h"
#include "model/ModelFile.h"

class QActionGroup;
class QFileDialog;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;
class QUndoStack;

namespace kaldo {

class OpenModel;

// The progress indicator as the model file reader and writer see it.
class ProgressIndicator : public Progress {
 public:
  explicit ProgressIndicator(QProgressBar* bar) : bar_(bar) {}
  void SetMaximum(int maximum) override;
  void SetPosition(int position) override;
  void Step() override;

 private:
  QProgressBar* bar_;
};

class TGlavNa1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TGlavNa1(OpenModel& model, QWidget* parent = nullptr);
  ~TGlavNa1() override;

  // ---- palette (the working area asks on every click) ----
  // The caption of the pressed palette button: "ARROWSTOP", "CIRCLE", "KVAD", "MARK", "OVAL",
  // "PEREXOD" or "ARROW"; "" when none is pressed.
  QString CurrentTool() const;
  // Presses the palette button of that caption, with its pointer; unknown captions do nothing.
  void SetCurrentTool(const QString& tool);
  // Back to the selection tool (after an element was placed or an arc ended).
  // Returns the palette to the selection tool without that button's own click handling, so the
  // working area's arc being drawn is kept (only the user's press of the button forgets it).
  void PressArrowStop();

  // ---- the working area's activation ----
  void SetViewFormEnabled(bool enabled);
  void ViewFormClick();

  // ---- the net's edit commands (they act on the open model's working area) ----
  // The undo and redo items and buttons follow this stack (none: both disabled).
  void FollowUndoStack(QUndoStack* stack);
  QAction* UndoItem = nullptr;  // "Отменить"
  QAction* RedoItem = nullptr;  // "Повторить"

  // ---- Run ----
  bool RunEnabled() const;
  void SetRunEnabled(bool enabled);
  // Asks for the run length dialog while a model is open (runRequested); nothing otherwise.
  void RunCommand();
  // "Старт" > "Эксперимент…": asks for the experiment dialog while a model is open
  // (experimentRequested); nothing otherwise.
  void ExperimentCommand();

  // ---- file commands ----
  void NewModel();
  void OpenCommand();    // with the open dialog
  void SaveAsCommand();  // with the save dialog
  // Opens the model at path (with New first when withNew). False when the model file could not
  // be read: the message has been shown, nothing of the file is taken over, and what is open is
  // what was open before, which after the New of the Open command is an empty model.
  bool OpenFileName(const QString& path, bool withNew);
  // Save As under the chosen path N: writes N.ALF and N.ald. False (message shown) on failure.
  bool SaveAs(const QString& chosen);
  const QString& ModelDir() const { return modelDir_; }

  // ---- pieces other windows and the settings file use ----
  QToolBar* Bar(const QString& name) const;  // "MenuBar", "StandBar", "ViewBar", "PallBar", "ProgressBar"
  QList<QToolBar*> Bars() const;             // in the settings file's order
  // Rebuilds the docking area: docked bars in rows by their Top, within a row by their Left.
  struct BarPlace {
    QToolBar* bar;
    int left;
    int top;
    bool docked;
  };
  void ArrangeBars(const QList<BarPlace>& places);
  QProgressBar* Progress1Bar1 = nullptr;
  ProgressIndicator& ProgressOf() { return *progress_; }
  QAction* StartTB = nullptr;          // Run button
  QAction* ViewFormButton = nullptr;   // "View Form" on ViewBar
  QAction* ViewFormItem = nullptr;     // "View Form" in "Вид"
  QActionGroup* Palette = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* StartMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QAction* StartItem = nullptr;  // "Запуск F9"
  QAction* ExperimentItem = nullptr;  // "Эксперимент…": enabled with Run
  QAction* ResultsItem = nullptr;  // "Результаты прогона": enabled once a run has measures
  QAction* StatLogItem = nullptr;  // "Открыть журнал статистики"
  void SetResultsAvailable(bool available);

  // The bar menu, built afresh each time it opens.
  QMenu* createPopupMenu() override;

  // Where the settings file lives; the data folder's "tevan.ini" by default.
  QString SettingsPath() const;

 signals:
  // The Run command while Run is enabled: the run length dialog is to be shown.
  void runRequested();
  // "Эксперимент…" while Run is enabled: the experiment dialog is to be shown.
  void experimentRequested();
  void aboutBoxRequested();
  // "Помощь": the user guide, the reference of the procedure language.
  void guideRequested();
  void referenceRequested();
  void settingsDialogRequested();
  // "Результаты прогона": the last run's results window is to be shown.
  void resultsRequested();
  // "Открыть журнал статистики": a statistics file is to be chosen and shown.
  void statisticsLogRequested();
  // Shown for the first time: the settings file is to be read and the other windows shown.
  void firstShown();
  // Closing: the settings file is to be written; programEnds follows.
  void closing();
  // The main window has closed and written its settings: the program ends.
  void programEnds();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenus();
  void CreateBars();
  QToolBar* AddBar(const QString& name, const QString& caption);
  void CreatePalette(QToolBar* bar);
  void CreateFileDialogs();
  QAction* AddNetCommand(QMenu* menu, const QString& caption, NetCommand command);
  void PaletteClick(QAction* button);
  void UpdateViewMenu();
  void ShowBarNamedBy(const QString& itemName, QChar removed);
  void ShowBusy();
  void ShowNormalPointer();
  QString ChooseFile(QFileDialog* dialog);

  OpenModel& model_;
  QString modelDir_;
  bool shownOnce_ = false;
  std::unique_ptr<ProgressIndicator> progress_;
  QList<QMetaObject::Connection> undoConnections_;
};

}  // namespace kaldo
