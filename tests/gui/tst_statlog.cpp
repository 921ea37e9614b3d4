// The statistics log viewer: "Файл" > "Открыть журнал статистики" asks for a file and shows it
// as a table, a record per row and a column per kind of line; the element and takt filters
// narrow the rows; a file that cannot be read is said so. With KALDO_SCREENSHOTS set it also
// makes the picture for docs/screenshots.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/MainWindow.h"
#include "app/StatisticsLogWindow.h"

using namespace kaldo;
using namespace kaldo::test;

// One log file, written once by the command line program, feeds all the tests. Around each test
// init() and cleanup() build and destroy the program's windows. The menu test goes through those
// windows, while the others open a StatisticsLogWindow of their own.
class StatLogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // This has to be set before init() first creates the windows, so that they use the temporary
    // data folder.
    qputenv("KALDO_HOME", home_.path().toUtf8());
    // The attributes example writes every line of a record.
    log_ = home_.filePath(QStringLiteral("attributesstat.txt"));
    // QProcess::execute waits for the program to end, so the log is complete afterwards. It
    // returns a negative number if the program cannot start or crashes, so comparing with 0 covers
    // those cases too.
    QCOMPARE(QProcess::execute(QStringLiteral(KALDO_CLI),
                               {QStringLiteral("run"), QStringLiteral(KALDO_EXAMPLES "/attributes.ALF"),
                                QStringLiteral("--takts"), QStringLiteral("6"), QStringLiteral("--settings"),
                                QStringLiteral(KALDO_EXAMPLES "/attributes.ini"), QStringLiteral("--stat"), log_}),
             0);
  }
  void init() {
    CreateProgramWindows(QString());
    App().MainWindow()->show();
  }
  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
    // Settings saved by one test must not reach the next. The file is removed last, so one written
    // while the windows close goes as well.
    QFile::remove(home_.filePath(QStringLiteral("tevan.ini")));
  }

  void menuOpensTheChosenFileAsATable() {
    ModalCatcher catcher;
    // The handler must be in place before the menu item is triggered, because it answers the file
    // dialog while that is open. Other dialogs are left alone here and show up in the list
    // compared below.
    catcher.handler = [this](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) return;
      QCOMPARE(dialog->directory().absolutePath(), QDir(home_.path()).absolutePath());  // the data folder
      AnswerFileDialogWith(modal, log_);
    };
    App().MainWindow()->StatLogItem->trigger();
    QCOMPARE(catcher.dialogs, QStringList{QStringLiteral("QFileDialog")});
    StatisticsLogWindow* w = App().LogViewer();
    QVERIFY(w && w->isVisible());
    QVERIFY(w->windowTitle().endsWith(QStringLiteral("attributesstat.txt")));
    QAbstractItemModel* model = w->View->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c) headers << model->headerData(c, Qt::Horizontal).toString();
    // The order matters as well as the titles: the checks below address columns by number, such as
    // 4 for the component and 7 for where the token came from.
    QCOMPARE(headers, (QStringList{QStringLiteral("Такт"), QStringLiteral("Имя фишки"),
                                   QStringLiteral("Значение атрибутов"), QStringLiteral("Размер фишки"),
                                   QStringLiteral("Имя компонента"), QStringLiteral("Индекс компонента"),
                                   QStringLiteral("Куда уходит фишка"), QStringLiteral("Откуда пришла фишка"),
                                   QStringLiteral("Параметр компонента"), QStringLiteral("Прошло фишек через компонент"),
                                   QStringLiteral("Адрес создания фишки")}));
    QCOMPARE(model->rowCount(), 9);
    QCOMPARE(w->Count->text(), QStringLiteral("Записей: 9 из 9"));
    // The fourth cell is empty because this record has no size; the second record shows "big" in
    // the same column.
    const QStringList first = {QStringLiteral("0"), QStringLiteral("Fishka1"), QStringLiteral("5 6 7"), QString(),
                               QStringLiteral("CIRCLE1"), QStringLiteral("0"), QStringLiteral("CIRCLE1"),
                               QStringLiteral("CIRCLE1"), QStringLiteral("0"), QStringLiteral("CIRCLE1: 0"),
                               QStringLiteral("Create_One|CIRCLE1")};
    for (int c = 0; c < first.size(); ++c) QCOMPARE(model->index(0, c).data().toString(), first[c]);
    QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("big"));
  }

  void filtersNarrowTheRows() {
    StatisticsLogWindow w;
    QVERIFY(w.OpenLog(log_));
    QAbstractItemModel* model = w.View->model();
    // By element: where the record was written or where the token came from.
    const int circle3 = w.ElementFilter->findText(QStringLiteral("CIRCLE3"));
    // findText gives -1 for a missing name, and 0 is the entry for all elements, so only a value
    // above 0 is a real element.
    QVERIFY(circle3 > 0);
    QCOMPARE(w.ElementFilter->itemText(0), QStringLiteral("(все элементы)"));
    w.ElementFilter->setCurrentIndex(circle3);
    // Both bounds are needed: with no rows the loop below would check nothing, and with 9 the
    // filter would have had no effect.
    QVERIFY(model->rowCount() > 0 && model->rowCount() < 9);
    for (int row = 0; row < model->rowCount(); ++row) {
      const bool names = model->index(row, 4).data().toString() == QStringLiteral("CIRCLE3") ||
                         model->index(row, 7).data().toString() == QStringLiteral("CIRCLE3");
      QVERIFY2(names, qPrintable(QString::number(row)));
    }
    QCOMPARE(w.Count->text(), QStringLiteral("Записей: %1 из 9").arg(model->rowCount()));
    // By takt range, together with the element and alone.
    w.ElementFilter->setCurrentIndex(0);
    QVERIFY(w.TaktFilter->isEnabled() && !w.FromTakt->isEnabled());
    QCOMPARE(w.FromTakt->minimum(), 0);
    QCOMPARE(w.ToTakt->value(), w.ToTakt->maximum());
    w.TaktFilter->setChecked(true);
    QVERIFY(w.FromTakt->isEnabled() && w.ToTakt->isEnabled());
    w.FromTakt->setValue(1);
    // Both ends of the range are inclusive: 1 to 1 still shows the records of takt 1.
    w.ToTakt->setValue(1);
    QVERIFY(model->rowCount() > 0);
    for (int row = 0; row < model->rowCount(); ++row) QCOMPARE(model->index(row, 0).data().toString(), QStringLiteral("1"));
    const int inTakt1 = model->rowCount();
    w.TaktFilter->setChecked(false);
    QCOMPARE(model->rowCount(), 9);
    QVERIFY(inTakt1 < 9);
    // The rows keep the records' numbers in the file.
    w.TaktFilter->setChecked(true);
    // ShownRecords counts from 0 and the row header from 1. The first record belongs to takt 0, so
    // with the range at 1 to 1 the first row is a later record, and a header that merely numbered
    // the visible rows would show 1 and fail.
    QCOMPARE(model->headerData(0, Qt::Vertical).toULongLong(), static_cast<qulonglong>(w.ShownRecords()[0] + 1));
  }

  void aFileThatCannotBeReadIsSaidSo() {
    StatisticsLogWindow w;
    // A good log is loaded first, so the checks below prove that a failed opening clears the old
    // rows, the total and the takt filter.
    QVERIFY(w.OpenLog(log_));
    ModalCatcher catcher;
    QVERIFY(!w.OpenLog(home_.path()));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts[0].contains(QStringLiteral("это папка, а не файл")));
    QCOMPARE(w.View->model()->rowCount(), 0);
    QCOMPARE(w.Count->text(), QStringLiteral("Записей: 0 из 0"));
    QVERIFY(!w.TaktFilter->isEnabled());
  }

  void screenshot() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the picture");
    StatisticsLogWindow w;
    QVERIFY(w.OpenLog(log_));
    w.resize(1580, 380);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);
    QVERIFY(w.grab().save(folder + QStringLiteral("/statistics-log.png")));
  }

 private:
  // The folder and the log inside it last as long as the test object, so every test can read the
  // file; QTemporaryDir then deletes both.
  QTemporaryDir home_;
  QString log_;
};

QTEST_MAIN(StatLogTest)
#include "tst_statlog.moc"
