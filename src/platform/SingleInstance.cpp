#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <unistd.h>

namespace kaldo {

namespace {
constexpr int kConnectTimeoutMs = 1000;
// How long a later start waits for an instance that holds the lock but does not listen yet.
constexpr int kAskAttempts = 20;
constexpr int kAskPauseMs = 100;
const QByteArray kActivateRequest = "activate\n";
// A local socket's path must fit sockaddr_un's sun_path (108 bytes with its terminating zero).
constexpr qsizetype kMaxSocketPathBytes = 107;

// $XDG_RUNTIME_DIR when it names an absolute folder of this user's where the socket's path fits;
// otherwise the temporary folder.
QString RuntimeFolderFor(const QString& serverName) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QFileInfo folder(runtime);
  if (!runtime.isEmpty() && folder.isAbsolute() && folder.isDir() && folder.ownerId() == ::getuid() &&
      QFile::encodeName(runtime + QLatin1Char('/') + serverName).size() <= kMaxSocketPathBytes)
    return runtime;
  return QDir::tempPath();
}
}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), socketPath_(SocketPathFor(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPathFor(const QString& serverName) {
  return QDir(RuntimeFolderFor(serverName)).filePath(serverName);
}

QString SingleInstance::LockPathFor(const QString& serverName) { return SocketPathFor(serverName) + QStringLiteral(".lock"); }

QString SingleInstance::ServerNameFor(const QString& applicationTitle, const QString& dataFolder) {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
  const QByteArray key = (applicationTitle + QChar('\n') + user + QChar('\n') + dataFolder).toUtf8();
  // Socket names have a short length limit and must not hold '/', so the key is hashed.
  return QStringLiteral("kaldo-") +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

bool SingleInstance::BecomeFirstOrActivateOther() {
  // The lock is held by the running instance from before it listens until it ends, so two starts
  // at the same moment cannot both take the socket over. Only a lock whose owner has died counts
  // as stale.
  lock_ = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
    // Another instance runs, or is still starting and will listen soon.
    for (int attempt = 0; attempt < kAskAttempts; ++attempt) {
      if (AskRunningInstance()) return false;
      QThread::msleep(kAskPauseMs);
    }
    return false;
  }
  if (AskRunningInstance()) return false;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) {
    // Nobody answered, so the socket left behind is stale (an instance that crashed).
    QLocalServer::removeServer(socketPath_);
    server_->listen(socketPath_);
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::AnswerNewConnection);
  return true;
}

bool SingleInstance::AskRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kActivateRequest);
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

void SingleInstance::AnswerNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->readAll().contains(kActivateRequest.trimmed())) emit activationRequested();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }
}

}  // namespace kaldo
