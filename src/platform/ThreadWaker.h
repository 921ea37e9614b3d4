#pragma once
// Wakes the GUI thread from another thread without handing it any object: the other thread only
// writes to an eventfd, and a socket notifier in the GUI thread answers by calling the handler.
// What the GUI thread is to do is for the caller to keep in atomics it sets before Wake(), so
// every piece of shared data goes through synchronisation the thread checkers can see (Qt's own
// event queue locks are invisible to them).
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kaldo {

class ThreadWaker : public QObject {
  Q_OBJECT
 public:
  // Lives in the thread that creates it; `handler` runs there after one or more Wake() calls.
  ThreadWaker(std::function<void()> handler, QObject* parent = nullptr);
  ~ThreadWaker() override;
  ThreadWaker(const ThreadWaker&) = delete;
  ThreadWaker& operator=(const ThreadWaker&) = delete;

  // From any thread. Several wakes before the handler runs give one call of it.
  void Wake();

 private:
  void Drain();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> handler_;
};

}  // namespace kaldo
