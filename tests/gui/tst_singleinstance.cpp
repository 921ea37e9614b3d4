// One running program per user and data folder: a second start brings the first to the front
// and ends at once with status 0, opening and writing nothing.
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/AppInfo.h"
#include "platform/SingleInstance.h"

using namespace kaldo;

namespace {

QProcessEnvironment ProgramEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KALDO_HOME"), home);
  env.insert(QStringLiteral("KALDO_NO_REGISTER"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

// A data folder of this test run alone: test runs in other build folders at the same time must
// not answer each other's requests.
QString OwnFolder(const char* name) {
  return QStringLiteral("/%1-%2").arg(QString::fromLatin1(name)).arg(QCoreApplication::applicationPid());
}

// True once something listens under that name.
bool Listening(const QString& name) {
  QLocalSocket probe;
  probe.connectToServer(SingleInstance::SocketPathFor(name));
  const bool up = probe.waitForConnected(200);
  probe.abort();
  return up;
}

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void namesDependOnUserAndDataFolder() {
    const QString a = SingleInstance::ServerNameFor(kApplicationTitle, QStringLiteral("/a"));
    QCOMPARE(SingleInstance::ServerNameFor(kApplicationTitle, QStringLiteral("/a")), a);
    QVERIFY(SingleInstance::ServerNameFor(kApplicationTitle, QStringLiteral("/b")) != a);
    QVERIFY(!a.contains(QLatin1Char('/')));
  }

  void secondObjectAsksTheFirstToComeForward() {
    const QString name = SingleInstance::ServerNameFor(kApplicationTitle, OwnFolder("in-process-test"));
    SingleInstance first(name);
    QVERIFY(first.BecomeFirstOrActivateOther());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    // The second one blocks while it connects, so it runs on its own thread.
    bool secondIsFirst = true;
    std::thread second([&] {
      SingleInstance other(name);
      secondIsFirst = other.BecomeFirstOrActivateOther();
    });
    QTRY_COMPARE(asked.count(), 1);
    second.join();
    QVERIFY(!secondIsFirst);
  }

  void staleSocketOfACrashedInstanceIsTakenOver() {
    const QString name = SingleInstance::ServerNameFor(kApplicationTitle, OwnFolder("stale-test"));
    // A socket file that nobody listens on, as a crashed instance leaves it.
    QString path;
    {
      QLocalServer probe;
      QVERIFY(probe.listen(SingleInstance::SocketPathFor(name)));
      path = probe.fullServerName();
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path) - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(path));
    QVERIFY(!Listening(name));
    SingleInstance first(name);
    QVERIFY(first.BecomeFirstOrActivateOther());
    QVERIFY(Listening(name));
  }

  // An instance that has started but does not listen yet holds the lock: a start at the same
  // moment must neither take its socket over nor run as a second program.
  void startDuringTheFirstOnesStartUpDoesNotBecomeFirst() {
    const QString name = SingleInstance::ServerNameFor(kApplicationTitle, OwnFolder("starting-test"));
    // The program names itself by its title, not by its file name.
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(kApplicationTitle);
    auto restoreName = qScopeGuard([&] { QCoreApplication::setApplicationName(ownName); });
    QLockFile starting(SingleInstance::LockPathFor(name));
    QVERIFY(starting.tryLock(0));
    SingleInstance second(name);
    QVERIFY(!second.BecomeFirstOrActivateOther());
    QVERIFY(!Listening(name));
    starting.unlock();
    SingleInstance later(name);
    QVERIFY(later.BecomeFirstOrActivateOther());
    QVERIFY(Listening(name));
  }

  void secondProgramEndsAtOnceWithStatusZero() {
    QTemporaryDir home;
    const QString name = SingleInstance::ServerNameFor(kApplicationTitle, home.path());
    QProcess first;
    first.setProcessEnvironment(ProgramEnvironment(home.path()));
    first.start(QStringLiteral(KALDO_PROGRAM), {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Listening(name), 10000);

    QProcess second;
    second.setProcessEnvironment(ProgramEnvironment(home.path()));
    second.start(QStringLiteral(KALDO_PROGRAM), {home.filePath(QStringLiteral("missing.ALF"))});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(first.state() == QProcess::Running);
    // Nothing was written: the settings file appears only when the first one closes.
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("tevan.ini"))));

    first.terminate();
    if (!first.waitForFinished(5000)) {
      first.kill();
      first.waitForFinished();
    }
    // A terminated program leaves its lock and socket behind, as a crashed one would.
    QFile::remove(SingleInstance::LockPathFor(name));
    QLocalServer::removeServer(SingleInstance::SocketPathFor(name));
  }

  // The socket and the lock go to the user's runtime folder, where no other user can reach
  // them; the temporary folder serves when there is no usable one.
  void socketAndLockLiveInTheRuntimeFolder_data() {
    QTest::addColumn<QString>("runtime");  // "<own>": a fresh folder of this test
    QTest::addColumn<bool>("used");
    QTest::newRow("runtime folder") << QStringLiteral("<own>") << true;
    QTest::newRow("unset") << QString() << false;
    QTest::newRow("relative") << QStringLiteral("run/user") << false;
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/kaldo-runtime") << false;
    QTest::newRow("socket path too long") << QStringLiteral("<own>/") + QString(90, QLatin1Char('r')) << false;
    QTest::newRow("another user's folder") << QStringLiteral("<own>/nobody") << false;
  }
  void socketAndLockLiveInTheRuntimeFolder() {
    QFETCH(QString, runtime);
    QFETCH(bool, used);
    QTemporaryDir own;
    runtime.replace(QStringLiteral("<own>"), own.path());
    if (runtime.startsWith(own.path())) QVERIFY(QDir().mkpath(runtime));
    if (runtime.endsWith(QStringLiteral("/nobody")) &&
        ::chown(QFile::encodeName(runtime).constData(), 65534, 65534) != 0)
      QSKIP("only root can give a folder to another user");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", saved); });
    if (runtime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    const QString name = SingleInstance::ServerNameFor(kApplicationTitle, OwnFolder("runtime-test"));
    const QString folder = used ? runtime : QDir::tempPath();
    QCOMPARE(SingleInstance::SocketPathFor(name), folder + QLatin1Char('/') + name);
    QCOMPARE(SingleInstance::LockPathFor(name), folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    SingleInstance first(name);
    QVERIFY(first.BecomeFirstOrActivateOther());
    QVERIFY(QFileInfo::exists(SingleInstance::SocketPathFor(name)));
    QVERIFY(QFileInfo::exists(SingleInstance::LockPathFor(name)));
  }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
