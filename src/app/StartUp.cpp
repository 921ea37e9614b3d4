/*
 * Registers the file type and installs Qt's Russian texts, two independent steps that let the
 * program continue when they fail.
 */
#include "app/StartUp.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

#include "app/AppInfo.h"
#include "platform/FileTypeRegistration.h"

namespace kaldo {

void RegisterFileTypeReportingFailures(QWidget* parent) {
  if (!FileTypeRegistrationWanted() || InstalledRegistrationPresent(SystemDataFolders())) return;
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const FileTypeRegistrationResult result = RegisterFileType(dataHome, QCoreApplication::applicationFilePath());
  // One modal box for each error, shown in turn; an empty list shows nothing.
  for (const QString& error : result.errors) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, error, QMessageBox::Ok, parent);
    box.exec();
  }
}

bool InstallRussianQtTexts() {
  const QString name = QStringLiteral("qtbase_ru");
  QCoreApplication* application = QCoreApplication::instance();
  // The object name marks a translator installed earlier, so a repeated call adds no second one.
  if (application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
  auto* translator = new QTranslator(application);
  translator->setObjectName(name);
  if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // A failed translator left under the application would make the next call find it and report
    // success.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace kaldo
