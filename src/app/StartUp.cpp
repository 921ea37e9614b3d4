#include "app/StartUp.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

#include "app/AboutBox.h"
#include "app/AppInfo.h"
#include "app/AppResources.h"
#include "app/AppWindows.h"
#include "app/Inspector.h"
#include "app/MainWindow.h"
#include "app/RunForm.h"
#include "app/RunLengthDialog.h"
#include "app/ScriptEditor.h"
#include "app/SetupForm.h"
#include "editor/EditorResources.h"
#include "editor/WorkArea.h"
#include "platform/FileTypeRegistration.h"

namespace kaldo {

namespace {

void RegisterFileTypeReportingFailures(QWidget* parent) {
  if (!FileTypeRegistrationWanted() || InstalledRegistrationPresent(SystemDataFolders())) return;
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const FileTypeRegistrationResult result = RegisterFileType(dataHome, QCoreApplication::applicationFilePath());
  for (const QString& error : result.errors) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, error, QMessageBox::Ok, parent);
    box.exec();
  }
}

}  // namespace

void CreateProgramWindows(const QString& commandLineModel) {
  EnsureEditorResources();
  EnsureAppResources();
  AppWindows& w = Windows();

  w.GlavNa1 = new TGlavNa1();
  RegisterFileTypeReportingFailures(w.GlavNa1);

  w.RabForm = new TRabForm();
  w.Redactor = new TRedactor();
  w.AboutBox = new TAboutBox(w.GlavNa1);
  // Creating the inspector opens the model named on the command line into the two above.
  w.Inspector = new TInspector(nullptr, commandLineModel);
  w.RunForm = new TRunForm();
  w.OKBottomDlg = new TOKBottomDlg(w.GlavNa1);
  w.SetupForm = new TSetupForm(w.GlavNa1);
}

bool InstallRussianQtTexts() {
  const QString name = QStringLiteral("qtbase_ru");
  QCoreApplication* application = QCoreApplication::instance();
  if (application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
  auto* translator = new QTranslator(application);
  translator->setObjectName(name);
  if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

void DestroyProgramWindows() {
  AppWindows& w = Windows();
  delete w.SetupForm;
  delete w.OKBottomDlg;
  delete w.RunForm;
  delete w.Inspector;
  delete w.AboutBox;
  delete w.Redactor;
  delete w.RabForm;
  delete w.GlavNa1;
  w = AppWindows{};
}

}  // namespace kaldo
