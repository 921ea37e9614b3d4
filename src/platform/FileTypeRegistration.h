#pragma once
// Makes ".alf" files open with this program: a desktop entry and a shared-mime-info package in
// the user's XDG data folder, rewritten only when missing or different.
#include <QString>
#include <QStringList>

namespace kaldo {

struct FileTypeRegistrationResult {
  QStringList errors;  // messages to show, in order; start-up goes on after them
  bool changed = false;  // some file was written
};

// dataHome: $XDG_DATA_HOME (or ~/.local/share). programPath: absolute path of the program.
// After a change, update-mime-database and update-desktop-database are started when present
// and runUpdateTools is set.
FileTypeRegistrationResult RegisterFileType(const QString& dataHome, const QString& programPath,
                                            bool runUpdateTools = true);

// The desktop entry and mime package texts, for the given program.
QByteArray DesktopEntryText(const QString& programPath);
QByteArray MimePackageText();

// KALDO_NO_REGISTER=1 turns registration off (tests).
bool FileTypeRegistrationWanted();

// True when one of systemDataDirs holds the installed desktop entry (applications/kaldo.desktop):
// the installed entry and MIME package then serve, and no second one is written for the user.
bool InstalledRegistrationPresent(const QStringList& systemDataDirs);
// The data folders of $XDG_DATA_DIRS (/usr/local/share and /usr/share when unset).
QStringList SystemDataFolders();

}  // namespace kaldo
