#pragma once
// The desktop program's command line, kaldo [-h | --help | --version] [--] [MODEL.ALF] (Qt's own
// options, such as -platform or -style, are taken by Qt), and its choice of platform on Wayland.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <iosfwd>
#include <optional>

namespace kaldo {

inline constexpr int kExitBadCommandLine = 2;

// Before the application object exists: prints the help or the version for --help or --version
// (no window system is needed for that) and returns the exit status to end with; otherwise
// chooses the X11 platform on Wayland when PlatformToChoose says so, and returns nothing.
std::optional<int> PrepareStart(int argc, char** argv);

// The model to open, from the arguments Qt left (argv as the system gives it, so that a file name
// that is no UTF-8, such as Windows-1251 bytes from an old share, names its file exactly): the
// one argument after the program name (or after "--"), empty when there is none. An unknown
// option or a second model is refused: the reason goes to errors and the answer is none.
std::optional<QByteArray> ModelArgument(const QByteArrayList& arguments, std::ostream& errors);

// What decides the platform.
struct PlatformEnvironment {
  QString qtQpaPlatform;   // $QT_QPA_PLATFORM
  QString waylandDisplay;  // $WAYLAND_DISPLAY
  QString sessionType;     // $XDG_SESSION_TYPE
  QString display;         // $DISPLAY, set by XWayland
};

// "xcb" in a Wayland session with XWayland at hand, unless QT_QPA_PLATFORM or -platform names
// a platform: Wayland lets no program place its own windows, and the program's windows are laid
// out by the program. "" leaves the choice to Qt.
QString PlatformToChoose(const PlatformEnvironment& environment, const QStringList& arguments);

// The texts --help and --version print.
QString HelpText();
QString VersionText();

}  // namespace kaldo
