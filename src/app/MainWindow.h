#pragma once
// The main window: a strip along the top of the screen holding the five tool bars (menu
// buttons, file buttons, view buttons, the palette of drawing tools, the progress indicator).
// It owns the file commands (on the open model it is given), the palette and the Run button and
// menu item. What its menus and buttons ask of the other windows goes out as signals: the run
// length dialog, the about box, the help, the settings dialog, reading and writing the settings
// file.
#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "editor/WorkArea.h"
#include "model/FileNames.h"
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
struct Autosave;

// The file commands' keys, the same in every window of the program. Literal sequences: the
// platform's standard bindings differ from one desktop to another.
inline constexpr QKeyCombination kNewKey = Qt::CTRL | Qt::Key_N;
inline constexpr QKeyCombination kOpenKey = Qt::CTRL | Qt::Key_O;
inline constexpr QKeyCombination kSaveKey = Qt::CTRL | Qt::Key_S;
inline constexpr QKeyCombination kSaveAsKey = Qt::CTRL | Qt::SHIFT | Qt::Key_S;
inline constexpr QKeyCombination kExitKey = Qt::CTRL | Qt::Key_Q;
class TExchangeCommands;

// The progress indicator as the model file reader and writer see it.
class ProgressIndicator : public Progress {
 public:
  explicit ProgressIndicator(QProgressBar* bar) : bar_(bar) {}
  void SetMaximum(int maximum) override;
  void SetPosition(int position) override;
  void Step() override;
  // Back to rest when a file command ends: position 0 of 0 .. 100. A reader or writer that set
  // the maximum to 0 (an empty net) leaves a bar that shows its busy animation, which would go
  // on using the processor.
  void Reset();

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
  // New, Open (with its dialog), a recent model and closing the program first ask whether a
  // modified model is to be saved (AskToSaveChanges); Cancel there changes nothing.
  void NewCommand();
  void OpenCommand();
  void OpenRecent(const std::string& path);
  // Save: to the model's files; a model never saved goes through Save As. False when nothing
  // was saved (cancelled or failed, the message shown).
  bool SaveCommand();
  // Save As with the save dialog; a chosen name whose files exist is asked about first.
  bool SaveAsCommand();
  // "Сохранить изменения в модели «NAME»?" when the model is modified: true when it was saved
  // or the user chose not to save it (or nothing was to be asked), false for Cancel or a save
  // that did not happen.
  bool AskToSaveChanges();

  // New without asking: a new empty model in new windows.
  void NewModel();
  // Opens the model at path (the file system's bytes; with New when withNew). The files are
  // read first: when the model file cannot be read, the message is shown and the model that was
  // open stays open as it was (false). A complete newer pair left by an interrupted save is
  // offered first; what the reading skipped is listed afterwards.
  bool OpenFile(const std::string& path, bool withNew);
  bool OpenFileName(const QString& path, bool withNew);
  // Save As under the chosen path (".ALF" or ".ald" at its end taken off, see NamesForSaveAs),
  // without the dialog's questions.
  bool SaveAs(const QString& chosen);
  // Writes both files through the two-file save. On failure the message is shown and the old
  // files, the captions, the unit line and the modified flag stay as they were (false).
  bool SaveTo(const SaveAsNames& names);
  // Opens a left autosave as the modified model under its own name, in the windows as they are.
  bool RestoreAutosave(const Autosave& left);
  const QString& ModelDir() const { return modelDir_; }

  // F10: the first menu button takes the focus and opens its menu.
  void OpenFirstMenu();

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
  // The client width at which every button of every docked row shows (none behind a bar's
  // extension arrow).
  int WidthForEveryButton() const;
  QProgressBar* Progress1Bar1 = nullptr;
  ProgressIndicator& ProgressOf() { return *progress_; }
  QAction* StartTB = nullptr;          // Run button
  QAction* ViewFormButton = nullptr;   // "View Form" on ViewBar
  QAction* ViewFormItem = nullptr;     // "View Form" in "Вид"
  QActionGroup* Palette = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* RecentMenu = nullptr;   // "Последние модели" in "Файл"
  QAction* NewItem = nullptr;    // "Новую модель"
  QAction* SaveItem = nullptr;   // "Сохранить"
  QAction* SaveAsItem = nullptr; // "Сохранить как"
  QAction* OpenItem = nullptr;   // "Открыть"
  QAction* ExitItem = nullptr;   // "Выход"
  QAction* SaveButton = nullptr; // "Сохранить" on StandBar
  QMenu* ViewMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* StartMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QAction* StartItem = nullptr;  // "Запуск F9"
  QAction* ExperimentItem = nullptr;  // "Эксперимент…": enabled with Run
  QAction* ResultsItem = nullptr;  // "Результаты прогона": enabled once a run has measures
  QAction* StatLogItem = nullptr;  // "Открыть журнал статистики"
  void SetResultsAvailable(bool available);
  // "Экспорт рисунка…", "Печать…", "Экспорт PNML…", "Импорт PNML…" in "Файл".
  TExchangeCommands* Exchange = nullptr;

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
  // About to be shown for the first time (before it is on the screen): the settings file is to
  // be read, so that the saved places are there before any window is shown.
  void firstShowing();
  // Shown for the first time: the other windows are to be shown.
  void firstShown();
  // Closing: the settings file is to be written; programEnds follows.
  void closing();
  // The main window has closed and written its settings: the program ends.
  void programEnds();

 protected:
  void setVisible(bool visible) override;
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
  void UpdateRecentMenu();
  void RememberRecent(const std::string& path);
  bool MayReplaceFilesOf(const SaveAsNames& names);
  bool MaySaveOverLossySource(const SaveAsNames& names);
  bool OfferNewerPair(const std::string& path);

  OpenModel& model_;
  QString modelDir_;
  bool settingsRead_ = false;
  bool shownOnce_ = false;
  QList<BarPlace> builtInPlaces_;
  QList<QList<QToolBar*>> rows_;  // the docked bars by rows, as last arranged
  std::unique_ptr<ProgressIndicator> progress_;
  QList<QMetaObject::Connection> undoConnections_;
};

}  // namespace kaldo
