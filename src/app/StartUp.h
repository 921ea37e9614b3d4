#pragma once
// What the program does at start-up besides making its windows (app/AppController.h): Qt's own
// texts in Russian, and the ".alf" file type registered.
#include <QString>

class QWidget;

namespace kaldo {

// Gives Qt's own dialogs and menus (file and font dialogs, the edit fields' context menus, dialog
// buttons) their Russian texts from Qt's translations. False when these are not installed; the
// texts then stay English.
bool InstallRussianQtTexts();

// Registers the ".alf" file type for the user unless KALDO_NO_REGISTER=1; every failure is shown
// in a message box over `parent`, and start-up goes on.
void RegisterFileTypeReportingFailures(QWidget* parent);

}  // namespace kaldo
