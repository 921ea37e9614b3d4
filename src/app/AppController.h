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

#include <optional>

namespace kaldo {

class TAboutBox;
class TGlavNa1;
class TInspector;
class TOKBottomDlg;
class TRabForm;
class TRedactor;
class TRunForm;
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
  void AddSharedKeys();
  std::optional<AutosaveSnapshot> SnapshotForAutosave() const;

  // The keys every window shares: F9, the Run command; the file commands, F1, F10.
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
};

}  // namespace kaldo
