#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace kaldo {

namespace {
constexpr int kConnectTimeoutMs = 1000;
const QByteArray kActivateRequest = "activate\n";
}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerNameFor(const QString& applicationTitle, const QString& dataFolder) {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
  const QByteArray key = (applicationTitle + QChar('\n') + user + QChar('\n') + dataFolder).toUtf8();
  // Socket names have a short length limit and must not hold '/', so the key is hashed.
  return QStringLiteral("kaldo-") +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

bool SingleInstance::BecomeFirstOrActivateOther() {
  if (AskRunningInstance()) return false;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(serverName_)) {
    // Nobody answered, so the socket left behind is stale (an instance that crashed).
    QLocalServer::removeServer(serverName_);
    server_->listen(serverName_);
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::AnswerNewConnection);
  return true;
}

bool SingleInstance::AskRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(serverName_);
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
