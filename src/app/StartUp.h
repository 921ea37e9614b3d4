#pragma once
// The program's start-up: the windows created in their order, the file type registered, the
// model named on the command line opened; and the windows released at the end.
#include <QString>

namespace kaldo {

// Creates main window, working area, script editor, about box, object inspector (which opens
// commandLineModel when it is not empty), animation view, run length dialog and settings dialog,
// keeping them in Windows(). None is shown yet: showing the main window reads the settings and
// shows the others.
void CreateProgramWindows(const QString& commandLineModel);

// Gives Qt's own dialogs and menus (file and font dialogs, the edit fields' context menus, dialog
// buttons) their Russian texts from Qt's translations. False when these are not installed; the
// texts then stay English.
bool InstallRussianQtTexts();

// Deletes every window in Windows() and clears the pointers.
void DestroyProgramWindows();

}  // namespace kaldo
