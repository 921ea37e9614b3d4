#include <QApplication>
#include <QIcon>
#include <csignal>
#include <iostream>

#include "app/AppController.h"
#include "app/AppInfo.h"
#include "app/AppResources.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "model/DataFolder.h"
#include "model/TextEncoding.h"
#include "platform/SingleInstance.h"

using namespace kaldo;

int main(int argc, char** argv) {
  if (const std::optional<int> status = PrepareStart(argc, argv)) return *status;
  // A file size limit makes a write fail with its reason instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Opened while memory is plentiful, so that messages can still be converted when it runs out.
  OpenTextConverters();
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QByteArrayList arguments;
  for (int i = 0; i < argc; ++i) arguments << QByteArray(argv[i]);
  const std::optional<QByteArray> model = ModelArgument(arguments, std::cerr);
  if (!model) return kExitBadCommandLine;
  QApplication::setApplicationName(kApplicationTitle);
  InstallRussianQtTexts();
  QGuiApplication::setDesktopFileName(QStringLiteral("kaldo"));
  // The other windows stay open when the main window closes; closing it ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  EnsureAppResources();
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(kProgramIcon)));

  // A second start brings the running program to the front and ends without opening anything.
  SingleInstance instance(SingleInstance::ServerNameFor(kApplicationTitle, QString::fromStdString(DataFolder())));
  if (!instance.BecomeFirstOrActivateOther()) return 0;

  AppController program(*model);
  TGlavNa1* main = program.MainWindow();
  QObject::connect(&instance, &SingleInstance::activationRequested, main, [main] {
    main->showNormal();
    main->raise();
    main->activateWindow();
  });
  QObject::connect(main, &TGlavNa1::programEnds, &app, &QCoreApplication::quit, Qt::QueuedConnection);

  main->show();
  return app.exec();
}
