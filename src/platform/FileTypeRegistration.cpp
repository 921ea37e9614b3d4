#include "platform/FileTypeRegistration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace kaldo {

namespace {

const QString kCreateKeyFailed = QStringLiteral("Failed to create key %1");
const QString kSetDataFailed = QStringLiteral("Failed to set data for '%1'");
const QString kMimeType = QStringLiteral("application/x-kaldo-model");

// Writes text into path unless it already holds exactly that. Returns false and adds a message
// when the file cannot be created or written.
bool WriteWhenDifferent(const QString& path, const QByteArray& text, FileTypeRegistrationResult& result) {
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return true;
  existing.close();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    result.errors << kCreateKeyFailed.arg(path);
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    result.errors << kCreateKeyFailed.arg(path);
    return false;
  }
  // The files hold one default value each, so the value's name is empty.
  if (file.write(text) != text.size() || !file.flush()) {
    result.errors << kSetDataFailed.arg(QString());
    return false;
  }
  result.changed = true;
  return true;
}

void RunWhenPresent(const QString& tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (!program.isEmpty()) QProcess::startDetached(program, arguments);
}

}  // namespace

QByteArray DesktopEntryText(const QString& programPath) {
  QString quoted = programPath;
  quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("\""), QStringLiteral("\\\""));
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=KALDO\n"
             "Comment=Система моделирования на основе E-сетей\n"
             "Exec=\"%1\" %f\n"
             "MimeType=%2;\n"
             "Terminal=false\n"
             "Categories=Education;Science;\n")
      .arg(quoted, kMimeType)
      .toUtf8();
}

QByteArray MimePackageText() {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <comment>Модель KALDO</comment>\n"
             "    <glob pattern=\"*.alf\"/>\n"
             "    <glob pattern=\"*.ALF\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(kMimeType)
      .toUtf8();
}

bool FileTypeRegistrationWanted() { return qEnvironmentVariable("KALDO_NO_REGISTER") != QStringLiteral("1"); }

FileTypeRegistrationResult RegisterFileType(const QString& dataHome, const QString& programPath,
                                            bool runUpdateTools) {
  FileTypeRegistrationResult result;
  const QString applications = dataHome + QStringLiteral("/applications");
  const QString mime = dataHome + QStringLiteral("/mime");
  const bool desktopOk = WriteWhenDifferent(applications + QStringLiteral("/kaldo.desktop"),
                                            DesktopEntryText(programPath), result);
  const bool mimeOk = WriteWhenDifferent(mime + QStringLiteral("/packages/kaldo.xml"), MimePackageText(), result);
  if (result.changed && runUpdateTools) {
    if (mimeOk) RunWhenPresent(QStringLiteral("update-mime-database"), {mime});
    if (desktopOk) RunWhenPresent(QStringLiteral("update-desktop-database"), {applications});
  }
  return result;
}

}  // namespace kaldo
