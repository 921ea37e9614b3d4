// A deliberate data race in three places of a Qt Test program: a test slot, a timer callback and
// a key handler, each racing with a plain thread. Under ThreadSanitizer with scripts/tsan.supp
// every one must be reported; the suppressions must not hide races in our own code. Built and
// run only by scripts/sanitizers.sh.
#include <QWidget>
#include <QtTest>
#include <functional>
#include <thread>

namespace {

// Written by two threads without a lock; one for each place, as a race is reported once per
// address.
int inSlot = 0;
int inTimer = 0;
int inKeyHandler = 0;

void Bump(int& shared) {
  for (int i = 0; i < 1000; ++i) shared = shared + 1;
}

struct KeyTarget : QWidget {
  void keyPressEvent(QKeyEvent*) override { Bump(inKeyHandler); }
};

}  // namespace

class SuppressionsCanary : public QObject {
  Q_OBJECT
 private slots:
  void inATestSlot() {
    std::thread other(Bump, std::ref(inSlot));
    Bump(inSlot);
    other.join();
  }
  void inATimerCallback() {
    std::thread other(Bump, std::ref(inTimer));
    QTimer::singleShot(0, [] { Bump(inTimer); });
    QTest::qWait(50);
    other.join();
  }
  void inAKeyHandler() {
    KeyTarget target;
    target.show();
    std::thread other(Bump, std::ref(inKeyHandler));
    QTest::keyClick(&target, Qt::Key_A);
    other.join();
  }
};

QTEST_MAIN(SuppressionsCanary)
#include "suppressions_canary.moc"
