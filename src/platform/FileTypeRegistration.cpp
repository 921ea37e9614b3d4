#include "platform/FileTypeRegistration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

// The library is static, so its resources are registered by hand (the linker would drop them).
static void RegisterPlatformResources() { Q_INIT_RESOURCE(platform); }

namespace kaldo {

namespace {

const QString kCreateKeyFailed = QStringLiteral("Failed to create key %1");
const QString kSetDataFailed = QStringLiteral("Failed to set data for '%1'");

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

// The program path as the Exec key holds it: quoted as one argument (backslash, double quote,
// backtick and dollar escaped inside the quotes), then escaped as a string value (backslashes
// doubled again, line breaks written as escapes so that no path can start a key line of its own),
// and percent signs doubled so that none is taken for a field code.
QString ExecQuoted(const QString& programPath) {
  QString argument;
  for (QChar c : programPath) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
      argument += QLatin1Char('\\');
    argument += c;
  }
  QString value;
  for (QChar c : argument) {
    if (c == QLatin1Char('\\')) value += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n')) value += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r')) value += QStringLiteral("\\r");
    else if (c == QLatin1Char('\t')) value += QStringLiteral("\\t");
    else if (c == QLatin1Char('%')) value += QStringLiteral("%%");
    else value += c;
  }
  return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray ResourceText(const QString& path) {
  static const bool registered = (RegisterPlatformResources(), true);
  (void)registered;
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QByteArray DesktopEntryText(const QString& programPath) {
  // The installed desktop entry, with its Exec line naming this program by its path.
  QByteArray text = ResourceText(QStringLiteral(":/desktop/kaldo.desktop"));
  const QByteArray exec = "\nExec=kaldo %f\n";
  const qsizetype at = text.indexOf(exec);
  if (at >= 0)
    text.replace(at, exec.size(), "\nExec=" + ExecQuoted(programPath).toUtf8() + " %f\n");
  return text;
}

QByteArray MimePackageText() { return ResourceText(QStringLiteral(":/desktop/kaldo.xml")); }

bool FileTypeRegistrationWanted() { return qEnvironmentVariable("KALDO_NO_REGISTER") != QStringLiteral("1"); }

bool InstalledRegistrationPresent(const QStringList& systemDataDirs) {
  for (const QString& folder : systemDataDirs)
    if (QFileInfo::exists(folder + QStringLiteral("/applications/kaldo.desktop"))) return true;
  return false;
}

QStringList SystemDataFolders() {
  QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  folders.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  return folders;
}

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
