// Nothing of the shell's texts is cut off: every caption of the settings dialog, the about box
// and the menu buttons gets at least the room it asks for. With KALDO_SCREENSHOTS set to a
// folder, the windows are also saved there as pictures (run under xvfb-run for real fonts).
#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "app/SetupForm.h"
#include "app/StartUp.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

void SaveShot(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QVERIFY(window->grab().save(folder + QLatin1Char('/') + name));
}

// Every label and button shown inside `area` is at least as large as its own size hint.
void ExpectNothingCutOff(QWidget* area) {
  const auto labels = area->findChildren<QLabel*>();
  for (QLabel* label : labels) {
    if (!label->isVisibleTo(area) || label->text().isEmpty()) continue;
    QVERIFY2(label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height(),
             qPrintable(label->text()));
  }
  const auto buttons = area->findChildren<QAbstractButton*>();
  for (QAbstractButton* button : buttons) {
    if (!button->isVisibleTo(area) || button->text().isEmpty() || qobject_cast<QTabBar*>(button->parentWidget()))
      continue;
    QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
  }
}

}  // namespace

class TestShellLayout : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");  // never touch the user's desktop files
    CreateProgramWindows(QString());
    App().MainWindow()->show();  // reads the settings: the dialog shows the default values
  }
  void cleanupTestCase() { DestroyProgramWindows(); }

  void settingsPagesShowWholeCaptions_data() {
    QTest::addColumn<int>("page");
    for (int i = 0; i < 4; ++i) QTest::newRow(qPrintable(QStringLiteral("page %1").arg(i + 1))) << i;
  }
  void settingsPagesShowWholeCaptions() {
    QFETCH(int, page);
    TSetupForm* dialog = App().SetupDialog();
    dialog->show();
    dialog->PageControl1->setCurrentIndex(page);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents();
    ExpectNothingCutOff(dialog->PageControl1->currentWidget());
    ExpectNothingCutOff(dialog);
    // Every tab shows its whole caption.
    QTabBar* tabs = dialog->PageControl1->tabBar();
    for (int i = 0; i < tabs->count(); ++i) QVERIFY(tabs->tabRect(i).right() < tabs->width());
    SaveShot(dialog, QStringLiteral("settings-page-%1.png").arg(page + 1));
    dialog->hide();
  }

  void aboutBoxAndMenuButtonsShowWholeTexts() {
    TAboutBox* box = App().AboutBox();
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    ExpectNothingCutOff(box);
    SaveShot(box, QStringLiteral("about-box.png"));
    box->hide();

    TGlavNa1* main = App().MainWindow();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    for (QToolBar* bar : main->Bars()) ExpectNothingCutOff(bar);
    for (QToolButton* button : main->Bar(QStringLiteral("MenuBar"))->findChildren<QToolButton*>())
      if (button->menu()) QVERIFY(button->width() >= 50 && button->height() >= 21);
    SaveShot(main, QStringLiteral("main-window.png"));
  }
};

QTEST_MAIN(TestShellLayout)
#include "tst_shell_layout.moc"
