// The whole way from the main window's F9 through the run length dialog to a run in the
// animation view and back, on the program's own windows with an example model open.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "ShellTestSupport.h"
#include "app/MainWindow.h"
#include "app/RunForm.h"
#include "app/RunLengthDialog.h"
#include "app/StartUp.h"
#include "editor/WorkArea.h"
#include "model/Settings.h"
#include "script/Clock.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

// Calls `action` once, as soon as `shown` says the window it waits for is up. A timer of its own,
// so that it also fires inside the modal loops the action or others open.
void WhenShown(std::function<bool()> shown, std::function<void()> action) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, action] {
    if (!shown()) return;
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start(5);
}

bool CopyExample(const QString& name, const QString& toDir) {
  for (const char* extension : {".ALF", ".ald"}) {
    const QString from = QStringLiteral(KALDO_EXAMPLES "/") + name + QLatin1String(extension);
    const QString to = toDir + QLatin1Char('/') + name + QLatin1String(extension);
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
  }
  return true;
}

}  // namespace

class RunFromMainWindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");
    SetClock(std::make_shared<FixedClock>(5000));
  }

  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
  }

  void f9RunsTheOpenModelThroughTheDialogAndTheView() {
    QVERIFY(CopyExample(QStringLiteral("bank"), home_.path()));
    CreateProgramWindows(home_.filePath(QStringLiteral("bank.ALF")));
    App().MainWindow()->show();
    Settings.Start_Stat = true;
    const QString statistics = home_.filePath(QStringLiteral("bankstat.txt"));
    QFile::remove(statistics);

    TRabForm* workArea = App().WorkArea();
    TOKBottomDlg* dialog = App().RunLengthDialog();
    TRunForm* view = App().RunView();
    QVERIFY(workArea && dialog && view);
    QCOMPARE(workArea->windowTitle(), QStringLiteral("bank"));
    workArea->SetScrollPos(ScrollPosition{50, 70});
    const ScrollPosition before = workArea->ScrollPos();
    QVERIFY(before.horizontal > 0 && before.vertical > 0);
    int closings = 0;
    connect(view, &TRunForm::Closed, this, [&closings] { ++closings; });

    // What the dialog and the view showed, checked after F9 has returned.
    bool dialogSeen = false, dialogCentred = false, focusInField = false, viewSeen = false, maximised = false, picture = false;
    ScrollPosition whileOpen{-1, -1};
    QStringList bannerAfterFirstSpace;
    int taktBeforeSpace = -1;

    WhenShown([dialog] { return dialog->isVisible(); }, [&] {
      dialogSeen = true;
      const QRect screen = QGuiApplication::primaryScreen()->geometry();
      dialogCentred = (dialog->frameGeometry().center() - screen.center()).manhattanLength() <= 2;
      whileOpen = workArea->ScrollPos();
      focusInField = QTest::qWaitFor([dialog] { return dialog->focusWidget() == dialog->Edit1; }, 1000);
      WhenShown([view] { return view->isVisible(); }, [&] {
        viewSeen = true;
        maximised = view->isMaximized();
        picture = view->HasPicture();
        QTRY_VERIFY(view->PausedBeforeTakt() == 1);
        taktBeforeSpace = view->Run() != nullptr ? view->Run()->CurrentTakt() : -1;
        QTest::keyClick(view, Qt::Key_Space);
        QTRY_COMPARE(view->BannerLines().value(1), QStringLiteral("Прошло: 1"));
        bannerAfterFirstSpace = view->BannerLines();
        QTest::keyClick(view, Qt::Key_Escape);
      });
      dialog->Edit1->setText(QStringLiteral("3"));
      dialog->Edit1->setFocus();
      QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog->Edit1, Qt::Key_Return); });
    });
    QTest::keyClick(App().MainWindow(), Qt::Key_F9);  // returns when the dialog has closed

    QVERIFY(dialogSeen);
    QVERIFY(dialogCentred);
    QVERIFY(focusInField);  // the field is ready for typing
    QCOMPARE(whileOpen, ScrollPosition{});  // the run sees unscrolled positions
    QVERIFY(viewSeen);
    QVERIFY(maximised);
    QVERIFY(picture);
    QCOMPARE(taktBeforeSpace, 0);  // nothing happened before the first Space
    QCOMPARE(bannerAfterFirstSpace,
             (QStringList{QStringLiteral("Осталось тактов: 2"), QStringLiteral("Прошло: 1"),
                          QStringLiteral("Здесь может быть ваша реклама")}));
    QCOMPARE(closings, 1);
    QVERIFY(!view->isVisible());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->RunLength(), 3);
    QCOMPARE(workArea->ScrollPos(), before);
    QVERIFY(QFile::exists(statistics));  // named after the working area's caption
  }
};

QTEST_MAIN(RunFromMainWindowTest)
#include "tst_runlength_f9.moc"
