#include "app/AppController.h"

#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/AboutBox.h"
#include "app/AppInfo.h"
#include "app/AppResources.h"
#include "app/ExperimentDialog.h"
#include "app/HelpWindow.h"
#include "app/Inspector.h"
#include "app/MainWindow.h"
#include "app/RunForm.h"
#include "app/ResultsWindow.h"
#include "app/RunLengthDialog.h"
#include "app/ScriptEditor.h"
#include "app/SetupForm.h"
#include "app/StartUp.h"
#include "app/StatisticsLogWindow.h"
#include "editor/EditorResources.h"
#include "editor/WorkArea.h"
#include "model/Autosave.h"
#include "model/ElementEvent.h"
#include "model/FileNames.h"
#include "model/ModelFile.h"
#include "model/Settings.h"
#include "model/WorkAreaRules.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"

namespace kaldo {
namespace {

// What the undo item says a procedure given by a double click is.
const QString kBindText = QStringLiteral("процедура %1");

const QString kRestoreQuestion = QStringLiteral(
    "Восстановить несохранённую модель «%1»?\n\nПрограмма была завершена, не сохранив изменения; "
    "автосохранение от %2 хранит их. «Нет» удаляет автосохранение.");

}  // namespace

AppController::AppController(const QByteArray& commandLineModel) {
  EnsureEditorResources();
  EnsureAppResources();
  AddSharedKeys();

  main_ = new TGlavNa1(*this);
  RegisterFileTypeReportingFailures(main_);
  workArea_ = MakeWorkArea();
  editor_ = MakeEditor();
  document_.Attach(workArea_, editor_);
  document_.SetCaptions(workArea_->windowTitle(), editor_->windowTitle());
  autosave_ = std::make_unique<AutosaveKeeper>(document_, [this] { return SnapshotForAutosave(); }, main_);
  aboutBox_ = new TAboutBox(main_);
  inspector_ = new TInspector(*this);
  sharedKeys_.Watch(inspector_);
  // Created now, the inspector gets what the working area shows while the model named on the
  // command line is read into the two windows above.
  if (!commandLineModel.isEmpty()) main_->OpenFile(commandLineModel.toStdString(), false);
  runView_ = new TRunForm();
  connect(runView_, &TRunForm::runClosing, this, &AppController::RunViewClosing);
  runLengthDialog_ = new TOKBottomDlg(*runView_, *this, main_);
  runLengthDialog_->SetResultsAtEnd([this](const RunResults& results, const QString& name) { RunEnded(results, name); });
  setupDialog_ = new TSetupForm(*this, main_);
  WireMainWindow();
}

AppController::~AppController() {
  // In the reverse order of creation; a window going away may still tell the others something.
  auto release = [](auto*& window) {
    delete window;
    window = nullptr;
  };
  delete experiments_;  // its runs are stopped and waited for first
  release(help_);
  release(setupDialog_);
  release(runLengthDialog_);
  release(runView_);
  release(inspector_);
  release(aboutBox_);
  delete editor_;
  delete workArea_;
  release(main_);
}

void AppController::AddSharedKeys() {
  sharedKeys_.Add(Qt::Key_F9, [this] { main_->RunCommand(); });
  sharedKeys_.Add(Qt::Key_F1, [this](QWidget* window) { HelpKey(window); });
  sharedKeys_.Add(Qt::Key_F10, [this] { main_->OpenFirstMenu(); });
  sharedKeys_.Add(kNewKey, [this] { main_->NewCommand(); });
  sharedKeys_.Add(kOpenKey, [this] { main_->OpenCommand(); });
  sharedKeys_.Add(kSaveKey, [this] { main_->SaveCommand(); });
  sharedKeys_.Add(kSaveAsKey, [this] { main_->SaveAsCommand(); });
  sharedKeys_.Add(kExitKey, [this] { main_->close(); });
}

void AppController::WireMainWindow() {
  sharedKeys_.Watch(main_);
  connect(main_, &TGlavNa1::runRequested, this, [this] { runLengthDialog_->ShowModal(); });
  connect(main_, &TGlavNa1::aboutBoxRequested, this, [this] { aboutBox_->exec(); });
  connect(main_, &TGlavNa1::guideRequested, this, [this] { Help()->ShowGuide(); });
  connect(main_, &TGlavNa1::referenceRequested, this, [this] { Help()->ShowReference(); });
  connect(main_, &TGlavNa1::settingsDialogRequested, this, [this] {
    setupDialog_->ShowModal();
    autosave_->FollowSetting();
  });
  connect(main_, &TGlavNa1::firstShowing, this, [this] {
    LoadSettings(main_->SettingsPath(), WindowsOfSettings());
    if (workArea_) workArea_->ApplyViewSettings();  // the zoom, grid and names just read
    autosave_->FollowSetting();
  });
  connect(main_, &TGlavNa1::experimentRequested, this, &AppController::ShowExperiments);
  connect(main_, &TGlavNa1::resultsRequested, this, &AppController::ShowResults);
  connect(main_, &TGlavNa1::statisticsLogRequested, this, &AppController::OpenStatisticsLog);
  connect(main_, &TGlavNa1::firstShown, this, &AppController::FirstShown);
  connect(main_, &TGlavNa1::closing, this, [this] {
    SaveSettings(main_->SettingsPath(), WindowsOfSettings());
    autosave_->Discard();  // the user saved or gave up the changes, or there were none
  });
}

// ---- the open model ----

TRabForm* AppController::WorkArea() const { return workArea_; }
TRedactor* AppController::Editor() const { return editor_; }

TRabForm* AppController::MakeWorkArea() {
  WorkAreaQuestions questions;
  questions.currentTool = [this] { return main_ ? main_->CurrentTool().toStdString() : std::string(); };
  questions.inspectedName = [this] { return inspector_ ? inspector_->NameCell() : std::string(); };
  questions.mainFrame = [this] { return main_ ? std::optional(main_->frameGeometry()) : std::nullopt; };
  questions.unitHoldsProcedure = [this](const std::string& header) {
    return editor_ && !ExtractProcedure(header, editor_->CurrentLines()).empty();
  };
  auto* area = new TRabForm(std::move(questions));
  connect(area, &TRabForm::inspectElement, this, [this](TimageS* element) {
    if (inspector_) inspector_->ShowElement(element);
  });
  connect(area, &TRabForm::inspectArc, this, [this](TLinia* arc) {
    if (inspector_) inspector_->ShowArc(arc);
  });
  connect(area, &TRabForm::inspectWorkArea, this, [this] {
    if (inspector_) inspector_->ShowWorkArea();
  });
  connect(area, &TRabForm::toolUsed, main_, &TGlavNa1::PressArrowStop);
  connect(area, &TRabForm::elementDoubleClicked, this, [this](TimageS* element) { GiveEventProcedure(*element); });
  connect(area, &TRabForm::activeChanged, main_, [this](bool active) { main_->SetViewFormEnabled(!active); });
  sharedKeys_.Watch(area);
  main_->FollowUndoStack(area->UndoStack());
  return area;
}

TRedactor* AppController::MakeEditor() {
  auto* editor = new TRedactor([this] { return main_ ? std::optional(main_->frameGeometry()) : std::nullopt; },
                               [this] { return ElementNames(); });
  editor->SetNetSource([this]() -> const Net* { return workArea_ ? &workArea_->Model() : nullptr; });
  editor->AskBeforeClosing([this] { return main_->AskToSaveChanges(); });
  connect(editor, &TRedactor::closed, this, &AppController::EndModel);
  connect(editor, &TRedactor::helpRequested, this, [this, editor] { Help()->ShowHelpFor(editor->LanguageWordAtCaret()); });
  sharedKeys_.Watch(editor);
  return editor;
}

void AppController::Renew() {
  // Closing the editor disables Run and discards the working area; then the editor goes too.
  if (TRedactor* editor = editor_) {
    editor->hide();
    editor->SetNetSource(nullptr);  // it may still check once before it goes, and this may be gone then
    editor_ = nullptr;
    editor->deleteLater();
  }
  EndModel();
  workArea_ = MakeWorkArea();
  editor_ = MakeEditor();
  document_.Attach(workArea_, editor_);
  if (inspector_) inspector_->ShowWorkArea();  // nothing of the old net stays shown
}

void AppController::EndModel() {
  main_->SetRunEnabled(false);
  main_->FollowUndoStack(nullptr);
  if (TRabForm* area = workArea_) {
    workArea_ = nullptr;
    area->hide();
    area->deleteLater();
  }
  // No model is open: nothing of the old one is to be saved any more, nor its autosave kept.
  document_.Attach(nullptr, nullptr);
  document_.SetNoFiles();
  autosave_->Discard();
}

void AppController::GiveEventProcedure(TimageS& element) {
  if (!editor_) return;
  const std::string eventName = inspector_ ? inspector_->EventNameCell() : std::string(kEventOnChange);
  const std::string header = EventProcedureHeader(element.Name, eventName);
  // Binding the element to its procedure is an edit of the net; the unit text keeps its own undo.
  auto give = [&] { editor_->CreateEventProcedure(header, element); };
  if (workArea_)
    workArea_->EditObject(element.Name, kBindText.arg(QString::fromStdString(element.Name)), give);
  else
    give();
}

std::vector<std::string> AppController::ElementNames() const {
  std::vector<std::string> names;
  if (TRabForm* area = workArea_) {
    for (const NetObject& object : area->Model().NetList())
      if (const auto* element = std::get_if<TimageS*>(&object); element && (*element)->Visible)
        names.push_back((*element)->Name);
  }
  return names;
}

// ---- help ----

THelpWindow* AppController::Help() {
  if (help_ == nullptr) help_ = new THelpWindow();
  return help_;
}

void AppController::HelpKey(QWidget* window) {
  if (window != nullptr && window == editor_)
    Help()->ShowHelpFor(editor_->LanguageWordAtCaret());
  else
    Help()->ShowGuide();
}

// ---- the end of a run ----

void AppController::RunViewClosing(const TRunHeard& /*run*/) {
  // Nothing is shown at the end of a run yet: the run's results window takes what it shows from
  // `run` here (when Settings.Extensions.ResultsAtEnd is on) and opens once this has returned.
}

// ---- results and the statistics log ----

ResultsWindow* AppController::ResultsView() const { return resultsWindow_; }
StatisticsLogWindow* AppController::LogViewer() const { return logWindow_; }
ExperimentDialog* AppController::Experiments() const { return experiments_; }

void AppController::RunEnded(const RunResults& results, const QString& modelName) {
  lastResults_ = std::make_unique<RunResults>(results);
  lastModelName_ = modelName;
  main_->SetResultsAvailable(true);
  // Shown once the animation view and the run length dialog have closed.
  if (Settings.Extensions.ResultsAtEnd || (resultsWindow_ && resultsWindow_->isVisible()))
    QTimer::singleShot(0, this, &AppController::ShowResults);
}

void AppController::ShowResults() {
  if (!lastResults_) return;
  if (!resultsWindow_) resultsWindow_ = new ResultsWindow(main_);
  resultsWindow_->ShowResults(*lastResults_, lastModelName_);
  resultsWindow_->show();
  resultsWindow_->raise();
  resultsWindow_->activateWindow();
}

void AppController::ShowExperiments() {
  if (!experiments_) experiments_ = new ExperimentDialog(*this, main_);
  experiments_->ShowForModel();
}

void AppController::OpenStatisticsLog() {
  if (!logWindow_) logWindow_ = new StatisticsLogWindow(main_);
  logWindow_->OpenWithDialog();
}

std::optional<AutosaveSnapshot> AppController::SnapshotForAutosave() const {
  // While a run lasts its thread reads the net; the next tick writes it.
  if (!workArea_ || !editor_ || runView_->Run() != nullptr) return std::nullopt;
  NoProgress none;
  return AutosaveSnapshot{ModelFileBytes(workArea_->Model(), workArea_->ScrollPos(), none),
                          JoinUnitLines(editor_->CurrentLines()), document_.ModelPath()};
}

void AppController::OfferRecovery() {
  if (!autosave_->Usable()) return;  // what is there belongs to a session still running
  const std::string folder = AutosaveFolder();
  const std::optional<kaldo::Autosave> left = FindAutosave(folder);
  if (!left) {
    RemoveAutosave(folder);  // pieces that make no complete autosave
    return;
  }
  const QString name = left->modelPath.empty()
                           ? QStringLiteral("Без имени")
                           : QFile::decodeName(QByteArray::fromStdString(BaseName(left->modelPath)));
  const QString when = QDateTime::fromSecsSinceEpoch(left->savedAt).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  QMessageBox box(QMessageBox::Question, kApplicationTitle, kRestoreQuestion.arg(name, when),
                  QMessageBox::Yes | QMessageBox::No, main_);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  box.setDefaultButton(QMessageBox::Yes);
  box.exec();
  if (box.clickedButton() != box.button(QMessageBox::Yes)) {
    RemoveAutosave(folder);
    return;
  }
  if (main_->RestoreAutosave(*left)) autosave_->TakeOver(left->generation);
}

// ---- the settings file ----

void AppController::FirstShown() {
  if (editor_) editor_->show();
  if (workArea_) workArea_->show();
  inspector_->show();
  // Once the windows stand, so that the question comes over them.
  QTimer::singleShot(0, this, &AppController::OfferRecovery);
}

SettingsWindows AppController::WindowsOfSettings() const {
  return SettingsWindows{main_, workArea_, editor_, inspector_};
}

}  // namespace kaldo
