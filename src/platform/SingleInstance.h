#pragma once
// One running program per user and data folder. The first instance listens on a local socket
// named from the application title, the user and the data folder; a later one connects, asks
// the first to bring its main window to the front, and is told to end at once. The socket and
// its lock file live in $XDG_RUNTIME_DIR (the temporary folder when there is none).
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kaldo {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString serverName, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The socket name for this user and data folder.
  static QString ServerNameFor(const QString& applicationTitle, const QString& dataFolder);
  // The socket's path and the lock file the running instance holds, for that socket name.
  static QString SocketPathFor(const QString& serverName);
  static QString LockPathFor(const QString& serverName);

  // True when this is the first instance (it now listens); false when another one answered
  // and has been asked to come to the front.
  bool BecomeFirstOrActivateOther();

 signals:
  // Another instance asked the first to show itself.
  void activationRequested();

 private:
  bool AskRunningInstance();
  void AnswerNewConnection();

  QString socketPath_;
  QLocalServer* server_ = nullptr;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace kaldo
