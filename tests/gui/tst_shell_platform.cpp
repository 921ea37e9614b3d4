// The Linux layers of the shell: the ".alf" file type in the XDG data folder, and the band a
// maximised working area or script editor fills.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/FileTypeRegistration.h"
#include "platform/MaximisedBand.h"

using namespace kaldo;

namespace {

// An unreadable file gives an empty array, so in the callers a missing file simply fails the
// contains() check that follows.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each slot stands alone. The ones that call RegisterFileType hand it a temporary data folder, so
// the user's own desktop files stay untouched, and then read back what was written there. The text
// builders, folder lists and window geometry are checked directly through their return values. Qt
// Test runs a slot once per row of the slot with the same name plus "_data".
class TestShellPlatform : public QObject {
  Q_OBJECT

 private slots:
  void registrationWritesDesktopEntryAndMimePackage() {
    QTemporaryDir dataHome;
    // The folder name holds a space, so the entry only works if the path is quoted in the Exec
    // line.
    const QString program = QStringLiteral("/opt/my kaldo/kaldo");
    const FileTypeRegistrationResult first = RegisterFileType(dataHome.path(), program, false);
    QVERIFY(first.errors.isEmpty());
    QVERIFY(first.changed);
    const QByteArray desktop = Read(dataHome.filePath(QStringLiteral("applications/kaldo.desktop")));
    QVERIFY(desktop.contains("Exec=\"/opt/my kaldo/kaldo\" %f\n"));
    QVERIFY(desktop.contains("MimeType=application/x-kaldo-model;"));
    const QByteArray mime = Read(dataHome.filePath(QStringLiteral("mime/packages/kaldo.xml")));
    QVERIFY(mime.contains("<glob pattern=\"*.alf\"/>"));
    QVERIFY(mime.contains("<glob pattern=\"*.ALF\"/>"));

    // Unchanged files are not written again; a different program path rewrites the entry.
    QVERIFY(!RegisterFileType(dataHome.path(), program, false).changed);
    QVERIFY(RegisterFileType(dataHome.path(), QStringLiteral("/usr/bin/kaldo"), false).changed);
    // Reading the file again shows that the new path reached the disk; the changed flag alone
    // would not prove that.
    QVERIFY(Read(dataHome.filePath(QStringLiteral("applications/kaldo.desktop"))).contains("Exec=\"/usr/bin/kaldo\" %f"));
  }

  // The Exec line must give back the program path as one argument whatever the path holds: the
  // desktop entry rules quote it, escape the string and double the percent signs.
  void execLineKeepsUnusualProgramPathsWhole_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/kaldo") << QByteArray("Exec=\"/usr/bin/kaldo\" %f\n");
    QTest::newRow("percent") << QStringLiteral("/opt/100%f/kaldo") << QByteArray("Exec=\"/opt/100%%f/kaldo\" %f\n");
    // Two layers of escaping add up. Quoting puts one backslash before the dollar sign, and the
    // string rule then doubles that backslash, so the file holds two backslashes and the dollar
    // sign. The C++ literal doubles them once more.
    QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/kaldo") << QByteArray("Exec=\"/opt/\\\\$HOME/kaldo\" %f\n");
    QTest::newRow("backtick") << QStringLiteral("/opt/`x`/kaldo") << QByteArray("Exec=\"/opt/\\\\`x\\\\`/kaldo\" %f\n");
    QTest::newRow("double quote") << QStringLiteral("/opt/a\"b/kaldo") << QByteArray("Exec=\"/opt/a\\\\\"b/kaldo\" %f\n");
    // The longest case: one backslash in the path becomes two through quoting and four through the
    // string rule, hence eight in the C++ literal.
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/kaldo") << QByteArray("Exec=\"/opt/a\\\\\\\\b/kaldo\" %f\n");
    // The line break must come out as the two characters backslash and n. Written raw, it would
    // end the Exec line and let the rest of the path start a second key.
    QTest::newRow("line break") << QStringLiteral("/opt/a\nExec=evil/kaldo")
                                << QByteArray("Exec=\"/opt/a\\nExec=evil/kaldo\" %f\n");
  }
  void execLineKeepsUnusualProgramPathsWhole() {
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    const QByteArray desktop = DesktopEntryText(program);
    QVERIFY2(desktop.contains(exec), desktop.constData());
    QCOMPARE(desktop.count("\nExec="), 1);  // no second key line
  }

  void registrationFailuresAreReportedAndStartUpGoesOn() {
    QTemporaryDir dataHome;
    // A file where the applications folder should be: the entry cannot be created.
    QFile blocker(dataHome.filePath(QStringLiteral("applications")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const FileTypeRegistrationResult result = RegisterFileType(dataHome.path(), QStringLiteral("/usr/bin/kaldo"), false);
    // Comparing the whole list also proves that there is exactly one error, and that it names the
    // entry file rather than the folder that blocks it.
    QCOMPARE(result.errors,
             QStringList{QStringLiteral("Failed to create key ") + dataHome.filePath(QStringLiteral("applications/kaldo.desktop"))});
    QVERIFY(QFile::exists(dataHome.filePath(QStringLiteral("mime/packages/kaldo.xml"))));  // the rest is done
  }

  // The per-user files are the installed ones, with the Exec line naming this program's path.
  void userRegistrationWritesTheInstalledTexts() {
    QFile entry(QStringLiteral(KALDO_TEST_DATA "/../../resources/desktop/kaldo.desktop"));
    QFile mime(QStringLiteral(KALDO_TEST_DATA "/../../resources/desktop/kaldo.xml"));
    QVERIFY(entry.open(QIODevice::ReadOnly) && mime.open(QIODevice::ReadOnly));
    QByteArray installed = entry.readAll();
    QVERIFY(installed.contains("\nExec=kaldo %f\n"));
    QVERIFY(installed.contains("\nIcon=kaldo\n"));
    // QByteArray::replace does nothing when the pattern is absent, which is why the Exec line is
    // checked for first. After the swap the texts must match byte for byte, so a change to an
    // installed file needs the same change in DesktopEntryText or MimePackageText.
    installed.replace("\nExec=kaldo %f\n", "\nExec=\"/opt/k/kaldo\" %f\n");
    QCOMPARE(DesktopEntryText(QStringLiteral("/opt/k/kaldo")), installed);
    QCOMPARE(MimePackageText(), mime.readAll());
  }

  // Where the package installed its desktop entry, no second one is written for the user.
  void installedEntryMakesTheUserRegistrationNeedless_data() {
    QTest::addColumn<QStringList>("installedIn");  // of the folders a, b
    QTest::addColumn<bool>("present");
    QTest::newRow("nowhere") << QStringList{} << false;
    QTest::newRow("first data folder") << QStringList{QStringLiteral("a")} << true;
    QTest::newRow("second data folder") << QStringList{QStringLiteral("b")} << true;
  }
  void installedEntryMakesTheUserRegistrationNeedless() {
    QFETCH(QStringList, installedIn);
    QFETCH(bool, present);
    QTemporaryDir root;
    const QStringList folders{root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("b"))};
    for (const QString& folder : installedIn) {
      QVERIFY(QDir().mkpath(root.filePath(folder + QStringLiteral("/applications"))));
      QFile file(root.filePath(folder + QStringLiteral("/applications/kaldo.desktop")));
      // Opening for writing creates an empty file, so an entry counts by its place and name,
      // whatever it contains.
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Another program's entry does not count.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("a/applications"))));
    // This file is made for every row, so even the "nowhere" row has an applications folder in a
    // that holds an entry.
    QFile other(root.filePath(QStringLiteral("a/applications/other.desktop")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    QCOMPARE(InstalledRegistrationPresent(folders), present);
  }

  void systemDataFoldersFollowXdgDataDirsWithoutTheUsersOwn() {
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // A failing QVERIFY returns from the slot at once; the guard puts the variable back on that
    // path too.
    auto restore = qScopeGuard([&] { qputenv("XDG_DATA_DIRS", saved); });
    qputenv("XDG_DATA_DIRS", "/opt/x/share:/usr/share");
    const QStringList folders = SystemDataFolders();
    QVERIFY(folders.contains(QStringLiteral("/opt/x/share")));
    QVERIFY(folders.contains(QStringLiteral("/usr/share")));
    // If the user's own folder were listed, an entry written there by an earlier registration
    // could pass for an installed one.
    QVERIFY(!folders.contains(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
  }

  void registrationIsOffForTests() {
    qputenv("KALDO_NO_REGISTER", "1");
    QVERIFY(!FileTypeRegistrationWanted());
    // The value decides, not the mere presence of the variable: "0" leaves registration on.
    qputenv("KALDO_NO_REGISTER", "0");
    QVERIFY(FileTypeRegistrationWanted());
    // Registration is switched off again for the slots that run after this one in the same
    // process.
    qputenv("KALDO_NO_REGISTER", "1");
  }

  void maximisedBandLiesBetweenMainWindowAndTaskBar_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("band");
    // The main window starts at 4 and is 125 high, so the band starts at 129. The available area
    // ends at 960, which leaves 960 - 129 = 831. The band takes the full width and ignores the
    // main window's left offset of 2.
    QTest::newRow("task bar at the bottom") << QRect(2, 4, 1000, 125) << QRect(0, 0, 1600, 1000)
                                            << QRect(0, 0, 1600, 960) << QRect(0, 129, 1600, 831);
    QTest::newRow("no task bar") << QRect(0, 0, 1600, 100) << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1600, 1000)
                                 << QRect(0, 100, 1600, 900);
    // The band keeps the screen's left edge of 1920 instead of falling back to 0; its height is
    // 1000 - 120 = 880.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 120) << QRect(1920, 0, 1280, 1024)
                                   << QRect(1920, 0, 1280, 1000) << QRect(1920, 120, 1280, 880);
    // The main window ends at 900 + 200 = 1100, below the available bottom of 960. The difference
    // would be -140, so the height is held at 0 while the top stays at 1100.
    QTest::newRow("main window below the task bar top") << QRect(0, 900, 800, 200) << QRect(0, 0, 1600, 1000)
                                                        << QRect(0, 0, 1600, 960) << QRect(0, 1100, 1600, 0);
  }
  void maximisedBandLiesBetweenMainWindowAndTaskBar() {
    QFETCH(QRect, main);
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QRect, band);
    QCOMPARE(MaximisedBand(main, screen, available), band);
  }

  void constrainedWindowIsNoWiderThanTheScreen() {
    // The screen width replaces a built-in limit at once, before the window is first shown.
    QWidget hidden;
    // A limit of 20 is far below the screen width, so it shows clearly whether TMinMax replaced
    // it.
    hidden.setMaximumSize(20, 872);
    new TMinMax(&hidden);
    QCOMPARE(hidden.maximumWidth(), hidden.screen()->geometry().width());
    // QWidget::resize clamps to the maximum size. With the old limit still in force the width
    // would end up as 20, not the screen width less 10.
    hidden.resize(hidden.screen()->geometry().width() - 10, 200);
    QCOMPARE(hidden.width(), hidden.screen()->geometry().width() - 10);

    QWidget window;
    // Here no limit was set beforehand, and the width is checked after the window is on screen, so
    // showing it must not undo the constraint.
    new TMinMax(&window);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.maximumWidth(), window.screen()->geometry().width());
  }
};

QTEST_MAIN(TestShellPlatform)
#include "tst_shell_platform.moc"
