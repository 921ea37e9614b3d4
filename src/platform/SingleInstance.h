#pragma once
// One running program per user and data folder. The first instance listens on a local socket
// named from the application title, the user and the data folder; a later one connects, asks
// the first to bring its main window to the front, and is told to end at once.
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
  // The lock file the running instance holds for that socket name.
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

  QString serverName_;
  QLocalServer* server_ = nullptr;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace kaldo
