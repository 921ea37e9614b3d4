#pragma once
// "tevan.ini": the bounds of the four long-lived windows, the tool bar layout of the main
// window and the value sections. Read once when the main window is about to be shown for the
// first time (before any window is on the screen, so that every window starts at its saved
// place), written once when it closes. The bounds are the outer ones, the window manager's frame
// included; a window whose title bar would lie off the screen starts moved back onto it.
#include <QString>

class QToolBar;
class QWidget;

namespace kaldo {

class IniFile;
class TGlavNa1;
class TRedactor;

// The windows whose bounds the file keeps, and the script editor, whose look it keeps too. Any
// may be missing (the working area once the script editor has been closed).
struct SettingsWindows {
  TGlavNa1* main = nullptr;
  QWidget* workArea = nullptr;
  TRedactor* editor = nullptr;
  QWidget* inspector = nullptr;
};

// Applies the file to the windows and to Settings. A missing file, section or key gives the
// defaults.
void LoadSettings(const QString& path, const SettingsWindows& windows);
// Writes every key into the file (other keys are kept). False when the file could not be
// written; the message "Unable to write to %s" has then been shown.
bool SaveSettings(const QString& path, const SettingsWindows& windows);

// One tool bar's section. LoadBarLayout gives back where the bar asks to lie; the main window
// arranges all bars at once afterwards.
struct BarLayout {
  bool visible = true;
  int left = 0;
  int top = 0;
  int clientHeight = 100;
  int clientWidth = 100;
  int parentLeft = 100;
  int parentTop = 100;
  bool containsControl = true;
};
BarLayout ReadBarLayout(const IniFile& file, const QString& bar);
void LoadBarLayout(const IniFile& file, QToolBar* bar, BarLayout& layout);
void SaveBarLayout(IniFile& file, const TGlavNa1& main, QToolBar* bar);

}  // namespace kaldo
