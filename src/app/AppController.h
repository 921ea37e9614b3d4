#pragma once
// The program's windows and how they are wired: start-up makes one AppController, which creates
// the windows in their order, hands each the collaborators it needs (constructor arguments,
// questions, signals connected here) and owns them and the open model until the program ends.
// No window looks another up; everything one window asks of another goes through the wiring
// below.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "app/AutosaveKeeper.h"
#include "app/ModelDocument.h"
#include "app/OpenModel.h"
#include "app/SettingsFile.h"
#include "app/SharedKeys.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulation/RunMeasures.h"

namespace kaldo {

class ExperimentDialog;
class ResultsWindow;
class StatisticsLogWindow;
class TAboutBox;
class TGlavNa1;
class THelpWindow;
class TInspector;
class TOKBottomDlg;
class TRabForm;
class TRedactor;
class TRunForm;
class TRunHeard;
class TSetupForm;
struct TimageS;

class AppController : public QObject, public OpenModel {
  Q_OBJECT
 public:
  // Creates the main window, working area, script editor, about box, object inspector, animation
  // view, run length dialog and settings dialog, in this order; registers the file type once the
  // main window exists and opens `commandLineModel` (the file system's bytes of its path; when
  // not empty) once the inspector exists. None is shown yet: showing the main window reads the
  // settings, shows the others and then offers to restore an autosave left by a session that did
  // not end cleanly.
  explicit AppController(const QByteArray& commandLineModel = QByteArray());
  ~AppController() override;
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  TGlavNa1* MainWindow() const { return main_; }
  TAboutBox* AboutBox() const { return aboutBox_; }
  TInspector* Inspector() const { return inspector_; }
  TRunForm* RunView() const { return runView_; }
  TOKBottomDlg* RunLengthDialog() const { return runLengthDialog_; }
  TSetupForm* SetupDialog() const { return setupDialog_; }
  // The help window, made when it is first asked for.
  THelpWindow* Help();
  // Made when first shown.
  ResultsWindow* ResultsView() const;
  StatisticsLogWindow* LogViewer() const;
  ExperimentDialog* Experiments() const;

  // A run's view closed: its measures become the last results, shown at once when the setting
  // ResultsAtEnd is on (or the results window is open).
  void RunEnded(const RunResults& results, const QString& modelName);
  // "Старт" > "Результаты прогона": the last run's results.
  void ShowResults();
  // "Файл" > "Открыть журнал статистики".
  void OpenStatisticsLog();
  // "Старт" > "Эксперимент…": the experiment dialog for the open model.
  void ShowExperiments();

  AutosaveKeeper& Autosaving() { return *autosave_; }

  // An autosave left by a session that did not end cleanly: offered for restoring ("Да" opens it
  // as the modified model under its own name), or removed ("Нет"). Nothing when none is left.
  void OfferRecovery();

  // OpenModel
  TRabForm* WorkArea() const override;
  TRedactor* Editor() const override;
  ModelDocument& Document() override { return document_; }
  void Renew() override;

 private:
  // The working area and the script editor of a model, wired to the other windows.
  TRabForm* MakeWorkArea();
  TRedactor* MakeEditor();
  void WireMainWindow();
  // The script editor was closed: Run is disabled and the working area discarded.
  void EndModel();
  // A double click on an element: the script editor gives it its event procedure, whose header
  // is made with the event the inspector shows.
  void GiveEventProcedure(TimageS& element);
  // The main window shown for the first time: the settings file read, the editor, the working
  // area and the inspector shown.
  void FirstShown();
  SettingsWindows WindowsOfSettings() const;
  // F1: in the script editor the reference of the word at the caret (the guide when it is none
  // of the language's), elsewhere the guide.
  void HelpKey(QWidget* window);
  std::vector<std::string> ElementNames() const;
  // The animation view is closing after a run (TRunForm::runClosing): the run is still whole
  // until this returns. The results window of a run opens from here.
  void RunViewClosing(const TRunHeard& run);
  void AddSharedKeys();
  std::optional<AutosaveSnapshot> SnapshotForAutosave() const;

  // The keys every window shares: F9, the Run command; the file commands; F1, the help; F10.
  SharedKeys sharedKeys_;
  ModelDocument document_;
  std::unique_ptr<AutosaveKeeper> autosave_;
  TGlavNa1* main_ = nullptr;
  QPointer<TRabForm> workArea_;
  QPointer<TRedactor> editor_;
  TAboutBox* aboutBox_ = nullptr;
  TInspector* inspector_ = nullptr;
  TRunForm* runView_ = nullptr;
  TOKBottomDlg* runLengthDialog_ = nullptr;
  TSetupForm* setupDialog_ = nullptr;
  THelpWindow* help_ = nullptr;
  QPointer<ResultsWindow> resultsWindow_;
  QPointer<StatisticsLogWindow> logWindow_;
  QPointer<ExperimentDialog> experiments_;
  std::unique_ptr<RunResults> lastResults_;
  QString lastModelName_;
};

}  // namespace kaldo
