/*
 * Pins the main window caption and the application title to their exact text, so changing either
 * fails here.
 */
#include <QtTest>

#include "app/AppInfo.h"

class TestAppInfo : public QObject {
  Q_OBJECT
 private slots:
  void captions() {
    QCOMPARE(kaldo::kMainWindowCaption, QStringLiteral("KALDO 1.0.0.0"));
    QCOMPARE(kaldo::kApplicationTitle, QStringLiteral("KALDO - Система моделирования на основе E-сетей"));
  }
};

QTEST_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
