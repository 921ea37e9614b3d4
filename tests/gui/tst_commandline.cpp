// The desktop program's command line: --help and --version answer without a window system,
// the model argument (with "--" for names beginning with "-"), unknown options refused, and the
// X11 platform chosen in a Wayland session with XWayland.
#include <csignal>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sstream>

#include "app/CommandLine.h"

using namespace kaldo;

namespace {

// The status stays -1 unless the program ends by itself, so a hang, a crash or a failed start
// can't pass for exit status 0.
struct Finished {
  int status = -1;
  QString out;
  QString err;
};

// The program started with no display of any kind: what it prints must not need one.
Finished RunProgram(const QStringList& arguments, const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The inherited QT_QPA_PLATFORM goes too: a value such as "offscreen" would let the program open
  // a window system unnoticed.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
    env.remove(QString::fromLatin1(name));
  // A home of its own lets the caller check that the folder is still empty after the run.
  env.insert(QStringLiteral("KALDO_HOME"), home);
  env.insert(QStringLiteral("KALDO_NO_REGISTER"), QStringLiteral("1"));
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(KALDO_PROGRAM), arguments);
  Finished result;
  // A program that does not end within ten seconds is killed and waited for, so no process
  // outlives the test; the caller gets status -1 and empty texts.
  if (!program.waitForFinished(10000)) {
    program.kill();
    program.waitForFinished();
    return result;
  }
  // The exit code means something only after a normal exit, so a crash is turned into -1.
  result.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  result.out = QString::fromUtf8(program.readAllStandardOutput());
  result.err = QString::fromUtf8(program.readAllStandardError());
  return result;
}

// The path is taken from two levels above the test data. A file that can't be opened gives an
// empty string, which the caller has to check for.
QString ReadSource(const QString& relative) {
  QFile file(QStringLiteral(KALDO_TEST_DATA "/../../") + relative);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// Some tests start the built program and look at its status, output and files; the others call the
// command line functions directly, with tables of arguments and session values. The signal test
// reads /proc, so it needs Linux.
class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void helpAndVersionPrintAndEndWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << HelpText();
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << HelpText();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << VersionText();
    // A request for the version counts even after a model name; the model is not opened instead.
    QTest::newRow("after a model") << QStringList{QStringLiteral("m.ALF"), QStringLiteral("--version")}
                                   << VersionText();
  }
  void helpAndVersionPrintAndEndWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    QTemporaryDir home;
    const Finished finished = RunProgram(arguments, home.path());
    // The status is compared first, so a hang shows up as -1 against 0 and not as a puzzling
    // difference in the text.
    QCOMPARE(finished.status, 0);
    QCOMPARE(finished.out, printed);
    QCOMPARE(finished.err, QString());
    QVERIFY(QDir(home.path()).isEmpty());  // nothing written, nothing opened
  }

  void versionIsTheProjectsVersion() {
    // The newline belongs to the prefix: without it, a project version of 1.0 would also match a
    // printed 1.0.1.
    QVERIFY(VersionText().startsWith(QStringLiteral("kaldo " KALDO_VERSION "\n")));
  }

  void unknownOptionEndsWithStatusTwoAndSaysWhy() {
    QTemporaryDir home;
    // "-platform offscreen" is an option of Qt with its value. It stands first, and the message
    // must still name "--bogus" after it.
    const Finished finished = RunProgram({QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                          QStringLiteral("--bogus")},
                                         home.path());
    QCOMPARE(finished.status, kExitBadCommandLine);
    QVERIFY2(finished.err.contains(QStringLiteral("неизвестный параметр «--bogus»")), qPrintable(finished.err));
    QVERIFY(QDir(home.path()).isEmpty());
  }

  void modelArgument_data() {
    QTest::addColumn<QStringList>("arguments");  // after the program name
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("model");
    // For a refused row this is a part of the message, not all of it; accepted rows leave it empty
    // and expect no message at all.
    QTest::addColumn<QString>("reason");
    QTest::newRow("none") << QStringList{} << true << QString() << QString();
    QTest::newRow("a model") << QStringList{QStringLiteral("/m/a.ALF")} << true << QStringLiteral("/m/a.ALF") << QString();
    // An empty argument gives the same answer as no argument: accepted, with an empty model name.
    QTest::newRow("empty argument") << QStringList{QString()} << true << QString() << QString();
    QTest::newRow("a file called --help after --")
        << QStringList{QStringLiteral("--"), QStringLiteral("--help")} << true << QStringLiteral("--help") << QString();
    QTest::newRow("a name beginning with - after --")
        << QStringList{QStringLiteral("--"), QStringLiteral("-x.ALF")} << true << QStringLiteral("-x.ALF") << QString();
    // Only the first "--" ends the options; what follows it is a name, even another "--".
    QTest::newRow("a second -- is a name")
        << QStringList{QStringLiteral("--"), QStringLiteral("--")} << true << QStringLiteral("--") << QString();
    QTest::newRow("a lone dash is a name") << QStringList{QStringLiteral("-")} << true << QStringLiteral("-") << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("-x")} << false << QString()
                                    << QStringLiteral("неизвестный параметр «-x»");
    QTest::newRow("unknown option after a model")
        << QStringList{QStringLiteral("a.ALF"), QStringLiteral("--fast")} << false << QString()
        << QStringLiteral("неизвестный параметр «--fast»");
    QTest::newRow("two models") << QStringList{QStringLiteral("a.ALF"), QStringLiteral("b.ALF")} << false << QString()
                                << QStringLiteral("можно открыть только одну модель, а названо 2: «a.ALF», «b.ALF»");
  }
  void modelArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QString, model);
    QFETCH(QString, reason);
    std::ostringstream errors;
    // The list begins with the program's name, as argv does, so the row's arguments start at index
    // 1.
    QByteArrayList bytes{"kaldo"};
    for (const QString& argument : arguments) bytes << argument.toUtf8();
    const std::optional<QByteArray> answer = ModelArgument(bytes, errors);
    // QCOMPARE leaves the function on a mismatch, so the answer is dereferenced below only when it
    // holds a value.
    QCOMPARE(answer.has_value(), accepted);
    if (accepted) {
      QCOMPARE(*answer, model.toUtf8());
      QCOMPARE(errors.str(), std::string());
    } else {
      QVERIFY2(QString::fromStdString(errors.str()).contains(reason), errors.str().c_str());
    }
  }

  // A name that is no UTF-8 (Windows-1251 bytes) comes through as its bytes, which name the file.
  void modelArgumentKeepsTheBytesOfTheName() {
    std::ostringstream errors;
    // In UTF-8, 0xEC must be followed by a continuation byte and 0xEE is none, so a detour through
    // QString would replace bytes and the name would no longer match the file.
    const QByteArray name("/m/\xEC\xEE\xE4\xE5\xEB\xFC.ALF");
    QCOMPARE(ModelArgument({"kaldo", name}, errors), std::optional<QByteArray>(name));
    QCOMPARE(ModelArgument({"kaldo", "--", "-\xFF"}, errors), std::optional<QByteArray>("-\xFF"));
    QCOMPARE(errors.str(), std::string());
  }

  void platformOnWayland_data() {
    QTest::addColumn<QString>("qtQpaPlatform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("display");
    // Unlike in the rows of modelArgument, a list that is not empty includes the program's name
    // here.
    QTest::addColumn<QStringList>("arguments");
    // An empty value means that no platform is forced and the choice is left as it was.
    QTest::addColumn<QString>("chosen");
    const QString none;
    const QString wl = QStringLiteral("wayland-0");
    const QString x = QStringLiteral(":0");
    QTest::newRow("X11 session") << none << none << QStringLiteral("x11") << x << QStringList{} << none;
    // Either sign of Wayland is enough, the display's name or the session type, as this row and
    // the next show.
    QTest::newRow("Wayland with XWayland") << none << wl << QStringLiteral("wayland") << x << QStringList{}
                                           << QStringLiteral("xcb");
    QTest::newRow("Wayland session type only") << none << none << QStringLiteral("wayland") << x << QStringList{}
                                               << QStringLiteral("xcb");
    // Without DISPLAY there is no X server to connect to, so xcb must not be chosen.
    QTest::newRow("Wayland without XWayland") << none << wl << QStringLiteral("wayland") << none << QStringList{}
                                              << none;
    QTest::newRow("QT_QPA_PLATFORM chosen") << QStringLiteral("wayland") << wl << QStringLiteral("wayland") << x
                                            << QStringList{} << none;
    QTest::newRow("-platform given") << none << wl << QStringLiteral("wayland") << x
                                     << QStringList{QStringLiteral("kaldo"), QStringLiteral("-platform"),
                                                    QStringLiteral("wayland")}
                                     << none;
    // After "--" the word is a model's name, so it does not count as a platform already chosen by
    // the user.
    QTest::newRow("-platform as a model name after --")
        << none << wl << QStringLiteral("wayland") << x
        << QStringList{QStringLiteral("kaldo"), QStringLiteral("--"), QStringLiteral("-platform")}
        << QStringLiteral("xcb");
    QTest::newRow("no session at all") << none << none << none << none << QStringList{} << none;
  }
  void platformOnWayland() {
    QFETCH(QString, qtQpaPlatform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QFETCH(QString, chosen);
    // The session's values are passed in, so the table needs no change to the test's own
    // environment.
    QCOMPARE(PlatformToChoose({qtQpaPlatform, waylandDisplay, sessionType, display}, arguments), chosen);
  }

  // A file size limit makes a write fail with its reason (EFBIG) instead of ending the program
  // with the model unsaved: the running program ignores SIGXFSZ.
  void theRunningProgramIgnoresTheFileSizeSignal() {
    // Declared before the process, the folder is destroyed after it and so outlasts the program
    // using it.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KALDO_HOME"), home.path());
    env.insert(QStringLiteral("KALDO_NO_REGISTER"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KALDO_PROGRAM), QStringList{});
    QVERIFY(program.waitForStarted());
    // SigIgn is a hexadecimal mask in which signal n has bit n - 1. Where SIGXFSZ is 25, that is
    // bit 24, so a mask of 0000000001000000 gives true. An unreadable status file or a missing
    // line gives false.
    auto ignored = [&] {
      QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
      if (!status.open(QIODevice::ReadOnly)) return false;
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:")) return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGXFSZ - 1)) & 1) != 0;
      return false;
    };
    // The process counts as started before its own start-up code has run, so the mask is polled
    // until the signal shows up as ignored.
    QTRY_VERIFY(ignored());
    // Started without arguments, the program would go on running, so the test ends it.
    program.kill();
    program.waitForFinished();
  }

  // The manual page names every option the help names, so it cannot fall behind.
  void manualPageCoversTheHelpsOptions() {
    QString page = ReadSource(QStringLiteral("resources/man/kaldo.1.in"));
    QVERIFY(!page.isEmpty());
    // The manual's source writes a hyphen as "\-" while the help has a plain one; without this,
    // "--version" would not be found.
    page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const QString help = HelpText();
    // Takes options and upper-case names of five characters or more: "--help" and "KALDO_HOME"
    // match, "ALF" does not. The lookbehind keeps a hyphen inside a word, as in "read-only", from
    // starting an option.
    const QRegularExpression name(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*|[A-Z][A-Z_]{4,})"));
    QStringList named;
    for (const QRegularExpressionMatch& match : name.globalMatch(help)) named << match.captured(1);
    // Two names known to be in the help prove that the pattern finds something; with an empty list
    // the loop below would pass without checking anything.
    QVERIFY2(named.contains(QStringLiteral("--version")) && named.contains(QStringLiteral("KALDO_HOME")),
             qPrintable(named.join(QLatin1Char(' '))));
    for (const QString& option : named) QVERIFY2(page.contains(option), qPrintable(option));
  }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
