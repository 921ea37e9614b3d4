#include "cli/PictureExport.h"

#include <QGuiApplication>
#include <iostream>

#include "cli/CliCommands.h"
#include "editor/NetExport.h"
#include "model/Settings.h"

namespace kaldo::cli {

namespace {

// Qt's notes about its surroundings (no XDG_RUNTIME_DIR, a font it replaced) are no output of
// the command; what fails is said by the export itself. Qt's critical messages still go out.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "kaldo-cli: Qt: " << message.toStdString() << '\n';
}

// Fonts and the element bitmaps need a QGuiApplication, made for the picture formats only, so
// that every other subcommand starts without Qt. It runs on the offscreen platform, named on its
// own command line, which wins over QT_QPA_PLATFORM: no display is ever looked for. It lives
// until the program ends, as the element bitmaps made with it do.
void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  qInstallMessageHandler(QtMessage);
  static int argc = 3;
  static char name[] = "kaldo-cli";
  static char option[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

}  // namespace

int WritePicture(Net& net, const std::string& output, double scale, const std::string& title) {
  const std::optional<PictureFormat> format = PictureFormatOf(output);
  if (!format) return kExitBadArguments;  // the caller chose this writer by the extension
  EnsureGuiApplication();
  PictureOptions options;
  options.scale = scale;
  options.names = Settings.Extensions.ShowNames;
  options.title = QString::fromStdString(title);
  const QString error = ExportNetPicture(net, output, *format, options);
  if (error.isEmpty()) return kExitOk;
  std::cerr << "kaldo-cli export: " << error.toStdString() << '\n';
  return kExitFailure;
}

std::optional<std::string> ScaleRefusal(double scale) {
  if (scale >= kMinPictureScale && scale <= kMaxPictureScale) return std::nullopt;
  return "масштаб " + QString::number(scale).toStdString() + " вне допустимых пределов: от " +
         QString::number(kMinPictureScale).toStdString() + " до " + QString::number(kMaxPictureScale).toStdString();
}

}  // namespace kaldo::cli
