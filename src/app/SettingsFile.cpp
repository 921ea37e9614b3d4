#include "app/SettingsFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "app/AppInfo.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "model/IniFile.h"
#include "model/Settings.h"
#include "model/SettingsStore.h"
#include "model/TextEncoding.h"
#include "model/WindowPlace.h"
#include "platform/FrameGeometry.h"

namespace kaldo {

namespace {

constexpr const char* kFormDesctop = "FormDesctop";
constexpr const char* kFormSize = "FormSize";

// One long-lived window's keys and built-in bounds.
struct WindowKeys {
  const char* top;
  int defaultTop;
  const char* left;
  int defaultLeft;
  const char* height;
  int defaultHeight;
  const char* width;
  int defaultWidth;
};
constexpr WindowKeys kInspectorKeys{"InspectorTop", 133, "InspectorLeft", 6, "InspectorHeight", 518, "InspectorWidth", 228};
constexpr WindowKeys kWorkAreaKeys{"TevanFormTop", 175, "TevanFormLeft", 275, "TevanFormHeight", 363, "TevanFormWidth", 652};
constexpr WindowKeys kEditorKeys{"TextFormTop", 175, "TextFormLeft", 275, "TextFormHeight", 363, "TextFormWidth", 652};
constexpr WindowKeys kMainKeys{"GalvFormTop", 4, "GalvFormLeft", 2, "GlavFormHeight", 125, "GlavFormWidth", 1000};

const QString kUnableToWrite = QStringLiteral("Unable to write to %1");
// A damaged file may name sizes of millions of pixels; a window's picture buffer grows with its
// area, so such a size would take gigabytes. No desktop needs a window side larger than this.
constexpr int kLargestWindowSide = 8192;
// How much of a window's top-left must be on the screen to drag it: the height of the usual window
// managers' title bars and enough of its width to take hold of (for the main window its menu row
// and menu buttons instead).
constexpr WindowGrip kTitleBarGrip{100, 24};
// The width of the borders of a window manager's frame, at most.
constexpr int kFrameAllowance = 16;

std::string Key(const QString& text) { return text.toStdString(); }

// The editor's look lives in the editor; without one a plain holder with the built-in values
// stands in.
EditorValues& EditorOr(TRedactor* editor, PlainEditorValues& standIn) {
  if (editor != nullptr) return *editor;
  return standIn;
}

// The outer bounds the file keeps for a window.
QRect SavedBounds(const IniFile& file, const WindowKeys& keys) {
  const int top = file.ReadInteger(kFormDesctop, keys.top, keys.defaultTop);
  const int left = file.ReadInteger(kFormDesctop, keys.left, keys.defaultLeft);
  const int height = file.ReadInteger(kFormSize, keys.height, keys.defaultHeight);
  const int width = file.ReadInteger(kFormSize, keys.width, keys.defaultWidth);
  return QRect(left, top, std::clamp(width, 1, kLargestWindowSide), std::clamp(height, 1, kLargestWindowSide));
}

std::vector<WindowRect> AvailableAreas() {
  std::vector<WindowRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    areas.push_back({a.left(), a.top(), a.width(), a.height()});
  }
  return areas;
}

// Gives the window its saved outer bounds (at least `leastWidth` wide, as far as the widest screen
// allows), moved back onto the screen when what the user takes hold of would lie off it.
void LoadBounds(const IniFile& file, QWidget* window, const WindowKeys& keys, WindowGrip grip = kTitleBarGrip,
                int leastWidth = 0) {
  QRect saved = SavedBounds(file, keys);
  if (!window) return;
  int widestScreen = 0;
  for (const WindowRect& area : AvailableAreas()) widestScreen = std::max(widestScreen, area.width);
  if (saved.width() < leastWidth) saved.setWidth(widestScreen > 0 ? std::min(leastWidth, widestScreen) : leastWidth);
  const WindowRect placed = PlaceOnScreen({saved.left(), saved.top(), saved.width(), saved.height()}, grip, AvailableAreas());
  SetFrameGeometry(window, QRect(placed.left, placed.top, placed.width, placed.height));
}

// A window that no longer exists (the working area after the script editor was closed) has no
// bounds to write: the ones in the file stay, or the built-in ones are written when there are
// none, so that closing the model does not throw the user's layout away.
void SaveBound(IniFile& file, const char* section, const char* key, const QWidget* window, int value,
               int defaultValue) {
  if (window || !file.HasKey(section, key)) file.WriteInteger(section, key, window ? value : defaultValue);
}

// The outer bounds: the frame's place and size, as a window manager shows the window.
void SavePosition(IniFile& file, const QWidget* window, const WindowKeys& keys) {
  const QRect frame = window ? window->frameGeometry() : QRect();
  SaveBound(file, kFormDesctop, keys.top, window, frame.top(), keys.defaultTop);
  SaveBound(file, kFormDesctop, keys.left, window, frame.left(), keys.defaultLeft);
}

void SaveSize(IniFile& file, const QWidget* window, const WindowKeys& keys) {
  const QRect frame = window ? window->frameGeometry() : QRect();
  SaveBound(file, kFormSize, keys.height, window, frame.height(), keys.defaultHeight);
  SaveBound(file, kFormSize, keys.width, window, frame.width(), keys.defaultWidth);
}

}  // namespace

BarLayout ReadBarLayout(const IniFile& file, const QString& bar) {
  const std::string s = Key(bar);
  BarLayout layout;
  layout.visible = file.ReadBool(s, "Visible", true);
  layout.left = file.ReadInteger(s, "Left", 0);
  layout.top = file.ReadInteger(s, "Top", 0);
  layout.clientHeight = file.ReadInteger(s, "ClientHeight", 100);
  layout.clientWidth = file.ReadInteger(s, "ClientWidth", 100);
  layout.parentLeft = file.ReadInteger(s, "Parent_Left", 100);
  layout.parentTop = file.ReadInteger(s, "Parent_Top", 100);
  layout.containsControl = file.ReadBool(s, "ContainsControl", true);
  return layout;
}

void LoadBarLayout(const IniFile& file, QToolBar* bar, BarLayout& layout) {
  layout = ReadBarLayout(file, bar->objectName());
  bar->setVisible(layout.visible);
  // A docked bar's size follows its buttons in the docking area, so only the place is used.
}

void SaveBarLayout(IniFile& file, const TGlavNa1& main, QToolBar* bar) {
  const std::string s = Key(bar->objectName());
  const bool docked = !bar->isFloating() && bar->parentWidget() == &main;
  const QWidget* container = docked ? static_cast<const QWidget*>(&main) : bar->window();
  file.WriteBool(s, "Visible", !bar->isHidden());
  file.WriteInteger(s, "Left", docked ? bar->x() : 0);
  file.WriteInteger(s, "Top", docked ? bar->y() : 0);
  file.WriteInteger(s, "ClientHeight", bar->height());
  file.WriteInteger(s, "ClientWidth", bar->width());
  file.WriteInteger(s, "Parent_Left", docked ? 0 : container->x());
  file.WriteInteger(s, "Parent_Top", docked ? 0 : container->y());
  file.WriteBool(s, "ContainsControl", docked);
}

void LoadSettings(const QString& path, const SettingsWindows& w) {
  IniFile file;  // what cannot be read of it gives the defaults
  const SettingsFileRead read = ReadSettingsFile(QFile::encodeName(path).toStdString(), file);

  if (TGlavNa1* main = w.main) {
    QList<TGlavNa1::BarPlace> places;
    bool placed = false;
    for (QToolBar* bar : main->Bars()) {
      BarLayout layout;
      LoadBarLayout(file, bar, layout);
      places.push_back({bar, layout.left, layout.top, layout.containsControl});
      placed = placed || file.HasKey(Key(bar->objectName()), "Top");
    }
    // Without any saved place the bars keep their built-in rows (every default place is 0, 0).
    if (placed) main->ArrangeBars(places);
  }

  // Every window's place and size at once, so that a place can be checked against the screen.
  LoadBounds(file, w.inspector, kInspectorKeys);
  LoadBounds(file, w.workArea, kWorkAreaKeys);
  LoadBounds(file, w.editor, kEditorKeys);
  if (TGlavNa1* main = w.main) {
    // The main window's menus are in its menu row, under the title bar.
    const QToolBar* menus = main->Bar(QStringLiteral("MenuBar"));
    const QSize row = menus && !menus->isHidden() ? menus->sizeHint() : QSize();
    // Wide enough for every button of its rows: a bar that floated comes back in a row of its own.
    LoadBounds(file, main, kMainKeys, {std::max(kTitleBarGrip.width, row.width()), kTitleBarGrip.height + row.height()},
               main->WidthForEveryButton() + kFrameAllowance);
  }

  PlainEditorValues standIn = DefaultEditorValues();
  ReadValues(file, EditorOr(w.editor, standIn));
  Settings.Extensions = ReadExtensions(file);
  Settings.RecentFiles = ReadRecentFiles(file);
  if (!read.message.empty()) {
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, QString::fromStdString(Cp1251ToUtf8(read.message)), QMessageBox::Ok);
    box.exec();
  }
}

bool SaveSettings(const QString& path, const SettingsWindows& w) {
  IniFile file;
  const std::string fsPath = QFile::encodeName(path).toStdString();
  ReadSettingsFile(fsPath, file);  // keys this program does not know are kept

  SavePosition(file, w.inspector, kInspectorKeys);
  SavePosition(file, w.workArea, kWorkAreaKeys);
  SavePosition(file, w.editor, kEditorKeys);
  SavePosition(file, w.main, kMainKeys);
  if (TGlavNa1* main = w.main)
    for (QToolBar* bar : main->Bars()) SaveBarLayout(file, *main, bar);
  SaveSize(file, w.workArea, kWorkAreaKeys);
  SaveSize(file, w.editor, kEditorKeys);
  SaveSize(file, w.inspector, kInspectorKeys);
  SaveSize(file, w.main, kMainKeys);
  PlainEditorValues standIn = DefaultEditorValues();
  WriteValues(file, EditorOr(w.editor, standIn));
  WriteExtensions(file, Settings.Extensions);
  WriteRecentFiles(file, Settings.RecentFiles);

  if (!WriteSettingsFile(fsPath, file).empty()) {  // a damaged file is kept as tevan.ini.bad first
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, kUnableToWrite.arg(path), QMessageBox::Ok);
    box.exec();
    return false;
  }
  return true;
}

}  // namespace kaldo
